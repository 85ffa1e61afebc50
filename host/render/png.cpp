// PNG writing: a picture's pixels unpremultiplied and written with libpng at
// a fast compression level, to a file, a stream or memory.
#include "host/render/renderer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace host::render {

namespace {

// The rows of a picture as PNG stores them: colour not premultiplied, and
// without alpha when every pixel is opaque; the same pixels as Cairo's own
// PNG writer puts down.
struct PngRows {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> bytes;
};

// Of the rectangle `r` (within the surface) alone.
PngRows png_rows(cairo_surface_t* surface, const Bounds& r) {
    cairo_surface_flush(surface);
    PngRows rows;
    rows.width = r.width;
    rows.height = r.height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const auto pixel = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, data + std::size_t(r.y + y) * stride + std::size_t(r.x + x) * 4, 4);
        return v;
    };
    if (has_alpha) {
        for (int y = 0; y < rows.height && !rows.alpha; ++y) {
            for (int x = 0; x < rows.width; ++x) {
                if ((pixel(x, y) >> 24) != 0xFF) {
                    rows.alpha = true;
                    break;
                }
            }
        }
    }
    const std::size_t channels = rows.alpha ? 4 : 3;
    rows.bytes.resize(std::size_t(rows.width) * rows.height * channels);
    std::uint8_t* out = rows.bytes.data();
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x) {
            const std::uint32_t v = pixel(x, y);
            const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (!rows.alpha) {
                *out++ = std::uint8_t(r), *out++ = std::uint8_t(g), *out++ = std::uint8_t(b);
                continue;
            }
            const std::uint32_t a = v >> 24;
            if (a == 0) {
                *out++ = 0, *out++ = 0, *out++ = 0, *out++ = 0;
                continue;
            }
            // Rounded as Cairo's writer rounds.
            *out++ = std::uint8_t((r * 255 + a / 2) / a);
            *out++ = std::uint8_t((g * 255 + a / 2) / a);
            *out++ = std::uint8_t((b * 255 + a / 2) / a);
            *out++ = std::uint8_t(a);
        }
    }
    return rows;
}

void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

PngRows png_rows(cairo_surface_t* surface) {
    return png_rows(surface, {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)});
}

// PNG bytes gathered in memory; a failure to grow is kept for the end, as
// nothing may throw through libpng.
struct PngMemory {
    std::string* bytes;
    bool failed = false;
};

void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (memory->failed) return;
    try {
        memory->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        memory->failed = true;
    }
}

void png_no_flush(png_structp) {}

// Writes the rows to an open file, or to `memory` when given; false on any
// failure. No object with a destructor lives between the jump point and
// libpng's calls.
bool write_png_rows(const PngRows& rows, std::FILE* out, PngMemory* memory = nullptr) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (memory != nullptr) {
        png_set_write_fn(png, memory, png_append, png_no_flush);
    } else {
        png_init_io(png, out);
    }
    // Pictures to look at: the fastest compression, and the one filter that
    // costs least for the most it saves on flat panel art.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), 8,
                 rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t row_bytes = std::size_t(rows.width) * (rows.alpha ? 4 : 3);
    for (int y = 0; y < rows.height; ++y) {
        png_write_row(png, rows.bytes.data() + std::size_t(y) * row_bytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return memory == nullptr || !memory->failed;
}

}  // namespace

void write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
    const PngRows rows = png_rows(surface);
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) throw HostError("cannot write " + file.string() + ": " + std::strerror(errno));
    const bool written = write_png_rows(rows, out);
    const int error = errno;
    if (std::fclose(out) != 0 || !written) {
        throw HostError("cannot write " + file.string() + ": " + std::strerror(written ? errno : error));
    }
}

void write_png(cairo_surface_t* surface, std::FILE* out, const std::string& name) {
    const PngRows rows = png_rows(surface);
    if (!write_png_rows(rows, out) || std::fflush(out) != 0) {
        throw HostError("cannot write " + name + ": " + std::strerror(errno));
    }
}

std::string png_bytes(cairo_surface_t* surface, const Bounds& rect) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int x0 = std::clamp(rect.x, 0, width), y0 = std::clamp(rect.y, 0, height);
    const int x1 = int(std::clamp<std::int64_t>(std::int64_t(rect.x) + std::max(rect.width, 0), 0, width));
    const int y1 = int(std::clamp<std::int64_t>(std::int64_t(rect.y) + std::max(rect.height, 0), 0, height));
    if (x1 <= x0 || y1 <= y0) throw HostError("cannot encode an empty part of a picture as PNG");
    const PngRows rows = png_rows(surface, {x0, y0, x1 - x0, y1 - y0});
    std::string bytes;
    PngMemory memory{&bytes};
    if (!write_png_rows(rows, nullptr, &memory)) throw HostError("cannot encode a picture as PNG");
    return bytes;
}

}  // namespace host::render
