// Torvane_Altimeter through the host, as the simulator drives it: its
// records, its refresh table, both power conditions and the hold state, the
// readouts at their edges, the derived integers, the moving parts at and
// beyond their ranges, and the rendered column where the tape, the bars and
// the markers must meet their scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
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
using harness::Recorder;
using host::Json;

constexpr const char* kName = "Torvane_Altimeter";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr int kIntMin = std::numeric_limits<std::int32_t>::min();

using Tokens = std::initializer_list<std::pair<MODULE_VAR_ID, double>>;

// Elements by their number in the chain, counting from 1 like the table.
enum Element : int {
    kFace = 1, kTape, kGroundBar, kAltitudeMarker, kAltitude, kNegativeAltitude, kSelectedAltitude, kAltitudeOff,
    kHeight, kBarometric, kVsScale, kClimbBar, kDescentBar, kSelectedClimb, kSelectedLevel, kSelectedDescent,
    kVsOff, kClimb, kLevel, kDescent, kVsMarker,
};

// One altimeter on a panel, powered and holding altitude unless the tokens
// say otherwise.
class Altimeter : public ::testing::Test {
protected:
    Altimeter() : dir_({kName}), host_(dir_.path()), gauge_(host_.load(kName)) {}

    void show(Tokens tokens) {
        host_.sim().set(PANEL_POWER, 1.0);
        host_.sim().set(AUTOPILOT_ALTITUDE_HOLD, 1.0);
        for (const auto& [token, value] : tokens) host_.sim().set(token, value);
        host_.frame();
    }

    const host::ElementState& element(int number) const { return gauge_.element(number - 1); }
    std::string text(int number) const { return harness::text_of(gauge_, number - 1); }
    bool shown(int number) const { return !element(number).hidden(); }

    ModuleDir dir_;
    host::Host host_;
    host::Gauge& gauge_;
};

// ---------------------------------------------------------------------------
// Records

Json sources(int count) { return Json(std::vector<int>(count, 0)); }

Json common(const char* kind, Json bitmap, int x, int y) {
    return {{"kind", kind}, {"bitmap", bitmap}, {"pos", {x, y}}, {"offset", {0, 0}}, {"image_flags", 0x83}};
}

Json text_box(int x, int y, int width, int height, unsigned colour, int weight = 400) {
    Json j = common("string", nullptr, x, y);
    j.update({{"sources", sources(3)}, {"box", {width, height}}, {"color", colour}, {"bg_color", 0}, {"hl_color", 0},
              {"font", "Quartz"}, {"weight", weight}, {"charset", 1}});
    return j;
}

Json strip(unsigned bitmap, int x, int y, double min, double max) {
    Json j = common("moving_image", bitmap, x, y);
    j.update({{"sources", sources(2)}, {"window", bitmap + 1}, {"range_x", {0, 0}}, {"range_y", {min, max}}});
    return j;
}

constexpr unsigned kGreen = 0x00FF00, kMagenta = 0xFF00FF, kYellow = 0x00ECFF, kWhite = 0xFFFFFF;

