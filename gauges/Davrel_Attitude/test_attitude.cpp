// Davrel_Attitude through the host: its records, which parts show for which
// supply and navigation state, the values its sprites, needle and sliders
// take with their limits, and the picture: the ladder mark of the pitch on
// the sphere's centre, the horizon's tilt for the bank, and the ball below
// the background.
#include <gtest/gtest.h>

#include <cairo.h>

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
using host::Json;

// The same name picks the module for the record test and, in the fixture, both the module
// directory to make and the gauge to load from it.
constexpr const char* kName = "Davrel_Attitude";
// Serves two checks: a power token that must truncate to 0, and values that must come through the
// limits unchanged.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegree = 3.14159265358979323846 / 180;

// Draw indices in the chain.
enum : std::size_t {
    // These count from 0, while the description's "i" and the failure messages count from 1: kBall
    // is 1 here and element 2 there. The order must stay that of the chain, since every lookup by
    // element goes through it.
    kBackground, kBall, kSphere, kCommandBars, kBankPointer, kLateralScale, kGlideslopeScale,
    kGlideslopeDiamond, kLocalizerDiamond, kGpsDiamond,
};

using Tokens = std::initializer_list<std::pair<MODULE_VAR_ID, double>>;

// ---------------------------------------------------------------------------
// Records

