// Circles, outlined shapes, pointers, arrows, frames and hatching: each
// covers the pixels its geometry says, in the colours it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "art/shapes.h"
#include "pixels.h"

namespace {

using art::Point;
using art::Rgb;

constexpr Rgb ink{200, 40, 10};
constexpr Rgb rim{250, 250, 250};
constexpr Rgb under{30, 60, 90};
constexpr Rgb none = art::transparent;

struct Probe {
    int x;
    int y;
    Rgb want;
};

struct ShapeCase {
    std::string name;
    std::function<void(art::Canvas&)> draw;
    std::vector<Probe> probes;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, CoverWhatTheirGeometrySays) {
    art::Canvas canvas(40, 40);
    GetParam().draw(canvas);
    const art::Image img = canvas.image();
    for (const Probe& p : GetParam().probes) {
        EXPECT_EQ(img.at(p.x, p.y), p.want) << "at (" << p.x << ", " << p.y << ") got " << art_test::show(img.at(p.x, p.y));
    }
}

const Point square[] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        ShapeCase{"Disc",
                  [](art::Canvas& c) { art::fill_circle(c, {20, 20}, 10, ink); },
                  // pixel (26, 26) lies wholly within 10 of the centre, (28, 28) wholly beyond
                  {{20, 20, ink}, {20, 11, ink}, {11, 20, ink}, {26, 26, ink}, {20, 8, none}, {28, 28, none}}},
        ShapeCase{"Ring",
                  // 9 to 11 from the centre of pixel (20, 20)
                  [](art::Canvas& c) { art::stroke_circle(c, {20.5, 20.5}, 10, 2, ink); },
                  {{30, 20, ink}, {10, 20, ink}, {20, 30, ink}, {20, 10, ink}, {20, 20, none}, {28, 20, none},
                   {32, 20, none}}},
        ShapeCase{"OutlineLiesInsideThePolygon",
                  [](art::Canvas& c) { art::fill_outlined(c, square, ink, 2, rim); },
                  {{5, 5, rim}, {6, 15, rim}, {15, 6, rim}, {24, 15, rim}, {15, 24, rim}, {7, 15, ink},
                   {22, 15, ink}, {15, 15, ink}, {4, 15, none}, {25, 15, none}, {15, 25, none}, {24, 24, rim}}},
        ShapeCase{"OutlinedTriangleKeepsItsFillInside",
                  // a right-pointing pointer 14 x 13: outline 1.5 inside its edges
                  [](art::Canvas& c) { art::fill_outlined(c, art::triangle({30, 26.5}, 90, 14, 13), ink, 1.5, rim); },
                  {{16, 26, rim}, {20, 26, ink}, {15, 26, none}, {30, 26, none}, {17, 19, none}}},
        ShapeCase{"PointerTriangle",
                  [](art::Canvas& c) { art::fill_area(c, art::triangle({14, 6.5}, 90, 14, 13), ink); },
                  {{1, 6, ink}, {7, 6, ink}, {0, 11, ink}, {0, 1, ink}, {13, 0, none}, {10, 1, none},
                   {14, 6, none}, {0, 13, none}}},
        ShapeCase{"Arrow",
                  // shaft 4 wide from x 5 to 25, head 10 long and 12 wide to x 35
                  [](art::Canvas& c) { art::fill_area(c, art::arrow({5, 20}, {35, 20}, 4, 10, 12), ink); },
                  {{5, 18, ink}, {10, 21, ink}, {10, 17, none}, {10, 22, none}, {4, 20, none}, {24, 15, none},
                   {26, 16, ink}, {26, 23, ink}, {30, 20, ink}, {35, 20, none}, {25, 13, none}}},
        ShapeCase{"ArrowAllHead",
                  [](art::Canvas& c) { art::fill_area(c, art::arrow({20, 30}, {20, 10}, 4, 25, 10), ink); },
                  // pointing up, head 25 long from y 35, base 10 wide
                  {{20, 18, ink}, {19, 18, ink}, {19, 33, ink}, {16, 34, ink}, {23, 34, ink}, {20, 9, none}, {20, 36, none},
                   {14, 34, none}}},
        ShapeCase{"Frame",
                  // 5 wide inside (2, 2, 36, 36): lit rim on row/column 2,
                  // body 3 to 5, shadow line 6; the inside keeps its colour
                  [](art::Canvas& c) {
                      art::fill_rect(c, {0, 0, 40, 40}, under);
                      art::frame(c, {2, 2, 36, 36}, art::Corners::all(6),
                                 {5, ink, Rgb{250, 250, 250}, Rgb{10, 10, 10}, 1});
                  },
                  {{20, 2, rim}, {20, 3, ink}, {20, 5, ink}, {20, 6, Rgb{10, 10, 10}}, {20, 7, under},
                   {20, 20, under}, {20, 1, under}, {2, 20, rim}, {37, 20, rim}, {33, 20, Rgb{10, 10, 10}},
                   {20, 37, rim}, {20, 38, under}, {2, 2, under}, {37, 37, under}}}),
    [](const auto& info) { return info.param.name; });

