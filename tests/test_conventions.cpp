// The callback conventions: numbers, visibility rules, readouts, labels and
// the bounded text buffer, through the test module's elements.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/conventions.h"
#include "frame/tokens.h"
#include "tests/fixtures/Test_Frame/tokens.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenormal = 4.9e-324;

TEST(Truncation, SaturatesAndMapsNotANumberToZero) {
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9999, 1},
        {-1.9999, -1},
        {2147483647.0, 2147483647},
        {2147483647.9, 2147483647},
        {2147483648.0, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-2147483648.9, -2147483647 - 1},
        {-2147483649.0, -2147483647 - 1},
        {1e308, 2147483647},
        {-1e308, -2147483647 - 1},
        {kInf, 2147483647},
        {-kInf, -2147483647 - 1},
        {kNaN, 0},
        {-kNaN, 0},
        {kDenormal, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::trunc_i32(c.in), c.out) << c.in;
}

TEST(Narrowing, RoundsToNearestFloatAndOverflowsLikeIeee) {
    const float max = FLT_MAX;
    const double half_ulp_above = double(FLT_MAX) + 0x1p103;
    const struct {
        double in;
        float out;
    } cases[] = {
        {0.15, 0.15f},
        {99.95, 99.95f},
        {double(FLT_MAX), max},
        {double(FLT_MAX) + 0x1p102, max},
        {std::nextafter(half_ulp_above, 0.0), max},
        {half_ulp_above, std::numeric_limits<float>::infinity()},
        {1e308, std::numeric_limits<float>::infinity()},
        {-1e308, -std::numeric_limits<float>::infinity()},
        {-(double(FLT_MAX) + 0x1p102), -max},
        {kInf, std::numeric_limits<float>::infinity()},
        {kDenormal, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::narrow(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(frame::narrow(kNaN)));
    EXPECT_TRUE(std::signbit(frame::narrow(-kNaN)));
}

TEST(Clamp, UpperBoundFirstAndNotANumberPassesThrough) {
    EXPECT_EQ(frame::clamp(5, 0, 10), 5);
    EXPECT_EQ(frame::clamp(-1, 0, 10), 0);
    EXPECT_EQ(frame::clamp(11, 0, 10), 10);
    // With the bounds crossed the lower one wins, as it is applied last.
    EXPECT_EQ(frame::clamp(5, 10, 0), 10);
    EXPECT_TRUE(std::isnan(frame::clamp(kNaN, 0, 10)));
}

// Draw indices in Test_Frame's chain.
enum : std::size_t {
    kBackground = 0,
    kCard = 1,
    kNeedle = 2,
    kReadout = 3,
    kLabel = 4,
    kClicks = 5,
    kDerived = 6,
    kWide = 7,
    kHuge = 8,
    kLever = 9,
    kLamp = 10,
    kTape = 11,
};

class Conventions : public ::testing::Test {
protected:
    ModuleDir dir{{"Test_Frame"}};
    host::Host host{dir.path()};
    host::Gauge& gauge = host.load("Test_Frame");

    void frame_with(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
        host.frame();
    }
};

TEST_F(Conventions, ReadoutsNarrowBeforeFormatting) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        const char* text;
    } cases[] = {
        {FIXTURE_AIRSPEED, 0.15, kReadout, "00.2"},   // the double 0.15 alone would print 00.1
        {FIXTURE_LEVER, 99.95, kWide, "099.9"},       // the double 99.95 alone would print 100.0
        {FIXTURE_AIRSPEED, 12.25, kReadout, "12.2"},  // exact in float: ties to even
        {FIXTURE_AIRSPEED, -3.5, kReadout, "-3.5"},  {FIXTURE_LEVER, -0.04, kWide, "-00.0"},
    };
    for (const auto& c : cases) {
        frame_with({{PANEL_POWER, 1}, {c.token, c.value}});
        EXPECT_EQ(harness::text_of(gauge, c.element), c.text) << c.value;
    }
}

