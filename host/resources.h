// A module's bitmap resources: found in the module file the way the platform
// keeps them (resources of a Windows library; a section of our own in a
// native one) and decoded from the uncompressed BMP layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "host/module.h"

namespace host {

struct Bitmap {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
    int bits = 0;                     // 8 (palette) or 24
    std::vector<std::uint8_t> rgb;    // width * height * 3, top row first
};

// Decodes a device-independent bitmap: the info header onward, as a bitmap
// resource holds it. Throws HostError on anything else.
Bitmap decode_dib(std::span<const std::uint8_t> dib);
// Decodes a BMP file (a file header, then the bitmap).
Bitmap decode_bmp_file(std::span<const std::uint8_t> file);

// Every bitmap the module carries, by id.
std::vector<Bitmap> read_bitmaps(const Module& module);

// The raw bytes of the named section of a native module file, empty when
// the file has no such section. Throws HostError when it is not a readable
// ELF file.
std::vector<std::uint8_t> read_elf_section(const std::filesystem::path& file, const char* section);

}  // namespace host
