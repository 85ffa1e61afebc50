// What the server sends of the panel's picture: the rectangles that changed
// since the picture before, as raw pixels in one binary message.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/json.h"
#include "host/render/renderer.h"

namespace host::serve {

using render::Bounds;

// Two tiles are sent as one when the rectangle around both is at most this
// many pixels (a 64-pixel square) larger than the two together: on panel
// art the bytes hardly grow, and the page decodes fewer images.
inline constexpr std::int64_t kTileMergeSlack = 4096;

// Finds where a picture differs from the one it was last given, looking only
// where its painter says it drew again: pixels elsewhere are the same by the
// painter's word, so a frame where little was drawn costs little, and a
// gauge drawn again exactly as before (a needle back where it was) sends
// nothing.
class ChangeFinder {
public:
    // The rectangles around the changed pixels within `drawn` (each drawn
    // rectangle's changed part, clipped to the picture; then any two merged
    // whose common rectangle costs at most kTileMergeSlack pixels more). The
    // whole picture the first time, after forget(), or when its size changes.
    std::vector<Bounds> changed(cairo_surface_t* picture, std::span<const Bounds> drawn);
    // The next picture counts as all new.
    void forget() { previous_.clear(); }

private:
    std::vector<std::uint32_t> previous_;  // the last picture, rows without padding
    int width_ = 0, height_ = 0;
};

// Sends together the rectangles whose common rectangle is at most `slack`
// pixels larger than they are, until no two are; the rest keep their order.
std::vector<Bounds> merge_tiles(std::vector<Bounds> tiles, std::int64_t slack);

std::string base64(std::string_view bytes);

// One stream message: a little-endian 32-bit length, that many bytes of JSON
// (`header`, whose "tiles" are the rectangles' places and sizes), then each
// tile's pixels in turn, rows top down, 4 bytes a pixel in the order red,
// green, blue, alpha, not premultiplied: what the page's ImageData holds, so
// it pastes them as they come. Raw pixels cost a copy where PNG cost a
// compression; on the local machine the bytes are cheap and the time is not.
std::string event_message(Json header, cairo_surface_t* picture, std::span<const Bounds> tiles);

// A rectangle of a premultiplied ARGB32 picture as straight RGBA bytes,
// appended to `out`. Alpha is divided out as the PNG writer divides it, so
// the bytes equal a PNG of the same rectangle decoded. The rectangle must lie
// within the picture.
void append_rgba(cairo_surface_t* picture, const Bounds& r, std::string& out);
}  // namespace host::serve
