// Mirelda_Annunciator on its own through the host: its records, each
// caption's condition at its limits, the AMPS count and the power plate. With
// no utility panel loaded the lamp-test binding finds nothing, so every
// caption here follows its own condition only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "gauges/Mirelda_Annunciator/test_panel.h"
#include "host/describe.h"
#include "host/resources.h"

namespace {

using annunciator::kAmps;
using annunciator::kCaptions;
using annunciator::kPlate;
using annunciator::Panel;

// The module's own records are read back as JSON without running a frame. The thirty elements are
// the base at index 0, the 28 captions at 1 to 28 and the plate at 29, so an element inserted in
// between would shift kAmps, kPlate and the k + 1 used throughout these tests.
TEST(Annunciator, RecordsMatchThePanelsLayout) {
    host::Module module(harness::gauges_dir(), "Mirelda_Annunciator", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["gauge"]["name"], "Mirelda_Annunciator");
    const host::Json& elements = d["elements"];
    ASSERT_EQ(elements.size(), 30u);
    // Bitmap 5120 is BMP_BASE, 0x1400, and flags 131 are the same 0x83 the captions carry. The
    // field i counts from 1 while the array counts from 0.
    EXPECT_EQ(elements[0], host::Json::parse(R"({"i":1,"kind":"static_image","bitmap":5120,"pos":[0,0],
                                                "offset":[0,0],"image_flags":131,"sources":[]})"));
    for (std::size_t k = 0; k < kCaptions.size(); ++k) {
        const annunciator::Caption& c = kCaptions[k];
        const host::Json& e = elements[k + 1];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(e["kind"], "string");
        EXPECT_EQ(e["pos"], host::Json::array({c.x, c.y}));
        // Each box reaches from the caption's x to 632, so a caption at x 156 has a box 476 wide
        // that overlaps the columns to its right.
        EXPECT_EQ(e["box"], host::Json::array({632 - c.x, 32}));
        EXPECT_EQ(e["color"], c.colour);
        EXPECT_EQ(e["bg_color"], 0);
        EXPECT_EQ(e["hl_color"], 0);
        EXPECT_EQ(e["font"], "Glass Gauge");
        EXPECT_EQ(e["weight"], 400);
        EXPECT_EQ(e["charset"], 1);
        EXPECT_EQ(e["sources"], host::Json::array({0, 0, 0}));
        EXPECT_EQ(e["image_flags"], 0x83);
    }
    // 4352 is BMP_PLATE, 0x1100; its two images are the bitmaps 4352 and 4353, the second being
    // the opaque one.
    EXPECT_EQ(elements[29], host::Json::parse(R"({"i":30,"kind":"icon","bitmap":4352,"pos":[0,0],"offset":[0,0],
                                                 "image_flags":131,"sources":[0],"images":2})"));
    // The list holds only a parent, its end and the end of the list, all with empty boxes, so the
    // panel has no area of its own to click.
    EXPECT_EQ(d["mouse"], host::Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));
    EXPECT_EQ(d["bitmaps"], host::Json::parse(R"([{"id":4352,"width":4,"height":3,"bits":8},
                                                  {"id":4353,"width":630,"height":186,"bits":8},
                                                  {"id":5120,"width":630,"height":186,"bits":8}])"));
}

// The base shows nothing, so the panel behind shows between the captions; the
// plate's second image hides the whole field.
TEST(Annunciator, BaseIsTransparentAndThePlateOpaque) {
    host::Module module(harness::gauges_dir(), "Mirelda_Annunciator", nullptr);
    // Rows are matched to the bitmaps by position, so they must keep the order in which
    // read_bitmaps returns them. 0, 0, 0 is the transparent colour, which is why the plate is
    // filled with 5, 5, 5: it looks black but still covers.
    const struct {
        std::uint32_t id;
        std::array<std::uint8_t, 3> every_pixel;
    } expected[] = {{0x1100, {0, 0, 0}}, {0x1101, {5, 5, 5}}, {0x1400, {0, 0, 0}}};
    const auto bitmaps = host::read_bitmaps(module);
    // A different number of bitmaps has to end the test here, because the loop indexes expected by
    // the bitmap's position.
    ASSERT_EQ(bitmaps.size(), std::size(expected));
    for (std::size_t k = 0; k < bitmaps.size(); ++k) {
        const host::Bitmap& b = bitmaps[k];
        ASSERT_EQ(b.id, expected[k].id);
        int other = 0;
        // A pixel takes three bytes of rgb, hence the step of 3. Counting the pixels that differ
        // gives one failure per bitmap rather than one for each of up to 630 x 186 pixels.
        for (std::size_t i = 0; i < b.rgb.size(); i += 3) {
            other += !std::equal(expected[k].every_pixel.begin(), expected[k].every_pixel.end(), &b.rgb[i]);
        }
        EXPECT_EQ(other, 0) << b.id;
    }
}

