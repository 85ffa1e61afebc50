// Torvane_EICAS through the host, as the simulator drives it: its records,
// its refresh table and power, and every family of indications at the values
// where they change, stop or go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/tokens.h"
#include "host/describe.h"
#include "host/render/renderer.h"
#include "host/resources.h"
#include "tests/harness.h"
#include "tests/picture.h"

namespace {

using harness::ModuleDir;

// Compares unequal to everything, itself included, so it takes the path left over when a
// comparison fails: the power test reads it as off, and a limit lets it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Checks that an input which is infinite already meets the limits the same way as a huge finite
// one that becomes infinite when narrowed.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDegree = 1 / 57.29578;  // radians that show as one degree of trim

using Tokens = std::initializer_list<std::pair<std::uint32_t, double>>;

// One EICAS on a panel. Elements are named by their number in the chain,
// counting from 1 like the element table.
class Eicas : public ::testing::Test {
protected:
    // The initialisers depend on one another from left to right: the host needs the directory's
    // path, and the gauge comes out of the host. The members are initialised in the order they are
    // declared, whatever the order here, so the declarations below must keep this order.
    Eicas() : dir_({"Torvane_EICAS"}), host_(dir_.path()), gauge_(host_.load("Torvane_EICAS")) {}

    // Sets the tokens and runs one frame, with the panel powered unless the
    // tokens say otherwise.
    void show(Tokens tokens) {
        // Power goes in first so that a PANEL_POWER among the tokens overrides it. Nothing here
        // clears what an earlier call set, so a token not listed keeps its last value within the
        // same test; tests that depend on several tokens therefore set or reset them all.
        host_.sim().set(PANEL_POWER, 1.0);
        for (const auto& [token, value] : tokens) host_.sim().set(token, value);
        host_.frame();
    }

    // Turns the numbering from 1 used throughout the tests into the index from 0 that the gauge
    // takes, so element(1) is the background and element(81) the last caption. Zero is not a valid
    // number here.
    const host::ElementState& element(int number) const { return gauge_.element(number - 1); }
    // The formatted string of a text element, under the same numbering as element().
    std::string text(int number) const { return harness::text_of(gauge_, number - 1); }

