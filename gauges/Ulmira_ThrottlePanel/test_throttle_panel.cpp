// Ulmira_ThrottlePanel through the host, driven as the simulator drives it:
// its records, the knobs and handles, the lever drags (at the edges of their
// areas and far beyond), the click areas, the spring-back trim controls and
// the panel against the host's model; and its art, where each knob's index
// line must meet its detent caption.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <numbers>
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

constexpr const char* kName = "Ulmira_ThrottlePanel";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr SINT32 kMaxRow = std::numeric_limits<SINT32>::max();
constexpr SINT32 kMinRow = std::numeric_limits<SINT32>::min();

// Draw indices in the chain.
enum : std::size_t {
    kFace, kParkingBrake, kLeftThrottle, kRightThrottle, kSpoiler, kFlaps, kGear, kAileron, kRudder, kElevator,
};

// Points a pilot would press: the middle of each control, each part of the
// trim controls, and each lever area's column.
constexpr PIXPOINT kParkingBrakeHandle{47, 299}, kGearLever{266, 40}, kRudderLeft{142, 380}, kRudderRight{178, 380},
    kAileronLeft{62, 385}, kAileronRight{92, 385}, kElevatorUp{241, 368}, kElevatorDown{241, 398};
constexpr SINT32 kSpoilerX = 28, kLeftX = 100, kRightX = 207, kBothX = 154;
constexpr SINT32 kSpoilerTop = 19, kThrottleTop = 20;  // the lever areas' top rows

// ---------------------------------------------------------------------------
// Records

