#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "art/quantize.h"

namespace {

using art::Rgb;

std::uint32_t key(Rgb c) { return std::uint32_t(c.r) << 16 | c.g << 8 | c.b; }

std::size_t distinct(const art::Image& img) {
    std::set<std::uint32_t> seen;
    for (Rgb p : img.pixels) seen.insert(key(p));
    return seen.size();
}

art::Image make(int w, int h, const std::function<Rgb(int, int)>& colour) {
    art::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back(colour(x, y));
    return img;
}

// A smooth two-way gradient: 4096 colours.
art::Image gradient() {
    return make(64, 64, [](int x, int y) { return Rgb{std::uint8_t(4 * x), std::uint8_t(4 * y), 128}; });
}

// Deterministic scattered colours all over the cube.
art::Image scatter() {
    std::uint32_t s = 12345;
    return make(80, 80, [&s](int, int) {
        s = s * 1664525u + 1013904223u;
        return Rgb{std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8)};
    });
}

// The gradient with transparent holes and lone near-black pixels, the
// colours most at risk of falling into black.
art::Image gradient_with_near_blacks() {
    art::Image img = gradient();
    const Rgb dots[] = {{1, 1, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {1, 1, 2}};
    for (int i = 0; i < 6; ++i) img.pixels[std::size_t(i) * 97] = dots[i];
    for (int i = 0; i < 40; ++i) img.pixels[std::size_t(i) * 101 + 3] = art::transparent;
    return img;
}

int brightest(Rgb c) { return std::max({c.r, c.g, c.b}); }

// Black stays black and see-through stays see-through, nothing else becomes
// either, and near-black (an opaque black to the host) stays dark.
void expect_transparency_kept(const art::Image& in, const art::PaletteImage& out) {
    ASSERT_EQ(out.indices.size(), in.pixels.size());
    for (std::size_t i = 0; i < in.pixels.size(); ++i) {
        const Rgb was = in.pixels[i], got = out.palette[out.indices[i]];
        const std::string what = "pixel " + std::to_string(i) + " (" + std::to_string(was.r) + "," +
                                 std::to_string(was.g) + "," + std::to_string(was.b) + ") became (" +
                                 std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) + ")";
        if (was == art::transparent || was == art::see_through) {
            EXPECT_EQ(got, was) << what;
            continue;
        }
        EXPECT_NE(got, art::transparent) << what;
        EXPECT_NE(got, art::see_through) << what;
        if (brightest(was) <= 4) {
            EXPECT_LE(brightest(got), 24) << what;
        }
    }
}

