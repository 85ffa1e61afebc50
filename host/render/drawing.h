// What the renderer's parts share among themselves, not for callers: the
// drawing of one element (day), the reach of its drawing, and the pieces the
// Renderer needs to draw a dimmed element through a scratch picture.
#pragma once

#include <cairo.h>

#include <optional>
#include <string_view>
#include <utility>

#include "host/render/renderer.h"

namespace host::render::detail {

inline constexpr double kPi = 3.14159265358979323846;

// No image to draw: an icon beyond its images, a slider carried out of reach.
inline constexpr ID kNoImage = ~ID(0);

// A new image surface; throws HostError when Cairo cannot make it.
cairo_surface_t* new_surface(cairo_format_t format, int width, int height);

// Darkens what is drawn on the context's target, leaving its transparent
// parts alone: how the dimmed lighting shows an element that is not lit.
void darken(cairo_t* cr);

void set_colour(cairo_t* cr, UINT32 bbggrr);

// A string element showing `bytes` (the module's code page).
void draw_string(cairo_t* cr, const ELEMENT_STRING& s, std::string_view bytes);

// Paints an image with its top left at (x, y), from its inked part where
// that puts down the same pixels.
void paint_image(cairo_t* cr, cairo_surface_t* image, const Inked& part, double x, double y);

// One element as the day lighting shows it.
void draw_element(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state);

// How far a slider's bitmap is moved from its position; empty when it is
// not drawn.
std::optional<std::pair<double, double>> slider_shift(const ELEMENT_SLIDER& s, const ElementState& state);

// Where an element draws, in gauge pixels: edges in double, since a value can
// carry an element anywhere; Renderer::bounds limits them.
struct Extent {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return !(right > left && bottom > top); }
};

// Where an element's ink lies, for the picture's bounds.
Extent element_extent(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state);

// Where a string element showing `bytes` puts ink, in gauge pixels, drawn
// through `to_device`: its glyphs and dots (a readout's box is mostly
// empty), within its box; all the box when it has a background colour.
Extent string_reach(const ELEMENT_STRING& s, std::string_view bytes, const cairo_matrix_t& to_device);

// Where an element's drawing can touch through `to_device`, in gauge pixels.
Extent element_reach(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state,
                     const cairo_matrix_t& to_device);

// An extent in gauge pixels as whole device pixels, cut to `within`.
Bounds to_device(Extent e, const cairo_matrix_t& m, const Bounds& within);

// The image an element draws on whole device pixels, unscaled (kNoImage:
// none); empty when it is not such an image.
std::optional<ID> pixel_aligned_image(cairo_t* cr, const ELEMENT_HEADER* e, const ElementState& state);

}  // namespace host::render::detail