// An exact negative zero shows as zero on every formatting path; a negative
// value that only rounds to zero keeps its minus, and a not-a-number its sign.
TEST_F(Conventions, NegativeZeroShowsAsZero) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        const char* text;
    } cases[] = {
        {FIXTURE_AIRSPEED, -0.0, kReadout, "00.0"},        // readout
        {FIXTURE_LEVER, -0.0, kWide, "000.0"},             // clamped readout
        {FIXTURE_HUGE, -0.0, kHuge, "0"},                  // plain format_text
        {FIXTURE_AIRSPEED, -1e-300, kReadout, "00.0"},     // narrows to -0.0 in single precision
        {FIXTURE_AIRSPEED, 0.0, kReadout, "00.0"},
        {FIXTURE_LEVER, -0.04, kWide, "-00.0"},            // negative, rounds to zero
        {FIXTURE_AIRSPEED, -0.04, kReadout, "-0.0"},
        {FIXTURE_HUGE, -0.4, kHuge, "-0"},
        {FIXTURE_LEVER, kNaN, kWide, "  nan"},
        {FIXTURE_LEVER, -kNaN, kWide, " -nan"},
    };
    for (const auto& c : cases) {
        frame_with({{PANEL_POWER, 1}, {c.token, c.value}});
        EXPECT_EQ(harness::text_of(gauge, c.element), c.text) << c.value;
    }
}

// A readout given the same value again writes the text it wrote before
// without formatting; whatever came between, each frame's text is the one
// formatting gives: back and forth between values, the two zeros (one text),
// not-a-numbers of either sign, long texts and texts cut at the buffer's end.
TEST_F(Conventions, RepeatedValuesShowWhatFormattingGives) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        const char* text;
    } steps[] = {
        {FIXTURE_AIRSPEED, 12.25, kReadout, "12.2"}, {FIXTURE_AIRSPEED, 12.25, kReadout, "12.2"},
        {FIXTURE_AIRSPEED, 7.5, kReadout, "07.5"},   {FIXTURE_AIRSPEED, 12.25, kReadout, "12.2"},
        {FIXTURE_AIRSPEED, 12.25, kReadout, "12.2"}, {FIXTURE_AIRSPEED, 0.0, kReadout, "00.0"},
        {FIXTURE_AIRSPEED, -0.0, kReadout, "00.0"},  {FIXTURE_AIRSPEED, -0.04, kReadout, "-0.0"},
        {FIXTURE_LEVER, kNaN, kWide, "  nan"},       {FIXTURE_LEVER, -kNaN, kWide, " -nan"},
        {FIXTURE_LEVER, kNaN, kWide, "  nan"},       {FIXTURE_LEVER, 1.5, kWide, "001.5"},
        {FIXTURE_HUGE, 1e30, kHuge, "1000000000000000019884624838656"},
        {FIXTURE_HUGE, 1e30, kHuge, "1000000000000000019884624838656"},
        {FIXTURE_HUGE, 2, kHuge, "2"},               {FIXTURE_HUGE, 1e40, kHuge, "10000000000000000303786028427003666890752"},
        {FIXTURE_HUGE, 1e40, kHuge, "10000000000000000303786028427003666890752"},
        {FIXTURE_HUGE, 2, kHuge, "2"},               {FIXTURE_HUGE, 1e30, kHuge, "1000000000000000019884624838656"},
    };
    for (const auto& step : steps) {
        frame_with({{PANEL_POWER, 1}, {step.token, step.value}});
        EXPECT_EQ(harness::text_of(gauge, step.element), step.text) << step.value;
        frame_with({});
        EXPECT_EQ(harness::text_of(gauge, step.element), step.text) << step.value << ", unchanged";
    }
    for (const double v : {1e308, 1e308, 2.0, 1e308}) {
        frame_with({{FIXTURE_HUGE, v}});
        const std::string text = harness::text_of(gauge, kHuge);
        EXPECT_EQ(text.size(), v == 2.0 ? 1 : STRING_BUFFER_CAPACITY - 1) << v;
        EXPECT_EQ(text.substr(0, 17), v == 2.0 ? "2" : "10000000000000000") << v;
    }
}

// Each instance has its own buffer: a new instance's first frame shows its
// text even when the values are those the module last formatted.
TEST_F(Conventions, EveryInstanceShowsTheTextOfItsValues) {
    frame_with({{PANEL_POWER, 1}, {FIXTURE_AIRSPEED, 12.25}});
    for (int round = 0; round < 3; ++round) {
        host::Gauge& added = host.load("Test_Frame");
        frame_with({});
        EXPECT_EQ(harness::text_of(added, kReadout), "12.2") << "round " << round;
        EXPECT_EQ(harness::text_of(gauge, kReadout), "12.2") << "round " << round;
        host.kill(added);
    }
}

TEST_F(Conventions, ClampedReadoutLimitsTheNarrowedValue) {
    // The wide readout is clamped to [-1e300, 1e300] after narrowing: a huge
    // input narrows to infinity and is then held at the bound.
    frame_with({{FIXTURE_LEVER, 1e308}});
    const std::string text = harness::text_of(gauge, kWide);
    EXPECT_EQ(text.substr(0, 10), "1000000000");
    EXPECT_EQ(text.size(), STRING_BUFFER_CAPACITY - 1) << "301 digits, bounded by the buffer";
    frame_with({{FIXTURE_LEVER, kNaN}});
    EXPECT_NE(harness::text_of(gauge, kWide).find("nan"), std::string::npos) << "not a number passes the clamps";
}

