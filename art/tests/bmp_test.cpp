/*
 * Checks the BMP encoder from two sides: byte by byte against offsets and strides spelled out in
 * the test, and by reading encoded pictures back through parse_bmp. Small generated pictures, one
 * kind with a palette and one with direct colours, feed both checks, and their type selects the
 * 8-bit or 24-bit encoding. A last test passes inconsistent pictures and expects
 * std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "art/bmp.h"
#include "bmp_parse.h"

namespace {

using art::Rgb;
using art_test::le16;
using art_test::le32;
using art_test::parse_bmp;

// Distinct, recognisable values for each pixel and palette slot.
art::PaletteImage palette_picture(int w, int h, int colours) {
    art::PaletteImage img{w, h, {}, {}};
    // Red and green rise while blue falls, so swapped channels show. With 256 colours the casts
    // wrap (slot 246 has red 0), yet the entries stay distinct.
    for (int i = 0; i < colours; ++i) img.palette.push_back({std::uint8_t(10 + i), std::uint8_t(100 + i), std::uint8_t(200 - i)});
    // The factor 3 shifts each row against the one above: with 5 colours row 0 begins 0, 1, 2 and
    // row 1 begins 3, 4, 0, so a wrong row order shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.indices.push_back(std::uint8_t((x + 3 * y) % colours));
    return img;
}

// Red follows the column, green the row and blue both: pixel (2, 1) is 3, 51, 15.
art::Image rgb_picture(int w, int h) {
    art::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back({std::uint8_t(1 + x), std::uint8_t(50 + y), std::uint8_t(7 * x + y)});
    return img;
}

// The stride is written out by hand in each case, so the test does not repeat the encoder's
// rounding.
struct LayoutCase {
    int width;
    int height;
    int bits;
    std::uint32_t stride;  // bytes per row in the file, a multiple of 4
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " at " << c.bits << " bits"; }

class BmpLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayout, HeadersPaletteAndBottomUpPaddedRows) {
    const LayoutCase c = GetParam();
    const int colours = 5;
    const art::PaletteImage pal = palette_picture(c.width, c.height, colours);
    const art::Image rgb = rgb_picture(c.width, c.height);
    const std::vector<std::uint8_t> b = c.bits == 8 ? art::encode_bmp(pal) : art::encode_bmp(rgb);

    const std::uint32_t palette_bytes = c.bits == 8 ? 4 * colours : 0;
    // For 5 x 3 at 8 bits the palette takes 20 bytes, the pixels start at 74, the rows take 8 * 3
    // = 24 bytes, and the file is 98 bytes long.
    const std::uint32_t offset = 14 + 40 + palette_bytes;
    const std::uint32_t image_size = c.stride * std::uint32_t(c.height);
    // Fatal on mismatch, because the checks below index b directly and rely on this size.
    ASSERT_EQ(b.size(), offset + image_size);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());
    EXPECT_EQ(le32(b, 6), 0u);  // reserved
    EXPECT_EQ(le32(b, 10), offset);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), std::uint32_t(c.width));
    EXPECT_EQ(le32(b, 22), std::uint32_t(c.height));  // positive: bottom-up
    EXPECT_EQ(le16(b, 26), 1);
    EXPECT_EQ(le16(b, 28), c.bits);
    EXPECT_EQ(le32(b, 30), 0u);  // BI_RGB
    EXPECT_EQ(le32(b, 34), image_size);
    EXPECT_EQ(le32(b, 46), c.bits == 8 ? std::uint32_t(colours) : 0u);

    if (c.bits == 8) {
        for (int i = 0; i < colours; ++i) {
            const std::size_t at = 54 + 4 * std::size_t(i);
            const Rgb want = pal.palette[i];
            EXPECT_EQ(b[at], want.b) << "palette " << i;
            EXPECT_EQ(b[at + 1], want.g) << "palette " << i;
            EXPECT_EQ(b[at + 2], want.r) << "palette " << i;
            EXPECT_EQ(b[at + 3], 0) << "palette " << i;
        }
    }
    // The first row in the file is the picture's bottom row; every row ends
    // in zero padding up to the stride.
    const int bytes_per_pixel = c.bits / 8;
    for (int file_row = 0; file_row < c.height; ++file_row) {
        const int y = c.height - 1 - file_row;
        const std::size_t row = offset + std::size_t(file_row) * c.stride;
        for (int x = 0; x < c.width; ++x) {
            const std::size_t at = row + std::size_t(x) * bytes_per_pixel;
            if (c.bits == 8) {
                EXPECT_EQ(b[at], pal.indices[std::size_t(y) * c.width + x]) << x << "," << y;
            } else {
                const Rgb want = rgb.at(x, y);
                EXPECT_EQ(b[at], want.b) << x << "," << y;
                EXPECT_EQ(b[at + 1], want.g) << x << "," << y;
                EXPECT_EQ(b[at + 2], want.r) << x << "," << y;
            }
        }
        // Begins right after the last pixel byte: 3 pixels at 24 bits use bytes 0..8, leaving
        // 9..11 to check. A row that already fills its stride skips the loop.
        for (std::size_t pad = std::size_t(c.width) * bytes_per_pixel; pad < c.stride; ++pad) {
            EXPECT_EQ(b[row + pad], 0) << "padding of file row " << file_row;
        }
    }
}

// The 24-bit widths 1 to 5 need 1, 2, 3, 0 and 1 padding bytes, so each possible amount occurs.
// The 8-bit cases include an exact fit at width 4.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpLayout,
                         ::testing::Values(LayoutCase{1, 1, 8, 4}, LayoutCase{3, 2, 8, 4}, LayoutCase{4, 3, 8, 4},
                                           LayoutCase{5, 3, 8, 8}, LayoutCase{9, 2, 8, 12},
                                           LayoutCase{1, 2, 24, 4}, LayoutCase{2, 3, 24, 8},
                                           LayoutCase{3, 2, 24, 12}, LayoutCase{4, 1, 24, 12},
                                           LayoutCase{5, 4, 24, 16}));

// Both widths need padding: 13 bytes grow to 16 and 33 to 36. The palette is full at 256 entries,
// although the 91 pixels use only indices 0 to 30.
TEST(BmpWriter, PictureReadsBackAsWritten) {
    const art::PaletteImage pal = palette_picture(13, 7, 256);
    const auto p8 = parse_bmp(art::encode_bmp(pal));
    EXPECT_EQ(p8.palette, pal.palette);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(p8.pixels[std::size_t(y) * 13 + x], pal.at(x, y)) << x << "," << y;

    const art::Image rgb = rgb_picture(11, 6);
    const auto p24 = parse_bmp(art::encode_bmp(rgb));
    EXPECT_EQ(p24.bits, 24);
    EXPECT_EQ(p24.pixels, rgb.pixels);
}

// Each picture starts out valid and is then spoiled: no palette, 257 entries, index 3 where only
// 0..2 exist, or 3 indices for 4 pixels. The 257-entry picture uses index 0 throughout, so only
// its palette size can be the reason to refuse it.
TEST(BmpWriter, RefusesWhatEightBitsCannotHold) {
    art::PaletteImage empty_palette = palette_picture(2, 2, 1);
    empty_palette.palette.clear();
    art::PaletteImage too_many = palette_picture(2, 2, 1);
    too_many.palette.resize(257);
    art::PaletteImage past_palette = palette_picture(2, 2, 3);
    past_palette.indices[3] = 3;
    art::PaletteImage short_pixels = palette_picture(2, 2, 3);
    short_pixels.indices.pop_back();
    for (const auto* img : {&empty_palette, &too_many, &past_palette, &short_pixels}) {
        EXPECT_THROW(art::encode_bmp(*img), std::invalid_argument);
    }
    // The same length rule for direct colours: 8 pixels for a 3 x 3 picture.
    art::Image short_rgb = rgb_picture(3, 3);
    short_rgb.pixels.pop_back();
    EXPECT_THROW(art::encode_bmp(short_rgb), std::invalid_argument);
}

}  // namespace