TEST(AltimeterRecords, DescribeMatchesTheColumnsTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Torvane_Altimeter","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));
    EXPECT_EQ(d["mouse"], Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"Altimeter"},
                                          {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    const Json expected[] = {
        [] { Json j = common("static_image", 0x2500, 0, 0); j["sources"] = Json::array(); return j; }(),
        strip(0x100, 0, 0, 70160, -1500),
        strip(0x1200, 0, 38, 460, -460),
        strip(0x1400, 0, 38, 920, 0),
        text_box(30, 138, 150, 50, kGreen, 500),
        text_box(30, 138, 222, 50, kGreen, 500),
        text_box(9, 6, 243, 36, kMagenta),
        text_box(9, 6, 243, 36, kMagenta),
        text_box(0, 275, 180, 44, kYellow),
        text_box(9, 303, 171, 36, kWhite),
        [] { Json j = common("icon", 0x1600, 120, 0); j.update({{"sources", sources(1)}, {"images", 2}}); return j; }(),
        strip(0x1800, 141, 45, 0, 3000),
        strip(0x2000, 141, 155, -3000, 0),
        text_box(106, 6, 86, 36, kMagenta),
        text_box(106, 6, 86, 36, kMagenta),
        text_box(106, 6, 86, 36, kMagenta),
        text_box(106, 6, 86, 36, kMagenta),
        text_box(100, 278, 80, 36, kWhite),
        text_box(101, 278, 79, 36, kWhite),
        text_box(101, 278, 79, 36, kWhite),
        [] {
            Json j = common("slider", 0x2200, 131, 152);
            j.update({{"sources", sources(2)}, {"scale", {0, -0.0361666666666667}}});
            return j;
        }(),
    };
    ASSERT_EQ(d["elements"].size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        Json want = expected[k];
        want["i"] = k + 1;
        // Compared field by field, whatever order the keys were written in.
        EXPECT_EQ(nlohmann::json::parse(d["elements"][k].dump()), nlohmann::json::parse(want.dump()))
            << "element " << k + 1;
    }

    // Bitmaps: (id, width, height), all 8 bits deep. The tape is taller than
    // any panel.
    const std::vector<std::array<int, 3>> bitmaps = {
        {0x100, 75, 18342}, {0x101, 114, 310}, {0x1200, 75, 474}, {0x1201, 75, 236}, {0x1400, 21, 474},
        {0x1401, 21, 236},  {0x1600, 32, 275}, {0x1601, 3, 3},    {0x1800, 6, 220},  {0x1801, 6, 110},
        {0x2000, 6, 220},   {0x2001, 6, 110},  {0x2200, 21, 8},   {0x2500, 178, 330},
    };
    Json want = Json::array();
    for (const auto& [id, w, h] : bitmaps) want.push_back({{"id", id}, {"width", w}, {"height", h}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], want);
}

TEST_F(Altimeter, RefreshesItsElevenTokensInOrderAtEveryUpdate) {
    Recorder recorder;
    host_.set_observer(&recorder);
    show({});
    show({});
    host_.set_observer(nullptr);
    const std::vector<std::uint32_t> table = {
        PANEL_POWER,  ALTITUDE,  AUTOPILOT_SELECTED_ALTITUDE, AUTOPILOT_ALTITUDE_HOLD, BAROMETRIC_SETTING, TOKEN_75,
        TOKEN_275,    HEIGHT_ABOVE_GROUND, VERTICAL_SPEED,    TOKEN_119,               AUTOPILOT_SELECTED_VERTICAL_SPEED,
    };
    ASSERT_EQ(recorder.frames.size(), 2u);
    for (const auto& frame : recorder.frames) EXPECT_EQ(frame.lookups, table);
}

// ---------------------------------------------------------------------------
// Visibility

// Token 769 truncated is the power flag: powered at exactly 1, on at any
// value but 0. Token 108 at 1 is altitude hold; the target fields test it
// against 0. The rest of the state is fixed: 1000 feet, climbing at 600 feet
// per minute towards a selected vertical speed of +500. Each row gives, for
// elements 1 to 21, x where the element shows and . where it is hidden.
TEST_F(Altimeter, EachElementShowsOnItsOwnConditionOfPowerAndHold) {
    const struct {
        double power, hold;
        const char* shows;
        double scale_image;
    } cases[] = {
        //                      123456789012345678901
        {1, 1, /*           */ "xxxxx.x.xxxx.x...x..x", 0},
        {1, 0, /*           */ "xxx.x..xxxxx....xx...", 0},
        {1, 2, /*           */ "xxx.x.x.xxxx.....x...", 0},
        {1, 0.5, /*         */ "xxx.x.x.xxxx.....x...", 0},
        {1.5, 1, /*         */ "xxxxx.x.xxxx.x...x..x", 0},
        {0.999, 1, /*       */ "x.........x..........", 1},
        {0, 1, /*           */ "x.........x..........", 1},
        {0, 0, /*           */ "x.........x..........", 1},
        {0.5, 1, /*         */ "x.........x..........", 1},
        {2, 1, /*           */ "x.x.x.x.xxxx.........", 1},
        {2, 0, /*           */ "x.x.x...xxxx.........", 1},
        {2, 2, /*           */ "x.x.x.x.xxxx.........", 1},
        {-1, 1, /*          */ "x.x.x.x.xxxx.........", 1},
        {kNaN, 1, /*        */ "x.........x..........", 1},
        {1e300, 1, /*       */ "x.x.x.x.xxxx.........", 1},
    };
    for (const auto& c : cases) {
        show({{PANEL_POWER, c.power}, {AUTOPILOT_ALTITUDE_HOLD, c.hold}, {ALTITUDE, 1000},
              {VERTICAL_SPEED, 10}, {AUTOPILOT_SELECTED_VERTICAL_SPEED, 500}});
        SCOPED_TRACE(testing::Message() << "token 769 = " << c.power << ", token 108 = " << c.hold);
        ASSERT_EQ(std::strlen(c.shows), 21u);
        for (int n = 1; n <= 21; ++n) {
            EXPECT_EQ(shown(n), c.shows[n - 1] == 'x') << "element " << n;
            EXPECT_EQ(element(n).bright(), n != kFace) << "element " << n;
        }
        EXPECT_EQ(element(kVsScale).values[0], c.scale_image) << "the scale's marks, or the blank image";
    }
}

