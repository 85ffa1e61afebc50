// The renderer: draws a gauge from its element records and the values its
// last frame left, the way the simulator's panel system draws it, with Cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/resources.h"

namespace host::render {

struct Options {
    bool night = false;  // panel lighting dimmed: only bright elements stay at full intensity
};

// How much a non-bright element keeps of its intensity with the lighting dimmed.
inline constexpr double kNightIntensity = 0.35;

// A rectangle of pixels: (x, y) its top-left pixel.
struct Bounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a bitmap draws: its non-black pixels. `rows` holds, for each row, the
// first and one past the last of them (equal when the row has none), which
// is all a turned needle needs to find its extent.
struct Ink {
    Bounds box;
    std::vector<std::pair<int, int>> rows;
};

// The part of a picture that can show: its non-transparent pixels and a
// margin round them (kInkMargin) wider than a bilinear filter reaches, as a
// picture sharing the whole one's pixels, and where its top left lies in the
// whole. Drawn in place of the whole, it puts down the same pixels while
// Cairo composites only that much. No surface: nothing shows.
struct Inked {
    cairo_surface_t* surface = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};
inline constexpr int kInkMargin = 2;

// A module's bitmaps as Cairo surfaces, decoded once. Pure black is
// transparent. For the windows of moving images and sprites, the mask is
// where the window pixel is (1, 1, 1) and the art is every other non-black
// pixel, drawn over the strip.
class ModuleImages {
public:
    explicit ModuleImages(const Module& module);
    ~ModuleImages();
    ModuleImages(const ModuleImages&) = delete;
    ModuleImages& operator=(const ModuleImages&) = delete;

    // Null when the module has no such bitmap.
    cairo_surface_t* image(std::uint32_t id) const;
    cairo_surface_t* window_mask(std::uint32_t id) const;
    cairo_surface_t* window_art(std::uint32_t id) const;
    // The window's pixels as a few rectangles (rows with the same runs
    // joined), or null when they take more than kMostWindowBoxes: painting
    // through them on whole pixels puts down what the mask does, for less.
    const std::vector<cairo_rectangle_int_t>* window_boxes(std::uint32_t id) const;
    static constexpr std::size_t kMostWindowBoxes = 8;
    // The image as the dimmed panel lighting shows it, made on first use:
    // what an unlit element's picture becomes, computed once per bitmap.
    cairo_surface_t* dimmed(std::uint32_t id) const;
    const Bitmap* bitmap(std::uint32_t id) const;
    const Ink* ink(std::uint32_t id) const;
    // The inked parts of image(), window_art() and dimmed().
    Inked inked_image(std::uint32_t id) const;
    Inked inked_art(std::uint32_t id) const;
    Inked inked_dimmed(std::uint32_t id) const;

private:
    struct Entry {
        Bitmap bitmap;
        Ink ink;
        cairo_surface_t* image = nullptr;
        cairo_surface_t* mask = nullptr;
        cairo_surface_t* art = nullptr;
        std::optional<std::vector<cairo_rectangle_int_t>> window_boxes;
        mutable cairo_surface_t* dimmed = nullptr;
        Bounds image_part, art_part;  // where the inked parts lie; empty: nothing shows
        Inked inked_image, inked_art;
        mutable Inked inked_dimmed;
    };
    const Entry* find(std::uint32_t id) const;
    std::map<std::uint32_t, Entry> entries_;
};

// How far beyond its background a gauge's picture may reach, on every side.
inline constexpr int kOverhangLimit = 2048;

// The size a gauge is laid out at: its background bitmap's.
struct Size {
    int width = 0;
    int height = 0;
};

class Renderer {
public:
    // The images of the gauge's module, decoded on first use and kept.
    const ModuleImages& images(const Module& module);

    Size size(const Gauge& gauge);

    // Where the gauge draws, in gauge pixels, for the values its last frame
    // left: its background's rectangle joined with the extent of every shown
    // element. Elements are drawn where they lie, also outside the background
    // (an inclinometer below its display, a readout box a little wider than
    // the gauge), and at negative coordinates. Nothing reaches further than
    // kOverhangLimit pixels beyond the background: a slider driven to 1e9
    // would otherwise ask for a picture of that size.
    Bounds bounds(const Gauge& gauge);

    // Draws the gauge with its top-left corner at the context's origin. It
    // draws wherever its elements lie; the caller clips if it must. Throws
    // HostError when Cairo fails to draw.
    void draw(cairo_t* cr, const Gauge& gauge, const Options& options = {});

    // The same, for a caller that knows the device rectangle a group pushed
    // on `cr` would cover (a panel's window): the dimmed elements of a night
    // picture are then drawn through a scratch picture of that placement and
    // size, kept between calls, touching only the pixels each element
    // reaches. The picture is the same either way.
    void draw(cairo_t* cr, const Gauge& gauge, const Options& options, const Bounds& group);

