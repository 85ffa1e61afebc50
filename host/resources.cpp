/*
 * Turns a module's embedded bitmaps into pictures of packed RGB rows, top row first. On Windows
 * they come from the loaded module's resources; elsewhere an emulated module hands over its own,
 * and any other is read from a section of its ELF file. Both the resource and the section route
 * end in decode_dib, which knows nothing of ids: the code that called for the picture sets the id
 * afterwards, then sorts the list by it. The decoders throw HostError on data they cannot take,
 * and nothing is cached here between calls.
 */
#include "host/resources.h"

#include "platform/elf_file.h"
#if defined(GAUGES_WITH_I386)
#include "host/i386_module.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace host {

namespace {

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of `at` matters. Bytes 28 00 00 00 give 40. The range check comes before any byte is
// touched.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    if (!elf::within(at, 4, b.size())) throw HostError("bitmap data ends early");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    if (!elf::within(at, 2, b.size())) throw HostError("bitmap data ends early");
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// The largest side the renderer can draw: Cairo's image surfaces stop at
// 32767 pixels. Tapes are far taller than any panel (the altitude tape is
// 18342 rows).
constexpr std::int32_t kMaxBitmapSide = 32767;

// The most pixels of one bitmap: as many as the largest picture (a tape of
// the largest side is far within it).
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 26;

// The largest section of bitmaps the host reads: far more than any gauge's
// art (the largest module carries under 2 MiB), and little enough that all
// it can hold, decoded, stays within a few hundred MiB.
constexpr std::uint64_t kMaxBitmapSection = std::uint64_t(64) << 20;

}  // namespace

// Expects the bitmap header at offset 0, its palette right behind it and the pixels right behind
// that. The result's id is left for the caller to set.
Bitmap decode_dib(std::span<const std::uint8_t> dib) {
    const std::uint32_t header_size = u32(dib, 0);
    if (header_size < 40) throw HostError("bitmap: unsupported header of " + std::to_string(header_size) + " bytes");
    const auto width = static_cast<std::int32_t>(u32(dib, 4));
    const auto height = static_cast<std::int32_t>(u32(dib, 8));
    const std::uint16_t bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    std::uint32_t colours = u32(dib, 32);
    if (compression != 0) throw HostError("bitmap: compressed bitmaps are not supported");
    if (bits != 8 && bits != 24) throw HostError("bitmap: " + std::to_string(bits) + "-bit bitmaps are not supported");
    // Sizes of 2^31 and up turn negative in the casts above, so a width like that fails here. The
    // lower limit on height also keeps the negation below from overflowing, and the product is
    // taken in 64 bits: 16384 x 4096 just passes, while 32767 x 32767 does not.
    if (width <= 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || height < -kMaxBitmapSide ||
        std::int64_t(width) * std::abs(std::int64_t(height)) > kMaxBitmapPixels) {
        throw HostError("bitmap: bad size " + std::to_string(width) + " x " + std::to_string(height));
    }
    // A count of 0 means the full 256 entries; a count above 256 is cut to what a one-byte index
    // can reach.
    if (bits == 8 && (colours == 0 || colours > 256)) colours = 256;
    if (bits == 24) colours = 0;

    // A positive height means the bottom row is stored first, a negative one the top row.
    const bool bottom_up = height > 0;
    const int h = bottom_up ? height : -height;
    // Wide arithmetic: a 32-bit size_t would wrap on a header's or a size's worth.
    const std::uint64_t palette_at = header_size;
    const std::uint64_t pixels_at = palette_at + std::uint64_t(colours) * 4;
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, so the
    // stride is 16.
    const std::uint64_t stride = (std::uint64_t(width) * bits / 8 + 3) & ~std::uint64_t(3);
    // Covers the palette as well, since it lies before the pixels; the loop below can then index
    // `dib` unchecked.
    if (!elf::within(pixels_at, stride * std::uint64_t(h), dib.size())) throw HostError("bitmap data ends early");

    Bitmap bmp;
    bmp.width = width;
    bmp.height = h;
    bmp.bits = bits;
    bmp.rgb.resize(std::size_t(width) * h * 3);
    for (int row = 0; row < h; ++row) {
        // With 3 rows stored bottom first, output row 0 reads stored row 2.
        const std::size_t src_row = std::size_t(pixels_at + stride * std::uint64_t(bottom_up ? h - 1 - row : row));
        std::uint8_t* out = &bmp.rgb[std::size_t(row) * width * 3];
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t* px;
            if (bits == 8) {
                const std::uint8_t index = dib[src_row + x];
                // A palette of 16 entries allows indices 0 to 15; a higher one would read pixel
                // data as a colour.
                if (index >= colours) throw HostError("bitmap: pixel refers past the palette");
                px = &dib[std::size_t(palette_at) + std::size_t(index) * 4];
            } else {
                px = &dib[src_row + std::size_t(x) * 3];
            }
            // Palette entries and 24-bit pixels both store blue, green, red, so one swap serves
            // both.
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
    }
    return bmp;
}