// The altitude's two readouts share a box: one of them shows, whatever the
// altitude, while the display is on.
TEST_F(Altimeter, AltitudeShowsInTheReadoutForItsSign) {
    const struct {
        double altitude;
        int readout;
        const char* text;
    } cases[] = {
        {850, kAltitude, "00850"},       {0, kAltitude, "00000"},           {-0.0, kAltitude, "00000"},
        {99999, kAltitude, "99999"},     {100000, kAltitude, "99999"},      {99998.6, kAltitude, "99999"},
        {1e300, kAltitude, "99999"},     {kNaN, kAltitude, "  nan"},        {35000.4, kAltitude, "35000"},
        {-0.01, kNegativeAltitude, "-0000"}, {-50, kNegativeAltitude, "-0050"}, {-1800, kNegativeAltitude, "-1800"},
        {-123456, kNegativeAltitude, "-123456"}, {-1e300, kNegativeAltitude, " -inf"},
    };
    for (const auto& c : cases) {
        show({{ALTITUDE, c.altitude}});
        SCOPED_TRACE(testing::Message() << "altitude " << c.altitude);
        const int other = c.readout == kAltitude ? kNegativeAltitude : kAltitude;
        EXPECT_TRUE(shown(c.readout));
        EXPECT_FALSE(shown(other));
        EXPECT_EQ(text(c.readout), c.text);
    }
}

// The targets show while altitude hold is on; the readouts narrow their
// values first, so 0.5 above a whole number may round either way.
TEST_F(Altimeter, TargetsShowTheSelectedValuesWhileHoldingAltitude) {
    const struct {
        double selected_altitude;
        const char* altitude_text;
        double selected_vs;
        int vs_readout;
        const char* vs_text;
    } cases[] = {
        {35000, "35000", 1500, kSelectedClimb, "+1500"},
        {500, "00500", 0, kSelectedLevel, "+0000"},
        {-100, "00000", -0.0, kSelectedLevel, "+0000"},
        {99999, "99999", -700, kSelectedDescent, "-0700"},
        {123456, "99999", 0.4, kSelectedClimb, "+0000"},
        {1e300, "99999", -0.4, kSelectedDescent, "-0000"},
        {kNaN, "  nan", 99999, kSelectedClimb, "+99999"},
        {0, "00000", -1e300, kSelectedDescent, " -inf"},
    };
    for (const auto& c : cases) {
        show({{AUTOPILOT_SELECTED_ALTITUDE, c.selected_altitude}, {AUTOPILOT_SELECTED_VERTICAL_SPEED, c.selected_vs}});
        SCOPED_TRACE(testing::Message() << "selected " << c.selected_altitude << " ft, " << c.selected_vs << " fpm");
        EXPECT_TRUE(shown(kSelectedAltitude));
        EXPECT_EQ(text(kSelectedAltitude), c.altitude_text);
        for (const int n : {kSelectedClimb, kSelectedLevel, kSelectedDescent}) {
            EXPECT_EQ(shown(n), n == c.vs_readout) << "element " << n;
        }
        EXPECT_EQ(text(c.vs_readout), c.vs_text);
        EXPECT_FALSE(shown(kAltitudeOff));
        EXPECT_FALSE(shown(kVsOff));
    }
}