    // Where, in the device pixels of a context with matrix `to_device`, any
    // drawing of the gauge for the values its last frame left can touch: its
    // background's rectangle joined with every shown element's bitmaps as
    // drawn (their inked parts, transparent margins and all), as placed, a
    // pixel wider all round. Unlike bounds()
    // it is not limited to the overhang; it is cut to the rectangle `within`.
    Bounds reach(const Gauge& gauge, const cairo_matrix_t& to_device, const Bounds& within);

    // One element of the gauge, by draw index: drawn as draw() draws it; where
    // it can touch (as reach(), empty when hidden); and whether its pixels
    // depend on how it is cut (a bitmap turned or scaled: Cairo fits its
    // sampling to the middle of what it composites; a readout: its decimal
    // point comes out differently when cut), so that it must be drawn whole,
    // clipped by one rectangle holding all of it, to come out the same.
    void draw_element(cairo_t* cr, const Gauge& gauge, std::size_t index, const Options& options, const Bounds& group);
    Bounds element_reach(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device, const Bounds& within);
    bool drawn_whole(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device);

    // A picture of the gauge alone, transparent where nothing is drawn. It
    // covers bounds(gauge): its top-left pixel is that rectangle's (x, y),
    // which is (0, 0) unless an element lies above or left of the gauge.
    cairo_surface_t* picture(const Gauge& gauge, const Options& options = {});

    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

private:
    // Draws an element that the dimmed lighting darkens.
    void draw_dimmed(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state,
                     const Bounds& group);

    // Pictures covering a group, for the dimmed elements: made once for a
    // group's place and size. A few are kept, since a panel draws into its
    // windows and into the own-size pictures of gauges shown scaled in turn.
    struct Scratch {
        Bounds group;
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
    };
    static constexpr std::size_t kScratches = 8;
    std::vector<Scratch> scratches_;  // the last used last

    // By module file: a module unloaded and loaded again may come back at
    // another address, or another module at the same one.
    // Keyed by the path's text: a path's own ordering walks its components,
    // and this is looked up for every element drawn.
    struct ByText {
        bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
            return a.native() < b.native();
        }
    };
    std::map<std::filesystem::path, std::unique_ptr<ModuleImages>, ByText> images_;
};

// Throws HostError "cannot draw <drawing>: <Cairo's reason>" when the
// context is in its error state, in which it silently draws nothing more.
void check(cairo_t* cr, const std::string& drawing);

// The clockwise direction, in degrees from +x (screen y grows downwards), in
// which a needle points for a value: interpolated in value between
// neighbouring calibration points, turning clockwise from one to the next,
// and extrapolated with the nearest segment's slope beyond the ends, within
// one turn of the first point's direction. Empty for a value that is not
// finite, one so far out that the turns it makes are not, or a table that
// cannot place it.
std::optional<double> needle_direction(std::span<const NONLINEARITY> calibration, PIXPOINT pivot, double value);

// Where a moving image's strip lies relative to its window for a value: the
// value limited to the range, the strip's top on the window's top at `min`
// and its bottom on the window's bottom at `max`.
double strip_offset(double value, double min, double max, int strip_extent, int window_extent);

// A bitmap as a picture: pure black transparent, every other pixel opaque.
// The caller destroys it.
cairo_surface_t* image_surface(const Bitmap& bitmap);

// Writes an image surface as PNG, compressed quickly (pictures to look at,
// not to keep small): the pixels read back are those Cairo's own writer
// gives. Throws HostError on failure.
void write_png(cairo_surface_t* surface, const std::filesystem::path& file);
// The same to an open stream (standard output), flushed; `name` says what
// it is in the error.
void write_png(cairo_surface_t* surface, std::FILE* out, const std::string& name);
// A rectangle of an image surface (clipped to it) as PNG bytes, written as
// write_png writes them: the tiles of a live view. Throws HostError when
// nothing of the rectangle is on the surface.
std::string png_bytes(cairo_surface_t* surface, const Bounds& rect);

// The font the host draws a string element's face and weight with, and how
// it fits the box. By default the box height is the text's cell height
// (ascent + descent), as the simulator sizes its fonts. A face whose glyphs
// fill their whole cell (a segment display) instead gives the height of its
// glyphs and the advance of a digit, both as fractions of the box height.
struct FontChoice {
    std::string family;    // a fontconfig family name
    int weight;            // fontconfig weight
    double ink_height = 0;  // 0: the cell rule
    double advance = 0;     // 0: the face's own proportions
};
FontChoice map_font(std::string_view face, int weight);

// In a segment face (one with an advance), a decimal point takes a cell this
// fraction of a digit wide, and is a square dot this fraction of the glyph
// height on a side (2 pixels at least).
inline constexpr double kPointCell = 0.45;
inline constexpr double kPointSize = 0.15;

// Draws a string element's text (in the panel system's character set, up to
// its first NUL) in the element's box, as a frame draws it.
void draw_text(cairo_t* cr, const ELEMENT_STRING& s, std::string_view text);

}  // namespace host::render