TEST_F(Conventions, LabelShowsCaptionSpacesAndDigitZero) {
    frame_with({{PANEL_POWER, 1}});
    EXPECT_EQ(harness::text_of(gauge, kLabel), "LBL        0");
}

TEST_F(Conventions, ModuleIntegersAreFormattedWithoutNarrowing) {
    // 16777217 is not a float: narrowing would print 16777216.
    frame_with({{FIXTURE_AIRSPEED, 16777217.0}});
    EXPECT_EQ(harness::text_of(gauge, kDerived), "16777217");
}

TEST_F(Conventions, TextNeverGoesBeyondTheBuffer) {
    frame_with({{FIXTURE_HUGE, 1e308}});
    const std::string text = harness::text_of(gauge, kHuge);
    EXPECT_EQ(text.size(), STRING_BUFFER_CAPACITY - 1);
    EXPECT_EQ(text.substr(0, 17), "10000000000000000");
}

// Visibility and brightness per element, powered and not.
TEST_F(Conventions, VisibilityRulesFollowPower) {
    const struct {
        std::size_t element;
        bool hidden_unpowered;
        bool hidden_powered;
        bool bright;
    } cases[] = {
        {kBackground, false, false, false},  // no callback: as declared
        {kCard, false, false, false},        // callbacks apply no rule
        {kNeedle, true, false, true},        // power-gated
        {kReadout, true, false, true},
        {kLabel, true, false, true},
        {kClicks, false, false, true},       // always shown
        {kLever, false, false, true},        // bright-only, both axes
        {kLamp, true, false, true},
        {kTape, true, false, true},
    };
    for (const double power : {0.0, 0.5, 1.0, 0.0}) {
        frame_with({{PANEL_POWER, power}});
        for (const auto& c : cases) {
            const host::ElementState& e = gauge.element(c.element);
            EXPECT_EQ(e.hidden(), power >= 1 ? c.hidden_powered : c.hidden_unpowered)
                << "element " << c.element + 1 << " at power " << power;
            EXPECT_EQ(e.bright(), c.bright) << "element " << c.element + 1;
            EXPECT_EQ(e.flags & IMAGE_DECLARED, IMAGE_DECLARED) << "callbacks touch only hidden and bright";
        }
    }
}

TEST_F(Conventions, ExtremeTokenValuesPassThroughEveryCallback) {
    const double values[] = {kNaN, -kNaN, kInf, -kInf, 1e308, -1e308, kDenormal, -kDenormal, -0.0, 3.4e38, 3.5e38};
    for (const double v : values) {
        frame_with({{PANEL_POWER, v},
                    {FIXTURE_AIRSPEED, v},
                    {FIXTURE_LEVER, v},
                    {FIXTURE_LAMP, v},
                    {FIXTURE_TAPE, v},
                    {FIXTURE_CARD_Y, v},
                    {FIXTURE_CARD_ROTATION, v},
                    {FIXTURE_HUGE, v}});
        for (std::size_t i = 0; i < gauge.elements().size(); ++i) {
            const auto& text = gauge.element(i).text;
            EXPECT_LT(strnlen(text.data(), text.size()), text.size()) << "element " << i + 1 << " at " << v;
        }
        // Values are what the callbacks returned: the own source values.
        const double needle = gauge.element(kNeedle).values[0];
        EXPECT_TRUE(std::isnan(v) ? std::isnan(needle) : needle == v) << v;
    }
}

TEST_F(Conventions, ElementSourcesAreRefreshedBeforeTheirCallbacks) {
    frame_with(
        {{FIXTURE_LEVER, 7}, {FIXTURE_LAMP, 2}, {FIXTURE_TAPE, 40}, {FIXTURE_CARD_Y, -3}, {FIXTURE_CARD_ROTATION, 90}});
    EXPECT_EQ(gauge.element(kLever).values[0], 7);
    EXPECT_EQ(gauge.element(kLamp).values[0], 2);
    EXPECT_EQ(gauge.element(kTape).values[1], 40);
    EXPECT_EQ(gauge.element(kCard).values[1], -3);
    EXPECT_EQ(gauge.element(kCard).values[2], 90);
    frame_with({{FIXTURE_LAMP, 1}});
    EXPECT_EQ(gauge.element(kLamp).values[0], 1);
}

}  // namespace
