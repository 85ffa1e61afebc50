// A small BMP reader for the tests, written from the file layout rather than
// from the writer, so that the two check each other.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "art/image.h"

namespace art_test {

// Takes the least significant byte first, so 28 00 00 00 (hex) gives 40. Each byte is widened
// before its shift, which keeps a top byte of 0x80 or more out of the sign bit of int.
inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) throw std::out_of_range("read past the end");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

inline std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) throw std::out_of_range("read past the end");
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// Header fields are kept as the file gives them so that tests can compare them. The palette and
// its reserved bytes run in parallel, and both stay empty unless bits is 8.
struct ParsedBmp {
    std::uint32_t file_size = 0;     // bfSize
    std::uint32_t pixel_offset = 0;  // bfOffBits
    std::uint32_t info_size = 0;     // biSize
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::uint32_t colours_used = 0;
    std::vector<std::uint8_t> palette_reserved;  // the fourth byte of each quad
    std::vector<art::Rgb> palette;
    std::vector<art::Rgb> pixels;  // top row first, as shown
};

inline ParsedBmp parse_bmp(std::span<const std::uint8_t> b) {
    // 54 is the 14-byte file header plus a 40-byte info header. The fixed-offset reads below end
    // at byte 50, so none of them can throw after this check.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error("not a BMP file");
    ParsedBmp p;
    p.file_size = le32(b, 2);
    p.pixel_offset = le32(b, 10);
    p.info_size = le32(b, 14);
    p.width = std::int32_t(le32(b, 18));
    p.height = std::int32_t(le32(b, 22));
    p.planes = le16(b, 26);
    p.bits = le16(b, 28);
    p.compression = le32(b, 30);
    p.image_size = le32(b, 34);
    p.colours_used = le32(b, 46);
    for (std::uint32_t i = 0; p.bits == 8 && i < p.colours_used; ++i) {
        // The palette starts after the info header, whose size comes from the file: with 40, entry
        // 2 is at 14 + 40 + 8 = 62. Quads are stored blue, green, red, reserved.
        const std::size_t at = 14 + p.info_size + 4 * i;
        if (at + 4 > b.size()) throw std::runtime_error("palette past the end");
        p.palette.push_back({b[at + 2], b[at + 1], b[at]});
        p.palette_reserved.push_back(b[at + 3]);
    }
    // A negative height would mean top-down rows, which the flip below does not handle.
    if (p.width <= 0 || p.height <= 0) throw std::runtime_error("expected a bottom-up bitmap");
    // Rounds a row up to a multiple of 4: 5 pixels at 24 bits are 15 bytes, stored as 16.
    const std::size_t stride = (std::size_t(p.width) * p.bits / 8 + 3) / 4 * 4;
    for (int y = 0; y < p.height; ++y) {
        // File rows run upwards, so y = 0 of a 3-row picture reads file row 2.
        const std::size_t row = p.pixel_offset + stride * std::size_t(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            if (p.bits == 8) {
                if (row + x >= b.size()) throw std::runtime_error("pixels past the end");
                const std::uint8_t index = b[row + x];
                if (index >= p.palette.size()) throw std::runtime_error("index past the palette");
                p.pixels.push_back(p.palette[index]);
            } else {
                const std::size_t at = row + 3 * std::size_t(x);
                if (at + 3 > b.size()) throw std::runtime_error("pixels past the end");
                p.pixels.push_back({b[at + 2], b[at + 1], b[at]});
            }
        }
    }
    return p;
}

}  // namespace art_test
