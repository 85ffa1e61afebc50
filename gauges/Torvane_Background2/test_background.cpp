// Torvane_Background2 through the host: its records, its lifecycle, and the
// plate it carries.
#include <gtest/gtest.h>

#include "frame/tokens.h"
#include "host/describe.h"
#include "host/resources.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;

// Compares whole JSON records, so a changed, added or missing field fails, not only a wrong value.
// The bitmap id 5376 is BMP_PLATE, 0x1500, in decimal; the element and the bitmap list must both
// carry it.
TEST(Background2, RecordsAreOnePlateAndNoMouseAreas) {
    host::Module module(harness::gauges_dir(), "Torvane_Background2", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], host::Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], host::Json::parse(R"({"version":800,"name":"Torvane_Background2","size_x_mm":100,
                                               "size_y_mm":0,"user_data":0,"routines_null":true})"));
    EXPECT_EQ(d["elements"], host::Json::parse(R"([{"i":1,"kind":"static_image","bitmap":5376,"pos":[0,0],
                                                   "offset":[0,0],"image_flags":131,"sources":[]}])"));
    EXPECT_EQ(d["mouse"], host::Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));
    EXPECT_EQ(d["bitmaps"], host::Json::parse(R"([{"id":5376,"width":342,"height":345,"bits":8}])"));
}

// Each sound setting gets its own module directory and host. Power is set before the frame runs,
// so the flags checked afterwards belong to that value; 0.5 adds a fractional one.
TEST(Background2, LooksTheSameWhateverTheSimulatorsState) {
    for (const auto sound : {harness::Sound::Standard, harness::Sound::None}) {
        ModuleDir dir({"Torvane_Background2"}, sound);
        host::Host host(dir.path());
        host::Gauge& plate = host.load("Torvane_Background2");
        for (const double power : {0.0, 1.0, 0.5}) {
            host.sim().set(PANEL_POWER, power);
            host.frame();
            EXPECT_FALSE(plate.element(0).hidden());
            EXPECT_EQ(plate.element(0).flags, IMAGE_DECLARED);
        }
    }
}

TEST(Background2, PlateHasFortyNineTransparentCornerPixelsAndAnOpaqueFace) {
    host::Module module(harness::gauges_dir(), "Torvane_Background2", nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    ASSERT_EQ(bitmaps.size(), 1u);
    const host::Bitmap& b = bitmaps[0];
    auto pixel = [&](int x, int y) {
        // Rows are packed without padding, three bytes to a pixel: x = 2, y = 1 starts at (342 +
        // 2) * 3 = 1032.
        const std::uint8_t* p = &b.rgb[(std::size_t(y) * b.width + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int black = 0;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // Exact black counts as transparent, which works only because the opaque face is 2, 2,
            // 2.
            if (pixel(x, y) != std::array<int, 3>{0, 0, 0}) continue;
            ++black;
            // The corner blocks are as wide as the frame: x below 14 or from 327, with y below 14
            // or from 328.
            const bool corner = (x < 14 || x >= b.width - 15) && (y < 14 || y >= b.height - 17);
            EXPECT_TRUE(corner) << "transparent pixel at " << x << "," << y;
        }
    }
    // The position check alone would pass with too few black pixels; the total pins the corner
    // radii.
    EXPECT_EQ(black, 49);
    for (const auto& [x, y] : {std::pair{170, 170}, {30, 170}, {310, 170}, {170, 20}, {170, 320}}) {
        EXPECT_EQ(pixel(x, y), (std::array<int, 3>{2, 2, 2})) << x << "," << y;
    }
}

}  // namespace