TEST(AttitudeRecords, DescribeMatchesTheGaugeTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Davrel_Attitude","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));
    // Bitmap ids stand in decimal because JSON has no hexadecimal: 5120 is 0x1400, the ball. A
    // slider's scale is pixels per unit of its value. The ball's 0.4094 is 52 / 127, and the
    // localizer's 0.5079 and the GPS diamond's 0.0215 are 64.5 / 127 and 64.5 / 3000, so both
    // diamonds travel 64.5 pixels at those values.
    const Json elements = Json::parse(R"([
        {"i":1,"kind":"static_image","bitmap":256,"pos":[0,0],"offset":[0,0],"image_flags":131,"sources":[]},
        {"i":2,"kind":"slider","bitmap":5120,"pos":[164,310],"offset":[0,0],"image_flags":131,"sources":[0,0],
         "scale":[0.409448818897638,0]},
        {"i":3,"kind":"sprite","bitmap":5632,"pos":[0,0],"offset":[175,153],"image_flags":131,"sources":[0,0,0],
         "window":5633,"scale":[0,5.2,-1]},
        {"i":4,"kind":"sprite","bitmap":4608,"pos":[0,0],"offset":[175,153],"image_flags":131,"sources":[0,0,0],
         "window":4609,"scale":[0,-1.11111111111111,1]},
        {"i":5,"kind":"needle","bitmap":8192,"pos":[174,154],"offset":[6,12],"image_flags":131,"sources":[0],
         "calibration":[[-60,66,91],[0,174,27],[60,284,91]]},
        {"i":6,"kind":"icon","bitmap":5376,"pos":[100,276],"offset":[0,0],"image_flags":131,"sources":[0],"images":2},
        {"i":7,"kind":"icon","bitmap":8960,"pos":[315,81],"offset":[0,0],"image_flags":131,"sources":[0],"images":2},
        {"i":8,"kind":"slider","bitmap":9216,"pos":[316,147],"offset":[0,0],"image_flags":131,"sources":[0,0],
         "scale":[0,0.533333333333333]},
        {"i":9,"kind":"slider","bitmap":9472,"pos":[166,277],"offset":[0,0],"image_flags":131,"sources":[0,0],
         "scale":[0.507874015748031,0]},
        {"i":10,"kind":"slider","bitmap":9728,"pos":[166,277],"offset":[0,0],"image_flags":131,"sources":[0,0],
         "scale":[0.0215,0]}
    ])");
    // The count must match before the loop indexes the description by the expected list; a
    // mismatch ends the test here.
    ASSERT_EQ(d["elements"].size(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(d["elements"][i], elements[i]) << "element " << i + 1;

    // The list holds only its structural entries with empty boxes, so the gauge has no clickable
    // area.
    EXPECT_EQ(d["mouse"], Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                          {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    // In ascending order of id, with each window or blank image right after the bitmap it belongs
    // to. The comparison below is of whole arrays, so the order counts as much as the sizes, and
    // an extra bitmap fails it too.
    const struct {
        unsigned id;
        int width, height;
    } bitmaps[] = {
        {0x100, 350, 315},  {0x1200, 186, 345}, {0x1201, 350, 310}, {0x1400, 28, 28},   {0x1500, 152, 26},
        {0x1501, 3, 3},     {0x1600, 499, 1497}, {0x1601, 350, 333}, {0x2000, 127, 24},  {0x2300, 26, 152},
        {0x2301, 3, 3},     {0x2400, 26, 21},   {0x2500, 21, 26},   {0x2600, 21, 26},
    };
    Json want = Json::array();
    for (const auto& b : bitmaps) want.push_back({{"id", b.id}, {"width", b.width}, {"height", b.height}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], want);
}

// ---------------------------------------------------------------------------
// The gauge running in the host, the model off so that tokens stay as set.

class Attitude : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list: the directory first,
    // then the host that reads it, then the gauge loaded by that host. The recorder comes last, so
    // it can only be attached in the body, after the load.
    Attitude() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
    }

    // One frame with these tokens set on top of the earlier ones.
    void show(Tokens tokens) {
        // Tokens not named keep their values from earlier calls, so a test that loops over cases
        // must set whatever its expectations depend on. The frame runs once all of them are set,
        // so the callbacks see one consistent state.
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
        host.frame();
    }
    bool hidden(std::size_t i) const { return gauge.element(i).hidden(); }
    // Needles and icons have one value, on axis 0. Sliders use 0 for x and 1 for y, and sprites
    // add 2 for the rotation.
    double value(std::size_t i, std::size_t axis = 0) const { return gauge.element(i).values[axis]; }

    // Keep this order of declaration: the host is built from the directory's path, and the gauge
    // is a reference obtained from the host.
    ModuleDir dir_;
    host::Host host;
    host::Gauge& gauge;
    harness::Recorder recorder;
};

TEST_F(Attitude, RefreshesItsSeventeenTokensInOrderAtEveryUpdate) {
    // An empty list sets nothing and just runs a frame. Two frames show that the lookups repeat in
    // full rather than happening once at the start.
    show({});
    show({});
    // The 0 is a table entry in its own right: it is looked up in its place and counts toward the
    // seventeen.
    const std::vector<std::uint32_t> want = {
        ATTITUDE_BANK_DEGREES, ATTITUDE_PITCH_DEGREES, TOKEN_612, FLIGHT_DIRECTOR_PITCH, FLIGHT_DIRECTOR_BANK,
        PANEL_POWER, 0, ANGLE_OF_ATTACK, FLIGHT_DIRECTOR_ACTIVE, INCLINOMETER_BALL, SECOND_SUPPLY,
        NAV1_AVAILABLE, VOR1_INPUT, NAV1_GLIDESLOPE_AVAILABLE, NAV1_GLIDESLOPE_DEVIATION, NAV1_COURSE_DEVIATION,
        GPS_CROSS_TRACK,
    };
    ASSERT_EQ(recorder.frames.size(), 2u);
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, want);
}

