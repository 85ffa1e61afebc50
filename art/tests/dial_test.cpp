// Scales and dials: values land on the angles the needle will show them at,
// and marks land on the pixels those angles reach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/dial.h"
#include "art/scale.h"
#include "pixels.h"

namespace {

using art::Point;
using art::Rgb;

// ---- Scales ------------------------------------------------------------------

struct ScaleCase {
    std::string name;
    // Called inside the test, so a builder that throws fails its own case and not the setting up
    // of the table.
    std::function<art::Scale()> scale;
    std::vector<art::Scale::Mark> expect;  // value and the position it must map to
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class Scales : public ::testing::TestWithParam<ScaleCase> {};

// Positions are compared as plain numbers, not modulo 360, so 360 and 0 count as different
// results. The tolerance only absorbs floating-point rounding.
TEST_P(Scales, MapValuesToTheirPositions) {
    const art::Scale scale = GetParam().scale();
    for (const auto& [value, at] : GetParam().expect) EXPECT_NEAR(scale.at(value), at, 1e-9) << "value " << value;
}

// The segments have slopes 90 / 40 = 2.25, 90 / 100 = 0.9 and 150 / 500 = 0.3. A value of 450 lies
// halfway along the last one, at 180 + 75 = 255.
const art::Scale::Mark nonlinear[] = {{60, 0}, {100, 90}, {200, 180}, {700, 330}};

// Needle calibrations about the origin: up is (0, -10), right (10, 0).
art::Scale needle(std::vector<art::Calibration> points) { return art::needle_scale({0, 0}, points); }

// The linear case falls 0.9 per unit, so 50 maps to 10 - 45 = -35 and -20 to 28. Needle points
// become angles clockwise from up, and a later point whose angle is not larger gets a full turn
// added: from 90 to straight up ends at 360, not 0, which puts the middle value at 225. Two points
// in the same direction are therefore a whole turn apart, whatever their distances from the pivot.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scales,
    ::testing::Values(
        ScaleCase{"LinearInsideAndBeyondItsMarks",
                  [] { return art::Scale::linear({0, 10}, {100, -80}); },
                  {{0, 10}, {50, -35}, {100, -80}, {150, -125}, {-20, 28}}},
        ScaleCase{"PiecewiseStraightBetweenMarks",
                  [] { return art::Scale::through({std::begin(nonlinear), std::end(nonlinear)}); },
                  // beyond the ends the end segments' slopes (2.25 and 0.3) go on
                  {{60, 0}, {80, 45}, {100, 90}, {150, 135}, {450, 255}, {700, 330}, {40, -45}, {800, 360}}},
        ScaleCase{"PiecewiseGivenDescending",
                  [] { return art::Scale::through({std::rbegin(nonlinear), std::rend(nonlinear)}); },
                  {{80, 45}, {150, 135}, {450, 255}, {40, -45}, {800, 360}}},
        ScaleCase{"NeedleQuarterTurn", [] { return needle({{0, {0, -10}}, {90, {10, 0}}}); },
                  {{0, 0}, {45, 45}, {90, 90}}},
        ScaleCase{"NeedleTurnsClockwiseThroughStraightUp",
                  // from 3 o'clock clockwise round to 12 o'clock: three quarters
                  [] { return needle({{0, {10, 0}}, {120, {0, -10}}}); },
                  {{0, 90}, {60, 225}, {120, 360}}},
        ScaleCase{"NeedleSameDirectionIsAFullTurn", [] { return needle({{0, {0, -10}}, {360, {0, -5}}}); },
                  {{0, 0}, {180, 180}, {360, 360}}},
        ScaleCase{"NeedleWithFallingValues",
                  // the needle still turns clockwise from the first point to the next
                  [] { return needle({{100, {0, -10}}, {0, {10, 0}}}); },
                  {{100, 0}, {50, 45}, {0, 90}}},
        ScaleCase{"NeedleThroughThreePoints", [] { return needle({{0, {0, -10}}, {10, {10, 0}}, {100, {0, 10}}}); },
                  {{5, 45}, {10, 90}, {55, 135}, {100, 180}}},
        ScaleCase{"NeedleOfAnEngineDial",
                  // pivot (74, 77); 0 at (128, 101), 24 below and 54 right of
                  // it; 120 straight up at (74, 22)
                  [] {
                      // The first point is 54 right of and 24 below the pivot, so its angle is 90
                      // + atan(24 / 54) = 113.96. Straight up has to come after it and counts as
                      // 360, which puts 60 halfway between them at 236.98.
                      const art::Calibration points[] = {{0, {128, 101}}, {120, {74, 22}}};
                      return art::needle_scale({74, 77}, points);
                  },
                  {{0, 113.96248897457819}, {120, 360}, {60, 236.9812444872891}}}),
    [](const auto& info) { return info.param.name; });

TEST(Scales, RefuseMarksThatDoNotFormAScale) {
    using M = art::Scale::Mark;
    // Two marks at one value would leave the slope undefined.
    EXPECT_THROW(art::Scale::linear({5, 0}, {5, 10}), std::invalid_argument);
    EXPECT_THROW(art::Scale::linear({0, 0}, {NAN, 10}), std::invalid_argument);
    EXPECT_THROW(art::Scale::through({M{0, 0}}), std::invalid_argument);
    // Values may rise or fall but not turn back: 0, 10, 5 does both.
    EXPECT_THROW(art::Scale::through({M{0, 0}, M{10, 5}, M{5, 9}}), std::invalid_argument);
    // One point gives a direction but no second one to turn towards.
    const art::Calibration one[] = {{0, {0, -10}}};
    EXPECT_THROW(art::needle_scale({0, 0}, one), std::invalid_argument);
}

TEST(Angles, PolarAndBearingUseDegreesClockwiseFromUp) {
    struct Case {
        double angle;
        Point point;  // at radius 5 from (10, 10)
    };
    // Image y grows downwards, so up from (10, 10) is (10, 5). The angles -90 and 450 name the
    // same points as 270 and 90.
    const Case cases[] = {{0, {10, 5}},   {90, {15, 10}},  {180, {10, 15}}, {270, {5, 10}},
                          {45, {10 + 5 / std::sqrt(2.0), 10 - 5 / std::sqrt(2.0)}}, {-90, {5, 10}}, {450, {15, 10}}};
    for (const Case& c : cases) {
        const Point p = art::polar({10, 10}, 5, c.angle);
        EXPECT_NEAR(p.x, c.point.x, 1e-12) << c.angle;
        EXPECT_NEAR(p.y, c.point.y, 1e-12) << c.angle;
        // A bearing comes back within one turn, so the expected angle is wrapped first: -90
        // becomes 270 and 450 becomes 90. Adding 360 before fmod keeps the result from being
        // negative.
        EXPECT_NEAR(art::bearing({10, 10}, c.point), std::fmod(c.angle + 360, 360), 1e-9) << c.angle;
    }
}

// ---- Marks on a dial -------------------------------------------------------------

constexpr Point centre = art::pixel_centre(50, 50);
constexpr Rgb tick_colour{240, 240, 240};
constexpr Rgb none = art::transparent;
// Ticks run from radius 20 to 40 and are 3 wide, so radius 30 is the middle of their length.
const art::TickStyle tick_style{{20, 40}, 3, tick_colour};

struct TickCase {
    std::string name;
    std::function<void(art::Canvas&)> draw;
    // Angles are in degrees clockwise from up and may pass 360, as the scales' own positions do:
    // 450 is the same direction as 90.
    std::vector<double> ticks;  // angles that carry a tick
    std::vector<double> gaps;   // angles that carry none
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class DialTicks : public ::testing::TestWithParam<TickCase> {};

// A 3-wide tick fully covers the pixel under its centre line and leaves
// alone every pixel 8 degrees (over 4 pixels at radius 30) to either side,
// and it stays between its radii.
TEST_P(DialTicks, LandOnThePixelsTheirAnglesReach) {
    art::Canvas canvas(100, 100);
    GetParam().draw(canvas);
    const art::Image img = canvas.image();
    // Turns a radius and angle into the pixel that contains that point, so the checks can be
    // written in dial terms.
    auto at = [&](double radius, double angle) {
        const Point p = art::polar(centre, radius, angle);
        const art_test::Pixel px = art_test::pixel_at(p.x, p.y);
        return img.at(px.x, px.y);
    };
    for (double a : GetParam().ticks) {
        // 21.5 and 38.5 stay 1.5 pixels inside the ends of the tick. Even on a slanted tick the
        // pixel there is fully covered and must have the exact colour.
        for (double r : {21.5, 30.0, 38.5}) EXPECT_EQ(at(r, a), tick_colour) << "angle " << a << " radius " << r;
        EXPECT_EQ(at(30, a + 8), none) << "angle " << a + 8;
        EXPECT_EQ(at(30, a - 8), none) << "angle " << a - 8;
        // 17 and 43 are 3 pixels clear of the ring, beyond the reach of blended end pixels.
        EXPECT_EQ(at(17, a), none) << "inside the ring at " << a;
        EXPECT_EQ(at(43, a), none) << "outside the ring at " << a;
    }
    // The gaps catch ticks at wrong steps, which the checks around each expected tick would miss.
    for (double a : GetParam().gaps) EXPECT_EQ(at(30, a), none) << "angle " << a;
}

// Five ticks from 270 to 450 include both ends, so they are 180 / 4 = 45 degrees apart. Most gaps
// lie halfway between two neighbouring ticks; the others are directions outside the span or away
// from any tick.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialTicks,
    ::testing::Values(
        TickCase{"OneAtAnAngle", [](art::Canvas& c) { art::dial_tick(c, centre, 30, tick_style); }, {30}, {210, 120}},
        TickCase{"EvenlyBetweenTwoAnglesAcrossUp",
                 [](art::Canvas& c) { art::dial_ticks(c, centre, 270, 450, 5, tick_style); },
                 {270, 315, 360, 405, 450},
                 {292.5, 337.5, 382.5, 427.5, 180}},
        TickCase{"EveryStepOfAScale",
                 // 0 at 7:30, 100 at 4:30, 2.7 degrees per unit
                 [](art::Canvas& c) {
                     // A step of 25 is 67.5 degrees: value 25 lands at 225 + 67.5 = 292.5 and
                     // value 100 at 495, the same direction as 135.
                     art::dial_ticks(c, centre, art::Scale::linear({0, 225}, {100, 495}), 0, 100, 25, tick_style);
                 },
                 {225, 292.5, 360, 427.5, 495},
                 {258.75, 326.25, 393.75, 461.25, 180}},
        TickCase{"FractionalStepsReachTheLastValue",
                 [](art::Canvas& c) {
                     // 0.1 has no exact binary form, so a sum of ten steps can miss 1 slightly.
                     // The tick at 300 must be drawn all the same.
                     art::dial_ticks(c, centre, art::Scale::linear({0, 0}, {1, 300}), 0, 1, 0.1, tick_style);
                 },
                 {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300},
                 {15, 105, 285, 330}},
        TickCase{"AlongANeedleCalibration",
                 // the needle points 30 right of the pivot for 0 and straight
                 // up for 120, turning clockwise through the bottom
                 [](art::Canvas& c) {
                     // Right of the pivot is 90 and straight up after it is 360, so 120 units span
                     // 270 degrees. A step of 30 is then 67.5 degrees, giving 90, 157.5, 225 and
                     // so on.
                     const art::Calibration points[] = {{0, {centre.x + 30, centre.y}}, {120, {centre.x, centre.y - 30}}};
                     art::dial_ticks(c, centre, art::needle_scale(centre, points), 0, 120, 30, tick_style);
                 },
                 {90, 157.5, 225, 292.5, 360},
                 {123.75, 191.25, 45}}),
    [](const auto& info) { return info.param.name; });

// A step of 0 never advances, and a positive step from 10 leads away from 0.
TEST(DialTicks, RefuseStepsThatCannotEnd) {
    art::Canvas canvas(10, 10);
    const art::Scale s = art::Scale::linear({0, 0}, {1, 90});
    EXPECT_THROW(art::dial_ticks(canvas, centre, s, 0, 10, 0, tick_style), std::invalid_argument);
    EXPECT_THROW(art::dial_ticks(canvas, centre, s, 10, 0, 1, tick_style), std::invalid_argument);
}

// Coloured bands of a 270-degree scale: 0 at 225, 100 at 495, so a value v
// lies at 225 + 2.7 v degrees.
constexpr Rgb green{0, 200, 0}, yellow{230, 220, 0}, red{220, 0, 0};

TEST(DialBands, ColourTheirSpanOfTheScaleAndNothingElse) {
    art::Canvas canvas(100, 100);
    const art::Scale scale = art::Scale::linear({0, 225}, {100, 495});
    const art::Ring ring{35, 42};
    // Neighbouring bands share an end, here value 50 at 360 degrees. The probes for 49 and 51 are
    // 2.7 degrees to either side, about 1.8 pixels at radius 38.5, which keeps them clear of
    // blended pixels at the join.
    art::dial_band(canvas, centre, scale, ring, 0, 50, green);
    // The ends are given in falling order, yet the band must cover 360 to 427.5 and not the rest
    // of the circle.
    art::dial_band(canvas, centre, scale, ring, 75, 50, yellow);  // either order
    art::dial_band(canvas, centre, scale, ring, 75, 100, red);
    // This arc takes its angles directly, without a scale. At radius 25 and 4 wide it covers radii
    // 23 to 27, so the probes at 21 and 29 fall outside.
    art::dial_arc(canvas, centre, 25, 4, 90, 180, tick_colour);
    const art::Image img = canvas.image();

    struct Probe {
        double angle;
        double radius;
        Rgb want;
    };
    // Angles 198 and 522 lie 27 degrees beyond either end of the scale, where a band running too
    // far would show. Radii 33 and 44 are 2 pixels off the ring, which spans 35 to 42.
    const Probe probes[] = {
        {252, 38.5, green},  {346.5, 38.5, green}, {357.3, 38.5, green},   // values 10, 45, 49
        {362.7, 38.5, yellow}, {414, 38.5, yellow},                       // 51, 70
        {441, 38.5, red},    {489.6, 38.5, red},                          // 80, 98
        {198, 38.5, none},   {522, 38.5, none},                           // -10, 110
        {300, 33, none},     {300, 44, none},                             // inside and outside the ring
        {135, 25, tick_colour}, {95, 25, tick_colour}, {175, 25, tick_colour},
        {135, 21, none},     {135, 29, none},     {80, 25, none}, {190, 25, none},
    };
    for (const Probe& p : probes) {
        const Point q = art::polar(centre, p.radius, p.angle);
        const art_test::Pixel px = art_test::pixel_at(q.x, q.y);
        EXPECT_EQ(img.at(px.x, px.y), p.want)
            << "angle " << p.angle << " radius " << p.radius << " got " << art_test::show(img.at(px.x, px.y));
    }
}

// ---- Labels ------------------------------------------------------------------------

struct LabelCase {
    std::string text;
    double angle;
    art::Turn turn;
};

// The angle is printed too, because the text alone does not tell the two WWW cases apart.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.text << " at " << c.angle; }

class DialLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DialLabels, AreCentredOnTheirPointWithinAPixel) {
    const LabelCase& c = GetParam();
    art::Canvas canvas(100, 100);
    const art::Font font{"DejaVu Sans Condensed", 13, art::Weight::Bold};
    art::dial_label(canvas, centre, 30, c.angle, c.text, font, tick_colour, c.turn);
    // The box is measured from the drawn pixels, so the test judges the visible ink and not the
    // font's line height or advance widths.
    const art_test::InkBox box = art_test::ink_box(canvas.image());
    // Without ink the box has no meaningful centre, so the test stops here.
    ASSERT_FALSE(box.empty());
    const Point p = art::polar(centre, 30, c.angle);
    EXPECT_NEAR(box.centre_x(), p.x, 1.0);
    EXPECT_NEAR(box.centre_y(), p.y, 1.0);
    // Turned a quarter, a wide label stands tall.
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Both 90 and 270 leave exactly 90, so a radial label there lies on its side. These angles are
    // exact in floating point, which makes the == comparison dependable.
    const bool sideways = c.turn == art::Turn::Radial && std::fmod(c.angle, 180) == 90;
    if (c.text.size() > 2) {
        EXPECT_EQ(h > w, sideways) << w << " x " << h;
    }
}

