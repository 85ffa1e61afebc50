#include "host/serve/picture.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "host/error.h"

namespace host::serve {

namespace {

Bounds clip(const Bounds& r, int width, int height) {
    const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    const int x1 = std::clamp(r.x + std::max(r.width, 0), 0, width);
    const int y1 = std::clamp(r.y + std::max(r.height, 0), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool same_regions(std::span<const Bounds> a, std::span<const Bounds> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Bounds& p, const Bounds& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    });
}

}  // namespace

std::vector<Bounds> ChangeFinder::changed(cairo_surface_t* picture, std::span<const Bounds> regions) {
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const auto row = [&](int y) { return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride); };

    std::vector<Bounds> clipped;
    for (const Bounds& r : regions) clipped.push_back(clip(r, width, height));

    std::vector<Bounds> out;
    const bool fresh = previous_.empty() || width != width_ || height != height_;
    if (!fresh) {
        const auto before = [&](int y) { return previous_.data() + std::size_t(y) * width; };
        if (!same_regions(clipped, regions_)) {
            regions_ = clipped;
            covered_.assign(std::size_t(width) * height, 0);
            for (const Bounds& r : clipped) {
                for (int y = r.y; y < r.y + r.height; ++y) {
                    std::memset(covered_.data() + std::size_t(y) * width + r.x, 1, std::size_t(r.width));
                }
            }
        }
        // Each region's changed part: the rows and columns where it differs.
        for (const Bounds& r : clipped) {
            int x0 = r.x + r.width, x1 = -1, y0 = -1, y1 = -1;
            for (int y = r.y; y < r.y + r.height; ++y) {
                const std::uint32_t* now = row(y);
                const std::uint32_t* was = before(y);
                if (std::memcmp(now + r.x, was + r.x, std::size_t(r.width) * 4) == 0) continue;
                if (y0 < 0) y0 = y;
                y1 = y;
                int left = r.x, right = r.x + r.width - 1;
                while (now[left] == was[left]) ++left;
                while (now[right] == was[right]) --right;
                x0 = std::min(x0, left), x1 = std::max(x1, right);
            }
            if (y0 >= 0) out.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
        }
        // Whatever changed outside every region (a window's ground at night).
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* now = row(y);
            const std::uint32_t* was = before(y);
            if (std::memcmp(now, was, std::size_t(width) * 4) == 0) continue;
            const std::uint8_t* cover = covered_.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                if (cover[x] == 0 && now[x] != was[x]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
        }
        if (x1 >= 0) out.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    } else {
        out.push_back({0, 0, width, height});
    }
    width_ = width, height_ = height;
    previous_.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) std::memcpy(previous_.data() + std::size_t(y) * width, row(y), std::size_t(width) * 4);
    return out;
}

std::string png_of(cairo_surface_t* picture, const Bounds& rect) {
    cairo_surface_flush(picture);
    const Bounds r = clip(rect, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
    if (r.empty()) throw HostError("an empty tile");
    // Straight RGBA from Cairo's premultiplied pixels, undone as Cairo's own
    // PNG writer undoes it, so that both files read back alike.
    std::vector<std::uint8_t> rgba(std::size_t(r.width) * r.height * 4);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < r.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(r.y + y) * stride) + r.x;
        for (int x = 0; x < r.width; ++x, out += 4) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            const std::uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            for (int k = 0; k < 3; ++k) {
                out[k] = a == 255 ? std::uint8_t(c[k]) : a == 0 ? 0 : std::uint8_t((c[k] * 255 + a / 2) / a);
            }
            out[3] = std::uint8_t(a);
        }
    }
    // The fast setting of libpng's writer: tiles go out 18 times a second,
    // so speed matters more than the last bytes of compression.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(r.width);
    image.height = png_uint_32(r.height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = bytes.size();
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw HostError("cannot encode a tile as PNG: " + why);
    }
    bytes.resize(size);
    return bytes;
}

std::string png_of(cairo_surface_t* picture) {
    std::string bytes;
    const auto append = [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(picture, append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) throw HostError(std::string("cannot encode a PNG: ") + cairo_status_to_string(status));
    return bytes;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                                std::uint8_t(bytes[i + 2]);
        out += digits[v >> 18], out += digits[(v >> 12) & 63], out += digits[(v >> 6) & 63], out += digits[v & 63];
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (left == 2) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += digits[v >> 18], out += digits[(v >> 12) & 63];
        out += left == 2 ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace host::serve