// The recorder keeps the tokens looked up in each frame. Comparing whole vectors fixes their
// number and their order: token 0 stands ninth, and generator 2 comes before generator 1.
TEST(Annunciator, RefreshesItsThirtyFiveTokensInOrder) {
    Panel p;
    p.host.frame();
    const std::vector<std::uint32_t> table = {
        PANEL_POWER, ENGINE1_FIRE, ENGINE2_FIRE, BRAKE_APPLICATION, ENGINE1_FAILURE, ENGINE2_FAILURE,
        ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, 0, ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE,
        ENGINE2_GENERATOR, ENGINE1_GENERATOR, ENGINE1_N1, ENGINE2_N1, ENGINE1_STARTER, ENGINE2_STARTER,
        ENGINE1_REVERSER, ENGINE2_REVERSER, STALL_WARNING, OVERSPEED_WARNING, ELECTRICAL_CONDITION, BATTERY_VOLTAGE,
        ELECTRICAL_LOAD, HYDRAULIC_CONDITION, VACUUM_CONDITION, SPOILER_LEVER, TOKEN_780, PARKING_BRAKE,
        FUEL_TANK_LEFT, FUEL_TANK_MIDDLE, FUEL_TANK_RIGHT, DOOR_OPEN, TOKEN_903, ENGINE2_HYDRAULIC_PRESSURE};
    EXPECT_EQ(p.recorder.frames.back().lookups, table);
}

// The hidden digit is 0 for AMPS as well, since one frame is far short of the twenty calls it
// needs. For FIRE ENG 1 the expected text is 10 characters, 162 spaces and the digit, 173 in all.
TEST(Annunciator, CaptionTextIsTheCaptionItsSpacesAndTheHiddenNumber) {
    Panel p;
    p.host.frame();
    for (std::size_t k = 0; k < kCaptions.size(); ++k) {
        const annunciator::Caption& c = kCaptions[k];
        EXPECT_EQ(p.text(k + 1), std::string(c.text) + std::string(c.spaces, ' ') + "0") << c.text;
        EXPECT_EQ(p.annunciator->element(k + 1).values[0], 0) << c.text;
    }
}