    // The declaration order matters twice: construction runs downwards, and destruction runs
    // upwards, so the host is gone before the directory it was loaded from, and the reference to
    // the gauge is never used after its host.
    ModuleDir dir_;
    host::Host host_;
    host::Gauge& gauge_;
};

// ---------------------------------------------------------------------------
// Records

// Records compared field by field, whatever order their keys were written in.
nlohmann::json unordered(const host::Json& j) { return nlohmann::json::parse(j.dump()); }

// The parentheses build the array from the vector, giving `count` zeros: 3 for a string, 2 for a
// slider or bar, 1 for a needle or icon. The background has none and is given an empty array
// instead.
host::Json sources(int count) { return host::Json(std::vector<int>(count, 0)); }

// The fields shared by the kinds of element. A string passes nullptr, which becomes a JSON null
// for its missing bitmap. Pairs that begin with a string turn into object members, while {x, y}
// and {0, 0} begin with a number and so stay arrays.
host::Json common(const char* kind, host::Json bitmap, int x, int y) {
    return {{"kind", kind},           {"bitmap", bitmap}, {"pos", {x, y}},
            {"offset", {0, 0}},      {"image_flags", 131}};
}

// The width is the distance from x to 662, two pixels past the 660-pixel display, as value_text
// computes it: an element at x = 90 has the width 572, one at x = 218 has 444. Moving an element
// across therefore changes both numbers.
host::Json value_string(int x, int y, int width, int weight = 400) {
    host::Json j = common("string", nullptr, x, y);
    // update() adds the keys to those from common() and replaces a key that is there already; the
    // needle below relies on the replacing.
    j.update({{"sources", sources(3)}, {"box", {width, 36}}, {"color", 0xFFFFFF}, {"bg_color", 0}, {"hl_color", 0},
              {"font", "Quartz"}, {"weight", weight}, {"charset", 1}});
    return j;
}

// Differs from a value string in font, colour, and a height of 32 instead of 36. The width follows
// the same rule: 134 + 528 = 662.
host::Json caption_string(int x, int y, int width) {
    host::Json j = common("string", nullptr, x, y);
    j.update({{"sources", sources(3)}, {"box", {width, 32}}, {"color", 0xFF871C}, {"bg_color", 0}, {"hl_color", 0},
              {"font", "Glass Gauge"}, {"weight", 400}, {"charset", 1}});
    return j;
}

// Calibration points as (value, x, y).
host::Json needle(unsigned bitmap, int x, int y, std::vector<std::array<double, 3>> calibration) {
    // The offset (5, 5) replaces the (0, 0) from common(): it is the point of the needle's image
    // that sits on the pivot, and the image is drawn to turn about that point. The position is
    // therefore the dial's centre, not the image's corner.
    host::Json j = common("needle", bitmap, x, y);
    j.update({{"offset", {5, 5}}, {"sources", sources(1)}, {"calibration", calibration}});
    return j;
}

// The horizontal scale is 0 because the pointers move vertically only. A pointer's offset in
// pixels is its value times scale_y, added to y.
host::Json slider(unsigned bitmap, int x, int y, double scale_y) {
    host::Json j = common("slider", bitmap, x, y);
    j.update({{"sources", sources(2)}, {"scale", {0, scale_y}}});
    return j;
}

// Relies on the window's bitmap id being the strip's id + 1. The horizontal range is empty, so the
// strip slides vertically only. `min` may be the larger number: the flap bar runs from 40 to 0,
// which makes its white part grow downwards from the top.
host::Json bar(unsigned bitmap, int x, int y, double min, double max) {
    host::Json j = common("moving_image", bitmap, x, y);
    j.update({{"sources", sources(2)}, {"window", bitmap + 1}, {"range_x", {0, 0}}, {"range_y", {min, max}}});
    return j;
}

// The bitmap is the first of `images` consecutive ids, and the callback's value picks one by its
// index: 0x6500 with 3 images uses 0x6500, 0x6501 and 0x6502.
host::Json icon(unsigned bitmap, int x, int y, int images) {
    host::Json j = common("icon", bitmap, x, y);
    j.update({{"sources", sources(1)}, {"images", images}});
    return j;
}

// Compares the module's own description with tables written out by hand, without running a frame.
// The positions, scales and ranges are repeated here as plain numbers instead of being taken from
// the gauge's headers, so a change there has to be made here on purpose.
TEST(EicasRecords, DescribeMatchesTheDisplaysTables) {
    host::Module module(harness::gauges_dir(), "Torvane_EICAS", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], host::Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], host::Json::parse(R"({"version":800,"name":"Torvane_EICAS","size_x_mm":100,
                                               "size_y_mm":0,"user_data":0,"routines_null":true})"));
    EXPECT_EQ(d["mouse"], host::Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"EICAS"},
                                                {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    // 73 / 16384, which a double holds exactly. A full lever moves the pointer 73 pixels up, from
    // y = 123 to 50; as its middle is 6 rows below its top, the tip goes from row 129 to row 56,
    // the bottom and top rows of the bar's window.
    const double spoiler_scale = -0.00445556640625;
    // The order is the chain's order, and a row's place counted from 1 is the element number used
    // in the rest of the tests: the third row is the N1 readout that text(3) reads. Adding or
    // moving a row shifts the numbers after it, here and in the case tables below.
    const host::Json expected[] = {
        [] { host::Json j = common("static_image", 0x3800, 0, 0); j["sources"] = host::Json::array(); return j; }(),
        icon(0x4900, 0, 0, 2),
        value_string(90, 25, 572),
        value_string(218, 25, 444),
        needle(0x6100, 74, 77, {{0, 128, 101}, {120, 74, 22}}),
        needle(0x1400, 203, 77, {{0, 257, 101}, {120, 203, 21}}),
        needle(0x1600, 74, 77, {{0, 128, 101}, {16384, 40, 36}}),
        needle(0x1700, 203, 77, {{0, 257, 101}, {16384, 168, 36}}),
        value_string(90, 168, 572),
        value_string(216, 168, 446),
        needle(0x1800, 73, 216, {{0, 129, 242}, {1000, 73, 164}}),
        needle(0x1900, 202, 216, {{0, 257, 242}, {1000, 202, 165}}),
        value_string(38, 299, 624),  value_string(220, 299, 442),  // N2
        value_string(38, 324, 624),  value_string(220, 324, 442),  // EGT
        value_string(50, 349, 612),  value_string(220, 349, 442),  // oil temperature
        value_string(50, 374, 612),  value_string(220, 374, 442),  // oil pressure
        value_string(27, 399, 635),  value_string(220, 399, 442),  // generator voltage
        value_string(27, 424, 635),  value_string(220, 424, 442),  // generator current
        value_string(29, 449, 633),  value_string(220, 449, 442),  // hydraulic pressure
        value_string(316, 25, 346),  value_string(390, 25, 272),   // fuel flow
        bar(0x4200, 349, 56, 0, 50000),
        bar(0x2800, 403, 56, 0, 50000),
        value_string(369, 174, 293), value_string(369, 199, 293), value_string(369, 224, 293),  // HR, KM, NM
        value_string(315, 324, 347), value_string(356, 299, 306), value_string(400, 324, 262),  // tanks
        bar(0x3600, 365, 356, 0, 1500),
        bar(0x2000, 375, 356, 0, 1500),
        bar(0x2200, 385, 356, 0, 1500),
        value_string(529, 25, 133),
        slider(0x3400, 497, 123, spoiler_scale),
        bar(0x1200, 512, 56, 0, 16384),
        slider(0x3500, 571, 123, spoiler_scale),
        bar(0x2600, 563, 56, 9, 16384),
        value_string(607, 25, 55),
        slider(0x3200, 594, 50, 1.825),
        bar(0x2400, 608, 56, 40, 0),
        value_string(590, 174, 72, 100), value_string(592, 174, 70),  // elevator trim
        value_string(590, 199, 72),      value_string(592, 199, 70),  // rudder trim
        value_string(590, 224, 72),      value_string(592, 224, 70),  // aileron trim
        icon(0x6500, 497, 341, 3),
        icon(0x6400, 538, 307, 3),
        icon(0x6600, 580, 341, 3),
        value_string(590, 424, 72),      value_string(590, 449, 72),  // battery
        caption_string(134, 0, 528),   caption_string(130, 143, 532), caption_string(134, 299, 528),
        caption_string(130, 324, 532), caption_string(118, 349, 544), caption_string(116, 374, 546),
        caption_string(102, 399, 560), caption_string(100, 424, 562), caption_string(103, 449, 559),
        caption_string(335, 0, 327),   caption_string(349, 149, 313), caption_string(329, 174, 333),
        caption_string(329, 199, 333), caption_string(329, 224, 333), caption_string(324, 274, 338),
        caption_string(497, 0, 165),   caption_string(551, 149, 111), caption_string(497, 174, 165),
        caption_string(497, 199, 165), caption_string(497, 224, 165), caption_string(549, 274, 113),
        caption_string(497, 424, 165), caption_string(497, 449, 165),
    };
    // Stops the test on a different count, since the loop would otherwise index past the end of a
    // shorter chain and report mismatches that say nothing.
    ASSERT_EQ(d["elements"].size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        host::Json want = expected[k];
        // The description numbers its elements from 1. The number is added to a copy here, so the
        // rows above need not carry it and can be moved without renumbering.
        want["i"] = k + 1;
        EXPECT_EQ(unordered(d["elements"][k]), unordered(want)) << "element " << k + 1;
    }

    // Bitmaps: (id, width, height), all 8 bits deep.
    const std::vector<std::array<int, 3>> bitmaps = {
        {0x1200, 8, 148}, {0x1201, 8, 74},  {0x1400, 62, 11}, {0x1600, 74, 11}, {0x1700, 74, 11},
        {0x1800, 62, 11}, {0x1900, 62, 11}, {0x2000, 8, 220}, {0x2001, 8, 110}, {0x2200, 8, 220},
        {0x2201, 8, 110}, {0x2400, 8, 148}, {0x2401, 8, 74},  {0x2600, 8, 148}, {0x2601, 8, 74},
        {0x2800, 8, 148}, {0x2801, 8, 74},  {0x3200, 14, 13}, {0x3400, 14, 13}, {0x3500, 14, 13},
        {0x3600, 8, 220}, {0x3601, 8, 110}, {0x3800, 660, 484}, {0x4200, 8, 148}, {0x4201, 8, 74},
        {0x4900, 660, 484}, {0x4901, 6, 6}, {0x6100, 62, 11}, {0x6400, 67, 27}, {0x6401, 67, 27},
        {0x6402, 67, 27}, {0x6500, 67, 27}, {0x6501, 67, 27}, {0x6502, 67, 27}, {0x6600, 67, 27},
        {0x6601, 67, 27}, {0x6602, 67, 27},
    };
    // The array is compared as a whole, so a bitmap that is missing, extra or out of order fails.
    // The list above is in ascending id order, which is not the order of the table in art.cpp.
    host::Json want = host::Json::array();
    for (const auto& [id, w, h] : bitmaps) want.push_back({{"id", id}, {"width", w}, {"height", h}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], want);
}

