/*
 * Reads the headers of a little-endian ELF file, 32-bit or 64-bit, and checks the ranges they give
 * against the file's size. read() goes from the file header to the program headers and then to the
 * section table, and returns the sections with their names; at the first problem it sets the error
 * and returns nothing. read_bytes() fetches one range through a stream of its own. Both read
 * through read_at(), and header fields are decoded by le().
 */
#include "platform/elf_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace elf {

namespace {

constexpr std::uint32_t kLoad = 1;     // PT_LOAD
constexpr std::uint32_t kNoBits = 8;   // SHT_NOBITS: takes no room in the file

// Starts at the highest byte and shifts the others in below it: the bytes 34 12 give 0x1234. At
// most eight bytes fit the result.
std::uint64_t le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

bool read_at(std::ifstream& in, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    // A read that met the end leaves the stream failed, and a failed stream would not seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

}  // namespace

std::optional<File> read(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    const std::uintmax_t file_size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        error = "cannot be read";
        return std::nullopt;
    }
    File file;
    file.size = file_size;

    std::uint8_t h[64] = {};
    // A 32-bit header has 52 bytes, a 64-bit one 64. A file between the two is read as far as it
    // goes, and the rest of the array stays zero.
    if (file_size < 52 || !read_at(in, 0, h, std::min<std::uint64_t>(file_size, 64)) ||
        std::memcmp(h, "\x7f" "ELF", 4) != 0) {
        error = "is not an ELF file";
        return std::nullopt;
    }
    const bool is64 = h[4] == 2;
    // A 64-bit header must be whole: in a file of 60 bytes the section count would otherwise read
    // as the zeros the array began with.
    if ((h[4] != 1 && h[4] != 2) || (is64 && file_size < 64)) {
        error = "is not an ELF file";
        return std::nullopt;
    }
    if (h[5] != 1) {
        error = "is big-endian, which is not supported";
        return std::nullopt;
    }
    // Offsets and sizes are 8 bytes wide in a 64-bit file and 4 in a 32-bit one, so each field has
    // two positions but one way of reading.
    const int word = is64 ? 8 : 4;
    const std::uint64_t phoff = le(h + (is64 ? 0x20 : 0x1C), word);
    const std::uint64_t shoff = le(h + (is64 ? 0x28 : 0x20), word);
    const std::uint64_t phentsize = le(h + (is64 ? 0x36 : 0x2A), 2);
    const std::uint64_t phnum = le(h + (is64 ? 0x38 : 0x2C), 2);
    const std::uint64_t shentsize = le(h + (is64 ? 0x3A : 0x2E), 2);
    const std::uint64_t shnum = le(h + (is64 ? 0x3C : 0x30), 2);
    const std::uint64_t shstrndx = le(h + (is64 ? 0x3E : 0x32), 2);

    // Program headers: every segment the loader maps lies within the file.
    if (phnum > 0) {
        // The entry size must match exactly, because the field positions below assume it. The
        // count comes from two bytes, so the product stays under 4 MB and cannot overflow.
        if (phentsize != (is64 ? 56u : 32u) || !within(phoff, phnum * phentsize, file_size)) {
            error = "is cut short or damaged: its program headers lie beyond its end";
            return std::nullopt;
        }
        std::vector<std::uint8_t> ph(phnum * phentsize);
        if (!read_at(in, phoff, ph.data(), ph.size())) {
            error = "cannot be read";
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < phnum; ++i) {
            const std::uint8_t* p = ph.data() + i * phentsize;
            if (le(p, 4) != kLoad) continue;
            const std::uint64_t offset = le(p + (is64 ? 8 : 4), word);
            const std::uint64_t filesz = le(p + (is64 ? 32 : 16), word);
            if (!within(offset, filesz, file_size)) {
                error = "is cut short or damaged: a segment to load lies beyond its end";
                return std::nullopt;
            }
        }
    }

    // Section headers: the table, the names and every section's bytes.
    if (shnum > 0) {
        // The index of the names' section is checked here because it is used below to pick from
        // the sections without another test.
        if (shentsize != (is64 ? 64u : 40u) || !within(shoff, shnum * shentsize, file_size) || shstrndx >= shnum) {
            error = "is cut short or damaged: its section table lies beyond its end";
            return std::nullopt;
        }
        std::vector<std::uint8_t> sh(shnum * shentsize);
        if (!read_at(in, shoff, sh.data(), sh.size())) {
            error = "cannot be read";
            return std::nullopt;
        }
        std::vector<std::uint64_t> name_at;
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const std::uint8_t* s = sh.data() + i * shentsize;
            Section section;
            // Names are kept as offsets for now: the section that holds their text may come later
            // in the table.
            name_at.push_back(le(s, 4));
            section.type = static_cast<std::uint32_t>(le(s + 4, 4));
            section.offset = le(s + (is64 ? 24 : 16), word);
            section.size = le(s + (is64 ? 32 : 20), word);
            // A section such as .bss states a size but has no bytes in the file, so its range is
            // not held against the file's size.
            if (section.type != kNoBits && !within(section.offset, section.size, file_size)) {
                error = "is cut short or damaged: section " + std::to_string(i) + " lies beyond its end";
                return std::nullopt;
            }
            file.sections.push_back(std::move(section));
        }
        const Section& names = file.sections[shstrndx];
        // The size is limited before memory is taken for it; that the range lies within the file
        // was checked in the loop above.
        if (names.type == kNoBits || names.size > kMaxSectionNames) {
            error = "is damaged: its section names are not readable";
            return std::nullopt;
        }
        std::vector<std::uint8_t> text(names.size);
        if (!read_at(in, names.offset, text.data(), text.size())) {
            error = "cannot be read";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < file.sections.size(); ++i) {
            if (name_at[i] >= text.size()) continue;  // no name
            const char* name = reinterpret_cast<const char*>(text.data() + name_at[i]);
            // A name without a closing zero ends with the table: at offset 7 of a 10-byte table it
            // has at most 3 characters.
            file.sections[i].name.assign(name, strnlen(name, text.size() - name_at[i]));
        }
    }
    return file;
}

bool read_bytes(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t size,
                std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The output is resized before the read, so after a false from a short read it has the full
    // size but not the full content.
    out.resize(size);
    return read_at(in, offset, out.data(), out.size());
}

}  // namespace elf
