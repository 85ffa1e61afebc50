// Davrel_G_AOA_Wind through the host: its records, what shows for each power
// state, the needles' values with the g-meter's limits, the readouts with the
// signed pair split by the narrowed value's sign, and the needles pointing at
// their calibration points in the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/tokens.h"
#include "host/describe.h"
#include "host/render/renderer.h"
#include "tests/harness.h"
#include "tests/picture.h"

namespace {

using harness::ModuleDir;
using harness::text_of;
using host::Json;

constexpr const char* kName = "Davrel_G_AOA_Wind";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Draw indices in the chain.
enum : std::size_t {
    kBackground, kFaces, kWindSpeed, kWindDirection, kWindArrow, kSignedPositive, kSignedNegative, kAoa, kG,
};

using Tokens = std::initializer_list<std::pair<MODULE_VAR_ID, double>>;

// ---------------------------------------------------------------------------
// Records

TEST(GAoaWindRecords, DescribeMatchesTheGaugeTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Davrel_G_AOA_Wind","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));
    // Every string: Quartz 400, character set 1, a box 36 high reaching x = 216.
    auto string = [](int i, int x, int y, unsigned colour) {
        return Json{{"i", i},         {"kind", "string"},        {"bitmap", Json()},   {"pos", {x, y}},
                    {"offset", {0, 0}}, {"image_flags", 0x83},   {"sources", {0, 0, 0}}, {"box", {216 - x, 36}},
                    {"color", colour}, {"bg_color", 0},          {"hl_color", 0},      {"font", "Quartz"},
                    {"weight", 400},   {"charset", 1}};
    };
    const Json elements = Json::array({
        Json::parse(R"({"i":1,"kind":"static_image","bitmap":4864,"pos":[0,0],"offset":[0,0],"image_flags":131,
                        "sources":[]})"),
        Json::parse(R"({"i":2,"kind":"icon","bitmap":5376,"pos":[0,0],"offset":[0,0],"image_flags":131,
                        "sources":[0],"images":2})"),
        string(3, 75, 214, 0xFFFFFF),
        string(4, 75, 238, 0x00FF00),
        Json::parse(R"({"i":5,"kind":"needle","bitmap":6144,"pos":[90,239],"offset":[55,7],"image_flags":131,
                        "sources":[0],"calibration":[[0,91,185],[360,90,185]]})"),
        string(6, 108, 0, 0xFFFFFF),
        string(7, 108, 0, 0xFFFFFF),
        Json::parse(R"({"i":8,"kind":"needle","bitmap":6400,"pos":[209,142],"offset":[0,5],"image_flags":131,
                        "sources":[0],"calibration":[[0,195,194],[100,194,89]]})"),
        Json::parse(R"({"i":9,"kind":"needle","bitmap":8192,"pos":[89,97],"offset":[0,5],"image_flags":131,
                        "sources":[0],"calibration":[[-6,90,153],[0,35,98],[10,139,70]]})"),
    });
    ASSERT_EQ(d["elements"].size(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(d["elements"][i], elements[i]) << "element " << i + 1;

    EXPECT_EQ(d["mouse"], Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));
    EXPECT_EQ(d["bitmaps"], Json::parse(R"([
        {"id":4864,"width":214,"height":310,"bits":8}, {"id":5376,"width":214,"height":310,"bits":8},
        {"id":5377,"width":4,"height":3,"bits":8},     {"id":6144,"width":111,"height":15,"bits":8},
        {"id":6400,"width":59,"height":11,"bits":8},   {"id":8192,"width":59,"height":11,"bits":8}])"));
}

// ---------------------------------------------------------------------------
// The gauge running in the host, the model off so that tokens stay as set.

class GAoaWind : public ::testing::Test {
protected:
    GAoaWind() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
    }

    void show(Tokens tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
        host.frame();
    }
    bool hidden(std::size_t i) const { return gauge.element(i).hidden(); }
    double value(std::size_t i) const { return gauge.element(i).values[0]; }
    std::string text(std::size_t i) const { return text_of(gauge, i); }

    ModuleDir dir_;
    host::Host host;
    host::Gauge& gauge;
    harness::Recorder recorder;
};

