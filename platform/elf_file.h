// The structure of a native library file (ELF), read from its headers alone
// and checked before the loader maps it or the host reads a section of it:
// a file cut short, or offsets that point outside it, are refused here
// instead of faulting (SIGBUS) inside the loader or reading past a buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace elf {

// Whether `size` bytes at `offset` lie within `limit` bytes, in a form that
// cannot wrap around.
constexpr bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

struct Section {
    std::string name;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct File {
    std::uint64_t size = 0;  // of the whole file
    std::vector<Section> sections;
};

// The longest table of section names read.
inline constexpr std::uint64_t kMaxSectionNames = 1u << 20;

// Reads the headers of a little-endian ELF file and checks that everything
// the loader maps (the program headers and every segment it loads) and
// everything the host reads (the section table, the section names and each
// section's bytes) lies within the file. Empty with `error` set otherwise.
std::optional<File> read(const std::filesystem::path& path, std::string& error);

// Reads `size` bytes at `offset` of the file, which must lie within it.
bool read_bytes(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t size,
                std::vector<std::uint8_t>& out);

}  // namespace elf