TEST(ThrottlePanelRecords, DescribeMatchesThePanelTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Ulmira_ThrottlePanel","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));

    // Elements in draw order: kind, bitmap, position, own source tokens, and
    // the sliders' scales or the icons' image counts.
    const struct {
        const char* kind;
        unsigned bitmap;
        int x, y;
        std::vector<unsigned> sources;
        double scale_y;  // sliders
        unsigned images; // icons
    } elements[] = {
        {"static_image", 0x2200, 0, 0, {}, 0, 0},
        {"icon", 0x2000, 3, 261, {0}, 0, 2},
        {"slider", 0x1200, 66, 156, {0, 128}, -0.006396484375, 0},
        {"slider", 0x1300, 160, 156, {0, 163}, -0.006396484375, 0},
        {"slider", 0x2300, 0, 22, {0, 325}, 0.0064697265625, 0},
        {"slider", 0x2400, 246, 152, {0, 0}, 0.0081787109375, 0},
        {"icon", 0x1600, 253, 14, {0}, 0, 2},
        {"icon", 0x1800, 50, 365, {0}, 0, 3},
        {"icon", 0x1900, 130, 350, {0}, 0, 3},
        {"icon", 0x2100, 225, 361, {0}, 0, 3},
    };
    ASSERT_EQ(d["elements"].size(), std::size(elements));
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        const auto& want = elements[i];
        const Json& e = d["elements"][i];
        SCOPED_TRACE("element " + std::to_string(i + 1));
        EXPECT_EQ(e["kind"], want.kind);
        EXPECT_EQ(e["bitmap"], want.bitmap);
        EXPECT_EQ(e["pos"], Json::array({want.x, want.y}));
        EXPECT_EQ(e["offset"], Json::array({0, 0}));
        EXPECT_EQ(e["image_flags"], 0x83);
        EXPECT_EQ(e["sources"], Json(want.sources));
        if (want.kind == std::string("slider")) {
            EXPECT_EQ(e["scale"], Json::array({0, want.scale_y}));
        }
        if (want.kind == std::string("icon")) {
            EXPECT_EQ(e["images"], want.images);
        }
    }

    // The mouse list: parent, tooltip, 17 child areas, end of parent, end.
    constexpr int hand = 5, up = 1, down = 2;
    constexpr unsigned click = 0x20000000, drag = 0x00800000, repeat = 0x20200000;
    const struct {
        int x, y, w, h, cursor;
        unsigned flags;
    } areas[] = {
        {9, 279, 76, 41, hand, click},     {3, 19, 51, 148, hand, drag},      {68, 20, 67, 261, hand, drag},
        {174, 20, 67, 261, hand, drag},    {136, 20, 37, 261, hand, drag},    {242, 149, 72, 21, hand, click},
        {249, 1, 35, 78, hand, click},     {243, 183, 75, 24, hand, click},   {252, 221, 65, 22, hand, click},
        {249, 257, 68, 22, hand, click},   {243, 290, 72, 35, hand, click},   {126, 348, 33, 66, down, repeat},
        {163, 347, 30, 66, up, repeat},    {47, 358, 32, 53, down, repeat},   {80, 364, 25, 44, up, repeat},
        {217, 352, 48, 32, up, repeat},    {215, 385, 53, 26, down, repeat},
    };
    Json mouse = Json::array();
    mouse.push_back(Json::parse(R"({"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    mouse.push_back(
        Json::parse(R"({"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"Throttle Panel"})"));
    for (const auto& a : areas) {
        mouse.push_back({{"type", "child"}, {"box", {a.x, a.y, a.w, a.h}}, {"cursor", a.cursor}, {"flags", a.flags}});
    }
    mouse.push_back(Json::parse(R"({"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    mouse.push_back(Json::parse(R"({"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0})"));
    EXPECT_EQ(d["mouse"], mouse);

    const struct {
        unsigned id;
        int width, height;
    } bitmaps[] = {
        {0x1200, 83, 97}, {0x1300, 83, 97}, {0x1600, 27, 65}, {0x1601, 27, 65}, {0x1800, 62, 41},
        {0x1801, 62, 41}, {0x1802, 62, 41}, {0x1900, 65, 65}, {0x1901, 65, 65}, {0x1902, 65, 65},
        {0x2000, 91, 65}, {0x2001, 91, 65}, {0x2100, 34, 44}, {0x2101, 34, 44}, {0x2102, 34, 44},
        {0x2200, 320, 420}, {0x2300, 56, 56}, {0x2400, 44, 26},
    };
    Json want_bitmaps = Json::array();
    for (const auto& b : bitmaps) {
        want_bitmaps.push_back({{"id", b.id}, {"width", b.width}, {"height", b.height}, {"bits", 8}});
    }
    EXPECT_EQ(d["bitmaps"], want_bitmaps);
}

// ---------------------------------------------------------------------------
// The gauge running in the host. The model is off unless a test turns it on,
// so that tokens (the tick counter too) stay as the test sets them.

class ThrottlePanel : public ::testing::Test {
protected:
    ThrottlePanel() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
        host.frame();  // past the first draw's reset
    }

    void set(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
    }

    // The events (id, value) one mouse event sends; a drag goes on to `then`.
    using Sent = std::vector<std::pair<ID, std::int32_t>>;
    Sent press(PIXPOINT at, MouseKind kind = MouseKind::Click, std::vector<PIXPOINT> then = {}) {
        const std::size_t before = recorder.keys.size();
        host.mouse(gauge, kind, at, then);
        Sent sent;
        for (std::size_t i = before; i < recorder.keys.size(); ++i) {
            sent.emplace_back(recorder.keys[i].id, recorder.keys[i].value);
        }
        return sent;
    }

    // The image each icon shows after a frame at the given tick count.
    void frame_at(double tick) {
        set({{TICK18, tick}});
        host.frame();
    }

    double value(std::size_t i) const { return gauge.element(i).values[0]; }
    double slider_y(std::size_t i) const { return gauge.element(i).values[1]; }

    ModuleDir dir_;
    host::Host host;
    Recorder recorder;
    host::Gauge& gauge;
};

TEST_F(ThrottlePanel, RefreshesItsEightTokensInOrderAtEveryUpdate) {
    host.frame();
    ASSERT_EQ(recorder.frames.size(), 2u) << "the fixture's first frame and this one";
    for (const auto& f : recorder.frames) {
        EXPECT_EQ(f.lookups, (std::vector<std::uint32_t>{323, 128, 329, 326, 331, 903, 328, 1}));
    }
}

// The knobs show the simulator's lever positions: the throttles and the flap
// lever as they are, reverse included; only the spoiler knob stops at the
// ends of its slot. No slider moves sideways.
TEST_F(ThrottlePanel, KnobsFollowTheirLeverTokens) {
    const struct {
        double value;
        double throttle, spoiler, flaps;
    } cases[] = {
        {0, 0, 0, 0},
        {8192, 8192, 8192, 8192},
        {16384, 16384, 16384, 16384},
        {-4096, -4096, 0, -4096},
        {20000, 20000, 16384, 20000},
        {-1e12, -1e12, 0, -1e12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        set({{ENGINE1_THROTTLE_LEVER, c.value},
             {ENGINE2_THROTTLE_LEVER, -c.value},
             {SPOILER_LEVER, c.value},
             {FLAP_HANDLE, c.value}});
        host.frame();
        EXPECT_EQ(slider_y(kLeftThrottle), c.throttle);
        EXPECT_EQ(slider_y(kRightThrottle), -c.throttle);
        EXPECT_EQ(slider_y(kSpoiler), c.spoiler);
        EXPECT_EQ(slider_y(kFlaps), c.flaps);
        for (const std::size_t i : {kLeftThrottle, kRightThrottle, kSpoiler, kFlaps}) EXPECT_EQ(value(i), 0);
    }
    // A spoiler value that is not a number passes the clamp unchanged.
    set({{SPOILER_LEVER, kNaN}});
    host.frame();
    EXPECT_TRUE(std::isnan(slider_y(kSpoiler)));
}

TEST_F(ThrottlePanel, HandlesShowTheirImagesPastTheirThresholds) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        double image;
    } cases[] = {
        {PARKING_BRAKE, 0, kParkingBrake, 0},
        {PARKING_BRAKE, 25000, kParkingBrake, 0},
        {PARKING_BRAKE, 25000.5, kParkingBrake, 1},
        {PARKING_BRAKE, 32767, kParkingBrake, 1},
        {PARKING_BRAKE, kNaN, kParkingBrake, 0},
        {GEAR_HANDLE, 0, kGear, 0},
        {GEAR_HANDLE, 19.5, kGear, 0},
        {GEAR_HANDLE, 20, kGear, 0},
        {GEAR_HANDLE, 8192, kGear, 0},
        {GEAR_HANDLE, 16300, kGear, 0},
        {GEAR_HANDLE, 16301, kGear, 1},
        {GEAR_HANDLE, 16384, kGear, 1},
        {GEAR_HANDLE, -500, kGear, 0},
        {GEAR_HANDLE, kNaN, kGear, 0},
    };
    for (const auto& c : cases) {
        set({{c.token, c.value}});
        host.frame();
        EXPECT_EQ(value(c.element), c.image) << "token " << c.token << " = " << c.value;
    }
}

// Between its thresholds the gear handle shows the icon's own source value.
// Its token is 0, which the simulator never sets; a test can, and so sees
// that value come through only in between.
TEST_F(ThrottlePanel, GearHandleShowsItsOwnSourceBetweenTheThresholds) {
    set({{0, 1}});
    for (const auto& [gear, image] : {std::pair{19.0, 0.0}, {20.0, 1.0}, {16300.0, 1.0}, {16301.0, 1.0}, {kNaN, 1.0}}) {
        set({{GEAR_HANDLE, gear}});
        host.frame();
        EXPECT_EQ(value(kGear), image) << "gear " << gear;
    }
}

// Nothing reads power: every element is always shown, never lit, and every
// control acts, whatever token 769 holds.
TEST_F(ThrottlePanel, NothingDependsOnPower) {
    set({{PARKING_BRAKE, 30000}, {GEAR_HANDLE, 16384}, {FLAP_HANDLE, 4096}});
    std::vector<Sent> first;
    for (const double power : {1.0, 0.0, kNaN}) {
        SCOPED_TRACE("power " + std::to_string(power));
        set({{PANEL_POWER, power}});
        host.frame();
        for (std::size_t i = 0; i < gauge.elements().size(); ++i) {
            EXPECT_EQ(gauge.element(i).flags, IMAGE_DECLARED) << "element " << i + 1;
        }
        EXPECT_EQ(value(kParkingBrake), 1);
        EXPECT_EQ(value(kGear), 1);
        EXPECT_EQ(slider_y(kFlaps), 4096);
        const std::vector<Sent> sent = {press(kGearLever), press(kParkingBrakeHandle),
                                        press({kLeftX, 100}, MouseKind::Drag), press(kRudderLeft, MouseKind::Repeat)};
        if (first.empty()) first = sent;
        EXPECT_EQ(sent, first);
        EXPECT_EQ(sent[0], (Sent{{KEY_GEAR_TOGGLE, 0}}));
    }
}

// ---------------------------------------------------------------------------
// Lever drags

// The value each lever area sends for a pointer row, at the area's edges and
// far beyond them: the drag starts inside and goes on to the row, wherever it
// is (the host keeps the drag with its area). Rows are gauge pixels.
TEST_F(ThrottlePanel, DragsSendTheLeverPositionForThePointerRow) {
    const struct {
        const char* lever;
        SINT32 x;
        SINT32 row;
        ID event;
        std::int32_t value;
    } cases[] = {
        // Spoiler: 192 per row below the top edge, held within 0 .. 16384.
        {"spoiler top edge", kSpoilerX, kSpoilerTop, KEY_SPOILER_LEVER, 0},
        {"spoiler row 1", kSpoilerX, kSpoilerTop + 1, KEY_SPOILER_LEVER, 192},
        {"spoiler row 85", kSpoilerX, kSpoilerTop + 85, KEY_SPOILER_LEVER, 16320},
        {"spoiler row 86", kSpoilerX, kSpoilerTop + 86, KEY_SPOILER_LEVER, 16384},
        {"spoiler bottom row", kSpoilerX, kSpoilerTop + 147, KEY_SPOILER_LEVER, 16384},
        {"spoiler above", kSpoilerX, -1000, KEY_SPOILER_LEVER, 0},
        {"spoiler far below", kSpoilerX, 1 << 20, KEY_SPOILER_LEVER, 16384},
        {"spoiler at the last row", kSpoilerX, kMaxRow, KEY_SPOILER_LEVER, 16384},
        {"spoiler at the first row", kSpoilerX, kMinRow, KEY_SPOILER_LEVER, 0},
        // Throttles: 125.06 per row above row 131 of the area, truncated, not held.
        {"left top edge", kLeftX, kThrottleTop, KEY_LEFT_THROTTLE, 16382},
        {"left idle row", kLeftX, kThrottleTop + 131, KEY_LEFT_THROTTLE, 0},
        {"left one row above idle", kLeftX, kThrottleTop + 130, KEY_LEFT_THROTTLE, 125},
        {"left one row below idle", kLeftX, kThrottleTop + 132, KEY_LEFT_THROTTLE, -125},
        {"left bottom row", kLeftX, kThrottleTop + 260, KEY_LEFT_THROTTLE, -16132},
        {"left above", kLeftX, kThrottleTop - 1000, KEY_LEFT_THROTTLE, 141442},  // 1131 rows above idle
        {"right top edge", kRightX, kThrottleTop, KEY_RIGHT_THROTTLE, 16382},
        {"right bottom row", kRightX, kThrottleTop + 260, KEY_RIGHT_THROTTLE, -16132},
        // Far beyond, the value saturates at the 32-bit limits.
        {"right far below", kRightX, kMaxRow, KEY_RIGHT_THROTTLE, std::numeric_limits<std::int32_t>::min()},
        {"right far above", kRightX, kMinRow, KEY_RIGHT_THROTTLE, std::numeric_limits<std::int32_t>::max()},
        {"left just short of saturation", kLeftX, kThrottleTop + 131 + 17171601, KEY_LEFT_THROTTLE, -2147480421},
        {"left just past saturation", kLeftX, kThrottleTop + 131 + 17171700, KEY_LEFT_THROTTLE,
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(press({c.x, 60}, MouseKind::Drag, {{c.x, c.row}}).back(), (std::pair{c.event, c.value})) << c.lever;
    }
}

// A drag that starts in a lever area stays with it: every point sends that
// lever's event, whichever area the pointer crosses. The strip between the
// levers sends both, left first; the columns beside it belong to no area.
TEST_F(ThrottlePanel, DragsStayWithTheirAreaAndTheMiddleStripMovesBoth) {
    using enum MouseKind;
    const struct {
        const char* where;
        PIXPOINT at;
        std::vector<PIXPOINT> then;
        Sent sent;
    } cases[] = {
        {"middle strip", {kBothX, kThrottleTop}, {}, {{KEY_LEFT_THROTTLE, 16382}, {KEY_RIGHT_THROTTLE, 16382}}},
        {"middle strip left column", {136, kThrottleTop + 131}, {}, {{KEY_LEFT_THROTTLE, 0}, {KEY_RIGHT_THROTTLE, 0}}},
        {"middle strip right column", {172, kThrottleTop + 132}, {},
         {{KEY_LEFT_THROTTLE, -125}, {KEY_RIGHT_THROTTLE, -125}}},
        {"between left and middle", {135, 100}, {}, {}},
        {"between middle and right", {173, 100}, {}, {}},
        {"left area's last column", {134, kThrottleTop}, {}, {{KEY_LEFT_THROTTLE, 16382}}},
        {"right area's first column", {174, kThrottleTop}, {}, {{KEY_RIGHT_THROTTLE, 16382}}},
        {"left, across the strip into the right",
         {kLeftX, kThrottleTop + 131},
         {{kBothX, kThrottleTop}, {kRightX, kThrottleTop + 260}},
         {{KEY_LEFT_THROTTLE, 0}, {KEY_LEFT_THROTTLE, 16382}, {KEY_LEFT_THROTTLE, -16132}}},
        {"middle strip, out to the spoiler",
         {kBothX, kThrottleTop + 131},
         {{kSpoilerX, kThrottleTop}},
         {{KEY_LEFT_THROTTLE, 0}, {KEY_RIGHT_THROTTLE, 0}, {KEY_LEFT_THROTTLE, 16382}, {KEY_RIGHT_THROTTLE, 16382}}},
        {"spoiler, out to the flap lever", {kSpoilerX, kSpoilerTop}, {{280, kSpoilerTop + 10}},
         {{KEY_SPOILER_LEVER, 0}, {KEY_SPOILER_LEVER, 1920}}},
    };
    for (const auto& c : cases) EXPECT_EQ(press(c.at, Drag, c.then), c.sent) << c.where;
}

// A point reported anywhere in the 32-bit range reaches the callback
// relative to the area, saturated, on either axis: nothing overflows on the
// way.
TEST_F(ThrottlePanel, DragsAtTheExtremesOfBothAxes) {
    for (const PIXPOINT p : {PIXPOINT{kMinRow, kMinRow}, {kMaxRow, kMinRow}, {kMinRow, kMaxRow}, {kMaxRow, kMaxRow}}) {
        const Sent sent = press({kBothX, 100}, MouseKind::Drag, {p});
        ASSERT_EQ(sent.size(), 4u);
        const std::int32_t want = p.y == kMinRow ? std::numeric_limits<std::int32_t>::max()
                                                 : std::numeric_limits<std::int32_t>::min();
        EXPECT_EQ(sent[2].second, want);
        EXPECT_EQ(sent[3].second, want);
        EXPECT_EQ(press({kSpoilerX, 100}, MouseKind::Drag, {p}).back().second, p.y == kMinRow ? 0 : 16384);
    }
}

// ---------------------------------------------------------------------------
// Click areas

TEST_F(ThrottlePanel, ClickAreasSendTheirEvents) {
    using enum MouseKind;
    const struct {
        const char* control;
        PIXPOINT at;
        MouseKind kind;
        Sent sent;
    } cases[] = {
        {"parking brake", kParkingBrakeHandle, Click, {{KEY_PARKING_BRAKES, 0}}},
        {"gear lever", kGearLever, Click, {{KEY_GEAR_TOGGLE, 0}}},
        {"flaps 0", {280, 159}, Click, {{KEY_FLAPS_SET, 0}}},
        {"flaps 10", {280, 195}, Click, {{KEY_FLAPS_SET, 4096}}},
        {"flaps 20", {280, 232}, Click, {{KEY_FLAPS_SET, 8192}}},
        {"flaps 30", {280, 268}, Click, {{KEY_FLAPS_SET, 12288}}},
        {"flaps 40", {280, 307}, Click, {{KEY_FLAPS_SET, 16384}}},
        {"between flap detents", {280, 178}, Click, {}},
        {"rudder left", kRudderLeft, Repeat, {{KEY_RUDDER_TRIM_LEFT, 0}}},
        {"rudder right", kRudderRight, Repeat, {{KEY_RUDDER_TRIM_RIGHT, 0}}},
        {"aileron left", kAileronLeft, Repeat, {{KEY_AILERON_TRIM_LEFT, 0}}},
        {"aileron right", kAileronRight, Repeat, {{KEY_AILERON_TRIM_RIGHT, 0}}},
        {"elevator up", kElevatorUp, Repeat, {{KEY_ELEV_TRIM_UP, 0}}},
        {"elevator down", kElevatorDown, Repeat, {{KEY_ELEV_TRIM_DN, 0}}},
        {"elevator down, clicked", kElevatorDown, Click, {{KEY_ELEV_TRIM_DN, 0}}},
        {"gear lever, held", kGearLever, Repeat, {}},
        {"lever clicked", {kLeftX, 100}, Click, {}},
        {"trim switch dragged", kAileronLeft, Drag, {}},
        // The parking brake and the left throttle share a corner: a click
        // there is the brake's, a drag the throttle's.
        {"shared corner, clicked", {70, 279}, Click, {{KEY_PARKING_BRAKES, 0}}},
        {"shared corner, dragged", {70, 280}, Drag, {{KEY_LEFT_THROTTLE, -16132}}},
    };
    for (const auto& c : cases) EXPECT_EQ(press(c.at, c.kind), c.sent) << c.control;
}

// ---------------------------------------------------------------------------
// Trim controls

// Scripts of frames at given tick counts, each followed by a click or
// repeat that reads the count that frame refreshed, and the image each trim
// control shows after each frame.
TEST_F(ThrottlePanel, TrimControlsSpringBackWhenTheCounterMeetsTheirReturnTime) {
    struct Step {
        double tick;                    // the tick count of the frame
        std::array<double, 3> images;   // aileron, rudder, elevator after it
        std::optional<PIXPOINT> after = {};  // a repeat after the frame
    };
    constexpr std::array<double, 3> centred{0, 0, 0};
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"returns ten counts after a click",
         {{100, centred, kRudderLeft}, {101, {0, 1, 0}}, {109, {0, 1, 0}}, {110, centred}, {111, centred}}},
        {"each repeat renews the return time",
         {{100, centred, kAileronRight}, {105, {2, 0, 0}, kAileronRight}, {110, {2, 0, 0}}, {114, {2, 0, 0}},
          {115, centred}}},
        {"a count passed unseen leaves it deflected until the next click",
         {{100, centred, kElevatorUp}, {109, {0, 0, 2}}, {111, {0, 0, 2}}, {500, {0, 0, 2}, kElevatorDown},
          {501, {0, 0, 1}}, {510, centred}}},
        {"switches straight to the other direction",
         {{100, centred, kRudderLeft}, {103, {0, 1, 0}, kRudderRight}, {104, {0, 2, 0}}, {110, {0, 2, 0}},
          {113, centred}}},
        {"the three controls keep their own times",
         {{100, centred, kAileronLeft}, {104, {1, 0, 0}, kRudderRight}, {108, {1, 2, 0}, kElevatorDown},
          {110, {0, 2, 1}}, {114, {0, 0, 1}}, {118, centred}}},
        // The return time is the sum truncated: a counter that runs on
        // halves never meets it.
        {"a fractional count truncates the return time",
         {{100.5, centred, kAileronLeft}, {110.5, {1, 0, 0}}, {110, centred}}},
        {"a negative count truncates toward zero",
         {{-20.5, centred, kAileronLeft}, {-10.5, {1, 0, 0}}, {-10, centred}}},
        // Near the 32-bit limit the sum saturates instead of wrapping.
        {"a count near the limit returns at the limit",
         {{2147483640, centred, kRudderLeft}, {2147483646, {0, 1, 0}}, {2147483647, centred}}},
        {"a count beyond the range returns at the limit",
         {{1e12, centred, kRudderLeft}, {1e12 + 10, {0, 1, 0}}, {2147483647, centred}}},
        {"a count that is not a number returns at 0", {{kNaN, centred, kElevatorUp}, {10, {0, 0, 2}}, {0, centred}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame_at(0);  // every control centred with its return time 0, as each case leaves them
        for (const Step& s : c.steps) {
            frame_at(s.tick);
            EXPECT_EQ((std::array{value(kAileron), value(kRudder), value(kElevator)}), s.images) << "tick " << s.tick;
            if (s.after) press(*s.after, MouseKind::Repeat);
        }
    }
}

// The click reads the counter as the last update refreshed it, not as the
// simulator has it now.
TEST_F(ThrottlePanel, TrimReturnTimeCountsFromTheLastUpdate) {
    frame_at(100);
    set({{TICK18, 105}});
    press(kRudderLeft);
    frame_at(109);
    EXPECT_EQ(value(kRudder), 1);
    frame_at(110);
    EXPECT_EQ(value(kRudder), 0);
}

// The first draw after loading clears the trim controls, whatever the mouse
// did before it; the frame that draws first still shows them as they were.
TEST(ThrottlePanelLifecycle, FirstDrawResetsTheTrimControls) {
    ModuleDir dir({kName});
    host::Host host(dir.path());
    host.set_model_enabled(false);
    host::Gauge& gauge = host.load(kName);
    host.mouse(gauge, MouseKind::Repeat, kAileronRight);
    host.mouse(gauge, MouseKind::Repeat, kRudderLeft);
    host.mouse(gauge, MouseKind::Repeat, kElevatorDown);
    host.frame();
    EXPECT_EQ(gauge.element(kAileron).values[0], 2);
    EXPECT_EQ(gauge.element(kRudder).values[0], 1);
    EXPECT_EQ(gauge.element(kElevator).values[0], 1);
    host.frame();
    EXPECT_EQ(gauge.element(kAileron).values[0], 0);
    EXPECT_EQ(gauge.element(kRudder).values[0], 0);
    EXPECT_EQ(gauge.element(kElevator).values[0], 0);
}

// ---------------------------------------------------------------------------
// Against the host's model: the tick counter runs with it, so a trim control
// springs back by itself; the levers, flaps, gear, brake and trims move the
// tokens the panel (and the displays) read.

class ThrottlePanelModel : public ThrottlePanel {
protected:
    ThrottlePanelModel() { host.set_model_enabled(true); }
    double token(std::uint32_t t) const { return host.sim().get(t); }
};

TEST_F(ThrottlePanelModel, TickCounterRunsOnlyWithTheModel) {
    set({{TICK18, 50}});
    for (int i = 0; i < 3; ++i) host.frame();
    EXPECT_EQ(token(TICK18), 53);
    host.set_model_enabled(false);
    for (int i = 0; i < 3; ++i) host.frame();
    EXPECT_EQ(token(TICK18), 53);
}

TEST_F(ThrottlePanelModel, HeldTrimStaysDeflectedAndCentresTenFramesAfterRelease) {
    host.frame();
    for (int held = 0; held < 30; ++held) {
        press(kElevatorUp, MouseKind::Repeat);
        host.frame();
        ASSERT_EQ(value(kElevator), 2) << "held, frame " << held;
    }
    // Released: the frame after the last repeat was the first of ten counts.
    for (int n = 2; n <= 10; ++n) {
        host.frame();
        EXPECT_EQ(value(kElevator), n < 10 ? 2 : 0) << "frame " << n << " after the last repeat";
    }
}

TEST_F(ThrottlePanelModel, ControlsMoveTheTokensThePanelShows) {
    // Levers, by drag.
    press({kLeftX, kThrottleTop}, MouseKind::Drag);
    press({kRightX, kThrottleTop + 260}, MouseKind::Drag);
    press({kSpoilerX, kSpoilerTop + 40}, MouseKind::Drag);
    host.frame();
    EXPECT_EQ(slider_y(kLeftThrottle), 16382);
    EXPECT_EQ(slider_y(kRightThrottle), -16132);
    EXPECT_EQ(slider_y(kSpoiler), 7680);

    // Flap detents set the handle.
    press({280, 232});
    host.frame();
    EXPECT_EQ(slider_y(kFlaps), 8192);

    // Gear and parking brake go to the other end of their travel.
    for (const double image : {1.0, 0.0, 1.0}) {
        press(kGearLever);
        press(kParkingBrakeHandle);
        host.frame();
        EXPECT_EQ(value(kGear), image);
        EXPECT_EQ(value(kParkingBrake), image);
    }
    EXPECT_EQ(token(GEAR_HANDLE), 16384);
    EXPECT_EQ(token(PARKING_BRAKE), 32767);
}

// Each trim step is a tenth of a degree, in radians, up to 20 degrees either
// way.
TEST_F(ThrottlePanelModel, TrimStepsAreTenthsOfADegreeWithinTwentyDegrees) {
    const double degree = std::numbers::pi / 180;
    const struct {
        PIXPOINT at, back;
        std::uint32_t token;
        double sign;
    } controls[] = {
        {kAileronLeft, kAileronRight, AILERON_TRIM, -1}, {kAileronRight, kAileronLeft, AILERON_TRIM, +1},
        {kRudderLeft, kRudderRight, RUDDER_TRIM, -1},    {kRudderRight, kRudderLeft, RUDDER_TRIM, +1},
        {kElevatorDown, kElevatorUp, ELEVATOR_TRIM, -1}, {kElevatorUp, kElevatorDown, ELEVATOR_TRIM, +1},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE("token " + std::to_string(c.token));
        set({{c.token, 0}});
        for (int i = 0; i < 25; ++i) press(c.at, MouseKind::Repeat);
        EXPECT_DOUBLE_EQ(token(c.token), c.sign * 2.5 * degree);
        for (int i = 0; i < 400; ++i) press(c.at, MouseKind::Repeat);
        EXPECT_DOUBLE_EQ(token(c.token), c.sign * 20 * degree) << "held at the limit";
        press(c.back, MouseKind::Repeat);
        EXPECT_DOUBLE_EQ(token(c.token), c.sign * 19.9 * degree) << "one step back";
    }
}

// ---------------------------------------------------------------------------
// Art: each knob's index line meets its detent caption on the face, at the
// value of that detent, as the host moves the knob (value × scale pixels).

class ThrottlePanelArt : public ::testing::Test {
protected:
    using Rgb = harness::Rgb;
    static Rgb pixel(const host::Bitmap& b, int x, int y) { return harness::pixel(b, x, y); }
    const host::Bitmap& bitmap(unsigned id) const { return bitmaps_.at(id); }

    static bool white(const Rgb& p) { return p[0] >= 200 && p[1] >= 200 && p[2] >= 200; }
    // Printing on the face, its thin strokes' edges included; brighter than
    // anything else the face carries.
    static bool print(const Rgb& p) { return p[0] >= 150 && p[1] >= 150 && p[2] >= 150; }

    // The middle of the rows of `b` in which at least `count` pixels of the
    // columns [x0, x1) match, taken as one band (pixel centres).
    template <class Match>
    static std::optional<double> band_middle(const host::Bitmap& b, int x0, int x1, int count, Match match) {
        int first = -1, last = -1;
        for (int y = 0; y < b.height; ++y) {
            int n = 0;
            for (int x = x0; x < x1; ++x) n += match(pixel(b, x, y));
            if (n >= count) {
                if (first < 0) first = y;
                last = y;
            }
        }
        if (first < 0) return std::nullopt;
        return (first + last + 1) / 2.0;
    }

    // The ink bands of white print in the face's columns [x0, x1) and rows
    // [y0, y1): one per caption, top to bottom, as (first row, last row + 1).
    std::vector<std::pair<int, int>> caption_bands(int x0, int x1, int y0, int y1) const {
        const host::Bitmap& face = bitmap(0x2200);
        std::vector<std::pair<int, int>> bands;
        bool in = false;
        for (int y = y0; y < y1; ++y) {
            bool ink = false;
            for (int x = x0; x < x1; ++x) ink = ink || print(pixel(face, x, y));
            if (ink && !in) bands.push_back({y, y + 1});
            if (ink) bands.back().second = y + 1;
            in = ink;
        }
        return bands;
    }

private:
    harness::ModuleBitmaps bitmaps_{kName};
};

TEST_F(ThrottlePanelArt, EachKnobSitsBesideItsDetentCaption) {
    struct Lever {
        const char* name;
        unsigned bitmap;
        double y, scale;         // the slider's row for 0 and its scale
        int knob_x0, knob_x1;    // columns of the knob bitmap that cross its index line
        bool dark_index;         // the flap knob's index is dark on a light knob
        int face_x0, face_x1;    // the face's columns of the detent captions
        int face_y0, face_y1;    // and its rows
        std::vector<std::pair<const char*, double>> detents;  // top to bottom
    };
    const Lever levers[] = {
        {"left throttle", 0x1200, 156, -0.006396484375, 10, 60, false, 134, 176, 40, 340,
         {{"APR", 16384}, {"T/O", 14336}, {"MCT", 12288}, {"MCR", 10240}, {"IDLE", 0}, {"CUT OFF", -2048},
          {"REVERSE", -8192}}},
        {"right throttle", 0x1300, 156, -0.006396484375, 23, 73, false, 134, 176, 40, 340,
         {{"APR", 16384}, {"T/O", 14336}, {"MCT", 12288}, {"MCR", 10240}, {"IDLE", 0}, {"CUT OFF", -2048},
          {"REVERSE", -8192}}},
        {"spoiler", 0x2300, 22, 0.0064697265625, 6, 34, false, 41, 64, 30, 175,
         {{"RET", 0}, {"ARM", 2048}, {"EXT", 16384}}},
        {"flaps", 0x2400, 152, 0.0081787109375, 10, 36, true, 302, 318, 150, 330,
         {{"0", 0}, {"10", 4096}, {"20", 8192}, {"30", 12288}, {"40", 16384}}},
    };
    for (const Lever& l : levers) {
        SCOPED_TRACE(l.name);
        const host::Bitmap& knob = bitmap(l.bitmap);
        const auto index = band_middle(knob, l.knob_x0, l.knob_x1, (l.knob_x1 - l.knob_x0) * 3 / 4, [&](const Rgb& p) {
            return l.dark_index ? p[0] < 40 && p[0] > 0 : white(p);
        });
        ASSERT_TRUE(index) << "no index line on the knob";
        const auto bands = caption_bands(l.face_x0, l.face_x1, l.face_y0, l.face_y1);
        ASSERT_EQ(bands.size(), l.detents.size()) << "one caption per detent in the caption column";
        for (std::size_t i = 0; i < bands.size(); ++i) {
            const auto& [caption, value] = l.detents[i];
            const double at = l.y + *index + value * l.scale;
            const double middle = (bands[i].first + bands[i].second) / 2.0;
            EXPECT_NEAR(at, middle, 1.0) << caption << " at " << value;
        }
    }
}

// The gear handle's wheel stands beside GEAR when up and beside DN when down.
TEST_F(ThrottlePanelArt, GearHandleStandsBesideItsCaptions) {
    const auto bands = caption_bands(287, 318, 0, 100);
    ASSERT_EQ(bands.size(), 2u) << "GEAR and DN";
    const int icon_y = 14;
    for (const auto& [id, band] : {std::pair{0x1600u, bands[0]}, {0x1601u, bands[1]}}) {
        // The wheel's light disc, within its darker rim.
        const auto wheel = band_middle(bitmap(id), 0, 27, 8, [](const Rgb& p) {
            return p[0] >= 140 && p[1] >= 140 && p[2] >= 140;
        });
        ASSERT_TRUE(wheel);
        EXPECT_NEAR(icon_y + *wheel, (band.first + band.second) / 2.0, 1.5) << "image " << id;
    }
}

// The face is opaque; the knobs are transparent all round their shape, so
// that they move over the face; each icon image is the face beneath its
// place with the control drawn on it, so the images join the face.
TEST_F(ThrottlePanelArt, FaceIsOpaqueKnobsAreCutOutAndIconsMatchTheFace) {
    const host::Bitmap& face = bitmap(0x2200);
    int transparent = 0;
    for (int y = 0; y < face.height; ++y) {
        for (int x = 0; x < face.width; ++x) transparent += pixel(face, x, y) == Rgb{0, 0, 0};
    }
    EXPECT_EQ(transparent, 0);

    for (const unsigned id : {0x1200u, 0x1300u, 0x2300u, 0x2400u}) {
        const host::Bitmap& knob = bitmap(id);
        for (const auto& [x, y] : {std::pair{0, 0}, {knob.width - 1, 0}, {0, knob.height - 1},
                                   {knob.width - 1, knob.height - 1}}) {
            EXPECT_EQ(pixel(knob, x, y), (Rgb{0, 0, 0})) << "knob " << id << " corner " << x << "," << y;
        }
    }

    const struct {
        unsigned first;
        int images, x, y;
    } icons[] = {{0x2000, 2, 3, 261}, {0x1600, 2, 253, 14}, {0x1800, 3, 50, 365}, {0x1900, 3, 130, 350},
                 {0x2100, 3, 225, 361}};
    for (const auto& icon : icons) {
        for (int k = 0; k < icon.images; ++k) {
            const host::Bitmap& image = bitmap(icon.first + k);
            // The border row and column all round come from the face.
            int far = 0;
            for (int x = 0; x < image.width; ++x) {
                for (const int y : {0, image.height - 1}) {
                    const Rgb a = pixel(image, x, y), b = pixel(face, icon.x + x, icon.y + y);
                    for (int ch = 0; ch < 3; ++ch) far += std::abs(a[ch] - b[ch]) > 8;
                }
            }
            EXPECT_EQ(far, 0) << "image " << icon.first + k;
        }
        // The images differ: each shows its own position.
        for (int k = 1; k < icon.images; ++k) {
            EXPECT_NE(bitmap(icon.first + k).rgb, bitmap(icon.first).rgb) << "image " << icon.first + k;
        }
    }
}

}  // namespace