TEST_F(GAoaWind, RefreshesItsTenTokensInOrderAtEveryUpdate) {
    show({});
    show({});
    const std::vector<std::uint32_t> want = {WIND_DIRECTION, PANEL_POWER, WIND_SPEED, HEADING_DEGREES, TOKEN_800,
                                             TOKEN_350,      ANGLE_OF_ATTACK, G_FORCE, TOKEN_605, TOKEN_606};
    ASSERT_EQ(recorder.frames.size(), 2u);
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, want);
}

// The faces never hide (their image goes blank); the arrow, the wind
// readouts and a positive signed readout need a non-zero power flag; the AOA
// and g needles and a negative signed readout need it to be exactly 1.
TEST_F(GAoaWind, WhatShowsFollowsThePowerFlag) {
    struct Shown {
        int faces;  // image
        bool wind, positive, negative, needles;
    };
    const struct {
        double power, signed_value;
        Shown shown;
    } cases[] = {
        {0, 5, {1, false, false, false, false}},   {0, -5, {1, false, false, false, false}},
        {0.5, 5, {1, false, false, false, false}}, {1, 5, {0, true, true, false, true}},
        {1, -5, {0, true, false, true, true}},     {2, 5, {0, true, true, false, false}},
        {2, -5, {0, true, false, false, false}},   {-1, 5, {0, true, true, false, false}},
        {1.5, -5, {0, true, false, true, true}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("power " + std::to_string(k.power) + ", value " + std::to_string(k.signed_value));
        show({{PANEL_POWER, k.power}, {TOKEN_800, k.signed_value}});
        const Shown& s = k.shown;
        EXPECT_EQ(value(kFaces), s.faces);
        EXPECT_FALSE(hidden(kFaces));
        EXPECT_EQ(!hidden(kWindSpeed), s.wind);
        EXPECT_EQ(!hidden(kWindDirection), s.wind);
        EXPECT_EQ(!hidden(kWindArrow), s.wind);
        EXPECT_EQ(!hidden(kSignedPositive), s.positive);
        EXPECT_EQ(!hidden(kSignedNegative), s.negative);
        EXPECT_EQ(!hidden(kAoa), s.needles);
        EXPECT_EQ(!hidden(kG), s.needles);
        for (std::size_t i = kFaces; i <= kG; ++i) EXPECT_TRUE(gauge.element(i).bright()) << "element " << i + 1;
    }
}

// Both signed elements format at every update; the narrowed value's sign
// picks the one that shows.
TEST_F(GAoaWind, TheSignedReadoutShowsOneElementPerSign) {
    const struct {
        double value;
        const char* positive;
        const char* negative;
        bool negative_shows;
    } cases[] = {
        {-0.04, "+-0.0", "-00.0", true},  // below zero, though it reads as zero
        {0, "+00.0", "000.0", false},
        {0.04, "+00.0", "000.0", false},
        {5.3, "+05.3", "005.3", false},
        {12.5, "+12.5", "012.5", false},
        {-5.3, "+-5.3", "-05.3", true},
        {-12.5, "+-12.5", "-12.5", true},
        {0.15, "+00.2", "000.2", false},  // narrowed first: 0.15f is a little above 0.15
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("value " + std::to_string(k.value));
        show({{PANEL_POWER, 1}, {TOKEN_800, k.value}});
        EXPECT_EQ(text(kSignedPositive), k.positive);
        EXPECT_EQ(text(kSignedNegative), k.negative);
        EXPECT_EQ(hidden(kSignedPositive), k.negative_shows);
        EXPECT_EQ(!hidden(kSignedNegative), k.negative_shows);
        EXPECT_EQ(value(kSignedPositive), 0);
        EXPECT_EQ(value(kSignedNegative), 0);
    }
    // A value too small for single precision narrows to zero and counts as
    // not below it.
    show({{TOKEN_800, -1e-50}});
    EXPECT_FALSE(hidden(kSignedPositive));
    EXPECT_TRUE(hidden(kSignedNegative));
}

TEST_F(GAoaWind, WindReadoutsAreUnconvertedAndUnwrapped) {
    const struct {
        double speed, direction;
        const char* speed_text;
        const char* direction_text;
    } cases[] = {
        {12, 45, "012", "045"}, {0, 359.6, "000", "360"}, {1234, 0, "1234", "000"}, {-3, 370, "-03", "370"},
        {7.5, 359.4, "008", "359"},
    };
    for (const auto& k : cases) {
        show({{PANEL_POWER, 1}, {WIND_SPEED, k.speed}, {WIND_DIRECTION, k.direction}});
        EXPECT_EQ(text(kWindSpeed), k.speed_text) << k.speed;
        EXPECT_EQ(text(kWindDirection), k.direction_text) << k.direction;
        EXPECT_EQ(value(kWindSpeed), 0);
    }
}

TEST_F(GAoaWind, NeedleValuesWithTheGMetersLimits) {
    const struct {
        const char* what;
        MODULE_VAR_ID token;
        double set;
        std::size_t element;
        double want;
    } cases[] = {
        {"1 g", G_FORCE, 624, kG, 1},
        {"12 g stops at 10", G_FORCE, 7488, kG, 10},
        {"-8 g stops at -6", G_FORCE, -4992, kG, -6},
        {"-6 g", G_FORCE, -3744, kG, -6},
        {"just under 10 g", G_FORCE, 6239, kG, 6239 / 624.0},
        {"AOA token at full reads 0", ANGLE_OF_ATTACK, 32767, kAoa, 0},
        {"AOA token at 0 reads 100", ANGLE_OF_ATTACK, 0, kAoa, 100},
        {"AOA halfway", ANGLE_OF_ATTACK, 16383.5, kAoa, 50},
        {"AOA unclamped below", ANGLE_OF_ATTACK, 65534, kAoa, -100},
        {"AOA unclamped above", ANGLE_OF_ATTACK, -32767, kAoa, 200},
    };
    for (const auto& k : cases) {
        show({{PANEL_POWER, 1}, {k.token, k.set}});
        EXPECT_DOUBLE_EQ(value(k.element), k.want) << k.what;
    }
    show({{G_FORCE, 1e300}});
    EXPECT_EQ(value(kG), 10);
    show({{G_FORCE, -1e300}});
    EXPECT_EQ(value(kG), -6);
    show({{G_FORCE, kNaN}});
    EXPECT_TRUE(std::isnan(value(kG))) << "not a number passes both limits";
}

// The wind arrow's value is the plain difference: it spans -360 to +360.
TEST_F(GAoaWind, WindArrowTakesTheUnnormalisedDifference) {
    const struct {
        double direction, heading, want;
    } cases[] = {
        {45, 90, -45}, {90, 0, 90}, {359, 0, 359}, {0, 359, -359}, {359.5, 0.5, 359}, {0.5, 359.5, -359}, {10, 10, 0},
    };
    for (const auto& k : cases) {
        show({{PANEL_POWER, 1}, {WIND_DIRECTION, k.direction}, {HEADING_DEGREES, k.heading}});
        EXPECT_EQ(value(kWindArrow), k.want) << k.direction << " - " << k.heading;
    }
}

// ---------------------------------------------------------------------------
// Pictures

using harness::Picture;
using harness::Rgba;

class GAoaWindPicture : public GAoaWind {
protected:
    // Whether some pixel within `radius` of gauge pixel (x, y) passes `test`.
    template <class Test>
    bool near(Tokens tokens, int x, int y, int radius, Test test) {
        show(tokens);
        const Picture p(renderer.picture(gauge));
        const host::render::Bounds b = renderer.bounds(gauge);
        const auto found = p.find_near(x - b.x, y - b.y, radius, test);
        return found && std::hypot(found->first - (x - b.x), found->second - (y - b.y)) <= radius;
    }

    host::render::Renderer renderer;
};

bool white(const Rgba& p) { return p.a > 200 && p.r > 220 && p.g > 220 && p.b > 220; }
bool yellow(const Rgba& p) { return p.a > 200 && p.r > 220 && p.g > 190 && p.b < 80; }
bool green(const Rgba& p) { return p.a > 200 && p.g > 180 && p.r < 100 && p.b < 120; }

// A point on the ray from a pivot towards a calibration point, `r` pixels out.
std::pair<int, int> along(int px, int py, int cx, int cy, double r) {
    const double d = std::hypot(cx - px, cy - py);
    return {int(std::lround(px + (cx - px) * r / d)), int(std::lround(py + (cy - py) * r / d))};
}

// Each needle lies along the ray to the calibration point of its value, and
// not along the ray to another one. Both are looked at 25 pixels out, inside
// the dials' labels, where the faces draw nothing.
TEST_F(GAoaWindPicture, NeedlesPointAtTheirCalibrationPoints) {
    const struct {
        const char* what;
        MODULE_VAR_ID token;
        double set;
        int px, py, cx, cy, other_x, other_y;
        bool (*colour)(const Rgba&);
    } cases[] = {
        {"0 g, to the left", G_FORCE, 0, 89, 97, 35, 98, 139, 70, white},
        {"-6 g, straight down", G_FORCE, -3744, 89, 97, 90, 153, 35, 98, white},
        {"+10 g, up and right", G_FORCE, 6240, 89, 97, 139, 70, 35, 98, white},
        {"AOA .0", ANGLE_OF_ATTACK, 32767, 209, 142, 195, 194, 194, 89, yellow},
        {"AOA 1.0", ANGLE_OF_ATTACK, 0, 209, 142, 194, 89, 195, 194, yellow},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The other needle halfway, out of the way.
        host.sim().set(G_FORCE, 2 * 624);
        host.sim().set(ANGLE_OF_ATTACK, 16383.5);
        const Tokens tokens = {{PANEL_POWER, 1}, {k.token, k.set}};
        const auto [tx, ty] = along(k.px, k.py, k.cx, k.cy, 25);
        EXPECT_TRUE(near(tokens, tx, ty, 1, k.colour)) << "on the ray to its calibration point";
        const auto [ox, oy] = along(k.px, k.py, k.other_x, k.other_y, 25);
        EXPECT_FALSE(near(tokens, ox, oy, 2, k.colour)) << "not towards another one";
    }
}

// At 0 the arrow's tail points at FR and its head down; the unnormalised
// differences near a full turn point the same way as their small cousins.
TEST_F(GAoaWindPicture, WindArrowHeadPointsAwayFromTheWind) {
    const struct {
        double direction, heading;
        int head_x, head_y;  // about 45 pixels from the centre (90, 239)
    } cases[] = {
        {0, 0, 90, 284},     // wind from ahead: head down
        {90, 0, 45, 239},    // from the right: head to the left
        {359, 0, 91, 284},   // almost a full turn
        {0, 359, 89, 284},   // -359: one degree short of a full turn back
        {45, 90, 122, 271},  // -45: tail 45 degrees left of FR, head down and right
    };
    for (const auto& k : cases) {
        EXPECT_TRUE(near({{PANEL_POWER, 1}, {WIND_DIRECTION, k.direction}, {HEADING_DEGREES, k.heading}}, k.head_x,
                         k.head_y, 3, green))
            << k.direction << " - " << k.heading;
    }
}

// Unpowered, nothing of the gauge shows.
TEST_F(GAoaWindPicture, UnpoweredItIsWhollyTransparent) {
    show({{PANEL_POWER, 0}, {WIND_SPEED, 10}});
    const Picture p(renderer.picture(gauge));
    EXPECT_EQ(p.width(), 214);
    EXPECT_EQ(p.height(), 310);
    int opaque = 0;
    for (int y = 0; y < 310; ++y) {
        for (int x = 0; x < 214; ++x) opaque += p.at(x, y).a != 0;
    }
    EXPECT_EQ(opaque, 0);
}

}  // namespace