// The callbacks read the refresh table by position, through the Entry numbers in eicas.h. An entry
// added or dropped in the middle would make each later Entry name read its neighbour's token, so
// the order is checked as strictly as the tokens.
TEST_F(Eicas, RefreshesAllFiftyFourEntriesInOrderEveryUpdate) {
    harness::Recorder recorder;
    // Attached before the first show() so that the first frame is recorded too.
    host_.set_observer(&recorder);
    show({});
    show({});
    // Position 1 is the first name: FLAP_HANDLE is the 13th, PANEL_POWER the 16th and ENGINE1_N1
    // the 19th, matching the Entry values. The 0 in the 17th place is an entry like the others and
    // must be looked up as well, or what follows would move up by one.
    const std::vector<std::uint32_t> table = {
        ENGINE1_ITT, ENGINE2_ITT, ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, ENGINE1_EGT, ENGINE2_EGT,
        ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE, FUEL_ON_BOARD, ENGINE1_FUEL_FLOW, ENGINE2_FUEL_FLOW, AIRSPEED,
        FLAP_HANDLE, TOKEN_329, TOKEN_352, PANEL_POWER, 0, TOKEN_750, ENGINE1_N1, ENGINE2_N1, ENGINE1_THROTTLE_LEVER,
        ENGINE2_THROTTLE_LEVER, ENGINE1_N2, ENGINE2_N2, TOKEN_624, TOKEN_643, TOKEN_644, TOKEN_642, FUEL_TANK_LEFT,
        FUEL_TANK_MIDDLE, FUEL_TANK_RIGHT, BATTERY_VOLTAGE, ELECTRICAL_LOAD, FLAP_ANGLE, LEFT_SPOILER, SPOILER_LEVER,
        RIGHT_SPOILER, TOKEN_350, TOKEN_800, ELEVATOR_TRIM, RUDDER_TRIM, AILERON_TRIM, NOSE_GEAR_POSITION,
        LEFT_GEAR_POSITION, RIGHT_GEAR_POSITION, ENGINE2_HYDRAULIC_PRESSURE, ENGINE2_GENERATOR_CURRENT,
        ENGINE2_GENERATOR_VOLTAGE, ENGINE1_GENERATOR_VOLTAGE, ENGINE1_HYDRAULIC_PRESSURE, ENGINE1_GENERATOR_CURRENT,
        GROUND_SPEED, TOKEN_903, TOKEN_632};
    // One frame for each show(). The second one must repeat the whole table, which shows that the
    // lookups are not limited to the first frame.
    ASSERT_EQ(recorder.frames.size(), 2u);
    for (const auto& frame : recorder.frames) EXPECT_EQ(frame.lookups, table);
    // The recorder is local to this test, while the host lives until the fixture is destroyed, so
    // the host must let go of it first.
    host_.set_observer(nullptr);
}

// ---------------------------------------------------------------------------
// Power

TEST_F(Eicas, OnlyPowerOfExactlyOneLightsTheDisplay) {
    // The flag needs equality with 1.0, so 2 and 0.9999999 both leave the display dark. The last
    // row powers it again after a run of dark frames, which shows that the elements come back.
    const std::pair<double, bool> cases[] = {{1.0, true}, {0.0, false}, {0.5, false}, {2.0, false},
                                             {0.9999999, false}, {kNaN, false}, {1.0, true}};
    for (const auto& [power, lit] : cases) {
        // N1 is given a value other than zero so that the readout checked at the end of the loop
        // has something to show in the dark.
        show({{PANEL_POWER, power}, {ENGINE1_N1, 50}});
        SCOPED_TRACE(testing::Message() << "power " << power);
        const host::ElementState& overlay = element(2);
        EXPECT_EQ(overlay.values[0], lit ? 0 : 1) << "image 0 is the scales, image 1 the black square";
        // The overlay stays visible without power because it then has to draw its other image;
        // hiding it would be a different behaviour from that of the elements after it.
        EXPECT_FALSE(overlay.hidden());
        EXPECT_TRUE(overlay.bright());
        // Starts after the background and the overlay, which do not follow the rule checked here.
        for (int n = 3; n <= 81; ++n) {
            // With every trim at 0 the negative element of each row stays dark.
            const bool negative_trim = n == 49 || n == 51 || n == 53;
            // The trims are never set in this test, so they stay at zero, and the elements for
            // zero or above are the ones expected to be visible while lit.
            EXPECT_EQ(element(n).hidden(), !lit || negative_trim) << "element " << n;
            // Brightness does not depend on power: a dark element is hidden, not dimmed.
            EXPECT_TRUE(element(n).bright()) << "element " << n;
        }
        EXPECT_EQ(text(3), "050") << "a dark readout still formats its value";
    }
}

// ---------------------------------------------------------------------------
// Readouts

struct ReadoutCase {
    // The number in the chain, counted from 1, as text() and element() take it.
    int element;
    std::uint32_t token;
    double value;
    const char* text;
};

