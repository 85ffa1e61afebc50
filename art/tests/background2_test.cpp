// The bezel plate of Torvane_Background2 as the host will see it: decoded
// from the BMP file the art tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "art/module_art.h"
#include "bmp_parse.h"
#include "gauges/Torvane_Background2/bitmaps.h"

namespace {

using art::Rgb;

constexpr int plate_w = 342;
constexpr int plate_h = 345;
// The face: columns 14..326 and rows 14..327, inclusive.
constexpr int face_left = 14, face_right = 326, face_top = 14, face_bottom = 327;
constexpr Rgb face_colour{2, 2, 2};
constexpr Rgb frame_colour{54, 58, 65};
// How far from a corner its rounding may reach.
constexpr int corner_reach = 12;

const art::Bitmap& plate_bitmap() {
    const auto& bitmaps = module_art.bitmaps;
    const auto it = std::find_if(bitmaps.begin(), bitmaps.end(), [](const art::Bitmap& b) { return b.id == BMP_PLATE; });
    if (it == bitmaps.end()) throw std::runtime_error("no plate bitmap");
    return *it;
}

class Plate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { parsed_ = new art_test::ParsedBmp(art_test::parse_bmp(art::encode(plate_bitmap()))); }
    static void TearDownTestSuite() {
        delete parsed_;
        parsed_ = nullptr;
    }
    static Rgb at(int x, int y) { return parsed_->pixels[std::size_t(y) * plate_w + x]; }
    static bool in_face(int x, int y) { return x >= face_left && x <= face_right && y >= face_top && y <= face_bottom; }

    static art_test::ParsedBmp* parsed_;
};

art_test::ParsedBmp* Plate::parsed_ = nullptr;

TEST_F(Plate, IsAn8BitBitmapOfItsSize) {
    EXPECT_EQ(std::string(module_art.name), "Torvane_Background2");
    EXPECT_EQ(BMP_PLATE, 0x1500u);
    EXPECT_EQ(parsed_->width, plate_w);
    EXPECT_EQ(parsed_->height, plate_h);
    EXPECT_EQ(parsed_->bits, 8);
    EXPECT_LE(parsed_->palette.size(), 256u);
}

// Only the 49 pixels outside the rounded outer corners let the panel show
// through, and each of them lies in a corner.
TEST_F(Plate, IsTransparentOnlyOutsideItsRoundedCorners) {
    int transparent = 0;
    for (int y = 0; y < plate_h; ++y) {
        for (int x = 0; x < plate_w; ++x) {
            if (at(x, y) != art::transparent) continue;
            ++transparent;
            const bool near_x = x < corner_reach || x >= plate_w - corner_reach;
            const bool near_y = y < corner_reach || y >= plate_h - corner_reach;
            EXPECT_TRUE(near_x && near_y) << "transparent pixel away from the corners at " << x << "," << y;
        }
    }
    EXPECT_EQ(transparent, 49);
    for (auto [x, y] : {std::pair{0, 0}, {plate_w - 1, 0}, {0, plate_h - 1}, {plate_w - 1, plate_h - 1}}) {
        EXPECT_EQ(at(x, y), art::transparent) << "corner " << x << "," << y;
    }
}

// The face is one opaque near-black wherever the frame's rounded inner
// corners leave it; the frame is 14, 15, 14 and 17 pixels wide.
TEST_F(Plate, FaceIsOneOpaqueNearBlack) {
    for (int y = face_top; y <= face_bottom; ++y) {
        for (int x = face_left; x <= face_right; ++x) {
            const bool near_x = x < face_left + corner_reach || x > face_right - corner_reach;
            const bool near_y = y < face_top + corner_reach || y > face_bottom - corner_reach;
            if (near_x && near_y) continue;
            ASSERT_EQ(at(x, y), face_colour) << "face pixel " << x << "," << y;
        }
    }
    const int mid_x = (face_left + face_right) / 2, mid_y = (face_top + face_bottom) / 2;
    struct Edge {
        const char* side;
        int x, y;
    };
    for (const Edge e : {Edge{"left", face_left - 1, mid_y}, Edge{"right", face_right + 1, mid_y},
                         Edge{"top", mid_x, face_top - 1}, Edge{"bottom", mid_x, face_bottom + 1}}) {
        EXPECT_NE(at(e.x, e.y), face_colour) << "the frame begins just outside the face on the " << e.side;
        EXPECT_NE(at(e.x, e.y), art::transparent) << e.side;
    }
    // The inner corners are rounded: the frame covers the face's corner pixels.
    for (auto [x, y] : {std::pair{face_left, face_top}, {face_right, face_top}, {face_left, face_bottom},
                        {face_right, face_bottom}}) {
        EXPECT_NE(at(x, y), face_colour) << "face corner " << x << "," << y;
    }
}

TEST_F(Plate, FramesMostFrequentColourIsItsBlueGrey) {
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < plate_h; ++y) {
        for (int x = 0; x < plate_w; ++x) {
            const Rgb c = at(x, y);
            if (!in_face(x, y) && c != art::transparent) ++counts[std::uint32_t(c.r) << 16 | c.g << 8 | c.b];
        }
    }
    const auto top = std::max_element(counts.begin(), counts.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_NE(top, counts.end());
    EXPECT_EQ(top->first, std::uint32_t(frame_colour.r) << 16 | frame_colour.g << 8 | frame_colour.b);
    EXPECT_GT(counts.size(), 8u) << "the frame is shaded, not flat";
}

}  // namespace