// Each case starts from a quiet aircraft (every caption dark), changes one
// token, and names the one caption that must light, or none.
TEST(Annunciator, EachCaptionLightsOnItsOwnConditionAtItsLimits) {
    // Two rows either side of a limit also fix whether the comparison is strict: N1 at 15 is dark,
    // at 14.99 it lights ENG 1 OFF. A generator at 0.5 stays dark, so its value is not truncated
    // before it is compared with 0. The last two tokens are refreshed but light nothing.
    // ELECTRICAL_LOAD is absent because a single frame cannot light AMPS, which has its own test
    // below.
    const struct {
        std::uint32_t token;
        double value;
        const char* lit;  // nullptr: every caption stays dark
    } cases[] = {
        {ENGINE1_FIRE, 1, "FIRE ENG 1"},
        {ENGINE1_FIRE, 0.9999, nullptr},
        {ENGINE2_FIRE, 1, "FIRE ENG 2"},
        {ENGINE1_FAILURE, 1, "FAILURE 1"},
        {ENGINE2_FAILURE, 1, "FAILURE 2"},
        // Oil temperature in degrees Rankine: 527 is 19.6 C, 528 20.2, 599 59.6, 600 60.2.
        {ENGINE1_OIL_TEMPERATURE, 527, "OIL TEMP 1"},
        {ENGINE1_OIL_TEMPERATURE, 528, nullptr},
        {ENGINE1_OIL_TEMPERATURE, 599, nullptr},
        {ENGINE1_OIL_TEMPERATURE, 600, "OIL TEMP 1"},
        {ENGINE2_OIL_TEMPERATURE, 527, "OIL TEMP 2"},
        {ENGINE2_OIL_TEMPERATURE, 528, nullptr},
        {ENGINE2_OIL_TEMPERATURE, 599, nullptr},
        {ENGINE2_OIL_TEMPERATURE, 600, "OIL TEMP 2"},
        // Oil pressure in pounds per square foot: 2881 is 19.994 psi, 2882 20.001, 9510 65.999, 9511 66.006.
        {ENGINE1_OIL_PRESSURE, 2881, "OIL PRESS 1"},
        {ENGINE1_OIL_PRESSURE, 2882, nullptr},
        {ENGINE1_OIL_PRESSURE, 9510, nullptr},
        {ENGINE1_OIL_PRESSURE, 9511, "OIL PRESS 1"},
        {ENGINE2_OIL_PRESSURE, 2881, "OIL PRESS 2"},
        {ENGINE2_OIL_PRESSURE, 2882, nullptr},
        {ENGINE2_OIL_PRESSURE, 9510, nullptr},
        {ENGINE2_OIL_PRESSURE, 9511, "OIL PRESS 2"},
        {ENGINE1_GENERATOR, 0, "GEN 1 OFF"},
        {ENGINE1_GENERATOR, 0.5, nullptr},
        {ENGINE2_GENERATOR, 0, "GEN 2 OFF"},
        {ENGINE1_N1, 15, nullptr},
        {ENGINE1_N1, 14.99, "ENG 1 OFF"},
        {ENGINE2_N1, 15, nullptr},
        {ENGINE2_N1, 14.99, "ENG 2 OFF"},
        {ENGINE1_STARTER, 1, "START ENG 1"},
        {ENGINE2_STARTER, 1, "START ENG 2"},
        {ENGINE1_REVERSER, 0.01, nullptr},
        {ENGINE1_REVERSER, 0.0101, "REVERSER 1"},
        {ENGINE2_REVERSER, 0.01, nullptr},
        {ENGINE2_REVERSER, 0.0101, "REVERSER 2"},
        {ELECTRICAL_CONDITION, 1, "VOLTS"},
        {BATTERY_VOLTAGE, 22, nullptr},
        {BATTERY_VOLTAGE, 21.99, "VOLTS"},
        {HYDRAULIC_CONDITION, 0.8, nullptr},
        {HYDRAULIC_CONDITION, 0.79, "HYDRAULICS"},
        {ENGINE2_HYDRAULIC_PRESSURE, 1000, nullptr},
        {ENGINE2_HYDRAULIC_PRESSURE, 999.9, "HYDRAULICS"},
        {VACUUM_CONDITION, 1, "VACUUM"},
        {SPOILER_LEVER, 100, nullptr},
        {SPOILER_LEVER, 100.01, "SPOILERS"},
        {TOKEN_903, 1, "---"},
        {BRAKE_APPLICATION, 10, nullptr},
        {BRAKE_APPLICATION, 10.0001, "BRAKES"},
        {PARKING_BRAKE, 100, nullptr},
        {PARKING_BRAKE, 100.01, "PARK.BRAKE"},
        {FUEL_TANK_RIGHT, 50, nullptr},
        {FUEL_TANK_RIGHT, 49.99, "FUEL LOW"},
        {FUEL_TANK_LEFT, 49.99, "FUEL LOW"},
        {FUEL_TANK_MIDDLE, 49.99, "FUEL LOW"},
        {DOOR_OPEN, 1, "DOOR OPEN"},
        {STALL_WARNING, 1, "STALL"},
        {OVERSPEED_WARNING, 1, "OVERSPEED"},
        {TOKEN_780, 1, nullptr},
        {0, 1, nullptr},
    };
    // A new panel for each case keeps values set by one row, and the AMPS count, out of the next.
    for (const auto& c : cases) {
        Panel p;
        // quiet() must come before the case's own value, because it writes many of the same
        // tokens: called afterwards, it would put BATTERY_VOLTAGE back from 21.99 to 28.
        p.quiet();
        p.host.sim().set(c.token, c.value);
        p.host.frame();
        // The whole list is compared, so a second caption lighting by mistake fails the case just
        // as a missing one does.
        EXPECT_EQ(p.lit(), c.lit ? std::vector<std::string>{c.lit} : std::vector<std::string>{})
            << "token " << c.token << " = " << c.value;
    }
}