// WWW at 90 and 270 covers both quarter turns. The radial 33 at 330 is merely tilted, so only its
// centring is checked.
INSTANTIATE_TEST_SUITE_P(Cases, DialLabels,
                         ::testing::Values(LabelCase{"0", 0, art::Turn::Upright},
                                           LabelCase{"120", 135, art::Turn::Upright},
                                           LabelCase{"N", 270, art::Turn::Upright},
                                           LabelCase{"75", 200.5, art::Turn::Upright},
                                           LabelCase{"WWW", 90, art::Turn::Radial},
                                           LabelCase{"WWW", 270, art::Turn::Radial},
                                           LabelCase{"33", 330, art::Turn::Radial}));

// Draws the labels once through the stepping call and once by hand, then requires identical
// pictures.
TEST(DialLabels, ForEveryStepCarryTheirValues) {
    const art::Scale scale = art::Scale::linear({0, 225}, {100, 495});
    const art::Font font{"DejaVu Sans", 11};
    art::Canvas stepped(100, 100), one_by_one(100, 100);
    // Steps of 50 visit 0, 50 and 100, which the scale puts at 225, 360 and 495. The format is
    // applied to each value, so the unit becomes part of the centred text.
    art::dial_labels(stepped, centre, scale, 30, 0, 100, 50, font, tick_colour, "%.0f kt");
    art::dial_label(one_by_one, centre, 30, 225, "0 kt", font, tick_colour);
    art::dial_label(one_by_one, centre, 30, 360, "50 kt", font, tick_colour);
    art::dial_label(one_by_one, centre, 30, 495, "100 kt", font, tick_colour);
    // Compares every pixel exactly, blended edges included, so a label that is shifted, missing or
    // extra fails the test.
    EXPECT_EQ(stepped.image().pixels, one_by_one.image().pixels);
}

}  // namespace
