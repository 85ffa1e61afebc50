/*
 * Draws with the art verbs on small canvases and checks the resulting pixels. Each drawing test
 * paints, takes an image from the canvas and compares its pixels with the ink, the transparent
 * value or a range worked out from the geometry. Simple shapes share one table-driven test with
 * hand-picked probes. Gradients, masking and corner trimming have tests of their own that scan
 * whole rows or whole canvases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "art/draw.h"

namespace {

using art::Rgb;

// The three channels differ, so a swap of red and blue cannot pass unnoticed.
constexpr Rgb ink{200, 40, 10};
constexpr Rgb none = art::transparent;

TEST(Canvas, StartsTransparentAtItsSize) {
    const art::Canvas canvas(7, 5);
    const art::Image img = canvas.image();
    EXPECT_EQ(img.width, 7);
    EXPECT_EQ(img.height, 5);
    ASSERT_EQ(img.pixels.size(), 35u);
    for (Rgb p : img.pixels) EXPECT_EQ(p, none);
}

TEST(Canvas, RefusesASizeThatIsNotPositive) {
    EXPECT_THROW(art::Canvas(0, 5), std::invalid_argument);
    EXPECT_THROW(art::Canvas(5, -1), std::invalid_argument);
}

// One pixel and the exact colour it must have. There is no tolerance, so probes have to avoid
// pixels that a shape covers only partly.
struct Probe {
    int x;
    int y;
    Rgb want;
};

// The name also becomes the suffix of the test's name, so it must be unique and use only letters,
// digits and underscores.
struct VerbCase {
    std::string name;
    std::function<void(art::Canvas&)> draw;
    std::vector<Probe> probes;
};

// Prints the name alone, since the drawing function has no readable form.
void PrintTo(const VerbCase& c, std::ostream* os) { *os << c.name; }

class Verbs : public ::testing::TestWithParam<VerbCase> {};

// Each verb paints where its geometry says and nowhere near outside it.
TEST_P(Verbs, PaintWhereTheirGeometrySays) {
    // Large enough for every probe in the table, the furthest being (39, 39).
    art::Canvas canvas(40, 40);
    GetParam().draw(canvas);
    const art::Image img = canvas.image();
    for (const Probe& p : GetParam().probes) {
        const Rgb got = img.at(p.x, p.y);
        EXPECT_EQ(got, p.want) << "at (" << p.x << ", " << p.y << ") got " << int(got.r) << "," << int(got.g) << ","
                               << int(got.b);
    }
}

// The long side runs along x + y = 20. The centre of pixel (15, 1) sums to 17 and is inside, while
// that of (12, 12) sums to 25 and is outside.
const art::Point triangle[] = {{0, 0}, {20, 0}, {0, 20}};

// Rectangles are x, y, width, height, so {2, 3, 4, 5} covers columns 2..5 and rows 3..7. The line
// is 1 wide about y = 10.5 and fills exactly row 10. The arc is 4 wide about radius 10, so it
// spans radii 8 to 12: the centre of (27, 27) is 10.6 from (20, 20) and painted, that of (24, 24)
// is 6.4 away and not.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Verbs,
    ::testing::Values(
        VerbCase{"FillRect",
                 [](art::Canvas& c) { art::fill_rect(c, {2, 3, 4, 5}, ink); },
                 {{2, 3, ink}, {5, 7, ink}, {1, 3, none}, {6, 3, none}, {2, 2, none}, {2, 8, none}}},
        VerbCase{"FillRoundedRect",
                 [](art::Canvas& c) { art::fill_rounded_rect(c, {0, 0, 20, 20}, {8, 0, 8, 0}, ink); },
                 // rounded top left and bottom right, square top right and bottom left
                 {{10, 10, ink}, {0, 0, none}, {1, 1, none}, {19, 19, none}, {19, 0, ink}, {0, 19, ink},
                  {0, 10, ink}, {10, 0, ink}, {20, 10, none}}},
        VerbCase{"StrokeRoundedRect",
                 [](art::Canvas& c) { art::stroke_rounded_rect(c, {5, 5, 20, 20}, art::Corners::all(4), 2, ink); },
                 // a 2-wide line centred on x = 5 covers columns 4 and 5
                 {{4, 15, ink}, {5, 15, ink}, {3, 15, none}, {6, 15, none}, {15, 15, none}, {15, 24, ink},
                  {15, 25, ink}, {4, 4, none}}},
        VerbCase{"FillArea",
                 [](art::Canvas& c) { art::fill_area(c, triangle, ink); },
                 {{2, 2, ink}, {15, 1, ink}, {1, 15, ink}, {12, 12, none}, {18, 18, none}}},
        VerbCase{"Line",
                 [](art::Canvas& c) { art::line(c, {0, 10.5}, {20, 10.5}, 1, ink); },
                 {{0, 10, ink}, {19, 10, ink}, {20, 10, none}, {10, 9, none}, {10, 11, none}}},
        VerbCase{"ArcTurnsClockwiseFromPlusX",
                 // a quarter from 3 o'clock to 6 o'clock, radius 10 about (20, 20)
                 [](art::Canvas& c) { art::arc(c, {20, 20}, 10, 0, 90, 4, ink); },
                 {{27, 27, ink}, {29, 21, ink}, {21, 29, ink}, {12, 12, none}, {27, 12, none}, {12, 27, none},
                  {20, 20, none}, {24, 24, none}}},
        VerbCase{"GradientPadsBeyondItsEnds",
                 [](art::Canvas& c) {
                     // The ramp runs from x = 10 to x = 30. Columns 9 and 30 have their centres at
                     // 9.5 and 30.5, just beyond its ends, so they must show the end colours
                     // unblended.
                     art::fill_rect(c, {0, 0, 40, 40}, art::LinearGradient{{10, 0}, {30, 0}, {{0, ink}, {1, Rgb{10, 40, 200}}}});
                 },
                 {{0, 0, ink}, {9, 39, ink}, {30, 5, Rgb{10, 40, 200}}, {39, 39, Rgb{10, 40, 200}}}}),
    [](const auto& info) { return info.param.name; });

TEST(Verbs, GradientRunsBetweenItsStops) {
    art::Canvas canvas(256, 2);
    // The ramp is as long as the canvas is wide, so red gains about one level per column. Column
    // 128 has its centre at 128.5, which gives 128.5 / 256 * 255 = 128.
    art::fill_rect(canvas, {0, 0, 256, 2}, art::LinearGradient{{0, 0}, {256, 0}, {{0, Rgb{0, 0, 255}}, {1, Rgb{255, 0, 0}}}});
    const art::Image img = canvas.image();
    // Starts at 1 because each column is compared with its left neighbour. Equal neighbours are
    // allowed, a step backwards is not.
    for (int x = 1; x < 256; ++x) {
        EXPECT_GE(img.at(x, 0).r, img.at(x - 1, 0).r) << x;
        EXPECT_LE(img.at(x, 0).b, img.at(x - 1, 0).b) << x;
    }
    EXPECT_LE(img.at(0, 1).r, 2);
    EXPECT_GE(img.at(255, 1).r, 253);
    EXPECT_NEAR(img.at(128, 0).r, 128, 2);
}

// Lettering on a ground: the ground stays exactly where the shape has ink,
// edge pixels included, and goes transparent everywhere else.
TEST(Verbs, KeepWhereDrawnFollowsTheShapesInk) {
    const Rgb ground{60, 62, 66}, letter{170, 172, 176};
    art::Canvas canvas(40, 20), shape(40, 20);
    art::fill_rect(canvas, {0, 0, 40, 20}, ground);
    // Three sides end inside a pixel on purpose: column 4 and row 11 are half covered and column
    // 20 a quarter, while the top side lies on a pixel boundary.
    const art::Point stroke[] = {{4.5, 3}, {20.25, 3}, {20.25, 11.5}, {4.5, 11.5}};
    art::fill_area(canvas, stroke, letter);
    art::fill_area(shape, stroke, Rgb{255, 255, 255});
    // Both images must be taken before keep_where_drawn, which changes the canvas in place.
    const art::Image before = canvas.image(), drawn = shape.image();
    art::keep_where_drawn(canvas, shape);
    const art::Image after = canvas.image();
    int kept = 0, edges = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (drawn.at(x, y) == none) {
                EXPECT_EQ(after.at(x, y), none) << x << "," << y;
            } else {
                EXPECT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
                ++kept;
                // A half-covered pixel keeps its blend with the ground, not with black.
                if (after.at(x, y) != letter) {
                    ++edges;
                    // A quarter-covered pixel over the ground has red near 60 + 110 / 4 = 87, but
                    // over black it would be near 42.
                    EXPECT_GT(after.at(x, y).r, ground.r) << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(kept, 17 * 9);  // columns 4..20, rows 3..11
    // Row 11 has 17 pixels and the two columns 9 each. The two pixels where they meet would
    // otherwise count twice, which leaves 33.
    EXPECT_EQ(edges, 17 + 9 + 9 - 2);  // the partly covered column 4, row 11 and column 20
    // The mask must match the canvas in size: 20 x 20 is refused for 40 x 20.
    art::Canvas other(20, 20);
    EXPECT_THROW(art::keep_where_drawn(canvas, other), std::invalid_argument);
}

// A pixel goes transparent exactly when its centre lies outside the outline;
// the edge pixels inside are shaded, never pure black.
TEST(Verbs, TrimOutsideClearsPixelCentresOutsideTheOutline) {
    // Whole, half and quarter radii make the curve pass the pixel centres at different distances.
    // All stay below 15, half the canvas, so the corners never overlap.
    const double radii[] = {3, 4.5, 6.5, 7.75, 9, 12};
    for (double r : radii) {
        SCOPED_TRACE("radius " + std::to_string(r));
        const int size = 30;
        art::Canvas canvas(size, size);
        // The edge colour is darker than the fill, so the red of a shaded pixel must lie between
        // 10 and 100.
        const Rgb fill{100, 110, 120}, edge{10, 11, 12};
        art::fill_rect(canvas, {0, 0, double(size), double(size)}, fill);
        art::trim_outside(canvas, {0, 0, double(size), double(size)}, art::Corners::all(r), edge);
        const art::Image img = canvas.image();
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Distance of the pixel centre from the nearest corner circle's centre.
                const double cx = x + 0.5 < r ? r : x + 0.5 > size - r ? size - r : x + 0.5;
                // Beside a straight side one offset is zero and d stays below r, so only pixels in
                // the corners can fall outside. With r = 3, pixel (0, 0) is hypot(2.5, 2.5) = 3.54
                // away and cleared, while (1, 0) is hypot(1.5, 2.5) = 2.92 away and kept.
                const double cy = y + 0.5 < r ? r : y + 0.5 > size - r ? size - r : y + 0.5;
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const Rgb got = img.at(x, y);
                if (d > r) {
                    EXPECT_EQ(got, none) << x << "," << y;
                } else {
                    EXPECT_NE(got, none) << x << "," << y;
                    EXPECT_GE(got.r, edge.r) << x << "," << y;
                    EXPECT_LE(got.r, fill.r) << x << "," << y;
                }
                // Well inside, nothing changes.
                if (d < r - 1.5) {
                    EXPECT_EQ(got, fill) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