// Loss of power does not darken a caption whose condition holds; the opaque plate drawn last is
// what hides it. Code that reads hidden() therefore learns the condition, not what the pilot can
// see.
TEST(Annunciator, CaptionsFollowTheirConditionsWithoutPowerUnderThePlate) {
    Panel p;
    p.quiet();
    p.host.sim().set(ENGINE1_FIRE, 1);
    for (const double power : {1.0, 0.0}) {
        p.host.sim().set(PANEL_POWER, power);
        p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{"FIRE ENG 1"}) << power;
    }
}

TEST(Annunciator, PlateCoversThePanelWhenThePowerFlagIsZero) {
    // The power value is truncated towards zero before it is tested. 0.99 and -0.5 both become 0
    // and bring up the plate, while 2 and -1 stay non-zero and select the blank.
    const struct {
        double power;
        double plate;  // image: 0 the blank, 1 the opaque plate
    } cases[] = {{1, 0}, {0, 1}, {0.99, 1}, {-0.5, 1}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Panel p;
        p.host.sim().set(PANEL_POWER, c.power);
        p.host.frame();
        EXPECT_EQ(p.annunciator->element(kPlate).values[0], c.plate) << c.power;
        // The plate is never hidden through its flags in these cases; only its image number
        // changes.
        EXPECT_EQ(p.annunciator->element(kPlate).flags, IMAGE_DECLARED) << "the plate's flags stay as declared";
    }
}

// AMPS per frame for the given currents (token 751), after a quiet first
// frame (whose first draw zeroes the count): '#' lit, '.' dark.
std::string amps(const std::vector<std::pair<int, double>>& runs) {
    Panel p;
    // quiet() does not touch ELECTRICAL_LOAD, so from the first run on the current is just what
    // the runs give.
    p.quiet();
    p.host.frame();
    std::string shown;
    for (const auto& [frames, current] : runs) {
        p.host.sim().set(ELECTRICAL_LOAD, current);
        // Each frame adds one character and runs are joined without a separator, so runs of 20, 1
        // and 2 frames give a string of 23.
        for (int i = 0; i < frames; ++i) {
            p.host.frame();
            const bool lit = !p.annunciator->element(kAmps).hidden();
            shown += lit ? '#' : '.';
            // Its number is its own lit value, beyond the box.
            EXPECT_EQ(p.text(kAmps), "AMPS" + std::string(116, ' ') + (lit ? "1" : "0"));
            if (lit != (p.lit() == std::vector<std::string>{"AMPS"})) ADD_FAILURE() << "another caption lit";
        }
    }
    return shown;
}

std::string dark(int frames) { return std::string(frames, '.'); }

// Below -1 the count advances, above -1 it is cleared, and at exactly -1 it is held. In the fourth
// case ten calls count, five are held and nine more count, which makes 24 dark frames before the
// twentieth counted call lights the caption. In the fifth, the 0 after fifteen calls discards
// them, so 15 + 1 + 19 frames are dark.
TEST(Annunciator, AmpsLightsAfterTwentyCallsBelowMinusOne) {
    // Not a number compares false both as below and as above -1, so it acts like exactly -1: 10 +
    // 2 + 9 frames are dark, and the next one lights.
    const double nan = std::nan("");
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> runs;
        std::string shown;
    } cases[] = {
        {"19 calls dark, the 20th lit, and it stays", {{22, -1.5}}, dark(19) + "###"},
        {"one call above -1 puts it out at once", {{20, -1.5}, {1, -0.5}, {2, -1.5}}, dark(19) + "#" + dark(3)},
        {"exactly -1 holds a lit caption", {{20, -1.5}, {3, -1}, {1, -1.5}}, dark(19) + "#####"},
        {"exactly -1 neither advances nor clears the count", {{10, -1.5}, {5, -1}, {10, -1.5}}, dark(24) + "#"},
        {"a count broken above -1 starts again", {{15, -1.5}, {1, 0}, {19, -1.5}, {1, -2}}, dark(35) + "#"},
        {"not a number neither advances nor clears the count", {{10, -1.5}, {2, nan}, {10, -1.5}}, dark(21) + "#"},
    };
    for (const auto& c : cases) EXPECT_EQ(amps(c.runs), c.shown) << c.what;
}

}  // namespace