// Follows one value through a readout's whole path: conversion, narrowing to single precision,
// upper then lower limit, and formatting. The order shows in the results, since a limit applies to
// the converted value: an ITT of 1000 Rankine is (1000 - 459.7 - 32) * 0.5556 = 282.4 and reads
// 282.
TEST_F(Eicas, EveryReadoutConvertsNarrowsLimitsAndFormats) {
    // The texts also fix the widths. Zero padding counts the sign, so -1000 * 0.00694 = -6.94
    // reads -007 in four characters, and a not-a-number is padded with spaces instead of zeros. A
    // generator voltage of 0.15 reads 00.2 because of the narrowing; as a double it lies just
    // below 0.15 and would read 00.1. At the limits, -0.4 percent becomes 0 first and so shows no
    // minus sign.
    const ReadoutCase cases[] = {
        // N1 and N2, percent, 0 to 110, three digits.
        {3, ENGINE1_N1, 112.3, "110"},
        {3, ENGINE1_N1, -0.4, "000"},
        {4, ENGINE2_N1, 99.6, "100"},
        {4, ENGINE2_N1, 42.4, "042"},
        {13, ENGINE1_N2, 110.4, "110"},
        {14, ENGINE2_N2, -3, "000"},
        {14, ENGINE2_N2, 87.2, "087"},
        // ITT, EGT and oil temperature: Rankine to Celsius, then limited.
        {9, ENGINE1_ITT, 1000, "282"},
        {9, ENGINE1_ITT, 491.7, "000"},
        {10, ENGINE2_ITT, 3000, "1100"},
        {10, ENGINE2_ITT, 1500, "560"},
        {15, ENGINE1_EGT, 3000, "999"},
        {16, ENGINE2_EGT, 1200, "394"},
        {15, ENGINE1_EGT, 0, "000"},
        {17, ENGINE1_OIL_TEMPERATURE, 1000, "99"},
        {18, ENGINE2_OIL_TEMPERATURE, 600, "60"},
        {18, ENGINE2_OIL_TEMPERATURE, 400, "00"},
        // Oil pressure, pounds per square foot to psi, 0 to 99; hydraulics unlimited.
        {19, ENGINE1_OIL_PRESSURE, 8640, "60"},
        {20, ENGINE2_OIL_PRESSURE, 20000, "99"},
        {19, ENGINE1_OIL_PRESSURE, -100, "00"},
        {25, ENGINE1_HYDRAULIC_PRESSURE, 432000, "2998"},
        {26, ENGINE2_HYDRAULIC_PRESSURE, 1.5e6, "10410"},
        {25, ENGINE1_HYDRAULIC_PRESSURE, -1000, "-007"},
        // Generators, unlimited, narrowed before rounding: 0.15 is just above 0.15 in single precision.
        {21, ENGINE1_GENERATOR_VOLTAGE, 28.04, "28.0"},
        {22, ENGINE2_GENERATOR_VOLTAGE, 5.2, "05.2"},
        {21, ENGINE1_GENERATOR_VOLTAGE, 0.15, "00.2"},
        {23, ENGINE1_GENERATOR_CURRENT, -3.2, "-3.2"},
        {24, ENGINE2_GENERATOR_CURRENT, 120.5, "120.5"},
        // Battery, five characters wide.
        {57, BATTERY_VOLTAGE, 24, " 24.0"},
        {58, ELECTRICAL_LOAD, 120.26, "120.3"},
        // Fuel flows, 0 to 99999, and tanks, 0 to 1500.
        {27, ENGINE1_FUEL_FLOW, 60000, "60000"},
        {28, ENGINE2_FUEL_FLOW, 123456, "99999"},
        {27, ENGINE1_FUEL_FLOW, -5, "00000"},
        {28, ENGINE2_FUEL_FLOW, 612.4, "00612"},
        {34, FUEL_TANK_LEFT, 1600, "1500"},
        {35, FUEL_TANK_MIDDLE, -5, "0000"},
        {36, FUEL_TANK_RIGHT, 750.4, "0750"},
        // Spoiler, 273 per degree.
        {40, RIGHT_SPOILER, 16384, "60"},
        {40, RIGHT_SPOILER, 8190, "30"},
        {40, RIGHT_SPOILER, 0, "00"},
        // Not a number passes the limits; huge values narrow to infinity and meet them.
        {3, ENGINE1_N1, kNaN, "nan"},
        {3, ENGINE1_N1, 1e300, "110"},
        {3, ENGINE1_N1, -1e300, "000"},
        {9, ENGINE1_ITT, kNaN, "nan"},
        {19, ENGINE1_OIL_PRESSURE, 1e300, "99"},
        {34, FUEL_TANK_LEFT, kInf, "1500"},
        {34, FUEL_TANK_LEFT, kNaN, " nan"},
        {27, ENGINE1_FUEL_FLOW, kNaN, "  nan"},
        {21, ENGINE1_GENERATOR_VOLTAGE, 1e300, " inf"},
        {26, ENGINE2_HYDRAULIC_PRESSURE, kNaN, " nan"},
        {57, BATTERY_VOLTAGE, -1e300, " -inf"},
        {40, RIGHT_SPOILER, kInf, "inf"},
    };
    // Tokens from earlier rows stay set, which does no harm here because each readout in the table
    // depends on a single token besides the power.
    for (const ReadoutCase& c : cases) {
        show({{c.token, c.value}});
        EXPECT_EQ(text(c.element), c.text) << "element " << c.element << ", token " << c.token << " = " << c.value;
        // These readouts are visible whatever their value, even when it is limited or not a
        // number.
        EXPECT_FALSE(element(c.element).hidden()) << "element " << c.element;
    }
}

struct FuelCase {
    // Pounds, pounds per hour for each engine, and metres per second.
    double fuel, flow_1, flow_2, ground_speed;
    const char *hours, *km, *nm;  // null: a quotient that is not a number
};

// What the C library writes for a not-a-number; its sign is the platform's
// (0 / 0 on x86 gives a negative one).
void expect_text(const std::string& text, const char* expected) {
    // A null pointer stands for any spelling of a not-a-number, so the text is searched instead of
    // compared: the sign and the padding in front may differ.
    if (expected != nullptr) {
        EXPECT_EQ(text, expected);
    } else {
        EXPECT_NE(text.find("nan"), std::string::npos) << text;
    }
}