// Skips the 14-byte file header without reading the pixel offset it holds; decode_dib works out
// the position itself.
Bitmap decode_bmp_file(std::span<const std::uint8_t> file) {
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') throw HostError("not a BMP file");
    return decode_dib(file.subspan(14));
}

// Returns the first section of that name, or an empty vector when there is none, which
// read_bitmaps takes as a module without bitmaps.
std::vector<std::uint8_t> read_elf_section(const std::filesystem::path& path, const char* section) {
    // Only the headers and the one section are read: a module followed by a
    // gigabyte of padding costs no more than the module.
    std::string damage;
    const std::optional<elf::File> file = elf::read(path, damage);
    if (!file) throw HostError(path.string() + " " + damage);
    for (const elf::Section& s : file->sections) {
        if (s.name != section) continue;
        // Tested before reading, so a huge size in the section table never becomes an allocation.
        if (s.size > kMaxBitmapSection) {
            throw HostError(path.string() + ": section " + section + " is larger than " +
                            std::to_string(kMaxBitmapSection >> 20) + " MiB");
        }
        std::vector<std::uint8_t> bytes;
        if (!elf::read_bytes(path, s.offset, s.size, bytes)) throw HostError("cannot read " + path.string());
        return bytes;
    }
    return {};
}

#if defined(_WIN32)

namespace {

// Called once per resource name, with `out` carrying the caller's vector. Returning TRUE keeps the
// enumeration going, so an entry that is skipped does not hide those after it.
BOOL CALLBACK collect(HMODULE module, LPCSTR, LPSTR name, LONG_PTR out) {
    // Only integer names can serve as a bitmap id; text names are passed over.
    if (!IS_INTRESOURCE(name)) return TRUE;
    auto& bitmaps = *reinterpret_cast<std::vector<Bitmap>*>(out);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2));
    if (found == nullptr) return TRUE;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (data == nullptr) return TRUE;
    // Resource data starts at the bitmap header, with no file header to skip.
    Bitmap bmp = decode_dib({data, size});
    bmp.id = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(name));
    bitmaps.push_back(std::move(bmp));
    return TRUE;
}

}  // namespace

std::vector<Bitmap> read_bitmaps(const Module& module) {
    std::vector<Bitmap> bitmaps;
    EnumResourceNamesA(module.handle(), MAKEINTRESOURCEA(2), collect, reinterpret_cast<LONG_PTR>(&bitmaps));
    std::sort(bitmaps.begin(), bitmaps.end(), [](const Bitmap& a, const Bitmap& b) { return a.id < b.id; });
    return bitmaps;
}

#else

std::vector<Bitmap> read_bitmaps(const Module& module) {
#if defined(GAUGES_WITH_I386)
    // Returns before the file is opened, so the sort below does not apply to these bitmaps.
    if (module.emulated() != nullptr) return module.emulated()->bitmaps();
#endif
    const std::vector<std::uint8_t> blob = read_elf_section(module.path(), ".gauge_bitmaps");
    std::vector<Bitmap> bitmaps;
    if (blob.empty()) return bitmaps;
    const std::span<const std::uint8_t> b(blob);
    if (b.size() < 12 || std::memcmp(b.data(), "GAUBMP01", 8) != 0) {
        throw HostError(module.path().string() + ": unreadable bitmap section");
    }
    const std::uint32_t count = u32(b, 8);
    std::size_t at = 12;
    // Each record is an id, a size and a whole BMP file of that size. With a first size of 1000,
    // the id is at 12, the size at 16, the file at 20 and the next record at 1020. A count larger
    // than the data holds ends in a HostError from the range checks.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = u32(b, at);
        const std::uint32_t size = u32(b, at + 4);
        at += 8;
        if (!elf::within(at, size, b.size())) throw HostError(module.path().string() + ": bitmap section ends early");
        Bitmap bmp = decode_bmp_file(b.subspan(at, size));
        bmp.id = id;
        bitmaps.push_back(std::move(bmp));
        at += size;
    }
    std::sort(bitmaps.begin(), bitmaps.end(), [](const Bitmap& x, const Bitmap& y) { return x.id < y.id; });
    return bitmaps;
}

#endif

}  // namespace host
