// Tapes: every mark lies on the rows where the host's moving image shows its
// value, crisp however fractional the spacing.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/tape.h"
#include "pixels.h"

namespace {

using art::Rgb;

constexpr Rgb tick{255, 255, 255};
constexpr Rgb none = art::transparent;

// A moving image as the host moves it: at `min` the strip's top edge is on
// the window's top edge, at `max` its bottom edge on the window's bottom
// edge. `shown` is the strip y the window's centre line shows for a value.
struct Strip {
    std::string name;
    double min;
    double max;
    int strip;
    int window;
    double first, last, step;  // the ticks
    int rows;                  // their thickness

    double shown(double v) const { return window / 2.0 + (v - min) / (max - min) * (strip - window); }
};

void PrintTo(const Strip& s, std::ostream* os) { *os << s.name; }

class TapeTicks : public ::testing::TestWithParam<Strip> {};

TEST_P(TapeTicks, LieOnTheRowsTheHostShowsTheirValuesAt) {
    const Strip& s = GetParam();
    art::Canvas canvas(20, s.strip);
    const art::Scale scale = art::strip_scale(s.min, s.max, s.strip, s.window, s.window / 2.0);
    art::tape_ticks(canvas, scale, s.first, s.last, s.step, 4, 16, s.rows, tick);
    const art::Image img = canvas.image();

    int ticks = 0;
    for (int i = 0;; ++i) {
        const double v = s.first + i * s.step;
        if (v > s.last + 1e-9) break;
        ++ticks;
        const double y = s.shown(v);
        // The inked rows near y: a block exactly `rows` tall, centred on y
        // to within half a row, and solid, with no blurred edge.
        int top = -1, count = 0;
        for (int row = int(y) - 6; row <= int(y) + 6; ++row) {
            if (row < 0 || row >= img.height || img.at(10, row) == none) continue;
            if (top < 0) top = row;
            ++count;
            EXPECT_EQ(img.at(10, row), tick) << "value " << v << " row " << row;
            EXPECT_EQ(img.at(4, row), tick) << "value " << v << " row " << row;
            EXPECT_EQ(img.at(15, row), tick) << "value " << v << " row " << row;
            EXPECT_EQ(img.at(3, row), none) << "value " << v << " row " << row;
            EXPECT_EQ(img.at(16, row), none) << "value " << v << " row " << row;
        }
        ASSERT_EQ(count, s.rows) << "value " << v << " at y " << y;
        EXPECT_LE(std::abs(top + s.rows / 2.0 - y), 0.5) << "value " << v << " at y " << y << " top row " << top;
    }
    // Nothing else is inked.
    int inked_rows = 0;
    for (int row = 0; row < img.height; ++row) inked_rows += img.at(10, row) != none;
    EXPECT_EQ(inked_rows, ticks * s.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Tapes, TapeTicks,
    ::testing::Values(
        // 71660 feet over 18032 pixels of travel: 25.16 pixels per 100 feet
        Strip{"AltitudeEvery100Feet", 70160, -1500, 18342, 310, -2000, 70600, 100, 1},
        // 2686 knots over 6841 pixels: 25.47 pixels per 10 knots
        Strip{"AirspeedEvery10Knots", 2678, -8, 7151, 310, 0, 2700, 10, 2},
        // a marker strip: 238 pixels of travel for 92 knots
        Strip{"MarkerThreeRowsThick", 92, 0, 474, 236, 0, 92, 4, 3},
        // a bar whose window shows the lower half at the top value
        Strip{"BarEvery500", 0, 3000, 220, 110, 0, 3000, 500, 1}),
    [](const auto& info) { return info.param.name; });

TEST(TapeTicks, RefuseAStripShorterThanItsWindow) {
    EXPECT_THROW(art::strip_scale(0, 10, 100, 200, 50), std::invalid_argument);
}

// 25.47 pixels per 10 units, values rising upwards; 0 at y = 60.3.
const art::Scale airspeed = art::Scale::linear({0, 60.3}, {10, 34.83});

struct LabelCase {
    double value;
    double y;  // where the value lies
    std::string text;
    art::HAlign align;
    double x;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.text; }

class TapeLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TapeLabels, StandOnTheirMarkAtTheirEdge) {
    const LabelCase& c = GetParam();
    art::Canvas canvas(80, 120);
    art::tape_label(canvas, airspeed, c.value, c.text, c.x, c.align, {"DejaVu Sans Condensed", 14, art::Weight::Bold},
                    tick);
    const art_test::InkBox ink = art_test::ink_box(canvas.image());
    ASSERT_FALSE(ink.empty());
    // Centred on the middle of the 1-row mark's row.
    EXPECT_NEAR(ink.centre_y(), std::floor(c.y) + 0.5, 1.0);
    switch (c.align) {
        case art::HAlign::Left: EXPECT_NEAR(ink.left, c.x, 1.0); break;
        case art::HAlign::Centre: EXPECT_NEAR(ink.centre_x(), c.x, 1.0); break;
        case art::HAlign::Right: EXPECT_NEAR(ink.right, c.x, 1.0); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeLabels,
                         ::testing::Values(LabelCase{0, 60.3, "0", art::HAlign::Right, 70},
                                           LabelCase{10, 34.83, "10", art::HAlign::Right, 70},
                                           LabelCase{-10, 85.77, "-10", art::HAlign::Left, 5},
                                           LabelCase{20, 9.36, "200", art::HAlign::Centre, 40.5}));

TEST(TapeLabels, ForEveryStepCarryTheirValues) {
    const art::Font font{"DejaVu Sans", 10};
    art::Canvas stepped(80, 120), one_by_one(80, 120);
    art::tape_labels(stepped, airspeed, -10, 20, 10, 70, art::HAlign::Right, font, tick);
    for (const char* text : {"-10", "0", "10", "20"}) {
        art::tape_label(one_by_one, airspeed, std::stod(text), text, 70, art::HAlign::Right, font, tick);
    }
    EXPECT_EQ(stepped.image().pixels, one_by_one.image().pixels);
}

// A band's edges fall on the row boundaries nearest its values' y: a red
// band from 0 to 88 units on the airspeed tape covers y 60.3 up to
// 60.3 - 224.136 = -163.836, so rows 0 to 59 here; from 10 to 15 (y 34.83
// to 22.095) rows 22 to 34.
TEST(TapeBands, FillWholeRowsBetweenTheirValues) {
    constexpr Rgb red{220, 0, 0}, blue{0, 0, 160};
    art::Canvas canvas(40, 120);
    art::tape_band(canvas, airspeed, 88, 0, 30.2, 40, red);
    art::tape_band(canvas, airspeed, 10, 15, 2.6, 12.4, blue);
    const art::Image img = canvas.image();
    for (int row = 0; row < 120; ++row) {
        const Rgb right = row < 60 ? red : none;
        EXPECT_EQ(img.at(30, row), right) << row;
        EXPECT_EQ(img.at(39, row), right) << row;
        EXPECT_EQ(img.at(29, row), none) << row;
        const Rgb left = row >= 22 && row < 35 ? blue : none;
        EXPECT_EQ(img.at(3, row), left) << row;
        EXPECT_EQ(img.at(11, row), left) << row;
        EXPECT_EQ(img.at(2, row), none) << row;
        EXPECT_EQ(img.at(12, row), none) << row;
    }
}

}  // namespace