// The first row by hand: 3000 / (600 + 600) = 2.5 hours; 100 m/s is 360 km/h, which gives 900 km,
// and 900 / 1.852 = 485.96, read as 486 nautical miles. In the fourth row 300000 / 2000 = 150
// hours at 36 km/h gives 5400 km, where the limited 99.99 hours would give about 3600.
TEST_F(Eicas, EnduranceAndRangeFollowFuelOverTotalFlow) {
    const FuelCase cases[] = {
        // 3000 lb at 1200 lb/h for 2.5 h at 360 km/h.
        {3000, 600, 600, 100, "02.50", "00900", "00486"},
        // No flow: endless endurance, range to the limit while moving.
        {3000, 0, 0, 100, "99.99", "99999", "99999"},
        // No fuel.
        {0, 600, 600, 100, "00.00", "00000", "00000"},
        // Endurance beyond the limit; the range uses the quotient, not the limited endurance.
        {300000, 1000, 1000, 10, "99.99", "05400", "02916"},
        // No fuel and no flow, or no flow and standing still (parked): 0 / 0 and
        // 0 × endless read zero, never "-NAN"; x / 0 keeps what the limits give.
        {0, 0, 0, 100, "00.00", "00000", "00000"},
        {3000, 0, 0, 0, "99.99", "00000", "00000"},
        {0, 0, 0, 0, "00.00", "00000", "00000"},
        // A negative quotient: the lower limit.
        {3000, -600, 0, 100, "00.00", "00000", "00000"},
        // A not-a-number input still shows as one.
        {kNaN, 600, 600, 100, nullptr, nullptr, nullptr},
    };
    for (const FuelCase& c : cases) {
        // All four inputs are set for every row, since the results combine them and a value left
        // from the row before would change the quotient.
        show({{FUEL_ON_BOARD, c.fuel},
              {ENGINE1_FUEL_FLOW, c.flow_1},
              {ENGINE2_FUEL_FLOW, c.flow_2},
              {GROUND_SPEED, c.ground_speed}});
        SCOPED_TRACE(testing::Message() << c.fuel << " lb, " << c.flow_1 << " + " << c.flow_2 << " lb/h, "
                                        << c.ground_speed << " m/s");
        expect_text(text(31), c.hours);
        expect_text(text(32), c.km);
        expect_text(text(33), c.nm);
        // Endurance and range stay visible in the special cases too; an undefined result changes
        // the text and not the visibility.
        for (int n : {31, 32, 33}) EXPECT_FALSE(element(n).hidden());
    }
}

// ---------------------------------------------------------------------------
// Flaps

TEST_F(Eicas, FlapPointerMovesOnlyAtEachWholeTenDegrees) {
    struct Case {
        // The handle runs from 0 to 16384 for 0 to 40 degrees, which is 409.6 per degree. The
        // detent is the last whole ten degrees reached.
        double handle;
        const char* readout;
        double detent;
    };
    // The readout rounds while the detent waits for the full ten degrees: 4095 / 409.6 = 9.998
    // reads 10 with the pointer still at 0, and 4096 moves it to 10. In the same way 16383 reads
    // 40 at detent 30. The pointer stays within 0 and 40 while the readout goes on, so 20000 reads
    // 49 at detent 40, and a not-a-number puts the pointer at 0.
    const Case cases[] = {
        {0, "00", 0},          {4095, "10", 0},       {4096, "10", 10},     {8192, "20", 20},
        {12288, "30", 30},     {16383, "40", 30},     {16384, "40", 40},    {20000, "49", 40},
        {-4096, "-10", 0},     {-1e300, "-inf", 0},   {1e300, "inf", 40},   {kNaN, "nan", 0},
    };
    for (const Case& c : cases) {
        show({{FLAP_HANDLE, c.handle}});
        SCOPED_TRACE(testing::Message() << "handle " << c.handle);
        EXPECT_EQ(text(45), c.readout);
        EXPECT_EQ(element(46).values[0], 0) << "the pointer moves only vertically";
        // The value is the detent in degrees, before the slider's scale of 1.825 turns it into
        // pixels: detent 40 is 73 pixels down.
        EXPECT_EQ(element(46).values[1], c.detent);
        EXPECT_FALSE(element(46).hidden());
    }
}

// ---------------------------------------------------------------------------
// Trims

TEST_F(Eicas, EachTrimRowShowsExactlyOneSignedElement) {
    // Rows: the zero-or-positive element and the negative one two pixels right of it.
    struct Row {
        // The two element numbers belong to one token, so a case can name its row once and the
        // loop can check both halves.
        std::uint32_t token;
        int plus;
        int minus;
    };
    // Numbers in the chain, the plus element directly before its minus element in each row.
    const Row elevator{ELEVATOR_TRIM, 48, 49}, rudder{RUDDER_TRIM, 50, 51}, aileron{AILERON_TRIM, 52, 53};
    struct Case {
        Row row;
        double radians;
        bool negative;
        const char* text;
    };
    // The sign is decided by the value and not by the rounded text: -0.0001 radians is about
    // -0.006 degrees and reads -00.0 on the negative element. Ten radians is 573 degrees and stops
    // at 99.99, which one decimal place rounds to 100.0; the aileron's limit of 99.9 prints as it
    // is. A not-a-number goes to the plus element, whose own + stands before the padded nan.
    const Case cases[] = {
        {elevator, 0, false, "+00.0"},           {elevator, -0.0001, true, "-00.0"},
        {elevator, 2.5 * kDegree, false, "+02.5"}, {elevator, -2.5 * kDegree, true, "-02.5"},
        {elevator, 10, false, "+100.0"},         {elevator, -10, true, "-100.0"},
        {rudder, 10, false, "+100.0"},           {rudder, -10, true, "-100.0"},
        {rudder, -12.3 * kDegree, true, "-12.3"},
        {aileron, 10, false, "+99.9"},           {aileron, -10, true, "-99.9"},
        {aileron, 1.5 * kDegree, false, "+01.5"},
        {elevator, 1e300, false, "+100.0"},      {aileron, -1e300, true, "-99.9"},
        {elevator, kNaN, false, "+ nan"},
    };
    for (const Case& c : cases) {
        show({{c.row.token, c.radians}});
        SCOPED_TRACE(testing::Message() << "token " << c.row.token << " = " << c.radians);
        // The expected element comes from the case and not from the sign of the radians, which is
        // what lets the not-a-number row name its element.
        const int shown = c.negative ? c.row.minus : c.row.plus;
        const int other = c.negative ? c.row.plus : c.row.minus;
        EXPECT_FALSE(element(shown).hidden());
        // The two boxes lie two pixels apart, so showing both would print one text over the other.
        EXPECT_TRUE(element(other).hidden());
        EXPECT_TRUE(element(other).bright());
        EXPECT_EQ(text(shown), c.text);
    }
}

