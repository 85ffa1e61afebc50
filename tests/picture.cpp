/*
 * Reads pixels back from a Cairo image surface that the picture owns until its destructor releases
 * it.
 */
#include "tests/picture.h"

#include <cstddef>
#include <cstring>

namespace harness {

std::ostream& operator<<(std::ostream& os, const Rgba& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << " a" << p.a << ")";
}

// The flush finishes pending drawing so that word() finds it in the surface's memory.
Picture::Picture(cairo_surface_t* s) : s_(s) { cairo_surface_flush(s_); }
Picture::~Picture() { cairo_surface_destroy(s_); }

int Picture::width() const { return cairo_image_surface_get_width(s_); }
int Picture::height() const { return cairo_image_surface_get_height(s_); }

// Rows are a stride apart, which may exceed four bytes times the width. The caller keeps x and y
// inside the surface.
std::uint32_t Picture::word(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(s_) + std::size_t(y) * cairo_image_surface_get_stride(s_);
    std::uint32_t v;
    std::memcpy(&v, row + std::size_t(x) * 4, 4);
    return v;
}

// A channel stored as 64 under alpha 128 reads 64 * 255 / 128 = 127. Alpha 0 gives all zeros
// instead of dividing by zero.
Rgba Picture::at(int x, int y) const {
    const std::uint32_t v = word(x, y);
    const int a = v >> 24;
    auto channel = [&](int shift) { return a == 0 ? 0 : int(((v >> shift) & 0xFF) * 255 / a); };
    return {channel(16), channel(8), channel(0), a};
}

Rgba Picture::stored(int x, int y) const {
    const std::uint32_t v = word(x, y);
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int(v >> 24)};
}

}  // namespace harness