TEST_F(Altimeter, OffCaptionsKeepTheirNumberBeyondTheBox) {
    show({{AUTOPILOT_ALTITUDE_HOLD, 0}});
    EXPECT_EQ(text(kAltitudeOff), " OFF" + std::string(45, ' ') + "0");
    EXPECT_EQ(text(kVsOff), " OFF" + std::string(30, ' ') + "0");
    EXPECT_TRUE(shown(kAltitudeOff));
    EXPECT_TRUE(shown(kVsOff));
    EXPECT_FALSE(shown(kSelectedAltitude));
    EXPECT_FALSE(shown(kAltitudeMarker));
    EXPECT_FALSE(shown(kVsMarker));
}

TEST_F(Altimeter, BarometricSettingNarrowsAndShowsTwoDecimals) {
    const std::pair<double, const char*> cases[] = {
        {29.92, "29.92"}, {1013.25, "1013.25"}, {0.125, "00.12"}, {0.005, "00.00"} /* narrowed to 0.0049999999 */, {-1, "-1.00"}, {kNaN, "  nan"},
    };
    for (const auto& [setting, shown_text] : cases) {
        show({{BAROMETRIC_SETTING, setting}});
        EXPECT_EQ(text(kBarometric), shown_text) << setting;
        EXPECT_TRUE(shown(kBarometric));
    }
}

// ---------------------------------------------------------------------------
// The derived integers

// Height above ground: 3.28084 feet per metre less 5 feet, truncated toward
// zero; shown from 0 up. Beyond the 32-bit range it saturates, and a value
// that is not a number gives 0.
TEST_F(Altimeter, HeightAboveGroundIsWholeFeetFiveBelowTheSensor) {
    const struct {
        double metres;
        const char* text;
        double ground_bar;
    } cases[] = {
        {0, "00000", 0},           // -5 feet on the ground: shown as 0, the ground on the centre line
        {1.524, "00000", 0},       // 5.0000002 feet - 5
        {1.83, "00001", 1},        // 6.0039 - 5
        {100, "00323", 323},       // 328.084 - 5
        {141.7, "00459", 459},     // 464.895 - 5
        {306.324, "01000", 460},   // 1005.0 - 5: the ground pinned out of view
        {-10, "00000", 0},         // below the ground: -37.8 truncated toward zero, shown as 0
        {1e9, "2147483647", 460},  // saturates
        {kInf, "2147483647", 460},
        {-kInf, "00000", 0},
        {kNaN, "00000", 0},
    };
    for (const auto& c : cases) {
        show({{HEIGHT_ABOVE_GROUND, c.metres}});
        SCOPED_TRACE(testing::Message() << c.metres << " m");
        EXPECT_EQ(text(kHeight), c.text);
        EXPECT_EQ(element(kGroundBar).values[1], c.ground_bar);
        EXPECT_EQ(element(kGroundBar).values[0], 0) << "the bar moves only vertically";
    }
}

// Vertical speed: 60 times feet per second, truncated toward zero, so that
// anything slower than a foot a minute reads exactly 0 and shows both bars,
// empty. Each sign has its own readout.
TEST_F(Altimeter, VerticalSpeedIsWholeFeetPerMinuteInTheReadoutForItsSign) {
    const struct {
        double feet_per_second;
        int readout;
        const char* text;
        bool climb_bar, descent_bar;
        double climb_value, descent_value;
    } cases[] = {
        {-1, kDescent, "-00060", false, true, -60, -60},
        {-0.01, kLevel, " 00000", true, true, 0, 0},
        {0, kLevel, " 00000", true, true, 0, 0},
        {0.01, kLevel, " 00000", true, true, 0, 0},
        {1, kClimb, "+00060", true, false, 60, 60},
        {25, kClimb, "+01500", true, false, 1500, 1500},
        {-25, kDescent, "-01500", false, true, -1500, -1500},
        {50, kClimb, "+03000", true, false, 3000, 3000},
        {100, kClimb, "+06000", true, false, 3000, 6000},
        {-100, kDescent, "-06000", false, true, -6000, -3000},
        {35791394, kClimb, "+2147483640", true, false, 3000, 2147483640},
        {35791395, kClimb, "+2147483647", true, false, 3000, kIntMax},  // 2147483700 saturates
        {kInf, kClimb, "+2147483647", true, false, 3000, kIntMax},
        {-kInf, kDescent, "-2147483648", false, true, kIntMin, -3000},
        {-1e300, kDescent, "-2147483648", false, true, kIntMin, -3000},
        {kNaN, kLevel, " 00000", true, true, 0, 0},
    };
    for (const auto& c : cases) {
        show({{VERTICAL_SPEED, c.feet_per_second}});
        SCOPED_TRACE(testing::Message() << c.feet_per_second << " ft/s");
        for (const int n : {kClimb, kLevel, kDescent}) EXPECT_EQ(shown(n), n == c.readout) << "element " << n;
        EXPECT_EQ(text(c.readout), c.text);
        EXPECT_EQ(shown(kClimbBar), c.climb_bar);
        EXPECT_EQ(shown(kDescentBar), c.descent_bar);
        EXPECT_EQ(element(kClimbBar).values[1], c.climb_value);
        EXPECT_EQ(element(kDescentBar).values[1], c.descent_value);
    }
}

