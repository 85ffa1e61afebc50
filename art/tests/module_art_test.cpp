/*
 * Runs art::write_module_art against a scratch directory and checks what lands on disk. The
 * success test walks bitmaps.bin record by record, comparing each record with its separate .bmp
 * file and then parsing it to check size, depth and a few pixels. The fault cases reuse the same
 * fixture through a parameterised subclass and expect a std::runtime_error naming the module and
 * the culprit, with no bundle left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "art/draw.h"
#include "art/module_art.h"
#include "bmp_parse.h"

namespace {

namespace fs = std::filesystem;
using art::Rgb;
using art_test::le32;

// A file that can't be opened yields an empty vector rather than an error, so callers must check
// the size before they index.
std::vector<std::uint8_t> read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh directory per test, removed afterwards.
class ModuleArtTool : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // directories outside what dir_ is meant to be.
        for (char& ch : name) if (ch == '/') ch = '_';
        dir_ = fs::temp_directory_path() / ("art_tests_" + std::to_string(::getpid()) + "_" + name);
        // Clears leftovers from an earlier run that had the same process id. The directory is not
        // created here, so the writer has to make it.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

constexpr Rgb left_colour{200, 30, 30};
constexpr Rgb right_colour{20, 40, 220};

// Left half one colour, right half another, black border row at the bottom.
void halves(art::Canvas& c) {
    // Stopping at height - 1 leaves the last row untouched: a 6 x 3 canvas gets rows 0 and 1
    // painted, split at x = 3.
    art::fill_rect(c, {0, 0, c.width() / 2.0, c.height() - 1.0}, left_colour);
    art::fill_rect(c, {c.width() / 2.0, 0, c.width() / 2.0, c.height() - 1.0}, right_colour);
}

void resizes(art::Canvas& c) { c = art::Canvas(c.width() + 1, c.height()); }

// Declared out of order, so the bundle must sort them.
const art::Bitmap sample[] = {
    {0x0201, 6, 3, art::Depth::Palette8, halves},
    {0x0010, 4, 5, art::Depth::Rgb24, halves},
    {0x1500, 1, 1, art::Depth::Palette8, [](art::Canvas&) {}},
};

TEST_F(ModuleArtTool, WritesEachBitmapAndTheBundleInIdOrder) {
    art::write_module_art({"Sample", sample}, dir_ / "nested" / "out");
    const fs::path out = dir_ / "nested" / "out";

    const std::vector<std::uint8_t> blob = read_all(out / "bitmaps.bin");
    ASSERT_GE(blob.size(), 12u);
    EXPECT_EQ(std::memcmp(blob.data(), "GAUBMP01", 8), 0);
    ASSERT_EQ(le32(blob, 8), 3u);

    struct Want {
        std::uint32_t id;
        const char* file;
        int width, height, bits;
    };
    const Want wants[] = {{0x0010, "0x0010.bmp", 4, 5, 24}, {0x0201, "0x0201.bmp", 6, 3, 8}, {0x1500, "0x1500.bmp", 1, 1, 8}};
    // The first record starts after the 8-byte tag and the 4-byte count. Each record is an id and
    // a size, 4 bytes each, then that many bytes of bitmap.
    std::size_t at = 12;
    for (const Want& w : wants) {
        SCOPED_TRACE(w.file);
        ASSERT_LE(at + 8, blob.size());
        EXPECT_EQ(le32(blob, at), w.id);
        const std::uint32_t size = le32(blob, at + 4);
        at += 8;
        ASSERT_LE(at + size, blob.size());
        const std::vector<std::uint8_t> bmp(blob.begin() + at, blob.begin() + at + size);
        at += size;
        EXPECT_EQ(bmp, read_all(out / w.file)) << "the bundle holds the file as written";

        const auto p = art_test::parse_bmp(bmp);
        EXPECT_EQ(p.width, w.width);
        EXPECT_EQ(p.height, w.height);
        EXPECT_EQ(p.bits, w.bits);
        // This bitmap draws nothing, and its single pixel is both first and last, so the colour
        // checks below can't apply.
        if (w.id == 0x1500) {
            EXPECT_EQ(p.pixels[0], art::transparent);
            continue;
        }
        EXPECT_EQ(p.pixels[0], left_colour);
        EXPECT_EQ(p.pixels[std::size_t(w.width) - 1], right_colour);
        EXPECT_EQ(p.pixels.back(), art::transparent);
    }
    EXPECT_EQ(at, blob.size()) << "nothing follows the last bitmap";
}

struct Fault {
    std::string name;
    std::vector<art::Bitmap> bitmaps;
    std::string mentions;  // the message names the culprit
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class ModuleArtFaults : public ModuleArtTool, public ::testing::WithParamInterface<Fault> {};

TEST_P(ModuleArtFaults, StopWithAClearMessageAndNoBundle) {
    const Fault& f = GetParam();
    try {
        art::write_module_art({"Broken", f.bitmaps}, dir_);
        // FAIL returns from the test, so the bundle check below runs only after a caught
        // runtime_error.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Broken"), std::string::npos) << what;
        EXPECT_NE(what.find(f.mentions), std::string::npos) << what;
    }
    EXPECT_FALSE(fs::exists(dir_ / "bitmaps.bin"));
}

// The last case starts 5 wide and its drawing widens the canvas by one, hence "6 x 2" in the
// message; 0x10000 is the first id that needs a seventeenth bit.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, ModuleArtFaults,
    ::testing::Values(
        Fault{"DuplicateId", {{0x0300, 2, 2, art::Depth::Palette8, halves}, {0x0300, 4, 4, art::Depth::Palette8, halves}}, "0x0300"},
        Fault{"IdBeyondSixteenBits", {{0x10000, 2, 2, art::Depth::Palette8, halves}}, "0x10000"},
        Fault{"ZeroWidth", {{0x0301, 0, 2, art::Depth::Palette8, halves}}, "0x0301"},
        Fault{"NoDrawing", {{0x0302, 2, 2, art::Depth::Palette8, nullptr}}, "0x0302"},
        Fault{"DrawnAtAnotherSize", {{0x0303, 5, 2, art::Depth::Rgb24, resizes}}, "6 x 2"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