// ---------------------------------------------------------------------------
// Gear

TEST_F(Eicas, GearIconsChangeAtNineAndSixteenThreeSeventyFour) {
    // The order of the images behind the icon's first bitmap id; the callback returns this index.
    enum Image { down = 0, transit = 1, up = 2 };
    // Both thresholds belong to the lower side: 9 is still up and 9.5 is in transit, 16374 is
    // still in transit and 16374.5 is down. A not-a-number ends at down, as it would when
    // comparisons with both thresholds fail.
    const std::pair<double, Image> cases[] = {
        {0, up},         {9, up},        {9.5, transit},     {10, transit},  {16374, transit},
        {16374.5, down}, {16375, down},  {16384, down},      {-50, up},      {kNaN, down},
        {1e300, down},   {-1e300, up},
    };
    // Left, nose and right gear: element, token.
    const std::pair<int, std::uint32_t> legs[] = {
        {54, LEFT_GEAR_POSITION}, {55, NOSE_GEAR_POSITION}, {56, RIGHT_GEAR_POSITION}};
    // The three legs get the same position in one frame. The chain has them as left, nose, right,
    // while the refresh table has the nose first, so the pairs above tie each element to its own
    // token.
    for (const auto& [position, image] : cases) {
        show({{LEFT_GEAR_POSITION, position}, {NOSE_GEAR_POSITION, position}, {RIGHT_GEAR_POSITION, position}});
        for (const auto& [n, token] : legs) {
            EXPECT_EQ(element(n).values[0], image) << "element " << n << " at " << position;
            EXPECT_FALSE(element(n).hidden());
        }
    }
}

// ---------------------------------------------------------------------------
// Bars, pointers and needles

TEST_F(Eicas, BarsAndPointersStopAtTheirLimits) {
    struct Case {
        int element;
        std::uint32_t token;
        double value;
        double shown;
    };
    // `shown` is the value the callback returns, in the element's own units, before the element
    // turns it into rows. That is why the right spoiler bar returns 5 although its drawing range
    // starts at 9: the range is applied later.
    const Case cases[] = {
        // Fuel-flow bars stop at 50000 while the readout goes on.
        {29, ENGINE1_FUEL_FLOW, 25000, 25000},
        {29, ENGINE1_FUEL_FLOW, 60000, 50000},
        {30, ENGINE2_FUEL_FLOW, -1, 0},
        // Tanks.
        {37, FUEL_TANK_LEFT, 1600, 1500},
        {38, FUEL_TANK_MIDDLE, -5, 0},
        {39, FUEL_TANK_RIGHT, 750, 750},
        // Both spoiler pointers follow the lever.
        {41, SPOILER_LEVER, -100, 0},
        {43, SPOILER_LEVER, -100, 0},
        {41, SPOILER_LEVER, 20000, 16384},
        {43, SPOILER_LEVER, 8192, 8192},
        // Spoiler bars: the callback limits to 0, the right bar's range starts at 9.
        {42, LEFT_SPOILER, 20000, 16384},
        {42, LEFT_SPOILER, -1, 0},
        {44, RIGHT_SPOILER, 5, 5},
        {44, RIGHT_SPOILER, -1, 0},
        {44, RIGHT_SPOILER, 17000, 16384},
        // Flap bar, in degrees.
        {47, FLAP_ANGLE, 20, 20},
        {47, FLAP_ANGLE, 45, 40},
        {47, FLAP_ANGLE, -3, 0},
    };
    for (const Case& c : cases) {
        show({{c.token, c.value}});
        SCOPED_TRACE(testing::Message() << "element " << c.element << ", token " << c.token << " = " << c.value);
        // The horizontal axis returns its own source value, which stays 0, so a bar or pointer
        // cannot drift sideways.
        EXPECT_EQ(element(c.element).values[0], 0);
        EXPECT_EQ(element(c.element).values[1], c.shown);
        EXPECT_FALSE(element(c.element).hidden());
    }
    // Kept out of the table because a not-a-number never equals itself, so an equality check would
    // fail even on the right result.
    show({{ENGINE1_FUEL_FLOW, kNaN}});
    EXPECT_TRUE(std::isnan(element(29).values[1])) << "not a number passes the limits";
}

TEST_F(Eicas, NeedlesShowTheirValuesUnlimited) {
    struct Case {
        int element;
        std::uint32_t token;
        double value;
        double needle;
    };
    // The callbacks leave the upper end open: N1 returns 130 on a dial that ends at 120, and a
    // lever returns 20000. A lever's negative value becomes 0, while N1 and ITT keep theirs: 400
    // Rankine is (400 - 459.7 - 32) * 0.5556 = -50.94852.
    const Case cases[] = {
        {5, ENGINE1_N1, 95.5, 95.5},
        {6, ENGINE2_N1, -4, -4},
        {5, ENGINE1_N1, 130, 130},  // N1, unchanged
        {7, ENGINE1_THROTTLE_LEVER, 8192, 8192},
        {8, ENGINE2_THROTTLE_LEVER, -200, 0},
        {7, ENGINE1_THROTTLE_LEVER, 20000, 20000},  // throttle levers
        {11, ENGINE1_ITT, 1000, 282.41148},
        {12, ENGINE2_ITT, 400, -50.94852},
        {11, ENGINE1_ITT, 5000, 2504.81148},  // ITT, Celsius
    };
    for (const Case& c : cases) {
        show({{c.token, c.value}});
        // A tolerance is used because the Celsius values are the product of rounded double
        // arithmetic, which need not equal the decimal written in the table.
        EXPECT_NEAR(element(c.element).values[0], c.needle, 1e-6) << "element " << c.element << " at " << c.value;
        EXPECT_FALSE(element(c.element).hidden());
    }
}

// ---------------------------------------------------------------------------
// Captions