// The first draw after loading clears the power flag and both integers; the
// next update derives them again. The callbacks are called here as the host
// would call them between that draw and the next update.
TEST_F(Altimeter, FirstDrawClearsThePowerFlagAndTheDerivedIntegers) {
    show({{VERTICAL_SPEED, 10}, {HEIGHT_ABOVE_GROUND, 100}});
    EXPECT_EQ(element(kVsScale).values[0], 0) << "the update before the first draw powered the display";
    EXPECT_EQ(element(kGroundBar).values[1], 323);
    EXPECT_EQ(element(kClimbBar).values[1], 600);

    const auto& chain = gauge_.module().chain();
    auto* scale = reinterpret_cast<ELEMENT_ICON*>(chain[kVsScale - 1].header);
    auto* ground = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(chain[kGroundBar - 1].header);
    auto* climb = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(chain[kClimbBar - 1].header);
    EXPECT_EQ(scale->update_cb(scale), 1) << "the power flag is 0 after the first draw";
    EXPECT_EQ(ground->update_y_cb(ground), 0) << "height above ground is 0";
    EXPECT_EQ(climb->update_y_cb(climb), 0) << "vertical speed is 0";

    show({});
    EXPECT_EQ(element(kVsScale).values[0], 0);
    EXPECT_EQ(element(kGroundBar).values[1], 323);
    EXPECT_EQ(element(kClimbBar).values[1], 600);
    EXPECT_EQ(scale->update_cb(scale), 0) << "a later draw resets nothing";
}

// ---------------------------------------------------------------------------
// Moving parts

TEST_F(Altimeter, TapeMarkersAndBarsStopAtTheirLimits) {
    const struct {
        const char* what;
        Tokens tokens;
        int element;
        double value;
    } cases[] = {
        {"tape at 0", {{ALTITUDE, 0}}, kTape, 0},
        {"tape at 35000", {{ALTITUDE, 35000}}, kTape, 35000},
        {"tape at its top label", {{ALTITUDE, 70600}}, kTape, 70600},
        {"tape beyond its top", {{ALTITUDE, 100000}}, kTape, 70600},
        {"tape at its bottom label", {{ALTITUDE, -2000}}, kTape, -2000},
        {"tape beyond its bottom", {{ALTITUDE, -5000}}, kTape, -2000},
        {"marker on the altitude", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, 10000}}, kAltitudeMarker, 460},
        {"marker 100 ft above", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, 10100}}, kAltitudeMarker, 360},
        {"marker 460 ft above", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, 10460}}, kAltitudeMarker, 0},
        {"marker far above", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, 35000}}, kAltitudeMarker, 0},
        {"marker 460 ft below", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, 9540}}, kAltitudeMarker, 920},
        {"marker far below", {{ALTITUDE, 10000}, {AUTOPILOT_SELECTED_ALTITUDE, -10000}}, kAltitudeMarker, 920},
        {"vs marker at 0", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 0}}, kVsMarker, 0},
        {"vs marker at +1500", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 1500}}, kVsMarker, 1500},
        {"vs marker at +3000", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 3000}}, kVsMarker, 3000},
        {"vs marker beyond +3000", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 4500}}, kVsMarker, 3000},
        {"vs marker at -3000", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, -3000}}, kVsMarker, -3000},
        {"vs marker beyond -3000", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, -1e300}}, kVsMarker, -3000},
    };
    for (const auto& c : cases) {
        show(c.tokens);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(element(c.element).values[1], c.value);
        EXPECT_EQ(element(c.element).values[0], 0) << "no part moves sideways";
        EXPECT_TRUE(shown(c.element));
    }
    show({{ALTITUDE, kNaN}});
    EXPECT_TRUE(std::isnan(element(kTape).values[1])) << "not a number passes the clamp to the host";
}