struct Case {
    std::string name;
    std::function<art::Image()> image;
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Up to 256 colours: every pixel keeps its exact colour.
class FewColours : public ::testing::TestWithParam<Case> {};

TEST_P(FewColours, ComeOutExact) {
    const art::Image in = GetParam().image();
    ASSERT_LE(distinct(in), 256u);
    const art::PaletteImage out = art::quantize(in);
    EXPECT_LE(out.palette.size(), 256u);
    EXPECT_EQ(out.width, in.width);
    EXPECT_EQ(out.height, in.height);
    for (std::size_t i = 0; i < in.pixels.size(); ++i) {
        ASSERT_EQ(out.palette[out.indices[i]], in.pixels[i]) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, FewColours,
    ::testing::Values(
        Case{"OneColour", [] { return make(5, 4, [](int, int) { return Rgb{54, 58, 65}; }); }},
        Case{"AllBlack", [] { return make(3, 3, [](int, int) { return art::transparent; }); }},
        Case{"SeeThroughAmongNearBlacks",
             [] {
                 const Rgb c[] = {art::see_through, {1, 1, 2}, {0, 1, 1}, {2, 2, 2}, {1, 1, 0}, {90, 90, 90}};
                 return make(7, 6, [&c](int x, int y) { return c[(x * 5 + y) % 6]; });
             }},
        Case{"NearBlacksBesideBlack",
             [] {
                 const Rgb c[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}, {5, 5, 5}, {255, 255, 255}};
                 return make(6, 5, [&c](int x, int y) { return c[(x + y) % 6]; });
             }},
        Case{"TwoHundredFiftySixWithBlack",
             [] { return make(16, 16, [](int x, int y) { return Rgb{std::uint8_t(17 * x), std::uint8_t(17 * y), 3}; }); }},
        Case{"TwoHundredFiftySixWithBlackAndSeeThrough",
             [] {
                 return make(16, 16, [](int x, int y) {
                     if (x == 0 && y == 0) return art::transparent;
                     if (x == 1 && y == 0) return art::see_through;
                     return Rgb{std::uint8_t(17 * x), std::uint8_t(17 * y), 3};
                 });
             }},
        Case{"TwoHundredFiftySixWithoutBlack",
             [] { return make(32, 8, [](int x, int y) { return Rgb{std::uint8_t(8 * x + 1), std::uint8_t(30 * y), 200}; }); }}),
    case_name);

// More than 256 colours: a bounded palette that still never opens or closes
// a transparent hole, and the same answer every time.
class ManyColours : public ::testing::TestWithParam<Case> {};

TEST_P(ManyColours, StayWithinThePaletteAndKeepTransparency) {
    const art::Image in = GetParam().image();
    ASSERT_GT(distinct(in), 256u);
    const art::PaletteImage out = art::quantize(in);
    EXPECT_LE(out.palette.size(), 256u);
    expect_transparency_kept(in, out);

    const art::PaletteImage again = art::quantize(in);
    EXPECT_EQ(again.palette, out.palette);
    EXPECT_EQ(again.indices, out.indices);
}

// Bright colours in plenty, and a few lone pixels a hair above black whose
// average is black.
art::Image bright_with_near_black_dots() {
    art::Image img = scatter();
    for (Rgb& p : img.pixels) p.r |= 128;
    img.pixels[10] = {1, 0, 0};
    img.pixels[20] = {0, 1, 0};
    img.pixels[30] = {0, 0, 1};
    return img;
}

// Many bright colours and three rare dark ones, none of them the most of
// their kind, whose average is exactly see-through, (1, 1, 1), with no
// see-through pixel in the image.
art::Image dark_colours_averaging_to_see_through() {
    art::Image img = scatter();
    for (Rgb& p : img.pixels) p.g |= 64;
    const Rgb dark[] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (std::size_t i = 0; i < 60; ++i) img.pixels[i * 13] = dark[i % 3];
    return img;
}

// A window bitmap: a see-through opening in a shaded frame with anti-aliased
// near-black edges all round it, the colours nearest to (1, 1, 1).
art::Image window_in_a_shaded_frame() {
    return make(90, 60, [](int x, int y) {
        if (x >= 20 && x < 70 && y >= 15 && y < 45) return art::see_through;
        if (x == 19 || x == 70 || y == 14 || y == 45) {
            const Rgb edge[] = {{0, 0, 1}, {1, 1, 0}, {2, 2, 2}, {1, 2, 1}, {0, 1, 1}, {2, 1, 1}};
            return edge[(x + y) % 6];
        }
        if (x < 3 || y < 3) return art::transparent;
        return Rgb{std::uint8_t(40 + x * 2), std::uint8_t(30 + y * 3), std::uint8_t((x * y) % 200 + 20)};
    });
}

INSTANTIATE_TEST_SUITE_P(Images, ManyColours,
                         ::testing::Values(Case{"Gradient", gradient}, Case{"Scatter", scatter},
                                           Case{"GradientWithNearBlacks", gradient_with_near_blacks},
                                           Case{"BrightWithNearBlackDots", bright_with_near_black_dots},
                                           Case{"DarkColoursAveragingToSeeThrough", dark_colours_averaging_to_see_through},
                                           Case{"WindowInAShadedFrame", window_in_a_shaded_frame}),
                         case_name);

TEST(Quantize, SmoothGradientStaysClose) {
    const art::Image in = gradient();
    const art::PaletteImage out = art::quantize(in);
    int worst = 0;
    for (std::size_t i = 0; i < in.pixels.size(); ++i) {
        const Rgb a = in.pixels[i], b = out.palette[out.indices[i]];
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    // 4096 colours spread evenly share 255 entries: about 4 x 4 steps of 4 each.
    EXPECT_LE(worst, 10);
}

TEST(Quantize, FlatAreasKeepTheirExactColour) {
    // A near-black face and a frame colour, each beside a band of a close
    // shade (as anti-aliased edges leave), among thousands of colours that
    // claim most of the palette.
    std::uint32_t s = 777;
    const art::Image in = make(200, 120, [&s](int x, int y) {
        if (x < 7) return Rgb{2, 2, 2};
        if (x < 10) return Rgb{6, 6, 6};
        if (y < 6) return Rgb{54, 58, 65};
        if (y < 9) return Rgb{57, 61, 68};
        if (y < 12) return art::transparent;
        s = s * 1664525u + 1013904223u;
        return Rgb{std::uint8_t(s >> 24 | 16), std::uint8_t(s >> 16), std::uint8_t(s >> 8)};
    });
    ASSERT_GT(distinct(in), 256u);
    const art::PaletteImage out = art::quantize(in);
    EXPECT_EQ(out.at(3, 60), (Rgb{2, 2, 2}));
    EXPECT_EQ(out.at(100, 3), (Rgb{54, 58, 65}));
    EXPECT_EQ(out.at(100, 10), art::transparent);
    expect_transparency_kept(in, out);
}

TEST(Quantize, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    art::Image bad = make(4, 4, [](int, int) { return Rgb{1, 2, 3}; });
    bad.pixels.pop_back();
    EXPECT_THROW(art::quantize(bad), std::invalid_argument);
    EXPECT_THROW(art::quantize(art::Image{}), std::invalid_argument);
}

}  // namespace