// What shows for each supply and navigation state. Icons never hide; their
// image is 0 (the scale) or 1 (blank). Every element is lit either way.
TEST_F(Attitude, WhatShowsFollowsBothSuppliesAndTheNavigationSource) {
    struct Shown {
        bool ball, sphere, bars, pointer;
        int lateral_scale, glideslope_scale;  // image
        bool glideslope, localizer, gps;      // diamonds
    };
    // The rows single out one condition at a time. Sphere, bars and pointer need a truncated power
    // other than 0, the ball exactly 1; the navigation parts need both supplies. The lateral scale
    // shows with NAV 1 at 1 or the input at 1. The localizer diamond takes any nonzero NAV 1
    // outside GPS mode, and the glideslope diamond does not look at NAV 1, though its scale does.
    // An input of 0.5 counts as neither pure mode, so the diamonds of both appear.
    const struct {
        const char* what;
        double power, second, nav1, vor1_input, glideslope;
        Shown shown;
    } cases[] = {
        {"unpowered", 0, 1, 1, 0, 1, {false, false, false, false, 1, 1, false, false, false}},
        {"powered, NAV with glideslope", 1, 1, 1, 0, 1, {true, true, true, true, 0, 0, true, true, false}},
        {"power 2: the ball needs exactly 1", 2, 1, 1, 0, 1, {false, true, true, true, 0, 0, true, true, false}},
        {"power 0.5 truncates to 0", 0.5, 1, 1, 0, 1, {false, false, false, false, 1, 1, false, false, false}},
        {"power 1.9 truncates to 1", 1.9, 1, 1, 0, 1, {true, true, true, true, 0, 0, true, true, false}},
        {"power 1e12 saturates, not 1", 1e12, 1, 1, 0, 1, {false, true, true, true, 0, 0, true, true, false}},
        {"power not a number truncates to 0", kNaN, 1, 1, 0, 1,
         {false, false, false, false, 1, 1, false, false, false}},
        {"second supply off", 1, 0, 1, 0, 1, {true, true, true, true, 1, 1, false, false, false}},
        {"second supply 0.5 is on: compared as it comes", 1, 0.5, 1, 0, 1,
         {true, true, true, true, 0, 0, true, true, false}},
        {"NAV, NAV 1 at -1: localizer but no lateral scale", 1, 1, -1, 0, 1,
         {true, true, true, true, 1, 0, true, true, false}},
        {"NAV, NAV 1 at 0: glideslope diamond without its scale", 1, 1, 0, 0, 1,
         {true, true, true, true, 1, 1, true, false, false}},
        {"NAV without glideslope", 1, 1, 1, 0, 0, {true, true, true, true, 0, 1, false, true, false}},
        {"GPS, NAV 1 at 1", 1, 1, 1, 1, 1, {true, true, true, true, 0, 1, false, false, true}},
        {"GPS, NAV 1 at 0: lateral scale through the GPS", 1, 1, 0, 1, 1,
         {true, true, true, true, 0, 1, false, false, true}},
        {"GPS, NAV 1 at -1", 1, 1, -1, 1, 1, {true, true, true, true, 0, 1, false, false, true}},
        {"input 0.5: both modes, but GPS only counts for the scale at 1", 1, 1, 0, 0.5, 1,
         {true, true, true, true, 1, 1, true, false, true}},
        {"input 0.5 with NAV 1", 1, 1, 1, 0.5, 1, {true, true, true, true, 0, 0, true, true, true}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // All six tokens that decide visibility are set in every round, so no row depends on the
        // one before it. The flight director stays on, which leaves power as the only thing that
        // can hide the bars.
        show({{PANEL_POWER, k.power}, {SECOND_SUPPLY, k.second}, {NAV1_AVAILABLE, k.nav1}, {VOR1_INPUT, k.vor1_input},
              {NAV1_GLIDESLOPE_AVAILABLE, k.glideslope}, {FLIGHT_DIRECTOR_ACTIVE, 1}});
        const Shown& s = k.shown;
        EXPECT_EQ(!hidden(kBall), s.ball) << "ball";
        EXPECT_EQ(!hidden(kSphere), s.sphere) << "sphere";
        EXPECT_EQ(!hidden(kCommandBars), s.bars) << "command bars";
        EXPECT_EQ(!hidden(kBankPointer), s.pointer) << "bank pointer";
        EXPECT_EQ(value(kLateralScale), s.lateral_scale) << "lateral scale";
        EXPECT_EQ(value(kGlideslopeScale), s.glideslope_scale) << "glideslope scale";
        EXPECT_FALSE(hidden(kLateralScale));
        EXPECT_FALSE(hidden(kGlideslopeScale));
        EXPECT_EQ(!hidden(kGlideslopeDiamond), s.glideslope) << "glideslope diamond";
        EXPECT_EQ(!hidden(kLocalizerDiamond), s.localizer) << "localizer diamond";
        EXPECT_EQ(!hidden(kGpsDiamond), s.gps) << "GPS diamond";
        // Starts at the ball because the background is a static image without sources, so no
        // callback of its own runs to light it.
        for (std::size_t i = kBall; i <= kGpsDiamond; ++i) EXPECT_TRUE(gauge.element(i).bright()) << "element " << i + 1;
    }
}

TEST_F(Attitude, CommandBarsShowOnlyWithTheFlightDirectorOn) {
    // Any nonzero value counts as on, also a negative one or a fraction: 0.25 shows the bars,
    // whereas the power token would truncate it to 0. The first pair is spelled out so that the
    // list's element type can be deduced.
    for (const auto& [director, shown] : {std::pair{0.0, false}, {1.0, true}, {-1.0, true}, {0.25, true}}) {
        show({{PANEL_POWER, 1}, {FLIGHT_DIRECTOR_ACTIVE, director}});
        EXPECT_EQ(!hidden(kCommandBars), shown) << "flight director " << director;
    }
    // The director alone is not enough: without power the bars hide even when it is on.
    show({{PANEL_POWER, 0}, {FLIGHT_DIRECTOR_ACTIVE, 1}});
    EXPECT_TRUE(hidden(kCommandBars));
}

// Each axis's value: the moving one from its token, limited where the gauge
// limits it; the fixed one its own source value, 0.
TEST_F(Attitude, AxesCarryTheirTokensWithTheirLimits) {
    // One token can feed two elements with different limits: a bank of 75 reaches the sphere's
    // rotation as 75 but the pointer as 60, the end of the pointer's calibration. Only values are
    // checked here, not whether the element shows.
    const struct {
        const char* what;
        MODULE_VAR_ID token;
        double set;
        std::size_t element, axis;
        double want;
    } cases[] = {
        {"ball", INCLINOMETER_BALL, -127, kBall, 0, -127},
        {"ball, unclamped", INCLINOMETER_BALL, 300, kBall, 0, 300},
        {"pitch", ATTITUDE_PITCH_DEGREES, -20, kSphere, 1, -20},
        {"pitch, unclamped", ATTITUDE_PITCH_DEGREES, 120, kSphere, 1, 120},
        {"bank turns the sphere", ATTITUDE_BANK_DEGREES, 75, kSphere, 2, 75},
        {"bank: the pointer stops at 60", ATTITUDE_BANK_DEGREES, 75, kBankPointer, 0, 60},
        {"bank: and at -60", ATTITUDE_BANK_DEGREES, -75, kBankPointer, 0, -60},
        {"bank within the scale", ATTITUDE_BANK_DEGREES, -45, kBankPointer, 0, -45},
        {"command pitch", FLIGHT_DIRECTOR_PITCH, 9, kCommandBars, 1, 9},
        {"command bank", FLIGHT_DIRECTOR_BANK, -200, kCommandBars, 2, -200},
        {"glideslope", NAV1_GLIDESLOPE_DEVIATION, 120, kGlideslopeDiamond, 1, 120},
        {"course", NAV1_COURSE_DEVIATION, -127, kLocalizerDiamond, 0, -127},
        {"cross-track", GPS_CROSS_TRACK, 2999.5, kGpsDiamond, 0, 2999.5},
        {"cross-track stops at -3000", GPS_CROSS_TRACK, -4500, kGpsDiamond, 0, -3000},
        {"cross-track stops at 3000", GPS_CROSS_TRACK, 5000, kGpsDiamond, 0, 3000},
    };
    for (const auto& k : cases) {
        show({{PANEL_POWER, 1}, {k.token, k.set}});
        EXPECT_EQ(value(k.element, k.axis), k.want) << k.what;
    }
    // Comparisons with a NaN are false, so neither limit catches it. It is also unequal to itself,
    // hence isnan instead of an equality check.
    show({{GPS_CROSS_TRACK, kNaN}, {ATTITUDE_BANK_DEGREES, kNaN}});
    EXPECT_TRUE(std::isnan(value(kGpsDiamond))) << "not a number passes the limits";
    EXPECT_TRUE(std::isnan(value(kBankPointer)));

    // The fixed axes: the ball's and the diamonds' other axis, the sprites' x.
    for (const auto& [element, axis] : {std::pair{kBall, 1}, {kSphere, 0}, {kCommandBars, 0},
                                       {kGlideslopeDiamond, 0}, {kLocalizerDiamond, 1}, {kGpsDiamond, 1}}) {
        // The moving axes still hold nonzero or NaN values from the steps above, so a fixed axis
        // wired to its neighbour's token would show up here as something other than 0.
        EXPECT_EQ(value(element, std::size_t(axis)), 0) << "element " << element + 1 << " axis " << axis;
    }
}

// A fixed axis follows the same rule as its moving one, so a hidden element
// is hidden whichever callback ran last.
TEST_F(Attitude, FixedAxesApplyTheSameVisibility) {
    // Power 2 hides the ball but not the sphere, and input 1 hides the localizer but not the GPS
    // diamond. A fixed-axis callback that showed its element regardless would undo the hiding done
    // by the moving axis before it.
    show({{PANEL_POWER, 2}, {SECOND_SUPPLY, 1}, {VOR1_INPUT, 1}});
    EXPECT_TRUE(hidden(kBall)) << "the ball's y callback runs last and needs power 1 too";
    EXPECT_TRUE(hidden(kLocalizerDiamond)) << "its y callback runs last and knows it is GPS mode";
    EXPECT_FALSE(hidden(kGpsDiamond));
    EXPECT_FALSE(hidden(kSphere));
}

// ---------------------------------------------------------------------------
// Pictures

using harness::Picture;
using harness::Rgba;

// The thresholds leave room for smoothed edges, but the pixel must be fully opaque.
bool white(const Picture& picture, int x, int y) {
    const Rgba p = picture.at(x, y);
    return p.a == 255 && p.r > 200 && p.g > 200 && p.b > 200;
}
// Low red keeps white out, which is also strong in blue. Together with the ground's red above 100
// it means no pixel can pass as both.
bool sky(const Picture& picture, int x, int y) {
    const Rgba p = picture.at(x, y);
    return p.r < 30 && p.b > 170;
}
bool ground(const Picture& picture, int x, int y) {
    const Rgba p = picture.at(x, y);
    return p.r > 100 && p.b < 40;
}

class AttitudePicture : public Attitude {
protected:
    // The frame runs first, so the picture shows the state these tokens give. As with show, tokens
    // from an earlier draw in the same test remain.
    Picture draw(Tokens tokens) {
        show(tokens);
        return Picture(renderer.picture(gauge));
    }
    host::render::Renderer renderer;
};

// The middle row of the white band through column x nearest to row y.
std::optional<double> white_band_centre(const Picture& p, int x, int y, int reach) {
    // Searches outward from y, the upper row first at equal distance, and then follows the white
    // run to both its ends, which may lie beyond the reach. With rows 152 and 153 white and y =
    // 153, it starts at 153, finds top 152 and bottom 153, and returns 152.5.
    for (int d = 0; d <= reach; ++d) {
        for (const int row : {y - d, y + d}) {
            if (!white(p, x, row)) continue;
            int top = row, bottom = row;
            while (white(p, x, top - 1)) --top;
            while (white(p, x, bottom + 1)) ++bottom;
            return (top + bottom) / 2.0;
        }
    }
    // No white within reach is a normal answer, so callers must check for a value before using it.
    return std::nullopt;
}

// The sprite brings the ladder mark of the pitch to the sphere's centre row,
// 153; a column 40 pixels left of the centre crosses every 10-degree mark
// clear of the aircraft symbol.
TEST_F(AttitudePicture, TheLadderMarkOfThePitchLiesOnTheSphereCentre) {
    const struct {
        double pitch;
        bool sky_above, sky_below;
    } cases[] = {{0, true, false}, {10, true, true}, {-20, false, false}, {30, true, true}, {-5, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE("pitch " + std::to_string(k.pitch));
        const Picture p = draw({{PANEL_POWER, 1}, {ATTITUDE_PITCH_DEGREES, k.pitch}, {ATTITUDE_BANK_DEGREES, 0}});
        // Column 155 is 20 pixels left of the centre at 175, instead of the usual 40.
        const int x = k.pitch == -5 ? 155 : 135;  // a 5-degree mark is shorter
        // At 5.2 pixels per degree, a reach of 4 rows is less than one degree, so a neighbouring
        // mark cannot be mistaken for the expected one.
        const auto centre = white_band_centre(p, x, 153, 4);
        ASSERT_TRUE(centre.has_value());
        // Rows 152 and 153 white: the band's middle is the line y = 153.
        EXPECT_NEAR(*centre + 0.5, 153, 1.0) << "the mark straddles the centre point's row";
        // Rows 146 and 158 lie about 1.3 and 1 degree from the centre: outside the mark but well
        // short of the next. At pitch 0 they fall on either side of the horizon, at 10 both in the
        // sky, at -20 both on the ground.
        EXPECT_EQ(sky(p, x, 146), k.sky_above);
        EXPECT_EQ(ground(p, x, 146), !k.sky_above);
        EXPECT_EQ(sky(p, x, 158), k.sky_below);
        EXPECT_EQ(ground(p, x, 158), !k.sky_below);
    }
}

// A right bank (a negative token) turns the horizon counter-clockwise as the
// pilot sees it: its right end rises. A left bank lowers it.
TEST_F(AttitudePicture, TheHorizonTiltsWithTheBank) {
    // Columns clear of the aircraft symbol and the bank scale where the
    // horizon crosses them.
    const struct {
        double bank;
        int dx;
    } cases[] = {{-45, 60}, {30, 100}, {0, 60}};
    for (const auto& k : cases) {
        SCOPED_TRACE("bank " + std::to_string(k.bank));
        const Picture p = draw({{PANEL_POWER, 1}, {ATTITUDE_PITCH_DEGREES, 0}, {ATTITUDE_BANK_DEGREES, k.bank}});
        // The token is negative for a right bank, hence the sign. At -45 the rise is 1, and since
        // rows count downward the horizon is at 153 - 60 = 93 for dx 60 and at 213 for dx -60. At
        // 30 the rise is about -0.58, which puts it near row 211 for dx 100.
        const double rise = std::tan(-k.bank * kDegree);  // pixels up per pixel right
        for (const int dx : {-k.dx, k.dx}) {
            const double y = 153 - dx * rise;
            // A tilted band covers more rows of a column than a level one, but the middle of that
            // run still lies on the horizon line, so the same search works.
            const auto centre = white_band_centre(p, 175 + dx, int(std::lround(y)), 4);
            ASSERT_TRUE(centre.has_value()) << "dx " << dx;
            EXPECT_NEAR(*centre + 0.5, y, 1.5) << "dx " << dx;
            // Eight rows clear the band even at 45 degrees, where they are under 6 pixels measured
            // across it, and stay far from the next ladder mark.
            EXPECT_TRUE(sky(p, 175 + dx, int(y) - 8)) << "sky above the horizon at dx " << dx;
            EXPECT_TRUE(ground(p, 175 + dx, int(y) + 8)) << "ground below it at dx " << dx;
        }
    }
}

// The ball and the ticks beside it lie below the 315-pixel background, and
// the picture takes them in.
TEST_F(AttitudePicture, TheInclinometerIsDrawnBelowTheBackground) {
    const Picture p = draw({{PANEL_POWER, 1}, {INCLINOMETER_BALL, 0}});
    EXPECT_EQ(p.width(), 350);
    // The ball's slider sits at (164, 310) and its bitmap is 28 pixels square, which puts the
    // centre at (178, 324). The last row is then 334, twenty rows past the background's 315.
    EXPECT_EQ(p.height(), 324 + 11) << "down to the ball's lowest pixel";
    EXPECT_TRUE(white(p, 178, 324)) << "the ball's centre";
    EXPECT_TRUE(white(p, 178 - 14, 316)) << "a tick beside it";
    // Only the ball's token changes; the power set by the first draw still holds.
    const Picture right = draw({{INCLINOMETER_BALL, 127}});
    // 127 times the slider's scale of 52 / 127 gives exactly 52.
    EXPECT_TRUE(white(right, 178 + 52, 324)) << "full deflection moves it 52 pixels";
    // The old centre must be empty again, which shows that the ball moved and was not merely drawn
    // a second time.
    EXPECT_FALSE(white(right, 178, 324));
}

}  // namespace