// ---------------------------------------------------------------------------
// Pictures

using harness::Picture;
using harness::Rgba;

bool white(const Rgba& p) { return p.a > 200 && p.r > 200 && p.g > 200 && p.b > 200; }
bool light(const Rgba& p) { return p.a > 200 && p.r > 150 && p.g > 150 && p.b > 150; }
bool magenta(const Rgba& p) { return p.a > 200 && p.r > 200 && p.g < 80 && p.b > 200; }
bool yellow(const Rgba& p) { return p.a > 200 && p.r > 200 && p.g > 170 && p.b < 80; }
bool green(const Rgba& p) { return p.a > 200 && p.g > 150 && p.r < 120 && p.b < 120; }
bool sky(const Rgba& p) { return p.a > 200 && p.b > p.r + 40; }
bool earth(const Rgba& p) { return p.a > 200 && p.r > p.b + 30; }

class AltimeterPicture : public Altimeter {
protected:
    // The ground far below unless the tokens say otherwise.
    Picture draw(Tokens tokens, host::render::Options options = {}) {
        host_.sim().set(HEIGHT_ABOVE_GROUND, 1000);
        show(tokens);
        return Picture(renderer_.picture(gauge_, options));
    }
    host::render::Renderer renderer_;
};

constexpr double kCentreLine = 155;                    // of the tape's window
constexpr double kPixelsPerFoot = 18032.0 / 71660.0;   // the tape's travel over its range

