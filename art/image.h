// Pixels as the art tool hands them on: true-colour images straight from the
// canvas and 8-bit palette images ready for the BMP writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The host draws pure black as nothing: this is the only transparent colour.
// Art that must look black but hide what lies beneath uses a near-black.
inline constexpr Rgb transparent{0, 0, 0};

// In a window bitmap (of a moving image or sprite) the host shows the strip
// or texture wherever the window has exactly this colour. Art keeps it for
// that: the quantizer never turns another colour into it.
inline constexpr Rgb see_through{1, 1, 1};

// Rows top to bottom, left to right within a row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct PaletteImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;            // at most 256 entries
    std::vector<std::uint8_t> indices;   // rows top to bottom, one palette index per pixel

    Rgb at(int x, int y) const { return palette[indices[std::size_t(y) * width + x]]; }
};

}  // namespace art
