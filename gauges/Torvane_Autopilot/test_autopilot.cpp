// Torvane_Autopilot through the host, driven as the simulator drives it: its
// records, the caption lights and readouts, every click area, the OFF
// button's countdown, and the panel working against the host's model.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/events.h"
#include "frame/tokens.h"
#include "host/describe.h"
#include "host/resources.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using harness::Recorder;
using host::Json;
using host::MouseKind;

// The same string names the module to load, the gauge name expected in its records and the
// directory the fixtures build.
constexpr const char* kName = "Torvane_Autopilot";
// NaN compares unequal to every number, so it checks that a token which must equal 0 or 1 is
// tested by equality and not by a range or by "not zero".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Draw indices in the chain.
enum : std::size_t {
    // The values are the 0-based rows of the element table in DescribeMatchesThePanelTables: kOff
    // is 3, the row of bitmap 0x3900. Moving an element in the gauge means moving it in both
    // lists.
    kFace, kFd, kAp, kOff, kNav, kHdg, kApr, kBc, kLvl, kYd, kIas, kMch, kAlt,
    // kAirspeed and kMach share one window, and kClimb and kDescent another. kVertSpeed must stay
    // last, because the power test loops from kFd up to it.
    kCourse, kHeading, kAirspeed, kMach, kAltitude, kClimb, kDescent, kVertSpeed,
};

// Points a pilot would press: the middle of each control, and each knob's
// left (down) and right (up) half.
constexpr PIXPOINT kFdButton{56, 28}, kApButton{56, 77}, kOffButton{56, 133}, kNavButton{150, 78},
    kHdgButton{225, 78}, kAprButton{300, 29}, kBcButton{300, 77}, kLvlButton{375, 28}, kYdButton{375, 77},
    kIasButton{450, 78}, kMchButton{525, 77}, kAltButton{600, 78};
// Each pair straddles its knob's centre: the course knob is drawn around x = 151.5, so 137 falls
// in its left area (123 to 150) and 164 in its right one (152 to 176).
constexpr PIXPOINT kCourseDown{137, 132}, kCourseUp{164, 132}, kHeadingDown{210, 132}, kHeadingUp{238, 132},
    kSpeedDown{471, 132}, kSpeedUp{501, 132}, kAltitudeDown{584, 132}, kAltitudeUp{614, 132},
    kVertSpeedDown{688, 132}, kVertSpeedUp{717, 132};

// The disengage sequence after the flight director's event.
const std::vector<ID> kDisengage = {KEY_AUTOPILOT_OFF,     KEY_AP_MODE_OFF_1011B,    KEY_AP_MODE_OFF_10117,
                                    KEY_AP_MODE_OFF_10116, KEY_AP_MODE_OFF_1011A,    KEY_AP_MODE_OFF_10119,
                                    KEY_AP_MODE_OFF_10216, KEY_AP_AIRSPEED_HOLD_OFF, KEY_AP_MACH_HOLD_OFF,
                                    KEY_AP_MODE_OFF_10238};

// The list is taken by value, so the shared kDisengage stays as it is. Its ten events become
// eleven, with the flight director's in front.
std::vector<ID> with_flight_director(std::vector<ID> events) {
    events.insert(events.begin(), KEY_FLIGHT_DIRECTOR);
    return events;
}

// ---------------------------------------------------------------------------
// Records

