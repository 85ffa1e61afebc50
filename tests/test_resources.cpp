// Bitmap resources as the host decodes them, from a module's section or a
// Windows resource alike: the sizes it takes and the rows it puts where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/resources.h"

namespace {

using ::testing::HasSubstr;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// An 8-bit BMP file, one pixel wide per `width`, whose top row is palette
// entry 1 (red), bottom row entry 2 (blue) and every other row entry 0
// (grey). A negative height stores the rows top-down.
std::vector<std::uint8_t> tall_bmp(std::int32_t width, std::int32_t height) {
    const std::size_t rows = std::size_t(height < 0 ? -std::int64_t(height) : height);
    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    const std::size_t pixels_at = 14 + 40 + 3 * 4;
    std::vector<std::uint8_t> b(pixels_at + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, std::uint32_t(b.size()));
    put32(b, 10, std::uint32_t(pixels_at));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(width));
    put32(b, 22, std::uint32_t(height));
    b[26] = 1;  // planes
    b[28] = 8;  // bits per pixel
    put32(b, 46, 3);  // colours used
    const std::uint8_t palette[3][4] = {{128, 128, 128, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};  // blue, green, red
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) b[54 + 4 * i + k] = palette[i][k];
    }
    const bool bottom_up = height > 0;
    auto row_at = [&](std::size_t top_row) { return pixels_at + stride * (bottom_up ? rows - 1 - top_row : top_row); };
    for (std::int32_t x = 0; x < width; ++x) {
        b[row_at(0) + x] = 1;
        b[row_at(rows - 1) + x] = 2;
    }
    return b;
}

std::string decode_error(const std::vector<std::uint8_t>& file) {
    try {
        host::decode_bmp_file(file);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

// Tapes are strips far taller than any panel: the host takes every size up
// to the renderer's limit of 32767 pixels a side, in either row order.
TEST(BitmapResources, TakesTallStripsUpToTheRenderersLimit) {
    const struct {
        std::int32_t width, height;
    } cases[] = {{75, 18342}, {1, 32767}, {3, -32767}, {32767, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const host::Bitmap bmp = host::decode_bmp_file(tall_bmp(c.width, c.height));
        const int rows = c.height < 0 ? -c.height : c.height;
        ASSERT_EQ(bmp.width, c.width);
        ASSERT_EQ(bmp.height, rows);
        auto pixel = [&](int x, int y) {
            const std::uint8_t* p = &bmp.rgb[(std::size_t(y) * bmp.width + x) * 3];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const int last = c.width - 1;
        if (rows > 2) {
            EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0})) << "the top row first";
            EXPECT_EQ(pixel(last, rows - 1), (std::vector<int>{0, 0, 255})) << "the bottom row last";
            EXPECT_EQ(pixel(last, rows / 2), (std::vector<int>{128, 128, 128}));
        }
    }
}

TEST(BitmapResources, RefusesSidesBeyondTheRenderersLimit) {
    for (const auto& [width, height] : {std::pair{1, 32768}, std::pair{1, -32768}, std::pair{32768, 1}}) {
        EXPECT_THAT(decode_error(tall_bmp(width, height)), HasSubstr("bad size")) << width << " x " << height;
    }
}

// A header that claims more pixels than any picture is refused before its
// data is looked for, also when the sizes would wrap a 32-bit product.
TEST(BitmapResources, RefusesMorePixelsThanTheLargestPicture) {
    for (const auto& [width, height] : {std::pair{8193, 8193}, std::pair{32767, -32767}, std::pair{16384, 4097}}) {
        std::vector<std::uint8_t> bmp = tall_bmp(1, 1);
        put32(bmp, 18, std::uint32_t(width));
        put32(bmp, 22, std::uint32_t(height));
        EXPECT_THAT(decode_error(bmp), HasSubstr("bad size")) << width << " x " << height;
    }
    std::vector<std::uint8_t> bmp = tall_bmp(1, 1);
    put32(bmp, 14, 0xFFFFFFF0u);  // a header size that would wrap the palette's offset
    EXPECT_THAT(decode_error(bmp), HasSubstr("ends early"));
}

}  // namespace
