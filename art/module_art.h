// What a module's art.cpp declares, and how the art tool turns it into the
// bitmap files that are built into the module.
//
// Each art.cpp defines, once:
//     extern const art::ModuleArt module_art{"<Name>", bitmaps};
// with `bitmaps` an array of art::Bitmap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "art/canvas.h"
#include "art/image.h"

namespace art {

enum class Depth {
    Palette8,  // quantized to at most 256 colours (pure black kept exact)
    Rgb24,     // kept as drawn
};

struct Bitmap {
    std::uint32_t id = 0;  // the resource id, at most 0xFFFF
    int width = 0;
    int height = 0;
    Depth depth = Depth::Palette8;
    void (*draw)(Canvas&) = nullptr;  // paints on a fresh canvas of width × height
};

struct ModuleArt {
    const char* name = nullptr;
    std::span<const Bitmap> bitmaps;
};

// The bitmap drawn at its declared size. Throws std::runtime_error when it
// has no drawing or the drawing leaves a canvas of another size.
Image render(const Bitmap& bitmap);

// The complete BMP file of the bitmap at its declared depth.
std::vector<std::uint8_t> encode(const Bitmap& bitmap);

// Writes <outdir>/0x<id>.bmp for every bitmap (four lower-case hex digits)
// and <outdir>/bitmaps.bin, which the module embeds and the host reads:
// "GAUBMP01", a uint32 count, then per bitmap in ascending id order its
// uint32 id, uint32 byte size and that many bytes of BMP file (all integers
// little-endian); and <outdir>/bitmaps.rc, the same list as bitmap
// resources for the Windows build (a line 0x<id> BITMAP "0x<id>.bmp" per
// bitmap, names relative to outdir). Creates outdir. Throws
// std::runtime_error with the module and bitmap named on any fault: a
// duplicate or out-of-range id, a size that is not positive, a drawing that
// fails, a file that cannot be written.
void write_module_art(const ModuleArt& art, const std::filesystem::path& outdir);

}  // namespace art

// Defined by the module's art.cpp; the art tool's main() draws it.
extern const art::ModuleArt module_art;
