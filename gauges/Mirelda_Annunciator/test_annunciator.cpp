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

#include "gauges/Mirelda_Annunciator/test_panel.h"
#include "host/describe.h"
#include "host/resources.h"

namespace {

using annunciator::kAmps;
using annunciator::kCaptions;
using annunciator::kPlate;
using annunciator::Panel;

TEST(Annunciator, RecordsMatchThePanelsLayout) {
    host::Module module(harness::gauges_dir(), "Mirelda_Annunciator", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["gauge"]["name"], "Mirelda_Annunciator");
    const host::Json& elements = d["elements"];
    ASSERT_EQ(elements.size(), 30u);
    EXPECT_EQ(elements[0], host::Json::parse(R"({"i":1,"kind":"static_image","bitmap":5120,"pos":[0,0],
                                                "offset":[0,0],"image_flags":131,"sources":[]})"));
    for (std::size_t k = 0; k < kCaptions.size(); ++k) {
        const annunciator::Caption& c = kCaptions[k];
        const host::Json& e = elements[k + 1];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(e["kind"], "string");
        EXPECT_EQ(e["pos"], host::Json::array({c.x, c.y}));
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
    EXPECT_EQ(elements[29], host::Json::parse(R"({"i":30,"kind":"icon","bitmap":4352,"pos":[0,0],"offset":[0,0],
                                                 "image_flags":131,"sources":[0],"images":2})"));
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
    const struct {
        std::uint32_t id;
        std::array<std::uint8_t, 3> every_pixel;
    } expected[] = {{0x1100, {0, 0, 0}}, {0x1101, {5, 5, 5}}, {0x1400, {0, 0, 0}}};
    const auto bitmaps = host::read_bitmaps(module);
    ASSERT_EQ(bitmaps.size(), std::size(expected));
    for (std::size_t k = 0; k < bitmaps.size(); ++k) {
        const host::Bitmap& b = bitmaps[k];
        ASSERT_EQ(b.id, expected[k].id);
        int other = 0;
        for (std::size_t i = 0; i < b.rgb.size(); i += 3) {
            other += !std::equal(expected[k].every_pixel.begin(), expected[k].every_pixel.end(), &b.rgb[i]);
        }
        EXPECT_EQ(other, 0) << b.id;
    }
}

TEST(Annunciator, RefreshesItsThirtyFiveTokensInOrder) {
    Panel p;
    p.host.frame();
    EXPECT_EQ(p.recorder.frames.back().lookups,
              (std::vector<std::uint32_t>{769, 887, 888, 322, 564, 574, 561, 571, 0,   562, 572, 576,
                                          566, 626, 645, 563, 573, 641, 660, 67,  68,  382, 752, 751,
                                          824, 378, 325, 780, 323, 304, 305, 303, 868, 903, 734}));
}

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
    const struct {
        std::uint32_t token;
        double value;
        const char* lit;  // nullptr: every caption stays dark
    } cases[] = {
        {887, 1, "FIRE ENG 1"},     {887, 0.9999, nullptr},   {888, 1, "FIRE ENG 2"},
        {564, 1, "FAILURE 1"},      {574, 1, "FAILURE 2"},
        // Oil temperature in degrees Rankine: 527 is 19.6 C, 528 20.2, 599 59.6, 600 60.2.
        {561, 527, "OIL TEMP 1"},   {561, 528, nullptr},      {561, 599, nullptr},      {561, 600, "OIL TEMP 1"},
        {571, 527, "OIL TEMP 2"},   {571, 528, nullptr},      {571, 599, nullptr},      {571, 600, "OIL TEMP 2"},
        // Oil pressure in pounds per square foot: 2881 is 19.994 psi, 2882 20.001, 9510 65.999, 9511 66.006.
        {562, 2881, "OIL PRESS 1"}, {562, 2882, nullptr},     {562, 9510, nullptr},     {562, 9511, "OIL PRESS 1"},
        {572, 2881, "OIL PRESS 2"}, {572, 2882, nullptr},     {572, 9510, nullptr},     {572, 9511, "OIL PRESS 2"},
        {566, 0, "GEN 1 OFF"},      {566, 0.5, nullptr},      {576, 0, "GEN 2 OFF"},
        {626, 15, nullptr},         {626, 14.99, "ENG 1 OFF"}, {645, 15, nullptr},      {645, 14.99, "ENG 2 OFF"},
        {563, 1, "START ENG 1"},    {573, 1, "START ENG 2"},
        {641, 0.01, nullptr},       {641, 0.0101, "REVERSER 1"}, {660, 0.01, nullptr},  {660, 0.0101, "REVERSER 2"},
        {382, 1, "VOLTS"},          {752, 22, nullptr},       {752, 21.99, "VOLTS"},
        {824, 0.8, nullptr},        {824, 0.79, "HYDRAULICS"}, {734, 1000, nullptr},    {734, 999.9, "HYDRAULICS"},
        {378, 1, "VACUUM"},
        {325, 100, nullptr},        {325, 100.01, "SPOILERS"},
        {903, 1, "---"},
        {322, 10, nullptr},         {322, 10.0001, "BRAKES"},
        {323, 100, nullptr},        {323, 100.01, "PARK.BRAKE"},
        {303, 50, nullptr},         {303, 49.99, "FUEL LOW"}, {304, 49.99, "FUEL LOW"}, {305, 49.99, "FUEL LOW"},
        {868, 1, "DOOR OPEN"},      {67, 1, "STALL"},         {68, 1, "OVERSPEED"},
        {780, 1, nullptr},          {0, 1, nullptr},
    };
    for (const auto& c : cases) {
        Panel p;
        p.quiet();
        p.host.sim().set(c.token, c.value);
        p.host.frame();
        EXPECT_EQ(p.lit(), c.lit ? std::vector<std::string>{c.lit} : std::vector<std::string>{})
            << "token " << c.token << " = " << c.value;
    }
}

TEST(Annunciator, CaptionsFollowTheirConditionsWithoutPowerUnderThePlate) {
    Panel p;
    p.quiet();
    p.host.sim().set(887, 1);
    for (const double power : {1.0, 0.0}) {
        p.host.sim().set(769, power);
        p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{"FIRE ENG 1"}) << power;
    }
}

TEST(Annunciator, PlateCoversThePanelWhenThePowerFlagIsZero) {
    const struct {
        double power;
        double plate;  // image: 0 the blank, 1 the opaque plate
    } cases[] = {{1, 0}, {0, 1}, {0.99, 1}, {-0.5, 1}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Panel p;
        p.host.sim().set(769, c.power);
        p.host.frame();
        EXPECT_EQ(p.annunciator->element(kPlate).values[0], c.plate) << c.power;
        EXPECT_EQ(p.annunciator->element(kPlate).flags, IMAGE_DECLARED) << "the plate's flags stay as declared";
    }
}

// AMPS per frame for the given currents (token 751), after a quiet first
// frame (whose first draw zeroes the count): '#' lit, '.' dark.
std::string amps(const std::vector<std::pair<int, double>>& runs) {
    Panel p;
    p.quiet();
    p.host.frame();
    std::string shown;
    for (const auto& [frames, current] : runs) {
        p.host.sim().set(751, current);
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

TEST(Annunciator, AmpsLightsAfterTwentyCallsBelowMinusOne) {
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
