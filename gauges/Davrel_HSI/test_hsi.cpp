// Davrel_HSI through the host, driven as the simulator drives it: its
// records, the flags and visibility rules, the pointer and sprite values, the
// readouts and labels, the click, and the pictures it draws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/events.h"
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
using host::MouseKind;

constexpr const char* kName = "Davrel_HSI";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// Draw indices in the chain.
enum : std::size_t {
    kBackground, kCard, kHeadingMarker, kLubber, kAdf, kGpsTrack, kVor2, kHeading, kCoursePointer, kCrs, kDtk,
    kVorBar, kGpsBar, kHdg, kHdgOff, kVor1Title, kVor1Number, kGpsTitle, kNm1, kVor1Distance, kGpsDistance, kKt1,
    kVor1Speed, kGpsSpeed, kMin1, kVor1Time, kGpsTime, kAdfLabel, kGpsTrkLabel, kVor2Title, kVor2Number, kNm2,
    kVor2Distance, kKt2, kVor2Speed, kMin2, kVor2Time, kMarkers, kVor1DistanceDashes, kVor1SpeedDashes,
    kVor1TimeDashes, kVor2DistanceDashes, kVor2SpeedDashes, kVor2TimeDashes, kElementCount,
};

// Inside the one click area, (189, 407) to (224, 440), below the background.
constexpr PIXPOINT kClickArea{205, 420};

using Tokens = std::initializer_list<std::pair<MODULE_VAR_ID, double>>;

// ---------------------------------------------------------------------------
// Records