TEST(AutopilotRecords, DescribeMatchesThePanelTables) {
    // No frame is run here, so what is described is the module's tables as loaded, not values left
    // by an update.
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Torvane_Autopilot","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));

    // Elements in draw order: kind, bitmap, position and own source tokens.
    const struct {
        // This is a plain C string, so the loop below wraps it in std::string before comparing it
        // with a literal; comparing two pointers would compare addresses.
        const char* kind;
        // Empty for the readouts, which draw text and have no bitmap; it is then compared as a
        // JSON null.
        std::optional<unsigned> bitmap;
        int x, y;
        // The face has none, an icon one and a readout three. OFF and VERT. SPEED have 0 here,
        // which is why the caption test treats them apart from the captions that follow a token.
        std::vector<unsigned> sources;
    } elements[] = {
        {"static_image", 0x4800, 0, 0, {}},
        {"icon", 0x2400, 27, 8, {FLIGHT_DIRECTOR_ACTIVE}},
        {"icon", 0x3200, 27, 57, {AUTOPILOT_ENGAGED}},
        {"icon", 0x3900, 27, 113, {0}},
        {"icon", 0x3400, 121, 57, {AUTOPILOT_NAV_HOLD}},
        {"icon", 0x2300, 196, 57, {AUTOPILOT_HEADING_HOLD}},
        {"icon", 0x2800, 271, 8, {AUTOPILOT_APPROACH_HOLD}},
        {"icon", 0x3300, 271, 57, {AUTOPILOT_BACKCOURSE_HOLD}},
        {"icon", 0x3000, 346, 8, {AUTOPILOT_WING_LEVELER}},
        {"icon", 0x3500, 346, 57, {AUTOPILOT_YAW_DAMPER}},
        {"icon", 0x1800, 421, 57, {AUTOPILOT_AIRSPEED_HOLD}},
        {"icon", 0x1500, 496, 57, {AUTOPILOT_MACH_HOLD}},
        {"icon", 0x2000, 571, 57, {AUTOPILOT_ALTITUDE_HOLD}},
        {"string", {}, 132, 14, {0, 0, 0}},
        {"string", {}, 206, 14, {0, 0, 0}},
        {"string", {}, 470, 14, {0, 0, 0}},
        {"string", {}, 465, 14, {0, 0, 0}},
        {"string", {}, 567, 14, {0, 0, 0}},
        {"string", {}, 665, 14, {0, 0, 0}},
        {"string", {}, 665, 14, {0, 0, 0}},
        {"icon", 0x4300, 669, 57, {0}},
    };
    // This must stop the test on a mismatch: the loop indexes the gauge's elements by the rows of
    // the table and would otherwise run past the shorter list.
    ASSERT_EQ(d["elements"].size(), std::size(elements));
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        const auto& want = elements[i];
        const Json& e = d["elements"][i];
        // The trace counts from 1 while the enum counts from 0, so a failure in "element 4" is
        // about kOff.
        SCOPED_TRACE("element " + std::to_string(i + 1));
        EXPECT_EQ(e["kind"], want.kind);
        EXPECT_EQ(e["bitmap"], want.bitmap ? Json(*want.bitmap) : Json());
        EXPECT_EQ(e["pos"], Json::array({want.x, want.y}));
        EXPECT_EQ(e["offset"], Json::array({0, 0}));
        EXPECT_EQ(e["image_flags"], 0x83);
        // An empty vector turns into an empty JSON array, not null, so the face must report a list
        // with nothing in it.
        EXPECT_EQ(e["sources"], Json(want.sources));
        if (want.kind == std::string("icon")) {
            // The two images are the unlit one at the listed id and the lit one at the id after
            // it.
            EXPECT_EQ(e["images"], 2);
        }
        // With the right edge fixed, the width follows from x: the course box at 132 is 772 - 132
        // = 640 wide and the heading box at 206 is 566. The boxes therefore overlap, and a box
        // width says nothing about how much room a readout has.
        if (want.kind == std::string("string")) {
            // Magenta Quartz, each box reaching from its x to x = 772.
            EXPECT_EQ(e["box"], Json::array({772 - want.x, 42}));
            // Red and blue are equal in this colour, so the number reads the same whichever of the
            // two is stored first.
            EXPECT_EQ(e["color"], 0xFF00FF);
            EXPECT_EQ(e["bg_color"], 0);
            EXPECT_EQ(e["hl_color"], 0);
            EXPECT_EQ(e["font"], "Quartz");
            EXPECT_EQ(e["weight"], 400);
            EXPECT_EQ(e["charset"], 1);
        }
    }

    // The mouse list: parent, tooltip, 22 child areas, end of parent, end.
    constexpr int hand = 5, up = 1, down = 2;
    // The knob flags hold the click bit plus one more (0x20000000 + 0x00200000). That matches the
    // behaviour tested further down: knobs answer a single click as well as a repeat, while
    // buttons ignore a repeat.
    constexpr unsigned click = 0x20000000, repeat = 0x20200000;
    const struct {
        // Click areas are close to the drawn caps but not equal to them: the FD cap is 62 × 42 at
        // (27, 8), its area 62 × 43 at (25, 7). Take them from the gauge's mouse list, not from
        // the artwork.
        int x, y, w, h, cursor;
        unsigned flags;
    } areas[] = {
        {25, 7, 62, 43, hand, click},      {494, 57, 62, 41, hand, click},   {456, 103, 30, 58, down, repeat},
        {487, 105, 29, 55, up, repeat},    {420, 57, 61, 43, hand, click},   {569, 56, 62, 44, hand, click},
        {569, 104, 31, 56, down, repeat},  {601, 106, 26, 53, up, repeat},   {674, 102, 28, 59, down, repeat},
        {704, 105, 26, 53, up, repeat},    {25, 56, 62, 42, hand, click},    {196, 106, 30, 53, down, repeat},
        {225, 105, 26, 55, up, repeat},    {195, 56, 61, 44, hand, click},   {123, 105, 28, 56, down, repeat},
        {152, 104, 25, 56, up, repeat},    {120, 57, 60, 43, hand, click},   {269, 8, 62, 42, hand, click},
        {269, 56, 63, 43, hand, click},    {344, 7, 62, 42, hand, click},    {344, 56, 63, 43, hand, click},
        {26, 113, 60, 41, hand, click},
    };
    // The expected list is built in full and compared as one value, so order and length count too:
    // two opening entries, 22 areas and two closing ones make 26.
    Json mouse = Json::array();
    mouse.push_back(Json::parse(R"({"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    mouse.push_back(Json::parse(R"({"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"Autopilot"})"));
    for (const auto& a : areas) {
        // A braced list of pairs that begin with strings becomes a JSON object, while the four
        // plain numbers of the box become an array.
        mouse.push_back({{"type", "child"}, {"box", {a.x, a.y, a.w, a.h}}, {"cursor", a.cursor}, {"flags", a.flags}});
    }
    mouse.push_back(Json::parse(R"({"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    mouse.push_back(Json::parse(R"({"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    EXPECT_EQ(d["mouse"], mouse);

    // The face, and two 8-bit images per caption.
    Json bitmaps = Json::array();
    // Ids must be listed in ascending order, since the arrays are compared element by element. The
    // face, first in the art's own table, therefore comes last here, as 0x4800 is the highest id.
    for (const unsigned id : {0x1500u, 0x1501u, 0x1800u, 0x1801u, 0x2000u, 0x2001u, 0x2300u, 0x2301u, 0x2400u,
                              0x2401u, 0x2800u, 0x2801u, 0x3000u, 0x3001u, 0x3200u, 0x3201u, 0x3300u, 0x3301u,
                              0x3400u, 0x3401u, 0x3500u, 0x3501u, 0x3900u, 0x3901u}) {
        bitmaps.push_back({{"id", id}, {"width", 62}, {"height", 42}, {"bits", 8}});
    }
    bitmaps.push_back({{"id", 0x4300}, {"width", 63}, {"height", 42}, {"bits", 8}});
    bitmaps.push_back({{"id", 0x4301}, {"width", 63}, {"height", 42}, {"bits", 8}});
    bitmaps.push_back({{"id", 0x4800}, {"width", 770}, {"height", 169}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], bitmaps);
}

// ---------------------------------------------------------------------------
// Art

class AutopilotArt : public ::testing::Test {
protected:
    using Rgb = harness::Rgb;
    static Rgb pixel(const host::Bitmap& b, int x, int y) { return harness::pixel(b, x, y); }
    // The images are private to the fixture, so the tests reach them through this call, by
    // resource id.
    const host::Bitmap& bitmap(unsigned id) const { return bitmaps_.at(id); }

    // Pixels whose green outshines their red and blue by far: lit lettering.
    static int green_pixels(const host::Bitmap& b) {
        int count = 0;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                const Rgb p = pixel(b, x, y);
                // The art's lit colour (120, 255, 130) passes all three conditions. The halo (28,
                // 104, 38) fails the first, and the grey of unlit captions (168, 171, 176) fails
                // the second, because 171 is not above 168 + 60. So neither halo nor grey print is
                // counted.
                if (p[1] > 150 && p[1] > p[0] + 60 && p[1] > p[2] + 60) ++count;
            }
        }
        return count;
    }

    // Icons and their places on the face.
    struct Placed {
        // The id of the unlit image; the test adds 1 to get the lit one.
        unsigned id;
        int x, y;
    };
    // These positions must agree with the icon rows of the element table. The test lays icon pixel
    // (x, y) over face pixel (c.x + x, c.y + y), so a position off by one pixel compares the
    // letters with the wrong part of the cap.
    static constexpr Placed kCaptions[] = {
        {0x2400, 27, 8},   {0x3200, 27, 57},  {0x3900, 27, 113}, {0x3400, 121, 57}, {0x2300, 196, 57},
        {0x2800, 271, 8},  {0x3300, 271, 57}, {0x3000, 346, 8},  {0x3500, 346, 57}, {0x1800, 421, 57},
        {0x1500, 496, 57}, {0x2000, 571, 57}, {0x4300, 669, 57},
    };

private:
    // Googletest builds a new fixture for each test, so this is set up again for every art test.
    harness::ModuleBitmaps bitmaps_{kName};
};

TEST_F(AutopilotArt, FaceIsOpaqueWithNearBlackWindowsBehindTheReadouts) {
    const host::Bitmap& face = bitmap(0x4800);
    // Pure black counts as transparent when the host draws an image. One such pixel in the face
    // would be a hole, which is why the window glass is (5, 5, 5) and not (0, 0, 0).
    int transparent = 0;
    for (int y = 0; y < face.height; ++y) {
        // The comparison binds tighter than the addition, so each black pixel adds 1 and any other
        // adds 0.
        for (int x = 0; x < face.width; ++x) transparent += pixel(face, x, y) == Rgb{0, 0, 0};
    }
    EXPECT_EQ(transparent, 0);
    // Where each readout's digits stand, from its left edge to the next one.
    for (const auto& [x0, x1] : {std::pair{132, 200}, {206, 260}, {465, 560}, {567, 660}, {665, 760}}) {
        // The art draws a window from y = 4, 48 high, with the glass inset by 3, so the glass runs
        // from 7 to 49. The three rows lie inside it, the last one near its lower edge.
        for (const int y : {20, 30, 45}) {
            // The extra parentheses round the colour are needed: the preprocessor would take the
            // commas inside the braces as separating macro arguments.
            for (int x = x0; x < x1; x += 4) EXPECT_EQ(pixel(face, x, y), (Rgb{5, 5, 5})) << x << "," << y;
        }
    }
}

// Unlit, a caption looks just as the face draws it beneath, so a hidden icon
// (no power) and an unlit one look the same; lit, its lettering is green.
// Every caption is what lights alone (its letters, lit its lamp too), the
// cap around it transparent: drawn bright over a dimmed face at night, only
// the letters and the lamp glow.
TEST_F(AutopilotArt, CaptionsMatchTheFaceUnlitAndGlowGreenLit) {
    const host::Bitmap& face = bitmap(0x4800);
    for (const Placed& c : kCaptions) {
        SCOPED_TRACE("bitmap " + std::to_string(c.id));
        const host::Bitmap& unlit = bitmap(c.id);
        const host::Bitmap& lit = bitmap(c.id + 1);
        // The first counter counts colour channels, up to three for one pixel; the second counts
        // whole pixels.
        int far = 0, transparent = 0;
        for (int y = 0; y < unlit.height; ++y) {
            for (int x = 0; x < unlit.width; ++x) {
                const Rgb a = pixel(unlit, x, y), b = pixel(face, c.x + x, c.y + y);
                // Black is where the icon draws nothing and the face shows through, so there is
                // nothing to compare. The remaining pixels are the ones that must match the face.
                if (a == Rgb{0, 0, 0}) {
                    ++transparent;
                    continue;
                }
                // Face and icon are separate 8-bit palette images, so the same colour may come out
                // slightly different in each. A channel may differ by up to 8 levels; 9 is
                // counted.
                for (int k = 0; k < 3; ++k) far += std::abs(a[k] - b[k]) > 8;
            }
        }
        EXPECT_EQ(far, 0) << "unlit differs from the face beneath it";
        EXPECT_EQ(green_pixels(unlit), 0);
        const int area = unlit.width * unlit.height;
        // For a 62 × 42 icon the area is 2604: more than 1953 pixels must be transparent, and
        // fewer than 2504. The first limit fails if the cap is drawn along with the letters, the
        // second if the letters are missing.
        EXPECT_GT(transparent, area * 3 / 4) << "the cap around the letters";
        EXPECT_LT(transparent, area - 100) << "the letters";
        for (const host::Bitmap* b : {&unlit, &lit}) {
            // The cap's corners, its lower edge and the space beside the letters.
            for (const auto& [x, y] : {std::pair{0, 0}, {61, 41}, {30, 39}, {4, 22}, {57, 22}}) {
                // Each point would show colour if the cap leaked into the icon. At (30, 39), for
                // example, the cap has its dark lower edge: the body ends at y = 41 and the line
                // is drawn 1.5 above that, at 39.5.
                EXPECT_EQ(pixel(*b, x, y), (Rgb{0, 0, 0})) << (b == &lit ? "lit " : "unlit ") << x << "," << y;
            }
        }
        if (c.id == 0x4300) {
            // The whole pixel data is compared, not only the count of green pixels, since the art
            // draws both images with the same function.
            EXPECT_EQ(lit.rgb, unlit.rgb) << "VERT. SPEED never lights";
        } else {
            EXPECT_GT(green_pixels(lit), 60);
        }
    }
}

// ---------------------------------------------------------------------------
// The gauge running in the host. The model is off unless a test turns it on,
// so that tokens stay as the test sets them and only the module acts.

class Autopilot : public ::testing::Test {
protected:
    // The initialisers depend on each other: the host searches the directory, and the gauge comes
    // from the host. The observer is set after loading but before the frame, so this first frame
    // is already in the recorder when a test starts.
    Autopilot() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
        host.sim().set(PANEL_POWER, 1);
        host.frame();  // past the first draw's reset
    }

    // This only changes the simulator's side. The gauge works from the values of its last update,
    // so a test has to run a frame before it expects any effect.
    void set(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
    }

    // The events one mouse event sends.
    std::vector<ID> press(PIXPOINT at, MouseKind kind = MouseKind::Click) {
        // The recorder keeps growing through a test. Remembering its length before the action and
        // returning what lies beyond it leaves only the events this action caused.
        const std::size_t before = recorder.keys.size();
        host.mouse(gauge, kind, at);
        return events_since(before);
    }

    // The events one frame sends.
    std::vector<ID> frame() {
        // Call it also for its effect alone: many tests ignore the result and just need the gauge
        // to take in new tokens.
        const std::size_t before = recorder.keys.size();
        host.frame();
        return events_since(before);
    }

    // Returns the ids from index `first` on, in sending order, or an empty list if nothing was
    // added. Since press() and frame() both end here, the check on the event value runs for each
    // of their calls, even where the test drops the result.
    std::vector<ID> events_since(std::size_t first) const {
        std::vector<ID> ids;
        for (std::size_t i = first; i < recorder.keys.size(); ++i) {
            EXPECT_EQ(recorder.keys[i].value, 0) << "every event is sent with the value 0";
            ids.push_back(recorder.keys[i].id);
        }
        return ids;
    }

    // Tells how the last frame left the element. A hidden element still holds a value and a text,
    // and several tests read them.
    bool shown(std::size_t i) const { return !gauge.element(i).hidden(); }
    // For a caption icon this is 0 when unlit and 1 when lit, whether or not the icon is shown.
    double value(std::size_t i) const { return gauge.element(i).values[0]; }
    std::string text(std::size_t i) const { return harness::text_of(gauge, i); }

    // Members are built in the order declared here, whatever the constructor's list says. The
    // directory must come before the host that uses its path, and the host before the gauge it
    // loads.
    ModuleDir dir_;
    host::Host host;
    Recorder recorder;
    host::Gauge& gauge;
};

TEST_F(Autopilot, RefreshesItsFourteenTokensInOrderAtEveryUpdate) {
    frame();
    frame();
    // Stop here on a wrong count, as the loop below would pass without checking anything if no
    // frame had been recorded.
    ASSERT_EQ(recorder.frames.size(), 3u) << "the fixture's first frame and these two";
    // Not every token the panel uses is in this list: AUTOPILOT_HEADING_HOLD, for one, is named
    // only as the source of its icon. The order is compared as well, so adding a token to the
    // gauge means adding it at the same place here.
    const std::vector<std::uint32_t> table = {TOKEN_123,
                                              AUTOPILOT_MACH_HOLD,
                                              AUTOPILOT_AIRSPEED_HOLD,
                                              AUTOPILOT_SELECTED_AIRSPEED,
                                              AUTOPILOT_SELECTED_MACH,
                                              FLIGHT_DIRECTOR_ACTIVE,
                                              AUTOPILOT_SELECTED_ALTITUDE,
                                              AUTOPILOT_SELECTED_VERTICAL_SPEED,
                                              AUTOPILOT_ENGAGED,
                                              AUTOPILOT_NAV_HOLD,
                                              PANEL_POWER,
                                              0,
                                              SELECTED_COURSE,
                                              AUTOPILOT_SELECTED_HEADING};
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, table);
}

// Power comes from token 769 and counts only when it is exactly 1: then every
// element but the face shows (and all are lit as displays); otherwise only
// the face is left.
TEST_F(Autopilot, PowerShowsEveryElementOnlyWhenTokenEqualsOne) {
    // Values for which both conditional readouts of a pair would show.
    set({{AUTOPILOT_MACH_HOLD, 0}, {AUTOPILOT_AIRSPEED_HOLD, 0}, {AUTOPILOT_SELECTED_VERTICAL_SPEED, 700}});
    // The odd values each rule out a looser test: 0.5 and -1 would pass for "not zero", and 1.5
    // would become 1 if cut to a whole number.
    for (const double power : {1.0, 0.0, 0.5, 1.5, -1.0, kNaN}) {
        SCOPED_TRACE("power " + std::to_string(power));
        set({{PANEL_POWER, power}});
        frame();
        const bool on = power == 1.0;
        EXPECT_EQ(gauge.element(kFace).flags, IMAGE_DECLARED) << "the face is drawn unchanged";
        for (std::size_t i = kFd; i <= kVertSpeed; ++i) {
            // No speed has been chosen, so the speed window shows the airspeed and not the Mach
            // number; 700 is a climb, so the descent text is hidden.
            if (i == kMach || i == kDescent) continue;  // their own rules hide them here
            EXPECT_EQ(shown(i), on) << "element " << i + 1;
            // Checked in the unpowered rounds too: the elements keep this flag while they are
            // hidden.
            EXPECT_TRUE(gauge.element(i).bright()) << "element " << i + 1;
        }
    }
}

TEST_F(Autopilot, CaptionsLightFromTheirOwnTokens) {
    const struct {
        std::size_t element;
        std::uint32_t token;
    } captions[] = {
        {kFd, FLIGHT_DIRECTOR_ACTIVE},  {kAp, AUTOPILOT_ENGAGED},        {kNav, AUTOPILOT_NAV_HOLD},
        {kHdg, AUTOPILOT_HEADING_HOLD}, {kApr, AUTOPILOT_APPROACH_HOLD}, {kBc, AUTOPILOT_BACKCOURSE_HOLD},
        {kLvl, AUTOPILOT_WING_LEVELER}, {kYd, AUTOPILOT_YAW_DAMPER},     {kIas, AUTOPILOT_AIRSPEED_HOLD},
        {kMch, AUTOPILOT_MACH_HOLD},    {kAlt, AUTOPILOT_ALTITUDE_HOLD},
    };
    // The second round shows that the captions go out again and do not merely stay at the state
    // they reached first.
    for (const double state : {1.0, 0.0}) {
        // IAS and MCH can be on together here only because the model is off; with the model
        // running, choosing one releases the other.
        for (const auto& c : captions) set({{c.token, state}});
        frame();
        for (const auto& c : captions) EXPECT_EQ(value(c.element), state) << "token " << c.token;
        EXPECT_EQ(value(kVertSpeed), 0) << "VERT. SPEED never lights";
        EXPECT_EQ(value(kOff), 0) << "OFF lights only while its countdown runs";
    }
}

TEST_F(Autopilot, ReadoutsFormatTheNarrowedTargets) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        const char* text;
    } cases[] = {
        {SELECTED_COURSE, 359.5, kCourse, "360"},  // not wrapped
        {SELECTED_COURSE, 45.4, kCourse, "045"},
        {AUTOPILOT_SELECTED_HEADING, 359.5, kHeading, "360"},
        {AUTOPILOT_SELECTED_HEADING, 0, kHeading, "000"},
        {AUTOPILOT_SELECTED_HEADING, 44.500000001, kHeading,
         "044"},  // single precision makes it 44.5, which rounds to even
        {AUTOPILOT_SELECTED_ALTITUDE, 12500, kAltitude, "12500"},
        {AUTOPILOT_SELECTED_ALTITUDE, 350, kAltitude, "00350"},
        {AUTOPILOT_SELECTED_AIRSPEED, 250.4, kAirspeed, "250"},
        {AUTOPILOT_SELECTED_AIRSPEED, -5, kAirspeed, "000"},  // below 0 reads 0
        {AUTOPILOT_SELECTED_AIRSPEED, kNaN, kAirspeed, "nan"},
        {AUTOPILOT_SELECTED_MACH, 0.78, kMach, "0.78"},
        {AUTOPILOT_SELECTED_MACH, 0.125000001, kMach, "0.12"},  // narrowed to 0.125 first
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, 500, kClimb, "+0500"},
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, 0, kClimb, "+0000"},
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, -0.0, kClimb, "+0000"},  // level, never "+-000"
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, 1500, kClimb, "+1500"},
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, -100, kDescent, "-0100"},
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, -500, kDescent, "-0500"},
    };
    // Text is formatted whether or not the element is shown. The Mach cases rely on this: no speed
    // has been chosen, so the window shows the airspeed while the hidden Mach text is checked.
    for (const auto& c : cases) {
        set({{c.token, c.value}});
        frame();
        EXPECT_EQ(text(c.element), c.text) << "token " << c.token << " = " << c.value;
    }
}