TEST_F(Eicas, CaptionsCarryTheirSpacesAndAnUnseenZero) {
    // The last number is the count of spaces between the caption and the zero. The Celsius label
    // is written as two literals because C is a hexadecimal digit: in one piece the escape would
    // swallow it.
    const std::tuple<int, const char*, int> cases[] = {
        {59, "N1", 191},        {60, "ITT", 165},        {61, "N2", 183},         {62, "EGT", 179},
        {63, "OIL \xB0" "C", 176}, {64, "OIL PR", 165},  {65, "GEN VOLT", 164},   {66, "GEN AMPS", 123},
        {67, "HYDR. PR", 207},  {68, "FUEL PPH", 119},   {69, "RANGE", 161},      {70, "HR", 185},
        {71, "KM", 183},        {72, "NM", 139},         {73, "QUANT. GAL", 139}, {74, "SPOILER  FLAPS", 90},
        {75, "TRIM", 77},       {76, "ELEV.\xB0", 83},   {77, "RUDD.\xB0", 84},   {78, "AILER.\xB0", 89},
        {79, "GEAR", 93},       {80, "BATT V.", 85},     {81, "LOAD A.", 67},
    };
    // One frame is enough, as the labels take nothing but the power from the simulator.
    show({});
    for (const auto& [n, caption, spaces] : cases) {
        // The caption is the format string itself and ends in "%.0f", so the text ends in the 0 of
        // a formatted zero. The spaces push that digit beyond the right edge of the box; too few
        // of them would bring it into view.
        EXPECT_EQ(text(n), std::string(caption) + std::string(spaces, ' ') + "0") << "element " << n;
    }
    // 8 characters of caption, 207 spaces and the zero.
    EXPECT_EQ(text(67).size(), 216u) << "the longest text of any gauge";
}

// ---------------------------------------------------------------------------
// Pictures: the fixed marks sit where the moving parts go

using harness::Picture;
using harness::Rgba;

// Drawn and bright: a mark, a bar's white, a pointer.
bool lit(const Rgba& p) { return p.a > 128 && std::max({p.r, p.g, p.b}) > 100; }

class EicasPicture : public Eicas {
protected:
    // Runs the frame before drawing, because the renderer paints the state the callbacks have just
    // left in the gauge.
    Picture draw(Tokens tokens) {
        show(tokens);
        return Picture(renderer_.picture(gauge_));
    }
    host::render::Renderer renderer_;
};

// What marks a moving part's row in one column of the picture: a pointer's
// tip row, the seventh of its 13, found from its bottom row near its base;
// the top or the bottom of a bar's white; or nothing lit at all.
enum class Part { pointer, white_top, white_bottom, none };

struct Alignment {
    // Names the case in a failure's trace.
    const char* what;
    Tokens tokens;
    // For a pointer this column lies near its base, where the image is tallest; near the tip it
    // would miss the bottom row that the calculation starts from.
    int column;       // through the moving part
    Part part;
    int mark_column;  // through the scale's marks
    // First and last row. The range keeps other lit things in the same column, such as readouts,
    // out of the search.
    std::pair<int, int> rows;  // searched for the part
};

TEST_F(EicasPicture, PointersAndBarsMeetTheirScaleMarks) {
    // The rows of the upper bars' windows and the pointers' travel below the
    // top readouts' boxes (which end at row 60); the rows of the tank windows
    // below the tank readouts.
    const std::pair<int, int> bars{61, 129}, pointers{61, 140}, tanks{360, 465};
    // Fuel flow by hand: half of 50000 shows 37 of the window's 74 rows in white, rows 93 to 129,
    // so the white starts at row 93, and the mark for 25000 is centred at (56.5 + 129.5) / 2 = 93.
    // The flap bar's white hangs from the top, so its last lit row is compared instead. A case
    // without a lit part has no mark to meet, and its mark column of 0 is not read.
    const Alignment cases[] = {
        {"flap pointer, detent 0", {{FLAP_HANDLE, 0}}, 595, Part::pointer, 620, pointers},
        {"flap pointer, detent 20", {{FLAP_HANDLE, 8192}}, 595, Part::pointer, 620, pointers},
        {"flap pointer, detent 40", {{FLAP_HANDLE, 16384}}, 595, Part::pointer, 620, pointers},
        {"flap bar, 20 degrees", {{FLAP_ANGLE, 20}}, 611, Part::white_bottom, 620, bars},
        {"flap bar, 40 degrees", {{FLAP_ANGLE, 40}}, 611, Part::white_bottom, 620, bars},
        {"left spoiler pointer, lever 0", {{SPOILER_LEVER, 0}}, 499, Part::pointer, 523, pointers},
        {"left spoiler pointer, half lever", {{SPOILER_LEVER, 8192}}, 499, Part::pointer, 523, pointers},
        {"left spoiler pointer, full lever", {{SPOILER_LEVER, 16384}}, 499, Part::pointer, 523, pointers},
        {"right spoiler pointer, half lever", {{SPOILER_LEVER, 8192}}, 582, Part::pointer, 559, pointers},
        {"right spoiler pointer, full lever", {{SPOILER_LEVER, 16384}}, 582, Part::pointer, 559, pointers},
        {"left spoiler, half", {{LEFT_SPOILER, 8192}}, 516, Part::white_top, 523, bars},
        {"right spoiler, half", {{RIGHT_SPOILER, 8192}}, 567, Part::white_top, 559, bars},
        {"right spoiler below its minimum of 9", {{RIGHT_SPOILER, 8}}, 567, Part::none, 0, bars},
        {"fuel flow 1, half", {{ENGINE1_FUEL_FLOW, 25000}}, 353, Part::white_top, 361, bars},
        {"fuel flow 2, half", {{ENGINE2_FUEL_FLOW, 25000}}, 407, Part::white_top, 399, bars},
        {"middle tank, half", {{FUEL_TANK_MIDDLE, 750}}, 379, Part::white_top, 356, tanks},
        {"left tank, a quarter", {{FUEL_TANK_LEFT, 375}}, 369, Part::white_top, 356, tanks},
        {"right tank, empty", {{FUEL_TANK_RIGHT, 0}}, 389, Part::none, 0, tanks},
    };
    for (const Alignment& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture = draw(c.tokens);
        const std::vector<int> rows = picture.rows(c.column, c.rows.first, c.rows.second, lit);
        if (c.part == Part::none) {
            EXPECT_TRUE(rows.empty()) << rows.size() << " rows lit";
        } else {
            // Must come before front() and back(), which need at least one row.
            ASSERT_FALSE(rows.empty());
            // The tip's row is taken from the bottom of the pointer because the top may lie
            // outside the search: at detent 0 the pointer covers rows 50 to 62 and the search
            // starts at 61, yet the last lit row, 62, less 6 still gives the tip row 56.
            const int at = c.part == Part::pointer ? rows.back() - 6 : c.part == Part::white_top ? rows.front() : rows.back();
            // Looks a few rows to either side, so that a mark slightly off is found and reported
            // with its distance; a mark further away counts as missing.
            const std::vector<int> marks = picture.rows(c.mark_column, at - 3, at + 3, lit);
            ASSERT_FALSE(marks.empty()) << "no mark near row " << at;
            // A mark may be two rows thick and others may lie near it, so the closest lit row is
            // the one that counts.
            const int nearest = *std::min_element(marks.begin(), marks.end(),
                                                  [&](int a, int b) { return std::abs(a - at) < std::abs(b - at); });
            // One row of difference is allowed because pointers and marks can fall between rows:
            // half a lever is 36.5 pixels.
            EXPECT_LE(std::abs(nearest - at), 1) << "part at row " << at << ", mark at row " << nearest;
        }
        // Puts all the moving parts back to zero. Tokens keep their values from one show() to the
        // next, so without this a case would be drawn with the parts of the cases before it still
        // raised.
        show({{SPOILER_LEVER, 0},
              {LEFT_SPOILER, 0},
              {RIGHT_SPOILER, 0},
              {FLAP_HANDLE, 0},
              {FLAP_ANGLE, 0},
              {ENGINE1_FUEL_FLOW, 0},
              {ENGINE2_FUEL_FLOW, 0},
              {FUEL_TANK_RIGHT, 0},
              {FUEL_TANK_LEFT, 0},
              {FUEL_TANK_MIDDLE, 0}});
    }
}