// The tape's ticks, every 100 feet, lie where the altitude at the centre line
// puts them; at a whole hundred one of them is on the centre line, beside
// the pointer and through the readout's digits.
TEST_F(AltimeterPicture, TapeShowsTheReadoutsAltitudeOnItsCentreLine) {
    for (const double altitude : {0.0, 850.0, 10000.0, 35000.0}) {
        SCOPED_TRACE(testing::Message() << altitude << " ft");
        const Picture p = draw({{ALTITUDE, altitude}, {AUTOPILOT_ALTITUDE_HOLD, 0}});
        const std::vector<double> ticks = p.runs(3, 40, 272, white);
        ASSERT_GE(ticks.size(), 8u);
        for (const double centre : ticks) {
            const double feet = altitude + (kCentreLine - centre) / kPixelsPerFoot;  // the tick's value
            const double off_hundred = feet - 100 * std::round(feet / 100);
            EXPECT_LE(std::abs(off_hundred) * kPixelsPerFoot, 0.75) << "a tick at row " << centre << " reads " << feet;
        }
        const bool whole_hundred = std::fmod(altitude, 100) == 0;
        const bool on_centre = std::any_of(ticks.begin(), ticks.end(), [](double c) { return std::abs(c - kCentreLine) <= 0.5; });
        EXPECT_EQ(on_centre, whole_hundred);

        // The readout's digits reach across the centre line, right of the pointer.
        int top = 1000, bottom = -1;
        for (int y = 139; y <= 188; ++y) {
            for (int x = 28; x < 125; ++x) {
                if (green(p.at(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        EXPECT_LT(top, kCentreLine - 3) << "the digits' top row";
        EXPECT_GT(bottom, kCentreLine + 3) << "the digits' bottom row";
    }
}

// Sky above 0 feet, earth below: at 0 their boundary is the centre line.
TEST_F(AltimeterPicture, TapeTurnsFromSkyToEarthAtZeroFeet) {
    const Picture at_zero = draw({{ALTITUDE, 0}, {AUTOPILOT_ALTITUDE_HOLD, 0}});
    EXPECT_TRUE(sky(at_zero.at(18, 153)));
    EXPECT_TRUE(earth(at_zero.at(18, 157)));
    // 400 feet up the boundary is 100.6 rows below the centre line.
    const Picture climbing = draw({{ALTITUDE, 400}, {AUTOPILOT_ALTITUDE_HOLD, 0}});
    EXPECT_TRUE(sky(climbing.at(18, 254)));
    EXPECT_TRUE(earth(climbing.at(18, 257)));
}

// The moving parts against the places their scales give: the ground's top
// edge, the selected-altitude marker's centre, the bars' white and the
// selected vertical speed's marker.
TEST_F(AltimeterPicture, BarsAndMarkersMeetTheirScales) {
    const double ground_per_foot = 119.0 / 460.0;  // the ground bar's travel over its range
    struct Case {
        const char* what;
        Tokens tokens;
        int column;
        bool (*colour)(const Rgba&);
        int from, to;
        double first, last;  // the first and last matching rows expected, within 1 (a last of 0: not checked)
    };
    const Case cases[] = {
        // The ground: its top edge on the ground window's centre line (y = 156) at 0 feet,
        // seen between the marker and the readout's pointer.
        {"ground at 0 ft", {{HEIGHT_ABOVE_GROUND, 0}}, 19, yellow, 38, 273, 156, 0},
        {"ground at 100 ft", {{HEIGHT_ABOVE_GROUND, 105 / 3.28084}}, 19, yellow, 38, 273, 156 + 100 * ground_per_foot, 0},
        {"ground at 460 ft", {{HEIGHT_ABOVE_GROUND, 465 / 3.28084}}, 19, yellow, 38, 273, -1, 0},
        // The marker 19 rows high round the selected altitude.
        {"marker on the altitude", {{ALTITUDE, 5000}, {AUTOPILOT_SELECTED_ALTITUDE, 5000}}, 5, magenta, 38, 273,
         156 - 9, 156 + 8},
        {"marker 200 ft above", {{ALTITUDE, 5000}, {AUTOPILOT_SELECTED_ALTITUDE, 5200}}, 5, magenta, 38, 273,
         156 - 200 * ground_per_foot - 9, 156 - 200 * ground_per_foot + 8},
        // The bars: 110 rows at 3000 feet per minute from the zero line (the
        // selected vertical speed's marker hidden).
        {"climb 1500", {{VERTICAL_SPEED, 25}, {AUTOPILOT_ALTITUDE_HOLD, 0}}, 143, white, 40, 270, 155 - 55, 154},
        {"climb 3000", {{VERTICAL_SPEED, 50}, {AUTOPILOT_ALTITUDE_HOLD, 0}}, 143, white, 40, 270, 45, 154},
        {"descent 1500", {{VERTICAL_SPEED, -25}, {AUTOPILOT_ALTITUDE_HOLD, 0}}, 143, white, 40, 270, 155, 154 + 55},
        {"descent beyond 3000", {{VERTICAL_SPEED, -80}, {AUTOPILOT_ALTITUDE_HOLD, 0}}, 143, white, 40, 270, 155, 264},
        // The selected vertical speed: four rows round the zero line, 108.5 rows up at 3000.
        {"selected 0", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 0}}, 134, magenta, 40, 270, 153, 156},
        {"selected 3000", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, 3000}}, 134, magenta, 40, 270, 153 - 108.5, 156 - 108.5},
        {"selected -1500", {{AUTOPILOT_SELECTED_VERTICAL_SPEED, -1500}}, 134, magenta, 40, 270, 153 + 54.25, 156 + 54.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const MODULE_VAR_ID token : {ALTITUDE, AUTOPILOT_SELECTED_ALTITUDE, VERTICAL_SPEED,
                                          AUTOPILOT_SELECTED_VERTICAL_SPEED}) {
            host_.sim().set(token, 0);
        }
        const Picture p = draw(c.tokens);
        std::vector<int> rows;
        for (int y = c.from; y <= c.to; ++y) {
            if (c.colour(p.at(c.column, y))) rows.push_back(y);
        }
        if (c.first < 0) {
            EXPECT_TRUE(rows.empty()) << rows.size() << " rows";
            continue;
        }
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(std::abs(rows.front() - c.first), 1.0) << "first row " << rows.front();
        if (c.last > 0) {
            EXPECT_LE(std::abs(rows.back() - c.last), 1.0) << "last row " << rows.back();
        }
    }
}

// The vertical-speed scale's marks at each thousand, where the bars reach.
TEST_F(AltimeterPicture, ScaleMarksTheThousandsWhereTheBarsReach) {
    const Picture p = draw({{VERTICAL_SPEED, 0}, {AUTOPILOT_ALTITUDE_HOLD, 0}});
    const std::vector<double> marks = p.runs(133, 40, 270, light);
    std::vector<double> expected;
    for (int k = 3; k >= -3; --k) expected.push_back(kCentreLine - k * 110.0 / 3);
    ASSERT_EQ(marks.size(), expected.size());
    for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_LE(std::abs(marks[i] - expected[i]), 1.0) << marks[i];
}

// The OFF captions' boxes reach past the face (to x = 252 and 192); in a
// panel that overhang is drawn, and their spaces must push the number out of
// it. The level vertical speed's leading space keeps its digits in the
// columns of a climb's.
TEST_F(AltimeterPicture, OffCaptionsShowNothingBeyondTheirCaption) {
    show({{AUTOPILOT_ALTITUDE_HOLD, 0}, {VERTICAL_SPEED, 0}});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 340);
    cairo_t* cr = cairo_create(surface);
    renderer_.draw(cr, gauge_);
    cairo_destroy(cr);
    const Picture p(surface);
    std::vector<int> caption_columns;
    for (int x = 0; x < 260; ++x) {
        for (int y = 6; y < 42; ++y) {
            if (magenta(p.at(x, y))) {
                caption_columns.push_back(x);
                break;
            }
        }
    }
    ASSERT_FALSE(caption_columns.empty());
    const auto beyond = std::find_if(caption_columns.begin(), caption_columns.end(), [](int x) { return x >= 178; });
    EXPECT_EQ(beyond, caption_columns.end()) << "magenta at x = " << *beyond;
    const auto between = std::find_if(caption_columns.begin(), caption_columns.end(), [](int x) { return x >= 70 && x < 106; });
    EXPECT_EQ(between, caption_columns.end()) << "the altitude caption's number at x = " << *between;
}