TEST(HsiRecords, DescribeMatchesThePanelTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Davrel_HSI","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));

    // Needles: bitmap, pivot offset and calibration end value (0 at (286, 51),
    // the end value at (285, 51)), all about (286, 166).
    const std::map<std::size_t, std::tuple<unsigned, int, int, double>> needles = {
        {kCard, {0x3300, 118, 116, 359}},  {kHeadingMarker, {0x1400, 0, 22, 359}}, {kAdf, {0x3400, 115, 12, 360}},
        {kGpsTrack, {0x3500, 115, 12, 360}}, {kVor2, {0x3600, 110, 13, 359}}, {kCoursePointer, {0x3700, 72, 62, 359}},
    };
    // Strings: position and colour; every box is 36 high and ends at x = 432.
    const std::map<std::size_t, std::tuple<int, int, unsigned>> strings = {
        {kHeading, {268, 0, 0xFFFFFF}},    {kCrs, {142, 0, 0x00FF00}},         {kDtk, {142, 0, 0x00FF00}},
        {kHdg, {15, 0, 0xFF00FF}},         {kHdgOff, {15, 0, 0xFF00FF}},       {kVor1Title, {15, 40, 0x00FF00}},
        {kVor1Number, {66, 40, 0x00FF00}}, {kGpsTitle, {15, 40, 0x00FF00}},    {kNm1, {15, 65, 0x00FF00}},
        {kVor1Distance, {66, 65, 0x00FF00}}, {kGpsDistance, {66, 65, 0x00FF00}}, {kKt1, {15, 90, 0x00FF00}},
        {kVor1Speed, {66, 90, 0x00FF00}},  {kGpsSpeed, {66, 90, 0x00FF00}},    {kMin1, {15, 115, 0x00FF00}},
        {kVor1Time, {66, 115, 0x00FF00}},  {kGpsTime, {66, 115, 0x00FF00}},    {kAdfLabel, {15, 155, 0x00ECFF}},
        {kGpsTrkLabel, {15, 155, 0x00ECFF}}, {kVor2Title, {15, 195, 0xFF8700}}, {kVor2Number, {66, 195, 0xFF8700}},
        {kNm2, {15, 220, 0xFF8700}},       {kVor2Distance, {66, 220, 0xFF8700}}, {kKt2, {15, 245, 0xFF8700}},
        {kVor2Speed, {66, 245, 0xFF8700}}, {kMin2, {15, 270, 0xFF8700}},       {kVor2Time, {66, 270, 0xFF8700}},
        {kVor1DistanceDashes, {66, 65, 0x00FF00}}, {kVor1SpeedDashes, {66, 90, 0x00FF00}},
        {kVor1TimeDashes, {66, 115, 0x00FF00}},    {kVor2DistanceDashes, {63, 220, 0xFF8700}},
        {kVor2SpeedDashes, {66, 245, 0xFF8700}},   {kVor2TimeDashes, {66, 270, 0xFF8700}},
    };

    const Json& elements = d["elements"];
    ASSERT_EQ(elements.size(), std::size_t{kElementCount});
    EXPECT_EQ(elements[kBackground], Json::parse(R"({"i":1,"kind":"static_image","bitmap":12800,"pos":[0,0],
                                                    "offset":[0,0],"image_flags":131,"sources":[]})"));
    for (std::size_t i = 1; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const Json& e = elements[i];
        EXPECT_EQ(e["image_flags"], 0x83);
        if (const auto n = needles.find(i); n != needles.end()) {
            const auto& [bitmap, ox, oy, end] = n->second;
            EXPECT_EQ(e["kind"], "needle");
            EXPECT_EQ(e["bitmap"], bitmap);
            EXPECT_EQ(e["pos"], Json::array({286, 166}));
            EXPECT_EQ(e["offset"], Json::array({ox, oy}));
            EXPECT_EQ(e["sources"], Json::array({0}));
            EXPECT_EQ(e["calibration"], Json::array({Json::array({0, 286, 51}), Json::array({end, 285, 51})}));
        } else if (const auto s = strings.find(i); s != strings.end()) {
            const auto& [x, y, colour] = s->second;
            EXPECT_EQ(e["kind"], "string");
            EXPECT_EQ(e["pos"], Json::array({x, y}));
            EXPECT_EQ(e["offset"], Json::array({0, 0}));
            EXPECT_EQ(e["sources"], Json::array({0, 0, 0}));
            EXPECT_EQ(e["box"], Json::array({432 - x, 36}));
            EXPECT_EQ(e["color"], colour);
            EXPECT_EQ(e["bg_color"], 0);
            EXPECT_EQ(e["hl_color"], 0);
            EXPECT_EQ(e["font"], "Quartz");
            EXPECT_EQ(e["weight"], 400);
            EXPECT_EQ(e["charset"], 1);
        }
    }
    EXPECT_EQ(elements[kLubber], Json::parse(R"({"i":4,"kind":"icon","bitmap":6144,"pos":[143,26],"offset":[0,0],
                                                "image_flags":131,"sources":[0],"images":2})"));
    EXPECT_EQ(elements[kMarkers], Json::parse(R"({"i":38,"kind":"icon","bitmap":10240,"pos":[326,4],"offset":[0,0],
                                                 "image_flags":131,"sources":[0],"images":4})"));
    // Both deviation bars: the texture's centre on (286, 166), x fixed, 60
    // pixels for full deflection, the rotation turned round.
    EXPECT_EQ(elements[kVorBar], Json::parse(R"({"i":12,"kind":"sprite","bitmap":256,"pos":[0,0],"offset":[286,166],
                                                "image_flags":131,"sources":[0,0,0],"window":257,
                                                "scale":[0,-0.47244094488189,-1]})"));
    EXPECT_EQ(elements[kGpsBar], Json::parse(R"({"i":13,"kind":"sprite","bitmap":4608,"pos":[0,0],"offset":[286,166],
                                                "image_flags":131,"sources":[0,0,0],"window":4609,
                                                "scale":[0,-0.02,-1]})"));

    EXPECT_EQ(d["mouse"], Json::parse(R"([
        {"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"HSI"},
        {"type":"child","box":[189,407,36,34],"cursor":5,"flags":536870912},
        {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    const std::vector<std::tuple<unsigned, int, int>> bitmaps = {
        {0x100, 416, 416}, {0x101, 430, 310}, {0x1200, 416, 416}, {0x1201, 430, 310}, {0x1400, 138, 45},
        {0x1800, 289, 282}, {0x1801, 4, 4},   {0x2800, 97, 39},    {0x2801, 97, 39},   {0x2802, 97, 39},
        {0x2803, 97, 39},  {0x3200, 430, 310}, {0x3300, 238, 236}, {0x3400, 232, 25},  {0x3500, 232, 25},
        {0x3600, 222, 27}, {0x3700, 146, 125},
    };
    Json want = Json::array();
    for (const auto& [id, w, h] : bitmaps) want.push_back({{"id", id}, {"width", w}, {"height", h}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], want);
}

// ---------------------------------------------------------------------------
// The gauge running in the host. The model is off unless a test turns it on,
// so that tokens stay as the test sets them and only the module acts.

class Hsi : public ::testing::Test {
protected:
    Hsi() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
        set({{PANEL_POWER, 1}, {SECOND_SUPPLY, 1}});
        host.frame();  // past the first draw's reset
    }

    void set(Tokens tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
    }
    void show(Tokens tokens) {
        set(tokens);
        host.frame();
    }

    bool shown(std::size_t i) const { return !gauge.element(i).hidden(); }
    double value(std::size_t i, std::size_t axis = 0) const { return gauge.element(i).values[axis]; }
    std::string text(std::size_t i) const { return harness::text_of(gauge, i); }

    ModuleDir dir_;
    host::Host host;
    Recorder recorder;
    host::Gauge& gauge;
};

TEST_F(Hsi, RefreshesItsTwentyNineTokensInOrderAtEveryUpdate) {
    host.frame();
    host.frame();
    ASSERT_EQ(recorder.frames.size(), 3u) << "the fixture's first frame and these two";
    const std::vector<std::uint32_t> table = {86, 769, 84, 854, 107, 31, 32, 22, 39, 50, 35, 36, 59, 41, 40,
                                              773, 44, 848, 20, 58, 49, 835, 832, 0, 834, 836, 837, 354, 106};
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, table);
}

// The power flag, the second one and the two dash flags, all from this
// update's values: the dash flags see both power flags already derived. What
// each shows: the card needs the first flag non-zero, the lubber marks it
// equal to 1, the course pointer both non-zero, the dashes and "HDG OFF" both
// equal to 1 (and "HDG OFF" token 773 exactly 1). Truncation saturates.
TEST_F(Hsi, FlagsFollowBothSuppliesWithinTheSameUpdate) {
    const struct {
        double power, second, nav1, nav2, input;
        bool card;
        double lubber;
        bool pointer, dashes1, dashes2, hdg_off;
    } cases[] = {
        {1, 1, 0, 0, 0, true, 0, true, true, true, true},
        {1, 1, 1, 1, 0, true, 0, true, false, false, true},
        {1, 0, 0, 0, 0, true, 0, false, false, false, false},    // the card alone
        {0, 1, 0, 0, 0, false, 1, false, false, false, false},   // dark, the lubber icon blank
        {0.5, 1, 0, 0, 0, false, 1, false, false, false, false},
        {2, 1, 0, 0, 0, true, 1, true, false, false, false},     // non-zero counts, 1 is needed for the rest
        {1.9, 1, 0, 0, 0, true, 0, true, true, true, true},      // truncated to 1
        {-1, 1, 0, 0, 0, true, 1, true, false, false, false},
        {1, 2, 0, 0, 0, true, 0, true, false, false, false},
        {1, 1.5, 0, 0, 0, true, 0, true, true, true, false},     // flag 1, but token 773 is not 1.0
        {1, -0.5, 0, 0, 0, true, 0, false, false, false, false},
        {3e9, 1, 0, 0, 0, true, 1, true, false, false, false},   // saturates high
        {-3e9, 1, 0, 0, 0, true, 1, true, false, false, false},  // saturates low
        {kNaN, 1, 0, 0, 0, false, 1, false, false, false, false},
        {1, 3e9, 0, 0, 0, true, 0, true, false, false, false},
        {1, kNaN, 0, 0, 0, true, 0, false, false, false, false},
        {1, 1, 0, 0, 1, true, 0, true, false, true, true},       // GPS input: no VOR 1 dashes
        {1, 1, 0, 0, 2, true, 0, true, false, true, true},
        {1, 1, 0, 0, -0.0, true, 0, true, true, true, true},
        {1, 1, -1, 0.5, 0, true, 0, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("769 " + std::to_string(c.power) + ", 773 " + std::to_string(c.second) + ", 49 " +
                     std::to_string(c.nav1) + ", 58 " + std::to_string(c.nav2) + ", 848 " + std::to_string(c.input));
        show({{PANEL_POWER, c.power}, {SECOND_SUPPLY, c.second}, {NAV1_AVAILABLE, c.nav1}, {NAV2_AVAILABLE, c.nav2},
              {VOR1_INPUT, c.input}, {AUTOPILOT_HEADING_HOLD, 0}});
        EXPECT_EQ(shown(kCard), c.card);
        EXPECT_EQ(value(kLubber), c.lubber);
        EXPECT_EQ(shown(kCoursePointer), c.pointer);
        for (const std::size_t i : {kVor1DistanceDashes, kVor1SpeedDashes, kVor1TimeDashes}) {
            EXPECT_EQ(shown(i), c.dashes1) << "element " << i + 1;
        }
        for (const std::size_t i : {kVor2DistanceDashes, kVor2SpeedDashes, kVor2TimeDashes}) {
            EXPECT_EQ(shown(i), c.dashes2) << "element " << i + 1;
        }
        EXPECT_EQ(shown(kHdgOff), c.hdg_off);
        EXPECT_TRUE(shown(kLubber)) << "the lubber icon is never hidden";
    }
}

// Which elements show, by mode (token 848), receivers (20, 49, 58), heading
// hold (106) and the supplies. NAV mode is 848 other than 1, GPS mode 848
// other than 0: any other value shows both.
TEST_F(Hsi, ElementsShowByModeReceiversAndHeadingHold) {
    // Elements that go together.
    const std::vector<std::size_t> nav = {kCrs, kVor1Title, kVor1Number, kAdfLabel};
    const std::vector<std::size_t> gps = {kDtk, kGpsTitle, kGpsTrkLabel, kGpsDistance, kGpsSpeed, kGpsTime,
                                          kGpsTrack, kGpsBar};
    const std::vector<std::size_t> vor1 = {kVor1Distance, kVor1Speed, kVor1Time, kVorBar};  // NAV and 49
    const std::vector<std::size_t> vor2 = {kVor2, kVor2Distance, kVor2Speed, kVor2Time};
    const std::vector<std::size_t> hold = {kHeadingMarker, kHdg};
    const std::vector<std::size_t> always = {kHeading, kCoursePointer, kNm1, kKt1, kMin1, kVor2Title,
                                             kVor2Number, kNm2, kKt2, kMin2, kMarkers};
    const struct {
        double power, second, input, adf, nav1, nav2, heading_hold;
        bool nav, gps, vor1, adf_pointer, vor2, hold, hdg_off, powered;
    } cases[] = {
        {1, 1, 0, 1, 1, 1, 1, true, false, true, true, true, true, false, true},
        {1, 1, 1, 1, 1, 1, 0, false, true, false, false, true, false, true, true},
        {1, 1, 2, 1, 1, 1, 1, true, true, true, true, true, true, false, true},
        {1, 1, 0.5, 0, 0, 0, 0, true, true, false, false, false, false, true, true},
        {1, 1, kNaN, 1, 1, 1, 1, true, true, true, true, true, true, false, true},
        {1, 1, -0.0, 1, 1, 1, 1, true, false, true, true, true, true, false, true},
        {1, 1, 0, 0, 0, 0, 0, true, false, false, false, false, false, true, true},
        {1, 1, 0, -1, -1, -1, -1, true, false, true, true, true, true, false, true},  // negative is non-zero
        {1, 1, 0, 1, 0, 1, 0.5, true, false, false, true, true, true, false, true},
        {1, 1, 1, 1, 1, 0, kNaN, false, true, false, false, false, true, false, true},
        {2, 3, 0, 1, 1, 1, 0, true, false, true, true, true, false, false, true},
        {1, 0, 0, 1, 1, 1, 1, false, false, false, false, false, false, false, false},
        {1, 0, 1, 1, 1, 1, 0, false, false, false, false, false, false, false, false},
        {0, 1, 0, 1, 1, 1, 1, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases + 1));
        show({{PANEL_POWER, c.power}, {SECOND_SUPPLY, c.second}, {VOR1_INPUT, c.input}, {ADF_AVAILABLE, c.adf},
              {NAV1_AVAILABLE, c.nav1}, {NAV2_AVAILABLE, c.nav2}, {AUTOPILOT_HEADING_HOLD, c.heading_hold}});
        const auto expect = [&](const std::vector<std::size_t>& group, bool on, const char* what) {
            for (const std::size_t i : group) EXPECT_EQ(shown(i), on) << what << ", element " << i + 1;
        };
        expect(nav, c.nav, "NAV");
        expect(gps, c.gps, "GPS");
        expect(vor1, c.vor1, "VOR 1 values");
        expect({kAdf}, c.adf_pointer, "ADF pointer");
        expect(vor2, c.vor2, "VOR 2");
        expect(hold, c.hold, "heading hold");
        expect({kHdgOff}, c.hdg_off, "HDG OFF");
        expect(always, c.powered, "powered");
        for (std::size_t i = kCard; i < kElementCount; ++i) {
            EXPECT_TRUE(gauge.element(i).bright()) << "every element is lit as a display, element " << i + 1;
        }
    }
}

// The needles take the differences from the heading unnormalised, and the
// bearings as they come; the bars' y values are the deviations (the GPS one
// limited to +-3000) and their rotation course - heading - 90.
TEST_F(Hsi, PointerAndBarValues) {
    const struct {
        double heading, course, bug, adf, vor2, track, nav_dev, gps_dev;
        double card, marker, course_pointer, track_pointer, rotation, vor_y, gps_y;
    } cases[] = {
        {350, 10, 10, 30, 200, 0, 127, 3000, 10, -340, -340, -350, -430, 127, 3000},
        {10, 350, 350, 400, -30, kPi, -127, -3000, 350, 340, 340, 170, 250, -127, -3000},
        {359.5, 0, 0, 0, 0, 0, 200, 5000, 0.5, -359.5, -359.5, -359.5, -449.5, 200, 3000},
        {0, 359.5, 359.5, 359.5, 359.5, 2 * kPi, -300, -5000, 360, 359.5, 359.5, 360, 269.5, -300, -3000},
        {90, 90, 45, 90, 90, kPi / 2, 0, 2999.5, 270, -45, 0, 0, -90, 0, 2999.5},
    };
    show({{VOR1_INPUT, 2}, {ADF_AVAILABLE, 1}, {NAV1_AVAILABLE, 1}, {NAV2_AVAILABLE, 1}, {AUTOPILOT_HEADING_HOLD, 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + ", course " + std::to_string(c.course));
        show({{HEADING_DEGREES, c.heading}, {SELECTED_COURSE, c.course}, {AUTOPILOT_SELECTED_HEADING, c.bug},
              {ADF_BEARING, c.adf}, {VOR2_BEARING, c.vor2}, {GPS_GROUND_TRACK, c.track},
              {NAV1_COURSE_DEVIATION, c.nav_dev}, {GPS_CROSS_TRACK, c.gps_dev}});
        EXPECT_EQ(value(kCard), c.card);
        EXPECT_EQ(value(kHeadingMarker), c.marker);
        EXPECT_EQ(value(kAdf), c.adf);
        EXPECT_NEAR(value(kGpsTrack), c.track_pointer, 1e-9);
        EXPECT_EQ(value(kVor2), c.vor2);
        EXPECT_EQ(value(kCoursePointer), c.course_pointer);
        for (const std::size_t bar : {kVorBar, kGpsBar}) {
            EXPECT_EQ(value(bar, 0), 0) << "x is the own source value";
            EXPECT_EQ(value(bar, 2), c.rotation);
            EXPECT_TRUE(shown(bar));
        }
        EXPECT_EQ(value(kVorBar, 1), c.vor_y);
        EXPECT_EQ(value(kGpsBar, 1), c.gps_y);
    }
}

TEST_F(Hsi, MarkerLightsShowTheBeacon) {
    for (const double beacon : {0.0, 1.0, 2.0, 3.0}) {
        show({{MARKER_BEACON, beacon}});
        EXPECT_EQ(value(kMarkers), beacon);
        EXPECT_TRUE(shown(kMarkers));
    }
}

// Each readout's value narrowed, limited and formatted; the shown flag is
// the readout's own condition with VOR 1 and VOR 2 receiving, in NAV mode
// (GPS mode for the GPS readouts).
TEST_F(Hsi, ReadoutsFormatTheirNarrowedLimitedValues) {
    const struct {
        Tokens tokens;
        std::size_t element;
        const char* text;
    } cases[] = {
        {{{HEADING_DEGREES, 359.6}}, kHeading, "360"},  // not wrapped
        {{{HEADING_DEGREES, 5}}, kHeading, "005"},
        {{{SELECTED_COURSE, 10}}, kCrs, "CRS 010"},
        {{{SELECTED_COURSE, 359.4}}, kDtk, "DTK 359"},
        {{{AUTOPILOT_SELECTED_HEADING, 90}}, kHdg, "HDG 090"},
        {{{VOR1_DME_DISTANCE, 12.34}}, kVor1Distance, "12.3"},
        {{{VOR1_DME_DISTANCE, 150}}, kVor1Distance, "99.9"},
        {{{VOR1_DME_DISTANCE, 99.94}}, kVor1Distance, "99.9"},
        {{{VOR1_DME_DISTANCE, 0.5}}, kVor1Distance, "00.5"},
        {{{VOR1_DME_DISTANCE, -3}}, kVor1Distance, "00.0"},
        {{{VOR1_DME_SPEED, 250.4}}, kVor1Speed, "250"},
        {{{VOR1_DME_SPEED, 1200}}, kVor1Speed, "999"},
        {{{GPS_DISTANCE_TO_GO, 1852}}, kGpsDistance, "001.0"},
        {{{GPS_DISTANCE_TO_GO, 2000000}}, kGpsDistance, "999.9"},
        {{{GROUND_SPEED, 100}}, kGpsSpeed, "194"},
        {{{GROUND_SPEED, 600}}, kGpsSpeed, "999"},
        {{{GROUND_SPEED, -5}}, kGpsSpeed, "000"},
        // VOR 1: no time below a mile or a knot.
        {{{VOR1_DME_DISTANCE, 30}, {VOR1_DME_SPEED, 180}}, kVor1Time, "10"},
        {{{VOR1_DME_DISTANCE, 0.5}, {VOR1_DME_SPEED, 180}}, kVor1Time, "00"},
        {{{VOR1_DME_DISTANCE, 30}, {VOR1_DME_SPEED, 0.5}}, kVor1Time, "00"},
        {{{VOR1_DME_DISTANCE, 30}, {VOR1_DME_SPEED, 0}}, kVor1Time, "00"},
        {{{VOR1_DME_DISTANCE, 200}, {VOR1_DME_SPEED, 60}}, kVor1Time, "99"},
        // VOR 2 and GPS divide without a guard: x / 0 is an infinity, limited.
        {{{VOR2_DME_DISTANCE, 30}, {VOR2_DME_SPEED, 180}}, kVor2Time, "10"},
        {{{VOR2_DME_DISTANCE, 30}, {VOR2_DME_SPEED, 0}}, kVor2Time, "99"},
        {{{VOR2_DME_DISTANCE, -30}, {VOR2_DME_SPEED, 0}}, kVor2Time, "00"},
        {{{VOR2_DME_DISTANCE, 0.5}, {VOR2_DME_SPEED, 180}}, kVor2Time, "00"},
        {{{VOR2_DME_DISTANCE, 12.34}}, kVor2Distance, "12.3"},
        {{{VOR2_DME_DISTANCE, 150}}, kVor2Distance, "99.9"},
        {{{VOR2_DME_SPEED, 1200}}, kVor2Speed, "999"},
        {{{GPS_DISTANCE_TO_GO, 18520}, {GROUND_SPEED, 51.4444}}, kGpsTime, "006"},
        {{{GPS_DISTANCE_TO_GO, 1852}, {GROUND_SPEED, 0}}, kGpsTime, "999"},
        {{{GPS_DISTANCE_TO_GO, 2e7}, {GROUND_SPEED, 1}}, kGpsTime, "999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("element " + std::to_string(c.element + 1) + ", " + c.text);
        // Both modes, every receiver, then the case's values.
        show({{VOR1_INPUT, 2}, {NAV1_AVAILABLE, 1}, {NAV2_AVAILABLE, 1}, {AUTOPILOT_HEADING_HOLD, 1},
              {VOR1_DME_DISTANCE, 0}, {VOR1_DME_SPEED, 0}, {VOR2_DME_DISTANCE, 0}, {VOR2_DME_SPEED, 0},
              {GPS_DISTANCE_TO_GO, 0}, {GROUND_SPEED, 0}});
        show(c.tokens);
        EXPECT_EQ(text(c.element), c.text);
        EXPECT_TRUE(shown(c.element));
    }
}

// Nothing over nothing: the quotient is not a number, which passes the limits
// and shows as the formatting writes it; the gauge goes on.
TEST_F(Hsi, ZeroOverZeroTimesShowWhatTheFormattingGives) {
    show({{NAV2_AVAILABLE, 1}, {VOR1_INPUT, 1}, {VOR2_DME_DISTANCE, 0}, {VOR2_DME_SPEED, 0},
          {GPS_DISTANCE_TO_GO, 0}, {GROUND_SPEED, 0}});
    for (const std::size_t i : {kVor2Time, kGpsTime}) {
        const std::string t = text(i);
        EXPECT_TRUE(t == "nan" || t == "-nan") << t;
        EXPECT_TRUE(shown(i));
    }
    show({{VOR2_DME_DISTANCE, 30}, {VOR2_DME_SPEED, 180}, {GPS_DISTANCE_TO_GO, 18520}, {GROUND_SPEED, 51.4444}});
    EXPECT_EQ(text(kVor2Time), "10");
    EXPECT_EQ(text(kGpsTime), "006");
}

// Every label: its caption, the exact run of spaces, and the digit of its
// own source value (0), which lies beyond the box.
TEST_F(Hsi, LabelsAreTheirCaptionsThenSpacesThenZero) {
    const struct {
        std::size_t element;
        const char* caption;
        std::size_t spaces;
    } labels[] = {
        {kHdgOff, "HDG OFF", 120}, {kVor1Title, "VOR", 94}, {kVor1Number, "1", 143}, {kGpsTitle, "GPS", 104},
        {kNm1, "NM", 108},         {kKt1, "KT", 96},        {kMin1, "MIN", 89},      {kAdfLabel, "ADF", 85},
        {kGpsTrkLabel, "GPS TRK", 87}, {kVor2Title, "VOR", 89}, {kVor2Number, "2", 119}, {kNm2, "NM", 106},
        {kKt2, "KT", 84},          {kMin2, "MIN", 95},      {kVor1DistanceDashes, "--.-", 118},
        {kVor1SpeedDashes, "---", 109}, {kVor1TimeDashes, "--", 117}, {kVor2DistanceDashes, "--.-", 118},
        {kVor2SpeedDashes, "---", 150}, {kVor2TimeDashes, "--", 104},
    };
    for (const double power : {1.0, 0.0}) {
        show({{PANEL_POWER, power}});
        for (const auto& l : labels) {
            EXPECT_EQ(text(l.element), std::string(l.caption) + std::string(l.spaces, ' ') + "0")
                << "element " << l.element + 1 << ", power " << power;
        }
    }
}

// Powered with the NAV receiver silent: the VOR 1 block keeps its titles and
// captions and shows dashes for its values; in GPS mode it shows the GPS
// values instead and never dashes.
TEST_F(Hsi, SilentNavReceiverShowsDashesOnlyInNavMode) {
    show({{VOR1_INPUT, 0}, {NAV1_AVAILABLE, 0}, {NAV2_AVAILABLE, 1}});
    const std::size_t first_block[] = {kVor1Title, kVor1Number, kGpsTitle, kNm1, kVor1Distance, kGpsDistance, kKt1,
                                       kVor1Speed, kGpsSpeed, kMin1, kVor1Time, kGpsTime, kVor1DistanceDashes,
                                       kVor1SpeedDashes, kVor1TimeDashes};
    std::set<std::size_t> seen;
    for (const std::size_t i : first_block) {
        if (shown(i)) seen.insert(i);
    }
    EXPECT_EQ(seen, (std::set<std::size_t>{kVor1Title, kVor1Number, kNm1, kKt1, kMin1, kVor1DistanceDashes,
                                           kVor1SpeedDashes, kVor1TimeDashes}));
    EXPECT_FALSE(shown(kVorBar));
    EXPECT_TRUE(shown(kCoursePointer));

    show({{VOR1_INPUT, 1}, {GPS_DISTANCE_TO_GO, 1852}, {GROUND_SPEED, 100}});
    for (const std::size_t i : {kGpsTitle, kGpsDistance, kGpsSpeed, kGpsTime, kGpsBar, kGpsTrack}) {
        EXPECT_TRUE(shown(i)) << "element " << i + 1;
    }
    for (const std::size_t i : {kVor1Title, kVor1Number, kVor1DistanceDashes, kVor1SpeedDashes, kVor1TimeDashes}) {
        EXPECT_FALSE(shown(i)) << "element " << i + 1;
    }
    EXPECT_EQ(text(kGpsDistance), "001.0");
}

// The click sends the VOR 1 input event, powered or not, and changes nothing
// of the gauge's own: the host's model switches token 848 and the gauge
// follows at its next update.
TEST_F(Hsi, ClickSwitchesNavAndGpsAtTheNextUpdatePoweredOrNot) {
    host.set_model_enabled(true);
    for (const double power : {1.0, 0.0}) {
        SCOPED_TRACE("power " + std::to_string(power));
        show({{PANEL_POWER, power}, {VOR1_INPUT, 0}});
        for (const double expected_input : {1.0, 0.0}) {
            recorder.keys.clear();
            ASSERT_EQ(host.mouse(gauge, MouseKind::Click, kClickArea), std::optional<std::size_t>{2});
            ASSERT_EQ(recorder.keys.size(), 1u);
            EXPECT_EQ(recorder.keys[0].id, KEY_VOR1_INPUT_TOGGLE);
            EXPECT_EQ(recorder.keys[0].value, 0);
            EXPECT_EQ(host.sim().get(VOR1_INPUT), expected_input);
            const bool was_gps = expected_input == 0.0;
            EXPECT_EQ(shown(kDtk), power == 1.0 && was_gps) << "not before the next update";
            host.frame();
            EXPECT_EQ(shown(kDtk), power == 1.0 && expected_input == 1.0);
            EXPECT_EQ(shown(kCrs), power == 1.0 && expected_input == 0.0);
        }
    }
}

TEST_F(Hsi, ClickAreaIsItsBoxForSingleClicksOnly) {
    const struct {
        PIXPOINT at;
        MouseKind kind;
        bool taken;
    } cases[] = {
        {{189, 407}, MouseKind::Click, true},  {{224, 440}, MouseKind::Click, true},
        {{188, 420}, MouseKind::Click, false}, {{225, 420}, MouseKind::Click, false},
        {{205, 406}, MouseKind::Click, false}, {{205, 441}, MouseKind::Click, false},
        {{286, 166}, MouseKind::Click, false},  // the display itself
        {kClickArea, MouseKind::Repeat, false}, {kClickArea, MouseKind::Drag, false},
    };
    for (const auto& c : cases) {
        recorder.keys.clear();
        const auto area = host.mouse(gauge, c.kind, c.at);
        EXPECT_EQ(area.has_value(), c.taken) << c.at.x << "," << c.at.y;
        EXPECT_EQ(recorder.keys.size(), c.taken ? 1u : 0u) << c.at.x << "," << c.at.y;
    }
}

// ---------------------------------------------------------------------------
// Art

class HsiArt : public ::testing::Test {
protected:
    using Rgb = harness::Rgb;
    Rgb pixel(unsigned id, int x, int y) const { return harness::pixel(bitmaps_.at(id), x, y); }
    const host::Bitmap& bitmap(unsigned id) const { return bitmaps_.at(id); }

private:
    harness::ModuleBitmaps bitmaps_{kName};
};

// The windows are exactly the disc of radius 69 about (285.5, 164.5) in the
// see-through colour; the textures exactly the 64 x 11 green bar on the
// centre line; the background and the blank lubber image transparent.
TEST_F(HsiArt, DeviationWindowTextureAndBlankImagesAreExact) {
    for (const unsigned window : {0x101u, 0x1201u}) {
        int wrong = 0;
        for (int y = 0; y < 310; ++y) {
            for (int x = 0; x < 430; ++x) {
                const double dx = x + 0.5 - 285.5, dy = y + 0.5 - 164.5;
                const Rgb want = dx * dx + dy * dy <= 69.0 * 69.0 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
                wrong += pixel(window, x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "window " << window;
    }
    for (const unsigned texture : {0x100u, 0x1200u}) {
        int wrong = 0;
        for (int y = 0; y < 416; ++y) {
            for (int x = 0; x < 416; ++x) {
                const bool bar = x >= 176 && x < 240 && y >= 203 && y <= 213;
                wrong += pixel(texture, x, y) != (bar ? Rgb{0, 255, 0} : Rgb{0, 0, 0});
            }
        }
        EXPECT_EQ(wrong, 0) << "texture " << texture;
    }
    for (const unsigned blank : {0x3200u, 0x1801u}) {
        const host::Bitmap& b = bitmap(blank);
        for (std::size_t k = 0; k < b.rgb.size(); ++k) ASSERT_EQ(b.rgb[k], 0) << "bitmap " << blank;
    }
}

// The course pointer's four white deviation dots, across the arrow at 22 and
// 50 pixels from its pivot (72, 62), and the arrow green along its axis with
// a gap round the pivot where the deviation bar moves.
TEST_F(HsiArt, CoursePointerDotsAndArrow) {
    for (const int d : {-50, -22, 22, 50}) {
        EXPECT_EQ(pixel(0x3700, 72, 62 + d), (Rgb{255, 255, 255})) << d;
    }
    for (const int x : {2, 30, 112, 140}) EXPECT_EQ(pixel(0x3700, x, 62), (Rgb{0, 255, 0})) << x;
    for (const int x : {45, 72, 100}) EXPECT_EQ(pixel(0x3700, x, 62), (Rgb{0, 0, 0})) << x;
}

// One lamp lit in each image but the first, in its colour.
TEST_F(HsiArt, MarkerLampsLightOneEach) {
    const auto lit = [&](unsigned id, int lamp) {
        const Rgb p = pixel(id, 16 + 32 * lamp, 6);  // inside the lamp, above its letter
        return std::max({p[0], p[1], p[2]}) > 200;
    };
    for (int image = 0; image < 4; ++image) {
        for (int lamp = 0; lamp < 3; ++lamp) {
            EXPECT_EQ(lit(0x2800 + image, lamp), image == lamp + 1) << "image " << image << ", lamp " << lamp;
        }
    }
    EXPECT_GT(pixel(0x2801, 16, 6)[2], 200) << "outer: blue";
    EXPECT_GT(pixel(0x2802, 48, 6)[0], 200) << "middle: yellow";
    EXPECT_LT(pixel(0x2802, 48, 6)[2], 60);
}

// ---------------------------------------------------------------------------
// Pictures

using harness::Picture;
using harness::Rgba;

bool white(const Picture& picture, int x, int y) {
    const Rgba p = picture.at(x, y);
    return p.a > 128 && p.r > 128 && p.g > 128 && p.b > 128;
}
bool green(const Picture& picture, int x, int y) {
    const Rgba p = picture.at(x, y);
    return p.a > 128 && p.g > 128 && p.r < 90 && p.b < 90;
}

// The point at `radius` and dial angle `angle` (0 up, clockwise) from the
// needles' pivot, the middle of pixel (286, 166).
std::pair<int, int> polar(double radius, double angle) {
    const double a = angle * kPi / 180;
    return {int(std::floor(286.5 + radius * std::sin(a))), int(std::floor(166.5 - radius * std::cos(a)))};
}

class HsiPicture : public Hsi {
protected:
    Picture draw(Tokens tokens) {
        show(tokens);
        return Picture(renderer_.picture(gauge));
    }
    host::render::Renderer renderer_;
};

// The card alone (a power flag of 2 shows it but blanks the lubber icon, and
// the second supply off hides the rest): under the lubber line, straight up
// from the pivot, lies the long tick of a heading on the tens, nothing a
// quarter of the way to the next tick, and the short tick of a heading on the
// fives.
TEST_F(HsiPicture, HeadingUnderTheLubberLineIsTheHeading) {
    const auto tick_rows = [](const Picture& p, int from, int to) {
        int lit = 0;
        for (int y = from; y <= to; ++y) lit += white(p, 286, y);
        return lit;
    };
    for (const double heading : {0.0, 90.0, 350.0, 120.0}) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        // The long ticks reach from 115 to 102 pixels out (rows 52 to 64),
        // the short ones to 108 (rows 52 to 58).
        const Picture tens = draw({{PANEL_POWER, 2}, {SECOND_SUPPLY, 0}, {HEADING_DEGREES, heading}});
        EXPECT_EQ(tick_rows(tens, 53, 63), 11);
        const Picture between = draw({{HEADING_DEGREES, heading + 2.5}});
        EXPECT_EQ(tick_rows(between, 53, 63), 0);
        const Picture fives = draw({{HEADING_DEGREES, heading + 5}});
        EXPECT_EQ(tick_rows(fives, 53, 57), 5);
        EXPECT_EQ(tick_rows(fives, 60, 63), 0);
    }
}

// The card turns the other way from the heading: the turn that best lays the
// card drawn at heading 0 onto the card drawn at heading h is h degrees
// counter-clockwise. Sampled over the ring of labels, whose letters and
// numbers tell every turn apart.
TEST_F(HsiPicture, CardTurnsAgainstTheHeading) {
    constexpr int kSteps = 720;  // half a degree each
    const auto ring = [](const Picture& p) {
        std::vector<std::vector<bool>> lit;
        for (double r = 82; r <= 100; r += 2) {
            std::vector<bool>& row = lit.emplace_back();
            for (int k = 0; k < kSteps; ++k) {
                const auto [x, y] = polar(r, k * 0.5);
                row.push_back(white(p, x, y));
            }
        }
        return lit;
    };
    // The counter-clockwise turn, in degrees, that makes `from` agree best with `to`.
    const auto best_turn = [](const std::vector<std::vector<bool>>& from, const std::vector<std::vector<bool>>& to) {
        int best = 0, best_agree = -1;
        for (int shift = 0; shift < kSteps; ++shift) {
            int agree = 0;
            for (std::size_t r = 0; r < from.size(); ++r) {
                for (int k = 0; k < kSteps; ++k) agree += from[r][(k + shift) % kSteps] && to[r][k];
            }
            if (agree > best_agree) best_agree = agree, best = shift;
        }
        return best * 0.5;
    };
    const auto north_up = ring(draw({{PANEL_POWER, 2}, {SECOND_SUPPLY, 0}, {HEADING_DEGREES, 0}}));
    for (const double heading : {90.0, 350.0, 200.0, 15.0}) {
        const auto turned = ring(draw({{HEADING_DEGREES, heading}}));
        const double turn = best_turn(north_up, turned);
        EXPECT_LE(std::abs(std::remainder(turn - heading, 360.0)), 1.0) << "heading " << heading << ", turn " << turn;
    }
}

// Heading 350, course 10: the course pointer's head lies 20 degrees right of
// the lubber line and its tail opposite; the deviation bar lies along it,
// moved across the course line by the deviation (60 pixels for 127, left of
// the line for a positive value), and shows only inside the disc.
TEST_F(HsiPicture, CoursePointerAndDeviationBar) {
    show({{HEADING_DEGREES, 350}, {SELECTED_COURSE, 10}, {VOR1_INPUT, 0}, {NAV1_AVAILABLE, 1}, {ADF_AVAILABLE, 0},
          {NAV2_AVAILABLE, 0}, {AUTOPILOT_HEADING_HOLD, 0}});
    {
        const Picture p = draw({{NAV1_COURSE_DEVIATION, 0}});
        for (const double r : {45.0, 60.0, 68.0}) {
            const auto [x, y] = polar(r, 20);
            EXPECT_TRUE(green(p, x, y)) << "head at " << r;
            const auto [tx, ty] = polar(r, 200);
            EXPECT_TRUE(green(p, tx, ty)) << "tail at " << r;
            for (const double off : {0.0, 40.0, -20.0}) {
                const auto [ox, oy] = polar(r, off);
                EXPECT_FALSE(green(p, ox, oy)) << "nothing green at " << off << " degrees, " << r << " out";
            }
        }
    }
    // Where the bar's middle should be: moved along the perpendicular that
    // points 90 degrees left of the course.
    const struct {
        double deviation;
        double across;  // pixels, left of the course line
    } cases[] = {{0, 0}, {63.5, 30}, {127, 60}, {-127, -60}, {-63.5, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE("deviation " + std::to_string(c.deviation));
        const Picture p = draw({{NAV1_COURSE_DEVIATION, c.deviation}});
        const double a = 20 * kPi / 180;
        const double cx = 286.5 - c.across * std::cos(a), cy = 166.5 - c.across * std::sin(a);
        const auto along = [&](double d, double side) {
            return std::pair{int(std::floor(cx + d * std::sin(a) + side * std::cos(a))),
                             int(std::floor(cy - d * std::cos(a) + side * std::sin(a)))};
        };
        for (const double d : {-26.0, -12.0, 0.0, 12.0, 26.0}) {
            const auto [x, y] = along(d, 0);
            EXPECT_TRUE(green(p, x, y)) << "bar at " << d << " along";
        }
        for (const double side : {-9.0, 9.0}) {
            const auto [x, y] = along(0, side);
            EXPECT_FALSE(green(p, x, y)) << "beyond the bar's edge at " << side;
        }
    }
    // Pushed to the disc's edge (the VOR deviation is not limited), the bar
    // is cut there: green inside the disc, nothing beyond.
    const Picture p = draw({{NAV1_COURSE_DEVIATION, 140}});  // the middle 66 pixels out
    const double a = 20 * kPi / 180, across = 140 * 0.47244094488189;
    int inside = 0, outside = 0;
    for (const double d : {-30.0, -25.0, -10.0, 0.0, 10.0, 25.0, 30.0}) {
        const double x = 286.5 - across * std::cos(a) + d * std::sin(a);
        const double y = 166.5 - across * std::sin(a) - d * std::cos(a);
        const double from_disc = std::hypot(x - 285.5, y - 164.5);
        if (from_disc < 68) {
            ++inside;
            EXPECT_TRUE(green(p, int(std::floor(x)), int(std::floor(y)))) << d << " along, inside the disc";
        }
        if (from_disc > 70) {
            ++outside;
            EXPECT_FALSE(green(p, int(std::floor(x)), int(std::floor(y)))) << d << " along, beyond the disc";
        }
    }
    EXPECT_GE(inside, 3);
    EXPECT_GE(outside, 2);
}

// The labels' trailing numbers lie beyond their boxes, so that right of the
// text columns nothing of their colours shows: the course pointer, the one
// green symbol there, points down (its tail, up the middle, is left out),
// and the other pointers are off.
TEST_F(HsiPicture, LabelsShowOnlyTheirCaptions) {
    const Picture p = draw({{HEADING_DEGREES, 0}, {SELECTED_COURSE, 180}, {VOR1_INPUT, 0}, {NAV1_AVAILABLE, 0},
                            {NAV2_AVAILABLE, 0}, {ADF_AVAILABLE, 0}, {AUTOPILOT_HEADING_HOLD, 0}});
    for (const std::size_t i : {kHdgOff, kVor1Title, kVor1Number, kNm1, kKt1, kMin1, kAdfLabel, kVor2Title,
                                kVor2Number, kNm2, kKt2, kMin2, kVor1DistanceDashes, kVor2DistanceDashes}) {
        ASSERT_TRUE(shown(i)) << "element " << i + 1;
    }
    const auto count = [&](int top, int bottom, auto colour) {
        int n = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = 150; x < 430; ++x) n += (x < 278 || x > 295) && colour(p.at(x, y));
        }
        return n;
    };
    const auto green = [](const Rgba& c) { return c.a > 128 && c.g > 150 && c.r < 90 && c.b < 90; };
    const auto yellow = [](const Rgba& c) { return c.a > 128 && c.r > 150 && c.g > 150 && c.b < 90; };
    const auto blue = [](const Rgba& c) { return c.a > 128 && c.b > 150 && c.r < 90; };
    EXPECT_EQ(count(40, 150, green), 0) << "VOR 1 block, below the CRS readout";
    EXPECT_EQ(count(155, 191, yellow), 0) << "ADF caption";
    EXPECT_EQ(count(195, 305, blue), 0) << "VOR 2 block";
}

}  // namespace