// The vertical speed is a pair: the plus-signed text for a climb or level, the
// minus-signed one for a descent; both format at every update.
TEST_F(Autopilot, VerticalSpeedShowsTheElementForItsSign) {
    // The texts for the wrong sign look odd but follow from the widths. The climb text is a plus
    // and a number padded to four places, so -500 gives "+-500"; the descent text is padded to
    // five, so 500 gives "00500". At -0.4 the speed rounds to zero but keeps its sign and counts
    // as a descent.
    const struct {
        double power, speed;
        bool climb, descent;
        const char *climb_text, *descent_text;
    } cases[] = {
        {1, 500, true, false, "+0500", "00500"},
        {1, 0, true, false, "+0000", "00000"},
        {1, -500, false, true, "+-500", "-0500"},
        {1, -0.4, false, true, "+-000", "-0000"},
        {0, 500, false, false, "+0500", "00500"},
        {0, -500, false, false, "+-500", "-0500"},
        {0.5, -500, false, false, "+-500", "-0500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("power " + std::to_string(c.power) + ", speed " + std::to_string(c.speed));
        set({{PANEL_POWER, c.power}, {AUTOPILOT_SELECTED_VERTICAL_SPEED, c.speed}});
        frame();
        EXPECT_EQ(shown(kClimb), c.climb);
        EXPECT_EQ(shown(kDescent), c.descent);
        EXPECT_EQ(text(kClimb), c.climb_text);
        EXPECT_EQ(text(kDescent), c.descent_text);
    }
}

// The speed window shows the target the pilot last chose with IAS or MCH,
// unless the simulator holds the other kind of speed.
TEST_F(Autopilot, SpeedWindowShowsTheChosenTargetUnlessTheOtherSpeedIsHeld) {
    // The gauge's choice cannot be set directly, so each case makes it by pressing the button.
    // Nothing stands for the state after loading and must come before the cases that press one.
    enum class Chosen { Nothing, Mach, Airspeed };
    const struct {
        Chosen chosen;
        // A hold counts only when it is exactly 1: with Mach chosen, an airspeed hold of 1 blanks
        // the window, while 0.5 leaves the Mach number showing.
        double mach_hold, airspeed_hold, power;
        bool airspeed, mach;
    } cases[] = {
        {Chosen::Nothing, 0, 0, 1, true, false},  // before any choice: the airspeed
        {Chosen::Nothing, 1, 0, 1, false, false},
        {Chosen::Mach, 0, 0, 1, false, true},
        {Chosen::Mach, 1, 0, 1, false, true},
        {Chosen::Mach, 0, 1, 1, false, false},  // conflict: blank
        {Chosen::Mach, 0, 0.5, 1, false, true},
        {Chosen::Airspeed, 0, 1, 1, true, false},
        {Chosen::Airspeed, 1, 0, 1, false, false},  // conflict: blank
        {Chosen::Airspeed, 0.5, 0, 1, true, false},
        {Chosen::Airspeed, 0, 0, 0.5, false, false},
        {Chosen::Mach, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // The pointer difference gives the row's index, counted from 0.
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        // With the model off the press changes only the gauge's own choice, so the hold tokens
        // stay free to be set to any combination below.
        if (c.chosen == Chosen::Mach) press(kMchButton);
        if (c.chosen == Chosen::Airspeed) press(kIasButton);
        set({{AUTOPILOT_MACH_HOLD, c.mach_hold}, {AUTOPILOT_AIRSPEED_HOLD, c.airspeed_hold}, {PANEL_POWER, c.power}});
        frame();
        EXPECT_EQ(shown(kAirspeed), c.airspeed);
        EXPECT_EQ(shown(kMach), c.mach);
        if (c.chosen == Chosen::Mach) press(kIasButton);  // back to the airspeed for the next case
    }
}

// Every control sends what it is for, with the panel powered or not.
TEST_F(Autopilot, EachAreaSendsItsEventsPoweredOrNot) {
    const struct {
        const char* control;
        PIXPOINT at;
        MouseKind kind;
        std::vector<ID> events;
    } cases[] = {
        {"FD", kFdButton, MouseKind::Click, {KEY_FLIGHT_DIRECTOR}},
        {"MCH", kMchButton, MouseKind::Click, {KEY_AP_MACH_HOLD, KEY_AP_AIRSPEED_HOLD_OFF}},
        {"speed down", kSpeedDown, MouseKind::Repeat, {KEY_AP_AIRSPEED_DEC}},
        {"speed up", kSpeedUp, MouseKind::Repeat, {KEY_AP_AIRSPEED_INC}},
        {"IAS", kIasButton, MouseKind::Click, {KEY_AP_AIRSPEED_HOLD, KEY_AP_MACH_HOLD_OFF}},
        {"ALT", kAltButton, MouseKind::Click, {KEY_AP_ALTITUDE_HOLD}},
        {"altitude down", kAltitudeDown, MouseKind::Repeat, {KEY_AP_ALTITUDE_DEC}},
        {"altitude up", kAltitudeUp, MouseKind::Repeat, {KEY_AP_ALTITUDE_INC}},
        {"vertical speed down", kVertSpeedDown, MouseKind::Repeat, {KEY_AP_VERTICAL_SPEED_DEC}},
        {"vertical speed up", kVertSpeedUp, MouseKind::Repeat, {KEY_AP_VERTICAL_SPEED_INC}},
        {"AP", kApButton, MouseKind::Click, {KEY_AUTOPILOT_ON}},
        {"heading down", kHeadingDown, MouseKind::Repeat, {KEY_HEADING_BUG_DEC}},
        {"heading up", kHeadingUp, MouseKind::Repeat, {KEY_HEADING_BUG_INC}},
        {"HDG", kHdgButton, MouseKind::Click, {KEY_AP_HEADING_HOLD}},
        {"course down", kCourseDown, MouseKind::Repeat, {KEY_COURSE_DEC}},
        {"course up", kCourseUp, MouseKind::Repeat, {KEY_COURSE_INC}},
        {"NAV", kNavButton, MouseKind::Click, {KEY_AP_NAV_HOLD}},
        {"APR", kAprButton, MouseKind::Click, {KEY_AP_APPROACH_HOLD}},
        {"B/C", kBcButton, MouseKind::Click, {KEY_AP_BACKCOURSE_HOLD}},
        {"LVL", kLvlButton, MouseKind::Click, {KEY_AP_WING_LEVELER}},
        {"Y/D", kYdButton, MouseKind::Click, {KEY_YAW_DAMPER}},
        {"OFF", kOffButton, MouseKind::Click, {}},
        // The heading knob's halves share the column x = 225: the left half has it.
        {"heading knob at x 225", {225, 120}, MouseKind::Repeat, {KEY_HEADING_BUG_DEC}},
        {"heading knob at x 226", {226, 120}, MouseKind::Repeat, {KEY_HEADING_BUG_INC}},
        // Knobs take single clicks as well; buttons do not repeat.
        {"course up, clicked", kCourseUp, MouseKind::Click, {KEY_COURSE_INC}},
        {"HDG, held", kHdgButton, MouseKind::Repeat, {}},
        {"display window", {180, 30}, MouseKind::Click, {}},
        {"between knobs", {300, 130}, MouseKind::Repeat, {}},
    };
    // The OFF click of the first round leaves a countdown running. One frame follows, far fewer
    // than the twenty it needs, and the OFF click of the second round stops it, so no disengage
    // events get in among the others.
    for (const double power : {1.0, 0.0}) {
        set({{PANEL_POWER, power}});
        frame();
        for (const auto& c : cases) {
            // The lists must match in order as well as content: MCH, for example, first asks for
            // its own hold and then releases the airspeed hold.
            EXPECT_EQ(press(c.at, c.kind), c.events) << c.control << ", power " << power;
        }
    }
}

// The speed knob follows the simulator's Mach hold, not the readout choice.
TEST_F(Autopilot, SpeedKnobStepsWhatTheSimulatorHolds) {
    // The rows cross the button pressed with the hold. The first has IAS chosen but Mach held, and
    // the knob steps Mach; the third has it the other way round. Neither 0.5 nor NaN counts as
    // held.
    const struct {
        double mach_hold;
        PIXPOINT choice;
        ID down, up;
    } cases[] = {
        {1, kIasButton, KEY_AP_MACH_DEC, KEY_AP_MACH_INC},
        {1, kMchButton, KEY_AP_MACH_DEC, KEY_AP_MACH_INC},
        {0, kMchButton, KEY_AP_AIRSPEED_DEC, KEY_AP_AIRSPEED_INC},
        {0.5, kMchButton, KEY_AP_AIRSPEED_DEC, KEY_AP_AIRSPEED_INC},
        {kNaN, kIasButton, KEY_AP_AIRSPEED_DEC, KEY_AP_AIRSPEED_INC},
    };
    for (const auto& c : cases) {
        press(c.choice);
        set({{AUTOPILOT_MACH_HOLD, c.mach_hold}});
        frame();
        EXPECT_EQ(press(kSpeedDown, MouseKind::Repeat), std::vector<ID>{c.down}) << "Mach hold " << c.mach_hold;
        EXPECT_EQ(press(kSpeedUp, MouseKind::Repeat), std::vector<ID>{c.up}) << "Mach hold " << c.mach_hold;
    }
}

// The AP button engages or disengages by the state of the last update.
TEST_F(Autopilot, ApButtonSendsByTheEngagedState) {
    // Only 0 and 1 lead to an event. Negative zero equals 0 and engages; 0.5, 2 and NaN match
    // neither, so the button sends nothing.
    const struct {
        double engaged;
        std::vector<ID> events;
    } cases[] = {
        {0, {KEY_AUTOPILOT_ON}}, {-0.0, {KEY_AUTOPILOT_ON}}, {1, {KEY_AUTOPILOT_OFF}}, {0.5, {}}, {2, {}}, {kNaN, {}},
    };
    for (const auto& c : cases) {
        set({{AUTOPILOT_ENGAGED, c.engaged}});
        frame();
        EXPECT_EQ(press(kApButton), c.events) << "engaged " << c.engaged;
        set({{AUTOPILOT_ENGAGED, 1 - c.engaged}});
        // No frame runs between the change and this press. With 0 changed to 1, a gauge reading
        // the token at once would send KEY_AUTOPILOT_OFF; it must still send KEY_AUTOPILOT_ON.
        EXPECT_EQ(press(kApButton), c.events) << "a change since the update is not seen yet";
    }
}

// ---------------------------------------------------------------------------
// The OFF countdown

class OffCountdown : public Autopilot {
protected:
    // Runs frames until one sends events (at most `limit`); returns its number
    // (0 for none) and checks that the OFF caption is lit in every frame up
    // to and including it.
    struct Fired {
        int frame = 0;
        std::vector<ID> events;
    };
    // The limit is twice the expected twenty, so a late sequence is still reported with its real
    // frame number instead of as none.
    Fired run_until_sequence(int limit = 40) {
        for (int n = 1; n <= limit; ++n) {
            std::vector<ID> events = frame();
            // Checked before looking at the events, so the frame that sends the sequence is
            // included.
            EXPECT_EQ(value(kOff), 1) << "the OFF caption is lit in frame " << n;
            if (!events.empty()) return {n, std::move(events)};
        }
        return {};
    }
};

TEST_F(OffCountdown, SendsTheSequenceOnTheTwentiethUpdateAfterArming) {
    const struct {
        double power, flight_director;
        std::vector<ID> sequence;
    } cases[] = {
        {1, 1, with_flight_director(kDisengage)},
        {1, 0, kDisengage},
        {1, 0.5, kDisengage},
        {0, 1, with_flight_director(kDisengage)},  // unpowered, it still counts and sends
        {0.5, 0, kDisengage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("power " + std::to_string(c.power) + ", flight director " + std::to_string(c.flight_director));
        set({{PANEL_POWER, c.power}, {FLIGHT_DIRECTOR_ACTIVE, c.flight_director}});
        // The gauge has to take in the power and flight director values before the click; this
        // frame also shows that the caption is dark while idle.
        frame();
        EXPECT_EQ(value(kOff), 0);
        // Twice: a completed sequence leaves the button ready to arm again.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(press(kOffButton), std::vector<ID>{}) << "the click itself sends nothing";
            const Fired fired = run_until_sequence();
            EXPECT_EQ(fired.frame, 20);
            EXPECT_EQ(fired.events, c.sequence);
            // The caption's value is 1 during the countdown even without power; only its
            // visibility depends on the power.
            EXPECT_EQ(shown(kOff), c.power == 1.0);
            EXPECT_EQ(frame(), std::vector<ID>{});
            EXPECT_EQ(value(kOff), 0) << "idle again";
        }
    }
}

TEST_F(OffCountdown, SecondClickBeforeTheFirstCountArmsAgain) {
    press(kOffButton);
    // Before the first update the count is still 0, so this click arms once more and does not stop
    // the countdown. From the first counted update on, a click stops it, as the next test shows.
    press(kOffButton);
    EXPECT_EQ(run_until_sequence().frame, 20);
}

TEST_F(OffCountdown, ClickWhileCountingStopsAndTheNextClickArmsAfresh) {
    // 1 is the earliest count at which a click stops, and 19 the last before the sequence would go
    // out on the twentieth.
    for (const int counted : {1, 5, 19}) {
        SCOPED_TRACE("stopped after " + std::to_string(counted));
        press(kOffButton);
        for (int n = 0; n < counted; ++n) EXPECT_EQ(frame(), std::vector<ID>{});
        press(kOffButton);  // stop
        // Thirty frames are more than a full delay, so a countdown that had not really stopped
        // would send its events within them.
        for (int n = 0; n < 30; ++n) {
            EXPECT_EQ(frame(), std::vector<ID>{});
            EXPECT_EQ(value(kOff), 0);
        }
        press(kOffButton);  // a stop returned the count to 0: this arms with the full delay
        const Fired fired = run_until_sequence();
        // A count that was kept would show here: stopped after 5, it would fire on frame 15.
        EXPECT_EQ(fired.frame, 20);
        EXPECT_EQ(fired.events, kDisengage);
    }
}

// The first draw after loading clears the module's state, whatever the mouse
// did before it.
TEST(AutopilotLifecycle, FirstDrawResetsTheChoiceAndTheCountdown) {
    // The Autopilot fixture cannot be used here, because its constructor already runs the first
    // frame.
    ModuleDir dir({kName});
    host::Host host(dir.path());
    host.set_model_enabled(false);
    host::Gauge& gauge = host.load(kName);
    host.sim().set(PANEL_POWER, 1);
    host.mouse(gauge, MouseKind::Click, kMchButton);
    host.mouse(gauge, MouseKind::Click, kOffButton);
    // Taken after the clicks, because MCH sends two events at once. Only events that follow would
    // raise the number.
    const std::size_t clicked = host.key_events().size();

    host.frame();  // the callbacks still see the clicks; the draw after them resets
    EXPECT_FALSE(gauge.element(kMach).hidden());
    EXPECT_EQ(gauge.element(kOff).values[0], 1);
    // This second update is the first to run on the cleared state, so the window returns to the
    // airspeed.
    host.frame();
    EXPECT_TRUE(gauge.element(kMach).hidden());
    EXPECT_FALSE(gauge.element(kAirspeed).hidden());
    // More than the twenty updates a countdown takes, so one that survived the reset would have
    // sent its events by now.
    for (int n = 0; n < 30; ++n) host.frame();
    EXPECT_EQ(gauge.element(kOff).values[0], 0);
    EXPECT_EQ(host.key_events().size(), clicked) << "the countdown was cleared before it could run out";
}

// ---------------------------------------------------------------------------
// Against the host's simulator model

class AutopilotWithModel : public Autopilot {
protected:
    // The base constructor has run by now, first frame included, with the model off. From here on
    // the events a test causes change the tokens.
    AutopilotWithModel() { host.set_model_enabled(true); }
};

// A knob step moves its target in the simulator at once; the readout follows
// at the next update.
TEST_F(AutopilotWithModel, KnobsMoveTheirTargetsAndTheReadoutsFollow) {
    // Heading and course wrap, so 359 goes to 000, while altitude and airspeed stop at 0. One
    // press moves altitude and vertical speed by 100, the others by 1. The vertical speed rows
    // read one text of the pair throughout, so its value before the step can be the hidden
    // "+-100".
    const struct {
        PIXPOINT knob;
        std::uint32_t token;
        double from;
        std::size_t readout;
        const char *before, *after;
    } cases[] = {
        {kHeadingUp, AUTOPILOT_SELECTED_HEADING, 90, kHeading, "090", "091"},
        {kHeadingUp, AUTOPILOT_SELECTED_HEADING, 359, kHeading, "359", "000"},
        {kHeadingDown, AUTOPILOT_SELECTED_HEADING, 0, kHeading, "000", "359"},
        {kCourseUp, SELECTED_COURSE, 359, kCourse, "359", "000"},
        {kCourseDown, SELECTED_COURSE, 10, kCourse, "010", "009"},
        {kAltitudeUp, AUTOPILOT_SELECTED_ALTITUDE, 12000, kAltitude, "12000", "12100"},
        {kAltitudeDown, AUTOPILOT_SELECTED_ALTITUDE, 0, kAltitude, "00000", "00000"},
        {kVertSpeedUp, AUTOPILOT_SELECTED_VERTICAL_SPEED, -100, kClimb, "+-100", "+0000"},
        {kVertSpeedDown, AUTOPILOT_SELECTED_VERTICAL_SPEED, 0, kDescent, "00000", "-0100"},
        {kSpeedUp, AUTOPILOT_SELECTED_AIRSPEED, 250, kAirspeed, "250", "251"},
        {kSpeedDown, AUTOPILOT_SELECTED_AIRSPEED, 0, kAirspeed, "000", "000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("token " + std::to_string(c.token) + " from " + std::to_string(c.from));
        set({{c.token, c.from}});
        frame();
        EXPECT_EQ(text(c.readout), c.before);
        press(c.knob, MouseKind::Repeat);
        EXPECT_EQ(text(c.readout), c.before) << "not before the next update";
        frame();
        EXPECT_EQ(text(c.readout), c.after);
    }
}

TEST_F(AutopilotWithModel, SpeedKnobStepsTheMachTargetWhileMachIsHeld) {
    // The frame further down is needed before the knob is turned: the gauge steps Mach only once
    // an update has shown it that Mach is held.
    press(kMchButton);  // Mach hold on; the Mach target shows
    set({{AUTOPILOT_SELECTED_MACH, 0.78}});
    frame();
    EXPECT_EQ(value(kMch), 1);
    // The presses need no frame between them, since each one moves the target in the simulator at
    // once: 0.78 goes up three steps of 0.01 and down one, to 0.80.
    for (int n = 0; n < 3; ++n) press(kSpeedUp, MouseKind::Repeat);
    press(kSpeedDown, MouseKind::Repeat);
    frame();
    EXPECT_TRUE(shown(kMach));
    EXPECT_EQ(text(kMach), "0.80");
    // An exact comparison of doubles: the four steps must not leave any rounding error in the
    // target.
    EXPECT_EQ(host.sim().get(AUTOPILOT_SELECTED_MACH), 0.80);
}

TEST_F(AutopilotWithModel, ModeButtonsToggleTheCaptionsTheyLight) {
    const struct {
        const char* control;
        PIXPOINT at;
        std::size_t caption;
    } cases[] = {
        {"FD", kFdButton, kFd},     {"AP", kApButton, kAp},     {"NAV", kNavButton, kNav},
        {"HDG", kHdgButton, kHdg},  {"APR", kAprButton, kApr},  {"B/C", kBcButton, kBc},
        {"LVL", kLvlButton, kLvl},  {"Y/D", kYdButton, kYd},    {"IAS", kIasButton, kIas},
        {"MCH", kMchButton, kMch},  {"ALT", kAltButton, kAlt},
    };
    for (const auto& c : cases) {
        press(c.at);
        // Without this frame the second AP press would still see the autopilot disengaged and send
        // KEY_AUTOPILOT_ON again.
        frame();
        EXPECT_EQ(value(c.caption), 1) << c.control << " lights";
        press(c.at);
        frame();
        // Each control ends switched off, so the next row starts from the same state; MCH, for
        // one, finds no airspeed hold left from IAS.
        EXPECT_EQ(value(c.caption), 0) << c.control << " goes out";
    }
}

TEST_F(AutopilotWithModel, IasAndMchHoldExcludeEachOther) {
    press(kIasButton);
    frame();
    EXPECT_EQ(value(kIas), 1);
    // This press sends two events, Mach hold and airspeed hold off; the second one puts out the
    // IAS caption. The last press does the same the other way round.
    press(kMchButton);
    frame();
    EXPECT_EQ(value(kIas), 0);
    EXPECT_EQ(value(kMch), 1);
    press(kIasButton);
    frame();
    EXPECT_EQ(value(kIas), 1);
    EXPECT_EQ(value(kMch), 0);
}

TEST_F(AutopilotWithModel, OffPutsOutTheAutopilotFlightDirectorAndSpeedHold) {
    for (const PIXPOINT at : {kFdButton, kApButton, kIasButton, kHdgButton}) press(at);
    frame();
    for (const std::size_t caption : {kFd, kAp, kIas, kHdg}) EXPECT_EQ(value(caption), 1);
    press(kOffButton);
    // The sequence goes out on the twentieth frame, after that frame's values were read. The
    // twenty-first is the first in which the captions can show the result.
    for (int n = 0; n < 21; ++n) frame();
    // The flight director goes out because it was on: its event is put in front of the sequence
    // only when its token is exactly 1.
    for (const std::size_t caption : {kFd, kAp, kIas}) EXPECT_EQ(value(caption), 0) << caption;
    EXPECT_EQ(value(kHdg), 1) << "the model leaves the lateral modes to their own buttons";
}

}  // namespace
