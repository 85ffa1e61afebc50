// Uncompressed BMP files as the bitmap resources are made from: a
// BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, the palette if any, then the
// rows bottom-up, each padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "art/image.h"

namespace art {

// 8 bits per pixel; the palette is written as BGRA quads, all of it
// (biClrUsed = palette size). Throws std::invalid_argument for an empty or
// oversized palette, an index past it, or a size that does not match.
std::vector<std::uint8_t> encode_bmp(const PaletteImage& image);

// 24 bits per pixel, BGR.
std::vector<std::uint8_t> encode_bmp(const Image& image);

// Throws std::runtime_error when the file cannot be written whole.
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace art
