// The surface a bitmap is drawn on: a Cairo image surface of the bitmap's
// size that starts out pure black, that is transparent. The verbs in draw.h
// paint on it; a verb the toolkit lacks can use the Cairo context directly.
#pragma once

#include <cairo.h>

#include "art/image.h"

namespace art {

class Canvas {
public:
    // Throws std::invalid_argument for a size that is not positive.
    Canvas(int width, int height);
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    int width() const { return width_; }
    int height() const { return height_; }

    // Pixel (x, y) covers [x, x + 1] × [y, y + 1] in user space.
    cairo_t* cr() const { return cr_; }

    // What the host will see: every pixel composited over black, so whatever
    // was left undrawn, or drawn pure black, is transparent.
    Image image() const;

private:
    void release() noexcept;

    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace art