// The overlay's dial colours along the directions the host turns each needle
// to: dashes and ticks white, then green, amber and red bands to the top.
TEST(EicasArt, DialBandsLieAlongTheNeedlesDirections) {
    // Reads the bitmaps straight from the module, without a host or a frame, so nothing is drawn
    // over the dials: a needle would cover the very pixels that are checked.
    host::Module module(harness::gauges_dir(), "Torvane_EICAS", nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    const auto overlay = std::find_if(bitmaps.begin(), bitmaps.end(), [](const host::Bitmap& b) { return b.id == 0x4900; });
    // The lambda below dereferences the iterator, so a missing overlay has to end the test here.
    ASSERT_NE(overlay, bitmaps.end());
    // The pixels are stored row by row from the top, three bytes each: (74, 22) in the
    // 660-pixel-wide overlay starts at byte (22 * 660 + 74) * 3 = 43782.
    auto colour_at = [&](int x, int y) {
        const std::uint8_t* p = &overlay->rgb[(std::size_t(y) * overlay->width + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The four tests accept a range of shades round the display's colours, and no colour passes
    // two of them: white needs a high blue, green a low red, and the green channel separates
    // amber, above 140, from red, below 90. They capture nothing, which is what lets them convert
    // to the plain function pointer Check.
    auto is_white = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    auto is_green = [](std::array<int, 3> c) { return c[1] > 150 && c[0] < 80; };
    auto is_amber = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 140 && c[2] < 80; };
    auto is_red = [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 90 && c[2] < 90; };
    using Check = bool (*)(std::array<int, 3>);

    struct Mark {
        // In the needle's own units, percent or degrees Celsius.
        double value;
        // Pixels from the pivot. 52.5 is the middle of the coloured band from 50 to 55, and 46
        // lies inside that band's inner edge, where the long ticks reach but the colours do not.
        double radius;
        Check colour;
        const char* name;
    };
    // The band values avoid the long ticks, which are drawn across the band every 20 percent: 55
    // lies between 40 and 60, and 102.5 is the middle of amber, from 100 to 105.
    const std::vector<Mark> n1 = {{0, 46, is_white, "zero tick"},   {55, 52.5, is_green, "green"},
                                  {102.5, 52.5, is_amber, "amber"}, {112, 52.5, is_red, "red"},
                                  {120, 46, is_white, "top tick"}};
    // Chosen in the same way for long ticks every 200 degrees: green runs from 300 to 740, amber
    // to 800 and red to 1000.
    const std::vector<Mark> itt = {{0, 46, is_white, "zero tick"},  {550, 52.5, is_green, "green"},
                                   {770, 52.5, is_amber, "amber"}, {950, 52.5, is_red, "red"},
                                   {1000, 46, is_white, "top tick"}};
    // Element numbers of the N1 and ITT needles. The loop casts these elements to needles, so a
    // number of another kind must not be added.
    const std::pair<int, const std::vector<Mark>*> dials[] = {{5, &n1}, {6, &n1}, {11, &itt}, {12, &itt}};
    for (const auto& [number, marks] : dials) {
        // The chain hands out the common header of an element, and the cast is valid only because
        // these numbers are needles in the record table.
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(module.chain()[number - 1].header);
        // A view of the needle's own calibration table, not a copy. The pivot and the points come
        // from the module, so the art is checked against what the needle really uses and not
        // against the numbers in art.cpp.
        const std::span<const NONLINEARITY> calibration(needle->nonlinearity_table, needle->nonlinearity_count);
        const PIXPOINT pivot = needle->header.position;
        for (const Mark& m : *marks) {
            // The angle grows clockwise on the screen, because y grows downwards: 0 points right,
            // 90 down and 270 straight up, where both scales end.
            const double degrees = *host::render::needle_direction(calibration, pivot, m.value);
            const double a = degrees * std::numbers::pi / 180;
            // The half pixel moves the start to the centre of the pivot's pixel, and floor picks
            // the pixel the point falls in. For the first N1 dial at 120, straight up from (74,
            // 77) with a radius of 46, y is 77.5 - 46 = 31.5, so the pixel is (74, 31).
            const int x = int(std::floor(pivot.x + 0.5 + m.radius * std::cos(a)));
            const int y = int(std::floor(pivot.y + 0.5 + m.radius * std::sin(a)));
            const auto c = colour_at(x, y);
            EXPECT_TRUE(m.colour(c)) << "needle " << number << " at " << m.value << ": " << m.name << " expected at "
                                     << x << "," << y << ", found " << c[0] << "," << c[1] << "," << c[2];
        }
    }
}

}  // namespace
