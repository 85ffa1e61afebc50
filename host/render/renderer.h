// The renderer: draws a gauge from its element records and the values its
// last frame left, the way the simulator's panel system draws it, with Cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/host.h"
#include "host/resources.h"

namespace host::render {

struct Options {
    bool night = false;  // panel lighting dimmed: only bright elements stay at full intensity
};

// How much a non-bright element keeps of its intensity with the lighting dimmed.
inline constexpr double kNightIntensity = 0.35;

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
    const Bitmap* bitmap(std::uint32_t id) const;

private:
    struct Entry {
        Bitmap bitmap;
        cairo_surface_t* image = nullptr;
        cairo_surface_t* mask = nullptr;
        cairo_surface_t* art = nullptr;
    };
    const Entry* find(std::uint32_t id) const;
    std::map<std::uint32_t, Entry> entries_;
};

// The size a gauge draws at: its background bitmap's.
struct Size {
    int width = 0;
    int height = 0;
};

class Renderer {
public:
    // The images of the gauge's module, decoded on first use and kept.
    const ModuleImages& images(const Module& module);

    Size size(const Gauge& gauge);

    // Draws the gauge with its top-left corner at the context's origin;
    // throws HostError when Cairo fails to.
    void draw(cairo_t* cr, const Gauge& gauge, const Options& options = {});

    // A picture of the gauge alone, transparent where nothing is drawn.
    cairo_surface_t* picture(const Gauge& gauge, const Options& options = {});

private:
    // By module file: a module unloaded and loaded again may come back at
    // another address, or another module at the same one.
    std::map<std::filesystem::path, std::unique_ptr<ModuleImages>> images_;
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

// Writes a surface as PNG; throws HostError on failure.
void write_png(cairo_surface_t* surface, const std::filesystem::path& file);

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
    char space = ' ';       // drawn for a space: a segment face's blank cell keeps the columns
};
FontChoice map_font(std::string_view face, int weight);

}  // namespace host::render
