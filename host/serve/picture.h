// What the server sends of the panel's picture: the rectangles that changed
// since the picture before, each as a PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/renderer.h"

namespace host::serve {

using render::Bounds;

// Finds where a picture differs from the one it was last given. This is
// the one place that decides what changed: a painter that knows which
// gauges it redrew can answer here instead of comparing bytes.
class ChangeFinder {
public:
    // For each region (a gauge as drawn, its overhang too) whose pixels
    // changed, in their order, the rectangle around its changed pixels; then
    // one rectangle around any change outside every region. The whole
    // picture the first time, after forget(), or when its size changes.
    // Regions are clipped to the picture.
    std::vector<Bounds> changed(cairo_surface_t* picture, std::span<const Bounds> regions);
    // The next picture counts as all new.
    void forget() { previous_.clear(); }

private:
    std::vector<std::uint32_t> previous_;
    int width_ = 0, height_ = 0;
    std::vector<Bounds> regions_;      // the regions the mask was made for
    std::vector<std::uint8_t> covered_;  // per pixel: inside some region
};

// A rectangle of the picture as PNG bytes, written fast (libpng's fast
// setting: the stream's tiles).
std::string png_of(cairo_surface_t* picture, const Bounds& rect);
// A whole picture as PNG bytes, exactly as the host writes its pictures
// (Cairo's PNG writer).
std::string png_of(cairo_surface_t* picture);

std::string base64(std::string_view bytes);

}  // namespace host::serve
