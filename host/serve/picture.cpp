/*
 * Compares Cairo image surfaces and packs their pixels for sending. A ChangeFinder keeps the last
 * picture in previous_; changed() compares only the drawn rectangles with that copy, updates it on
 * the way, and passes what differs through merge_tiles(). The resulting rectangles suit
 * event_message(), which writes the JSON header and has append_rgba() add each tile's pixels.
 * Pixels are read as 32-bit words, so a surface must have four bytes a pixel. base64() stands
 * apart from this path.
 */
#include "host/serve/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host::serve {

namespace {

// The far edges are summed in 64 bits because x plus width may exceed an int. A negative width
// counts as 0. In a picture 100 wide, x -5 with width 20 becomes x 0 with width 15, and x 120 with
// width 10 becomes an empty rectangle at 100.
Bounds clip(const Bounds& r, int width, int height) {
    const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    const int x1 = int(std::clamp<std::int64_t>(std::int64_t(r.x) + std::max(r.width, 0), 0, width));
    const int y1 = int(std::clamp<std::int64_t>(std::int64_t(r.y) + std::max(r.height, 0), 0, height));
    return {x0, y0, x1 - x0, y1 - y0};
}

std::int64_t area(const Bounds& r) { return std::int64_t(r.width) * r.height; }

Bounds around(const Bounds& a, const Bounds& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// With a slack of 4096, two 10x10 tiles at x 0 and x 50 merge, since 600 is at most 200 + 4096;
// two 100x100 tiles at x 0 and x 1000 stay apart, since 110000 is more than 24096. The search
// restarts after each merge because the grown rectangle may now suit one it was compared with
// before. Each merge removes a tile, so the loop ends.
std::vector<Bounds> merge_tiles(std::vector<Bounds> tiles, std::int64_t slack) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < tiles.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                const Bounds both = around(tiles[i], tiles[j]);
                if (area(both) > area(tiles[i]) + area(tiles[j]) + slack) continue;
                tiles[i] = both;
                tiles.erase(tiles.begin() + std::ptrdiff_t(j));
                merged = true;
                break;
            }
        }
    }
    return tiles;
}

// A pixel changed outside `drawn` is neither reported nor copied, so it goes unnoticed until a
// later drawn rectangle covers it.
std::vector<Bounds> ChangeFinder::changed(cairo_surface_t* picture, std::span<const Bounds> drawn) {
    // Cairo may still hold drawing back, so it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    // The stride is in bytes and may include padding, while previous_ is counted in pixels with
    // exactly `width` to a row; the two need separate row functions.
    const auto row = [&](int y) { return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride); };
    const auto before = [&](int y) { return previous_.data() + std::size_t(y) * width; };

    if (previous_.empty() || width != width_ || height != height_) {
        width_ = width, height_ = height;
        previous_.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) std::memcpy(before(y), row(y), std::size_t(width) * 4);
        return {{0, 0, width, height}};
    }
    // Each drawn rectangle's changed part: the rows and columns where it
    // differs. The copy kept is brought up to date as it is compared.
    std::vector<Bounds> out;
    for (const Bounds& d : drawn) {
        const Bounds r = clip(d, width, height);
        if (r.empty()) continue;
        // x0 starts past the right edge and x1 at -1, so the first differing row sets both; y0
        // stays negative when no row differs.
        int x0 = r.x + r.width, x1 = -1, y0 = -1, y1 = -1;
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::uint32_t* now = row(y) + r.x;
            std::uint32_t* was = before(y) + r.x;
            // Skipping equal rows also guarantees that the two scans below meet a differing pixel
            // and stop inside the row.
            if (std::memcmp(now, was, std::size_t(r.width) * 4) == 0) continue;
            if (y0 < 0) y0 = y;
            y1 = y;
            int left = 0, right = r.width - 1;
            while (now[left] == was[left]) ++left;
            while (now[right] == was[right]) --right;
            x0 = std::min(x0, r.x + left), x1 = std::max(x1, r.x + right);
            // Where drawn rectangles overlap, a later one finds these pixels already equal and
            // does not report them again.
            std::memcpy(was + left, now + left, std::size_t(right - left + 1) * 4);
        }
        // The edges are inclusive, hence the + 1: columns 12 to 15 are 4 wide.
        if (y0 >= 0) out.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    return merge_tiles(std::move(out), kTileMergeSlack);
}

static_assert(std::endian::native == std::endian::little, "the tiles' byte order assumes a little-endian machine");

void append_rgba(cairo_surface_t* picture, const Bounds& r, std::string& out) {
    cairo_surface_flush(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    out.reserve(out.size() + std::size_t(r.width) * std::size_t(r.height) * 4);
    // A row at a time through a buffer: appending it costs no zero-filling
    // of the whole tile first, and the buffer stays in the cache.
    std::vector<std::uint32_t> line(std::size_t(r.width));
    for (int y = r.y; y < r.y + r.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride)) + r.x;
        // Opaque pixels, most of a panel, only change their bytes' order
        // (ARGB words to R, G, B, A bytes on this little-endian machine): a
        // loop the compiler makes wide.
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = row[x];
            // 0xFF112233 becomes the word 0xFF332211, which lies in memory as 11 22 33 FF.
            line[std::size_t(x)] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | (p & 0xFF000000u);
            all &= p;
        }
        // The top byte of `all` is 0xFF only if each pixel of the row was opaque; otherwise a
        // second pass rewrites those that were not.
        if ((all >> 24) != 0xFFu) {
            for (int x = 0; x < r.width; ++x) {
                const std::uint32_t p = row[x], a = p >> 24;
                if (a == 0xFFu) continue;
                // Zero alpha has no colour to recover and would divide by zero below.
                if (a == 0) {
                    line[std::size_t(x)] = 0;
                    continue;
                }
                // Adding a / 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 =
                // 128. A premultiplied colour is at most its alpha, which keeps the result within
                // 255.
                const std::uint32_t red = (((p >> 16) & 0xFFu) * 255 + a / 2) / a;
                const std::uint32_t green = (((p >> 8) & 0xFFu) * 255 + a / 2) / a;
                const std::uint32_t blue = ((p & 0xFFu) * 255 + a / 2) / a;
                line[std::size_t(x)] = red | green << 8 | blue << 16 | a << 24;
            }
        }
        out.append(reinterpret_cast<const char*>(line.data()), std::size_t(r.width) * 4);
    }
}

std::string event_message(Json header, cairo_surface_t* picture, std::span<const Bounds> tiles) {
    Json places = Json::array();
    std::size_t pixels = 0;
    for (const Bounds& t : tiles) {
        places.push_back({{"x", t.x}, {"y", t.y}, {"width", t.width}, {"height", t.height}});
        pixels += std::size_t(t.width) * std::size_t(t.height);
    }
    header["tiles"] = std::move(places);
    const std::string text = dump(header);
    std::string out;
    out.reserve(4 + text.size() + pixels * 4);
    const std::uint32_t n = std::uint32_t(text.size());
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
    out += text;
    for (const Bounds& t : tiles) append_rgba(picture, t, out);
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // char may be signed, so each byte goes through uint8_t first; a sign-extended one would
        // spill into the others' bits.
        const std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                                std::uint8_t(bytes[i + 2]);
        out += digits[v >> 18], out += digits[(v >> 12) & 63], out += digits[(v >> 6) & 63], out += digits[v & 63];
    }
    // One or two bytes left over still make four characters, padded with '='. The single byte 0x4D
    // gives the digits 19 and 16, so "TQ==".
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
