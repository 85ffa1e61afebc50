// Module and sound-library files damaged the ways files are: cut short by an
// interrupted copy, offsets that point outside the file or wrap around 64
// bits, a good module followed by padding. The host refuses each with a
// message and never faults or reads what it does not need.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/tokens.h"
#include "host/resources.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using ::testing::HasSubstr;

std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t get(const std::string& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b.at(at + i));
    return v;
}

void put(std::string& b, std::size_t at, int bytes, std::uint64_t v) {
    for (int i = 0; i < bytes; ++i) b.at(at + i) = static_cast<char>(v >> (8 * i));
}

const std::string& real_module() {
    static const std::string bytes = file_bytes(harness::test_gauges_dir() / "Test_Frame.gau");
    return bytes;
}

// What loading and reading the bitmaps of <dir>/Test_Frame.gau say; empty
// when they succeed.
std::string load_error(const ModuleDir& dir) {
    try {
        host::Module module(dir.path(), "Test_Frame", nullptr);
        host::read_bitmaps(module);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

std::string section_error(const ModuleDir& dir) {
    try {
        host::read_elf_section(dir.path() / "Test_Frame.gau", ".gauge_bitmaps");
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

// Copies cut at many points, from inside the ELF header to one byte short.
TEST(DamagedModules, ACopyCutShortAnywhereIsRefused) {
    const std::string& whole = real_module();
    ASSERT_GT(whole.size(), 4096u);
    std::vector<std::size_t> cuts = {0, 1, 4, 16, 51, 52, 63, 64, 100, 500, 1000, 4095, 4096, 4097, whole.size() - 1};
    for (int k = 1; k < 32; ++k) cuts.push_back(whole.size() * k / 32);
    ModuleDir dir({});
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
        dir.write_file("Test_Frame.gau", whole.substr(0, cut));
        EXPECT_THAT(load_error(dir), HasSubstr("is not a gauge module"));
        EXPECT_NE(section_error(dir), "");
    }
    dir.write_file("Test_Frame.gau", whole);
    EXPECT_EQ(load_error(dir), "") << "the whole copy loads";
}

TEST(DamagedModules, ASoundLibraryCutShortIsNotLoaded) {
    const std::string whole = file_bytes(harness::gauges_dir() / "GaugeSound.so");
    ModuleDir dir({"Test_Frame"}, harness::Sound::None);
    for (const std::size_t cut : {std::size_t(64), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        dir.write_file("GaugeSound.so", whole.substr(0, cut));
        host::Host host(dir.path());
        host.load("Test_Frame");
        host.frame();  // binds the sound library: the damaged one is absent
        EXPECT_EQ(harness::sound_refs(), 0);
    }
}

// Offsets and sizes that wrap around 64 bits to land inside the file.
TEST(DamagedModules, OffsetsThatWrapAroundAreRefused) {
    const std::string& whole = real_module();
    ASSERT_EQ(whole[4], 2) << "a 64-bit file";
    const std::uint64_t phoff = get(whole, 0x20, 8), shoff = get(whole, 0x28, 8);
    const std::uint64_t phnum = get(whole, 0x38, 2), shnum = get(whole, 0x3C, 2), shstrndx = get(whole, 0x3E, 2);
    const std::uint64_t names_at = get(whole, shoff + shstrndx * 64 + 24, 8);
    auto name_of = [&](std::uint64_t i) { return std::string(&whole.at(names_at + get(whole, shoff + i * 64, 4))); };
    std::size_t bitmaps = 0, load_with_offset = 0;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        if (name_of(i) == ".gauge_bitmaps") bitmaps = shoff + i * 64;
    }
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t p = phoff + i * 56;
        if (get(whole, p, 4) == 1 && get(whole, p + 8, 8) > 0) load_with_offset = p;
    }
    ASSERT_NE(bitmaps, 0u);
    ASSERT_NE(load_with_offset, 0u);
    const std::uint64_t wrap = ~std::uint64_t(0);
    const struct {
        const char* what;
        std::size_t at;
        int bytes;
        std::uint64_t value;
    } cases[] = {
        {"section table offset", 0x28, 8, wrap - 63},
        {"program header offset", 0x20, 8, wrap - 7},
        {"section count", 0x3C, 2, 0xFFFF},
        {"program header count", 0x38, 2, 0xFFFF},
        {"names section offset", std::size_t(shoff + shstrndx * 64 + 24), 8, wrap},
        {"bitmap section offset", bitmaps + 24, 8, wrap - 7},
        {"bitmap section size", bitmaps + 32, 8, wrap},
        {"segment size", load_with_offset + 32, 8, wrap - get(whole, load_with_offset + 8, 8) + 17},
    };
    ModuleDir dir({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        put(damaged, c.at, c.bytes, c.value);
        dir.write_file("Test_Frame.gau", damaged);
        EXPECT_THAT(load_error(dir), HasSubstr("Test_Frame.gau"));
        EXPECT_THAT(section_error(dir), HasSubstr("damaged"));
    }
}

// A good module followed by a gigabyte of padding (a sparse file: cheap to
// make) loads, and its bitmaps are read without reading the padding.
TEST(DamagedModules, PaddingAfterAModuleIsNeverRead) {
    ModuleDir dir({});
    dir.write_file("Test_Frame.gau", real_module());
    const std::size_t bitmaps = [&] {
        host::Module module(dir.path(), "Test_Frame", nullptr);
        return host::read_bitmaps(module).size();
    }();
    std::filesystem::resize_file(dir.path() / "Test_Frame.gau", real_module().size() + (std::uintmax_t(1) << 30));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    EXPECT_EQ(host::read_bitmaps(gauge.module()).size(), bitmaps);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "KiB more at the peak: the padding was read";
}

}  // namespace
