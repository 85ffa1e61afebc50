/*
 * Owns a Cairo image surface and the context that draws on it, and turns the drawing into plain
 * RGB pixels. The constructor sets up both or throws, painting goes through the context, and
 * image() copies the pixels out. Moving hands both pointers over and leaves nulls behind, so a
 * moved-from canvas may be destroyed or assigned to but not drawn on.
 */
#include "art/canvas.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace art {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("canvas size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is not positive");
    }
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // cairo_create() on a failed surface returns a context in an error state, so this one test
    // covers both calls.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_status(cr_));
        // The destructor does not run when a constructor throws, so both objects are freed here.
        release();
        throw std::runtime_error("cannot create a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " canvas: " + why);
    }
    // Arcs are flattened finely so that which pixel centres a curve leaves
    // outside is decided by the curve, not by its polygon.
    cairo_set_tolerance(cr_, 0.01);
}

Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        release();
        width_ = other.width_;
        height_ = other.height_;
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
    }
    return *this;
}

Canvas::~Canvas() { release(); }

void Canvas::release() noexcept {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
}

Image Canvas::image() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    Image out{width_, height_, {}};
    out.pixels.reserve(std::size_t(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        // Rows are located by the stride, which Cairo may make longer than width * 4 bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // Premultiplied ARGB: the colour channels already are the pixel
            // composited over black.
            const std::uint32_t p = row[x];
            // White at half coverage is stored as 0x80808080 and comes out as 128, 128, 128.
            out.pixels.push_back(Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
        }
    }
    return out;
}

}  // namespace art