// The tape's labelled extent: a figure centred on the rows of 70600 at the
// top and of -2000 at the bottom, none beyond, and the sky meeting the earth
// on the row of 0 feet.
TEST(AltimeterArt, TapeIsLabelledFromItsTopFigureDownToItsBottomOne) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    const auto tape = std::find_if(bitmaps.begin(), bitmaps.end(), [](const host::Bitmap& b) { return b.id == 0x100; });
    ASSERT_NE(tape, bitmaps.end());
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &tape->rgb[(std::size_t(y) * tape->width + x) * 3];
        return Rgba{p[0], p[1], p[2], 255};
    };
    // The strip's row that shows at the window's centre line for a value.
    auto row = [](double feet) { return kCentreLine + (70160 - feet) * kPixelsPerFoot; };
    auto ink_rows = [&](double from, double to) {
        std::vector<int> rows;
        for (int y = std::max(0, int(from)); y <= std::min(tape->height - 1, int(to)); ++y) {
            for (int x = 25; x < 75; ++x) {
                if (white(pixel(x, y))) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    };
    for (const double figure : {70600.0, -2000.0, 35000.0}) {
        const std::vector<int> rows = ink_rows(row(figure) - 12, row(figure) + 12);
        ASSERT_FALSE(rows.empty()) << figure;
        EXPECT_LE(std::abs((rows.front() + rows.back() + 1) / 2.0 - row(figure)), 1.0) << figure;
    }
    EXPECT_TRUE(ink_rows(0, row(70600) - 12).empty()) << "nothing above the top figure";
    EXPECT_TRUE(ink_rows(row(-2000) + 12, tape->height).empty()) << "nothing below the bottom figure";
    EXPECT_TRUE(ink_rows(row(35100) - 5, row(35100) + 5).empty()) << "figures every 200 feet only";
    const int zero = int(std::lround(row(0)));
    EXPECT_TRUE(sky(pixel(20, zero - 1)));
    EXPECT_TRUE(earth(pixel(20, zero)));
}

// Unpowered, only the face shows: the blank scale image draws nothing.
TEST_F(AltimeterPicture, UnpoweredShowsTheBareFaceDayAndNight) {
    for (const bool night : {false, true}) {
        const Picture p = draw({{PANEL_POWER, 0}, {ALTITUDE, 850}, {VERTICAL_SPEED, 10}}, {.night = night});
        const Rgba corner = p.at(0, 0);
        int differ = 0;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                const Rgba q = p.at(x, y);
                differ += q.r != corner.r || q.g != corner.g || q.b != corner.b || q.a != corner.a;
            }
        }
        EXPECT_EQ(differ, 0) << (night ? "night" : "day");
        EXPECT_EQ(corner.a, 255) << "the face is opaque";
    }
}

}  // namespace
