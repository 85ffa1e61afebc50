#include "host/resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace host {

namespace {

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) throw HostError("bitmap data ends early");
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) throw HostError("bitmap data ends early");
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint64_t(u32(b, at)) | std::uint64_t(u32(b, at + 4)) << 32;
}

// The largest side the renderer can draw: Cairo's image surfaces stop at
// 32767 pixels. Tapes are far taller than any panel (the altitude tape is
// 18342 rows).
constexpr std::int32_t kMaxBitmapSide = 32767;

}  // namespace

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
    if (width <= 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || height < -kMaxBitmapSide) {
        throw HostError("bitmap: bad size " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (bits == 8 && (colours == 0 || colours > 256)) colours = 256;
    if (bits == 24) colours = 0;

    const bool bottom_up = height > 0;
    const int h = bottom_up ? height : -height;
    const std::size_t palette_at = header_size;
    const std::size_t pixels_at = palette_at + std::size_t(colours) * 4;
    const std::size_t stride = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
    if (pixels_at + stride * std::size_t(h) > dib.size()) throw HostError("bitmap data ends early");

    Bitmap bmp;
    bmp.width = width;
    bmp.height = h;
    bmp.bits = bits;
    bmp.rgb.resize(std::size_t(width) * h * 3);
    for (int row = 0; row < h; ++row) {
        const std::size_t src_row = pixels_at + stride * std::size_t(bottom_up ? h - 1 - row : row);
        std::uint8_t* out = &bmp.rgb[std::size_t(row) * width * 3];
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t* px;
            if (bits == 8) {
                const std::uint8_t index = dib[src_row + x];
                if (index >= colours) throw HostError("bitmap: pixel refers past the palette");
                px = &dib[palette_at + std::size_t(index) * 4];
            } else {
                px = &dib[src_row + std::size_t(x) * 3];
            }
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
    }
    return bmp;
}

Bitmap decode_bmp_file(std::span<const std::uint8_t> file) {
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') throw HostError("not a BMP file");
    return decode_dib(file.subspan(14));
}

std::vector<std::uint8_t> read_elf_section(const std::filesystem::path& path, const char* section) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HostError("cannot read " + path.string());
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::span<const std::uint8_t> f(file);
    if (f.size() < 64 || std::memcmp(f.data(), "\x7f" "ELF", 4) != 0) throw HostError(path.string() + " is not an ELF file");
    const bool is64 = f[4] == 2;
    if (f[5] != 1) throw HostError(path.string() + ": big-endian files are not supported");

    const std::uint64_t shoff = is64 ? u64(f, 0x28) : u32(f, 0x20);
    const std::uint16_t shentsize = u16(f, is64 ? 0x3A : 0x2E);
    const std::uint16_t shnum = u16(f, is64 ? 0x3C : 0x30);
    const std::uint16_t shstrndx = u16(f, is64 ? 0x3E : 0x32);
    if (shstrndx >= shnum || shoff + std::uint64_t(shnum) * shentsize > f.size()) {
        throw HostError(path.string() + ": bad section table");
    }
    auto header = [&](std::size_t i) { return std::size_t(shoff + i * shentsize); };
    auto offset_of = [&](std::size_t h) { return is64 ? u64(f, h + 0x18) : std::uint64_t(u32(f, h + 0x10)); };
    auto size_of = [&](std::size_t h) { return is64 ? u64(f, h + 0x20) : std::uint64_t(u32(f, h + 0x14)); };

    const std::size_t names = header(shstrndx);
    const std::uint64_t names_at = offset_of(names);
    const std::uint64_t names_size = size_of(names);
    if (names_at + names_size > f.size()) throw HostError(path.string() + ": bad section names");
    const std::string wanted(section);
    for (std::size_t i = 0; i < shnum; ++i) {
        const std::size_t h = header(i);
        const std::uint32_t name_at = u32(f, h);
        if (name_at >= names_size) continue;
        const char* name = reinterpret_cast<const char*>(f.data() + names_at + name_at);
        const std::size_t max_len = names_size - name_at;
        if (wanted != std::string(name, strnlen(name, max_len))) continue;
        const std::uint64_t at = offset_of(h);
        const std::uint64_t size = size_of(h);
        if (at + size > f.size()) throw HostError(path.string() + ": section " + wanted + " lies beyond the file");
        return {file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size)};
    }
    return {};
}

#if defined(_WIN32)

namespace {

BOOL CALLBACK collect(HMODULE module, LPCSTR, LPSTR name, LONG_PTR out) {
    if (!IS_INTRESOURCE(name)) return TRUE;
    auto& bitmaps = *reinterpret_cast<std::vector<Bitmap>*>(out);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(2));
    if (found == nullptr) return TRUE;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    if (data == nullptr) return TRUE;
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
    const std::vector<std::uint8_t> blob = read_elf_section(module.path(), ".gauge_bitmaps");
    std::vector<Bitmap> bitmaps;
    if (blob.empty()) return bitmaps;
    const std::span<const std::uint8_t> b(blob);
    if (b.size() < 12 || std::memcmp(b.data(), "GAUBMP01", 8) != 0) {
        throw HostError(module.path().string() + ": unreadable bitmap section");
    }
    const std::uint32_t count = u32(b, 8);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = u32(b, at);
        const std::uint32_t size = u32(b, at + 4);
        at += 8;
        if (at + size > b.size()) throw HostError(module.path().string() + ": bitmap section ends early");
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