TEST(Shapes, TrianglesAndArrowsPointWhereTheyAreTold) {
    struct Case {
        std::vector<Point> got;
        std::vector<Point> want;
    };
    const Case cases[] = {
        {art::triangle({14, 6.5}, 90, 14, 13), {{14, 6.5}, {0, 0}, {0, 13}}},
        {art::triangle({10, 20}, 180, 10, 6), {{10, 20}, {13, 10}, {7, 10}}},
        {art::triangle({0, 0}, 0, 4, 2), {{0, 0}, {-1, 4}, {1, 4}}},
        {art::arrow({0, 0}, {10, 0}, 2, 4, 6), {{0, -1}, {6, -1}, {6, -3}, {10, 0}, {6, 3}, {6, 1}, {0, 1}}},
        {art::arrow({0, 0}, {0, -10}, 2, 12, 6), {{0, -10}, {3, 2}, {-3, 2}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.got.size(), c.want.size());
        for (std::size_t i = 0; i < c.got.size(); ++i) {
            EXPECT_NEAR(c.got[i].x, c.want[i].x, 1e-9) << i;
            EXPECT_NEAR(c.got[i].y, c.want[i].y, 1e-9) << i;
        }
    }
}

// ---- Hatching -----------------------------------------------------------------------

struct HatchCase {
    std::string name;
    std::vector<Point> area;  // convex, clockwise
    art::Hatch style;
};

void PrintTo(const HatchCase& c, std::ostream* os) { *os << c.name; }

class Hatching : public ::testing::TestWithParam<HatchCase> {};

// How far p lies inside the convex clockwise polygon (negative outside).
double depth(const std::vector<Point>& poly, Point p) {
    double d = 1e9;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // For a clockwise outline on screen (y down) the inside is on the right.
        d = std::min(d, ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len);
    }
    return d;
}

// Every pixel wholly inside a stripe takes the stripe's colour and every one
// wholly inside a gap the ground (or what lay beneath), so stripes and gaps
// alternate at their spacing; every pixel wholly outside the area is left
// alone.
TEST_P(Hatching, AlternatesStripesAndGapsInsideItsArea) {
    const HatchCase& c = GetParam();
    art::Canvas canvas(60, 50);
    art::fill_rect(canvas, {0, 0, 60, 50}, under);
    const bool is_rect = c.area.size() == 4 && c.area[0].y == c.area[1].y && c.area[1].x == c.area[2].x;
    if (is_rect) {
        art::hatch(canvas, {c.area[0].x, c.area[0].y, c.area[1].x - c.area[0].x, c.area[2].y - c.area[1].y}, c.style);
    } else {
        art::hatch(canvas, c.area, c.style);
    }
    const art::Image img = canvas.image();
    const Rgb ground = c.style.ground ? std::get<Rgb>(*c.style.ground) : under;
    const Rgb stripe = std::get<Rgb>(c.style.paint);
    const double period = c.style.stripe + c.style.gap;
    const double a = c.style.angle * std::numbers::pi / 180;
    // Across the stripes: a quarter turn clockwise from their direction.
    const Point across{std::cos(a), std::sin(a)};
    const double half_diagonal = std::sqrt(0.5) + 0.01;
    // How far a pixel reaches across the stripes from its centre.
    const double reach = 0.5 * (std::abs(across.x) + std::abs(across.y)) + 0.01;
    int stripes = 0, gaps = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Point p{x + 0.5, y + 0.5};
            const double inside = depth(c.area, p);
            const Rgb got = img.at(x, y);
            if (inside < -half_diagonal) {
                EXPECT_EQ(got, under) << "outside at " << x << "," << y;
                continue;
            }
            if (inside < half_diagonal) continue;
            const double s = (p.x - c.style.origin.x) * across.x + (p.y - c.style.origin.y) * across.y;
            const double m = s - std::floor(s / period) * period;
            if (m > reach && m < c.style.stripe - reach) {
                EXPECT_EQ(got, stripe) << "stripe at " << x << "," << y;
                ++stripes;
            } else if (m > c.style.stripe + reach && m < period - reach) {
                EXPECT_EQ(got, ground) << "gap at " << x << "," << y;
                ++gaps;
            }
        }
    }
    EXPECT_GT(stripes, 50);
    EXPECT_GT(gaps, 50);
}

const Rgb hatch_red{220, 0, 0};
const Rgb hatch_white{255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, Hatching,
    ::testing::Values(
        HatchCase{"RedWhiteRect", {{10, 10}, {50, 10}, {50, 40}, {10, 40}}, {3, 3, 45, hatch_red, hatch_white, {10, 10}}},
        HatchCase{"BackslashKeepsWhatLiesBeneath",
                  {{5, 5}, {55, 5}, {55, 45}, {5, 45}},
                  {2.5, 4, 135, hatch_white, std::nullopt, {7.3, 0}}},
        HatchCase{"Upright", {{4, 4}, {44, 4}, {44, 30}, {4, 30}}, {3, 3, 0, hatch_red, hatch_white, {4, 0}}},
        HatchCase{"TriangleArea", {{5, 45}, {30, 5}, {55, 45}}, {4, 2, 45, hatch_red, hatch_white, {0, 0}}},
        HatchCase{"SteepInAQuad", {{20, 2}, {50, 10}, {40, 48}, {8, 30}}, {3.5, 3.5, 20, hatch_white, hatch_red, {1, 1}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
