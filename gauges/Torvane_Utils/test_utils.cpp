// Torvane_Utils through the host: its records, the named variables it
// publishes, the braking help, the SET light, the NAV/GPS legends and the
// toggles, clicked and updated the way the simulator does it.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/events.h"
#include "frame/tokens.h"
#include "host/describe.h"
#include "host/resources.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using harness::Recorder;

// Draw indices in the chain.
enum : std::size_t { kCaptions = 1, kBrakeHelpOn = 2, kNav = 3, kGps = 4, kBaroSet = 5, kCalloutOn = 6, kCheck = 7 };

// A point inside each button's click area.
constexpr PIXPOINT kVor1Input{150, 70};
// Has to stay inside the module's mouse rectangle {289, 54, 61, 42}, which covers x 289 to 349 and
// y 54 to 95. If the rectangles move, these points move with them.
constexpr PIXPOINT kBaroSetButton{300, 70};
constexpr PIXPOINT kBrakeHelpButton{40, 70};
constexpr PIXPOINT kCheckButton{470, 70};
constexpr PIXPOINT kCalloutButton{380, 70};

// The common starting point of the behaviour tests. Members are built in the order written, so the
// directory exists before the host that is given its path. Tests build a new Panel for each case
// where leftover switches or counts would disturb the next one.
struct Panel {
    ModuleDir dir{{"Torvane_Utils"}};
    host::Host host{dir.path()};
    Recorder recorder;
    host::Gauge* utils = nullptr;

    // Loaded, powered and past its first draw.
    Panel() {
        // Attached before the load, so the recorder also sees what the module does while it is
        // being installed.
        host.set_observer(&recorder);
        utils = &host.load("Torvane_Utils");
        host.sim().set(PANEL_POWER, 1);
        // The module resets its switches at the first draw. This frame uses that reset up, or a
        // test's first click would be undone by the next update.
        host.frame();
        // Lets each test count key events from zero.
        recorder.keys.clear();
    }
    // ASSERT_TRUE can only be used in a function returning void, and on failure it leaves just
    // click(), so the calling test runs on with a failure recorded.
    void click(PIXPOINT at) { ASSERT_TRUE(host.mouse(*utils, host::MouseKind::Click, at).has_value()); }
    // The key events one frame sends, as (event, value).
    std::vector<std::pair<ID, std::int32_t>> frame_keys() {
        recorder.keys.clear();
        host.frame();
        std::vector<std::pair<ID, std::int32_t>> keys;
        for (const host::KeyEvent& k : recorder.keys) keys.emplace_back(k.id, k.value);
        return keys;
    }
    // For an icon this is the image number its callback returned at the last update; it does not
    // change until the next frame.
    double value(std::size_t element) const { return utils->element(element).values[0]; }
    bool hidden(std::size_t element) const { return utils->element(element).hidden(); }
};

using Keys = std::vector<std::pair<ID, std::int32_t>>;
// Same order as in the module's send_levers: spoilers, left throttle, right throttle. Vectors
// compare by position, so a change of order there fails here.
const Keys kHold = {{KEY_SPOILER_LEVER, 16384}, {KEY_LEFT_THROTTLE, -4096}, {KEY_RIGHT_THROTTLE, -4096}};
const Keys kRelease = {{KEY_SPOILER_LEVER, 0}, {KEY_LEFT_THROTTLE, 0}, {KEY_RIGHT_THROTTLE, 0}};

// Checks the static records only: chain, mouse list and bitmap sizes, all written out as numbers
// so that a changed id or position is noticed.
TEST(Utils, RecordsMatchThePanelsLayout) {
    host::Module module(harness::gauges_dir(), "Torvane_Utils", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["gauge"]["name"], "Torvane_Utils");

    // In chain order, without the face, which comes first and is checked on its own. Each legend's
    // position is the top left corner of its button in the face's art.
    const struct {
        unsigned bitmap;
        PIXPOINT at;
    } icons[] = {
        {0x2500, {0, 0}},    {0x1300, {27, 56}},  {0x1400, {120, 56}}, {0x2000, {196, 56}},
        {0x2100, {290, 56}}, {0x1900, {364, 56}}, {0x2200, {458, 56}},
    };
    const host::Json& elements = d["elements"];
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements[0], host::Json::parse(R"({"i":1,"kind":"static_image","bitmap":9216,"pos":[0,0],
                                                "offset":[0,0],"image_flags":131,"sources":[]})"));
    for (std::size_t k = 0; k < std::size(icons); ++k) {
        // Element 0 is the face, so icon k is element k + 1.
        const host::Json& e = elements[k + 1];
        EXPECT_EQ(e["kind"], "icon") << k;
        EXPECT_EQ(e["bitmap"], icons[k].bitmap) << k;
        EXPECT_EQ(e["pos"], host::Json::array({icons[k].at.x, icons[k].at.y})) << k;
        EXPECT_EQ(e["images"], 2) << k;
        EXPECT_EQ(e["sources"], host::Json::array({0})) << k;
        // 0x83 is the 131 written in the face's record above.
        EXPECT_EQ(e["image_flags"], 0x83) << k;
    }

    // The order is VOR 1 INPUT, BARO SET, BRAKE HELP, ANNUN. TEST, CALL OUT, which differs from
    // the order of the legends. CALL OUT alone has cursor 0 where the others have 5.
    EXPECT_EQ(d["mouse"], host::Json::parse(R"([
        {"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"child","box":[120,54,135,43],"cursor":5,"flags":536870912},
        {"type":"child","box":[289,54,61,42],"cursor":5,"flags":536870912},
        {"type":"child","box":[26,56,61,40],"cursor":5,"flags":536870912},
        {"type":"child","box":[457,55,63,42],"cursor":5,"flags":536870912},
        {"type":"child","box":[363,55,62,41],"cursor":0,"flags":536870912},
        {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    host::Json sizes = host::Json::array();
    // Reduces each bitmap to id, width, height and bits, which keeps the expected list short. Ids
    // are decimal and ascending: 4864 is 0x1300, and 9473 is 0x2501, the 3 x 2 blank.
    for (const host::Json& b : d["bitmaps"]) sizes.push_back({b["id"], b["width"], b["height"], b["bits"]});
    EXPECT_EQ(sizes, host::Json::parse(R"([[4864,62,42,8],[4865,62,42,8],[5120,62,42,8],[5121,62,42,8],
        [6400,62,42,8],[6401,62,42,8],[8192,62,42,8],[8193,62,42,8],[8448,62,42,8],[8449,62,42,8],
        [8704,62,42,8],[8705,62,42,8],[9216,546,111,8],[9472,546,111,8],[9473,3,2,8]])"));
}

TEST(Utils, PublishesBothSwitchesWhileLoadedAndRefreshesItsFiveTokens) {
    ModuleDir dir({"Torvane_Utils"});
    host::Host host(dir.path());
    Recorder recorder;
    // The variables are registered during the load, so an observer set afterwards would miss both
    // calls.
    host.set_observer(&recorder);
    host::Gauge& utils = host.load("Torvane_Utils");
    ASSERT_EQ(recorder.named.size(), 2u);
    EXPECT_EQ(recorder.named[0].name, "testbutton");
    EXPECT_EQ(recorder.named[1].name, "callout");
    for (const auto& r : recorder.named) EXPECT_EQ(r.call, host::NamedCall::Register);
    // Both switches start at 0, before any frame has been drawn.
    EXPECT_EQ(host.named().value("testbutton"), 0);
    EXPECT_EQ(host.named().value("callout"), 0);
    EXPECT_EQ(host.named().type("testbutton"), TYPE_BOOL32);
    EXPECT_EQ(host.named().type("callout"), TYPE_BOOL32);

    host.frame();
    ASSERT_EQ(recorder.frames.size(), 1u);
    // Compares the order as well as the set: it has to match the module's refresh table entry by
    // entry.
    EXPECT_EQ(recorder.frames[0].lookups, (std::vector<std::uint32_t>{VOR1_INPUT, BRAKING_CONDITION, BRAKE_APPLICATION,
                                                                      GROUND_SPEED, PANEL_POWER}));

    // Drops the two registrations, so that what follows counts only the calls made by the kill.
    recorder.named.clear();
    host.kill(utils);
    ASSERT_EQ(recorder.named.size(), 2u);
    EXPECT_EQ(recorder.named[0].name, "testbutton");
    EXPECT_EQ(recorder.named[1].name, "callout");
    for (const auto& r : recorder.named) EXPECT_EQ(r.call, host::NamedCall::Unregister);
    // Asks the host as well as the recorder: the storage belongs to the module, so no name may
    // still refer to it once the gauge is killed.
    EXPECT_FALSE(host.named().registered("testbutton"));
    EXPECT_FALSE(host.named().registered("callout"));
}

// The braking help: armed, token 60 = 1, token 322 > 10 and token 832 > 5.
struct Roll {
    // The defaults meet every condition, 11 being above 10 and 6 above 5, so a case names only the
    // field it changes. {.speed = 5} is a full roll that fails on speed alone.
    bool armed = true;
    double gate = 1;     // token 60
    double brakes = 11;  // token 322
    double speed = 6;    // token 832
    double power = 1;    // token 769
};

// Brings the panel to the given roll but runs no frame; the caller does that and looks at the
// events. `armed` is the caller's copy of the switch and must match the module's, which is 0 after
// Panel's first frame.
void apply(Panel& p, const Roll& roll, bool& armed) {
    // The button toggles, so it is clicked only when the wanted state differs. Roll{} after armed
    // = false gives one click; a second Roll{} gives none, where another click would disarm the
    // help.
    if (roll.armed != armed) {
        p.click(kBrakeHelpButton);
        armed = roll.armed;
    }
    p.host.sim().set(BRAKING_CONDITION, roll.gate);
    p.host.sim().set(BRAKE_APPLICATION, roll.brakes);
    p.host.sim().set(GROUND_SPEED, roll.speed);
    p.host.sim().set(PANEL_POWER, roll.power);
}

TEST(Utils, BrakingHelpHoldsTheLeversOnlyWhileEveryConditionHolds) {
    const struct {
        const char* what;
        Roll roll;
        bool holds;
    } cases[] = {
        {"every condition", {}, true},
        {"brakes at exactly 10", {.brakes = 10}, false},
        {"brakes just above 10", {.brakes = 10.0001}, true},
        {"ground speed at exactly 5", {.speed = 5}, false},
        {"ground speed just above 5", {.speed = 5.0001}, true},
        {"token 60 at 0", {.gate = 0}, false},
        {"token 60 near but not 1", {.gate = 0.9999}, false},
        {"not armed", {.armed = false}, false},
        {"without power", {.power = 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, so no armed switch or pending release carries over.
        Panel p;
        bool armed = false;
        apply(p, c.roll, armed);
        // It holds the levers again at every update, and sends nothing otherwise.
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(p.frame_keys(), c.holds ? kHold : Keys{}) << frame;
        if (c.holds) {
            // Reads the lever tokens back, which shows that the events took effect in the
            // simulator and were not merely recorded.
            EXPECT_EQ(p.host.sim().get(SPOILER_LEVER), 16384) << "the spoilers are out";
            EXPECT_EQ(p.host.sim().get(ENGINE1_THROTTLE_LEVER), -4096);
            EXPECT_EQ(p.host.sim().get(ENGINE2_THROTTLE_LEVER), -4096);
        }
    }
}

// Each case ends the roll by breaking a different condition, disarming included. The module
// remembers that it took the levers, sends zeros at the first update without the hold, and then
// forgets.
TEST(Utils, BrakingHelpReleasesTheLeversOnceWhenTheRollEnds) {
    const struct {
        const char* what;
        Roll after;
    } cases[] = {
        {"ground speed drops to 5", {.speed = 5}},
        {"brakes ease to 10", {.brakes = 10}},
        {"token 60 leaves 1", {.gate = 0}},
        {"disarmed", {.armed = false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Panel p;
        bool armed = false;
        apply(p, Roll{}, armed);
        // The hold has to be seen first, because a release is sent only after one. ASSERT stops
        // the test here, as the later checks would mean nothing without it.
        ASSERT_EQ(p.frame_keys(), kHold);
        apply(p, c.after, armed);
        EXPECT_EQ(p.frame_keys(), kRelease);
        // A second release would pull the levers back to 0 while something else may be moving
        // them.
        EXPECT_EQ(p.frame_keys(), Keys{}) << "released once only";
        EXPECT_EQ(p.host.sim().get(SPOILER_LEVER), 0);
        EXPECT_EQ(p.host.sim().get(ENGINE1_THROTTLE_LEVER), 0);
        EXPECT_EQ(p.host.sim().get(ENGINE2_THROTTLE_LEVER), 0);
    }
}

// The counterpart of the release test: without an earlier hold, neither a failed condition nor
// disarming may touch the levers.
TEST(Utils, BrakingHelpSendsNothingWhenItNeverHeld) {
    Panel p;
    bool armed = false;
    apply(p, {.speed = 3}, armed);  // armed on a slow roll
    EXPECT_EQ(p.frame_keys(), Keys{});
    apply(p, {.armed = false, .speed = 3}, armed);
    EXPECT_EQ(p.frame_keys(), Keys{}) << "disarming when nothing was sent";
    // armed is already false, so nothing is clicked. Speed returns to the default 6 and every
    // other condition holds, which leaves the switch as the only thing that stops the help.
    apply(p, {.armed = false}, armed);
    EXPECT_EQ(p.frame_keys(), Keys{}) << "a fast roll while disarmed";
}

TEST(Utils, BrakeHelpClickTogglesItsLegendOnlyWhilePowered) {
    Panel p;
    p.click(kBrakeHelpButton);
    // Panel cleared the record after its first frame, so an event found here could only come from
    // the click.
    EXPECT_TRUE(p.recorder.keys.empty()) << "a toggle sends no key event";
    p.host.frame();
    EXPECT_EQ(p.value(kBrakeHelpOn), 1);
    EXPECT_FALSE(p.hidden(kBrakeHelpOn));
    p.host.sim().set(PANEL_POWER, 0);
    p.host.frame();
    EXPECT_TRUE(p.hidden(kBrakeHelpOn));
    // Clicked without power: the light is hidden but the switch still turns, from 1 to 0, which
    // shows as image 0 once power returns.
    p.click(kBrakeHelpButton);
    p.host.sim().set(PANEL_POWER, 1);
    p.host.frame();
    EXPECT_EQ(p.value(kBrakeHelpOn), 0);
}

// The SET image per frame, with power per frame ('1' on, '0' off) and a
// click before each frame marked in `clicks` ('c').
std::string set_light(const std::string& power, const std::string& clicks) {
    // Returns one character for each character of `power`: '#' for the lit image, '.' for the dark
    // one. A new panel on each call starts the count at 0.
    Panel p;
    std::string shown;
    for (std::size_t i = 0; i < power.size(); ++i) {
        p.host.sim().set(PANEL_POWER, power[i] == '1' ? 1 : 0);
        // `clicks` may be shorter than `power`; the frames beyond its end have no click. The click
        // comes before the frame, so it already counts in that frame.
        if (i < clicks.size() && clicks[i] == 'c') p.click(kBaroSetButton);
        p.host.frame();
        EXPECT_FALSE(p.hidden(kBaroSet)) << "the SET light is never hidden";
        EXPECT_TRUE(p.utils->element(kBaroSet).bright());
        shown += p.value(kBaroSet) == 1 ? '#' : '.';
    }
    return shown;
}

// The count goes up at each powered update and the light shows for counts 1 to 10. The eleventh
// update takes the count past 10, puts the light out and sets the count back to 0, so one click
// gives ten '#' and then dots. With power "1110000111111111" three are shown before the gap and
// seven after it.
TEST(Utils, BaroSetLightsForTenPoweredUpdates) {
    const struct {
        const char* what;
        const char* power;
        const char* clicks;
        const char* shown;
    } cases[] = {
        {"one click", "1111111111111", "c", "##########..."},
        {"a second click while lit does not restart the count", "1111111111111", "c....c", "##########..."},
        {"without power the count waits", "1110000111111111", "c", "###....#######.."},
        {"a click without power shows only once powered", "00111111111111", "c", "..##########.."},
        {"a click after the light went out lights it again", "1111111111111111", "c..........c", "##########.#####"},
    };
    // In the last case the eleventh frame is dark and resets the count, so the click before the
    // twelfth starts a new run, of which five frames fit in the string.
    for (const auto& c : cases) EXPECT_EQ(set_light(c.power, c.clicks), c.shown) << c.what;
}

TEST(Utils, BaroSetSendsItsEventAtEveryClick) {
    Panel p;
    p.click(kBaroSetButton);
    // A plain host.frame() and not frame_keys(), which would clear the first click's event from
    // the record.
    p.host.frame();
    p.click(kBaroSetButton);
    // Two clicks give two events although the light is still on at the second; the frame between
    // them adds none.
    ASSERT_EQ(p.recorder.keys.size(), 2u);
    for (const host::KeyEvent& k : p.recorder.keys) {
        EXPECT_EQ(k.id, KEY_BARO_SET);
        EXPECT_EQ(k.value, 0);
    }
}

// Both legends show the same image number but are stored the other way round. At 0, NAV's image 0
// is lit and GPS's is dark; at 1, NAV's image 1 is dark and GPS's is lit. One number therefore
// never lights both.
TEST(Utils, NavAndGpsLegendsFollowTheVor1Input) {
    Panel p;
    const struct {
        double vor1;
        double nav, gps;  // images: NAV's lit legend is its first, GPS's its second
    } cases[] = {{0, 0, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        p.host.sim().set(VOR1_INPUT, c.vor1);
        p.host.frame();
        EXPECT_EQ(p.value(kNav), c.nav) << c.vor1;
        EXPECT_EQ(p.value(kGps), c.gps) << c.vor1;
        EXPECT_FALSE(p.hidden(kNav));
        EXPECT_FALSE(p.hidden(kGps));
    }

    // The button asks the simulator to swap; the legends follow at the next update.
    p.click(kVor1Input);
    ASSERT_EQ(p.recorder.keys.size(), 1u);
    EXPECT_EQ(p.recorder.keys[0].id, KEY_VOR1_INPUT_TOGGLE);
    EXPECT_EQ(p.recorder.keys[0].value, 0);
    // The click only sends the event. The callbacks run at an update, so the legend still shows
    // the value from the last frame.
    EXPECT_EQ(p.value(kNav), 1) << "not before the update";
    p.host.frame();
    EXPECT_EQ(p.value(kNav), 0);
    EXPECT_EQ(p.value(kGps), 0);
    // The rectangle {120, 54, 135, 43} ends at x 120 + 135 - 1 = 254 and y 54 + 43 - 1 = 96, so
    // this is the last point that still counts as a click.
    p.click({254, 96});  // the area's far corner, over GPS
    p.host.frame();
    EXPECT_EQ(p.value(kGps), 1);

    p.host.sim().set(PANEL_POWER, 0);
    p.host.frame();
    EXPECT_TRUE(p.hidden(kNav));
    EXPECT_TRUE(p.hidden(kGps));
}

// Each click flips the storage that the named variable refers to, so other gauges see the change
// at once, while the legend follows at the next frame.
TEST(Utils, SwitchesToggleTheirNamedVariablesAndLegends) {
    const struct {
        const char* name;
        PIXPOINT button;
        std::size_t legend;
    } cases[] = {{"testbutton", kCheckButton, kCheck}, {"callout", kCalloutButton, kCalloutOn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        // Three clicks cover on, off and on again, and leave the switch at 1 for the check without
        // power below.
        for (const int expected : {1, 0, 1}) {
            p.click(c.button);
            // Checked before the frame on purpose of order: the variable must not wait for an
            // update.
            EXPECT_EQ(p.host.named().value(c.name), expected);
            p.host.frame();
            EXPECT_EQ(p.value(c.legend), expected);
            EXPECT_FALSE(p.hidden(c.legend));
        }
        EXPECT_TRUE(p.recorder.keys.empty());
        p.host.sim().set(PANEL_POWER, 0);
        p.host.frame();
        EXPECT_TRUE(p.hidden(c.legend));
        EXPECT_EQ(p.host.named().value(c.name), 1) << "power changes the light, not the switch";
    }
}

// The module cuts the power token to a whole number and compares it with 1. 1.9 becomes 1 and
// lights, 0.99 becomes 0 and 2 stays 2, so both stay dark.
TEST(Utils, PowerFlagIsTheTruncatedTokenAndLightsNeedExactlyOne) {
    const struct {
        double power;
        bool lit;
    } cases[] = {{1, true}, {1.9, true}, {0.99, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        Panel p;
        p.click(kCheckButton);
        p.host.sim().set(PANEL_POWER, c.power);
        p.host.frame();
        EXPECT_EQ(!p.hidden(kCaptions), c.lit) << c.power;
        // Image 0 is the lit captions, 0x2500, so the captions light as soon as power shows the
        // icon, with no switch of their own.
        EXPECT_EQ(p.value(kCaptions), 0) << "the captions' own token is 0";
        EXPECT_EQ(!p.hidden(kCheck), c.lit) << c.power;
    }
}

// Does not use Panel, whose constructor already draws the frame this test is about. The clicks
// come before the first update, which still acts on them and draws them; only then is the module's
// state reset.
TEST(Utils, FirstDrawTurnsEverythingOff) {
    ModuleDir dir({"Torvane_Utils"});
    host::Host host(dir.path());
    Recorder recorder;
    host.set_observer(&recorder);
    host::Gauge& utils = host.load("Torvane_Utils");
    host.sim().set(PANEL_POWER, 1);
    // Everything switched on before the panel is first drawn, on a fast braking roll.
    for (const PIXPOINT at : {kBrakeHelpButton, kCheckButton, kCalloutButton, kBaroSetButton}) {
        host.mouse(utils, host::MouseKind::Click, at);
    }
    for (const auto& [token, value] :
         {std::pair{BRAKING_CONDITION, 1.0}, {BRAKE_APPLICATION, 20.0}, {GROUND_SPEED, 30.0}})
        host.sim().set(token, value);
    // The BARO SET click has already sent its event; it is dropped here so that the next count
    // holds the levers' three events only.
    recorder.keys.clear();

    host.frame();
    EXPECT_EQ(recorder.keys.size(), 3u) << "the first update still holds the levers";
    // The callback ran before the reset, so the element keeps image 1 although the variable behind
    // it reads 0 right after the same frame.
    EXPECT_EQ(utils.element(kCheck).values[0], 1) << "drawn once as it was";
    EXPECT_EQ(host.named().value("testbutton"), 0);
    EXPECT_EQ(host.named().value("callout"), 0);
    // The reset changes the values and leaves the registrations in place, type included.
    EXPECT_EQ(host.named().type("testbutton"), TYPE_BOOL32);
    EXPECT_EQ(host.named().type("callout"), TYPE_BOOL32);

    recorder.keys.clear();
    host.frame();
    // The record of having taken the levers is reset with the rest. Without that, this update
    // would see the help disarmed and send the release.
    EXPECT_TRUE(recorder.keys.empty()) << "disarmed and forgotten: no release either";
    for (const std::size_t legend : {kBrakeHelpOn, kBaroSet, kCalloutOn, kCheck}) {
        EXPECT_EQ(utils.element(legend).values[0], 0) << legend;
    }

    // A click after the first draw has to survive the next frame, or the switch could never stay
    // on.
    host.mouse(utils, host::MouseKind::Click, kCheckButton);
    host.frame();
    EXPECT_EQ(host.named().value("testbutton"), 1) << "the reset runs once";
}

using Rgb = std::array<int, 3>;

// Pixels are three bytes each, in rows without padding: in a 62 wide image (5, 2) starts at (2 *
// 62 + 5) * 3 = 387. Nothing checks the range, so x and y must lie inside the bitmap.
Rgb pixel(const host::Bitmap& b, int x, int y) {
    const std::uint8_t* p = &b.rgb[(std::size_t(y) * b.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Returns a reference into `all`, so the vector has to outlive it; the tests keep theirs in a
// local variable.
const host::Bitmap& bitmap(const std::vector<host::Bitmap>& all, std::uint32_t id) {
    for (const host::Bitmap& b : all) {
        if (b.id == id) return b;
    }
    // An exception fails the test that asked, with the id in decimal: 0x1301 is reported as 4865.
    throw std::runtime_error("no bitmap " + std::to_string(id));
}

// Whether a legend or caption shows: pure black is transparent, so an image
// is blank when every pixel is, and lit where its colour appears.
TEST(Utils, LegendsAreLitOnlyInTheirLitImagesAndSitOnTheButtonFace) {
    host::Module module(harness::gauges_dir(), "Torvane_Utils", nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    // NAV is the pair whose lit image has the lower id, 0x1400; for the others the dark image
    // comes first.
    const struct {
        std::uint32_t lit, blank;
    } legends[] = {{0x1301, 0x1300}, {0x1400, 0x1401}, {0x2001, 0x2000},
                   {0x2101, 0x2100}, {0x1901, 0x1900}, {0x2201, 0x2200}};
    // The green is the full legend colour from the module's art, {0, 228, 27}.
    const Rgb black{0, 0, 0}, green{0, 228, 27};
    for (const auto& l : legends) {
        const host::Bitmap& blank = bitmap(bitmaps, l.blank);
        for (int y = 0; y < blank.height; ++y) {
            for (int x = 0; x < blank.width; ++x) ASSERT_EQ(pixel(blank, x, y), black) << l.blank;
        }
        const host::Bitmap& lit = bitmap(bitmaps, l.lit);
        // Counts pixels of the full colour. The letters' soft edges are darker shades, so they are
        // checked below but not counted.
        int full = 0;
        for (int y = 0; y < lit.height; ++y) {
            for (int x = 0; x < lit.width; ++x) {
                const Rgb p = pixel(lit, x, y);
                if (p == black) continue;
                full += p == green;
                // Inside the button's near-black face, clear of its bevel.
                EXPECT_TRUE(x >= 4 && x < lit.width - 4 && y >= 4 && y < lit.height - 4)
                    << l.lit << " at " << x << "," << y;
                // Edges blend the green with black, which keeps red at 0 and green above blue. A
                // tint from another background would break this.
                EXPECT_TRUE(p[0] == 0 && p[1] > p[2]) << "green only: " << l.lit;
            }
        }
        // Guards against an image that is blank or only faintly drawn, which would pass every
        // check inside the loop.
        EXPECT_GT(full, 40) << l.lit;
    }
    // The captions' second image, 3 x 2 pixels and entirely transparent.
    const host::Bitmap& none = bitmap(bitmaps, 0x2501);
    for (int y = 0; y < none.height; ++y) {
        for (int x = 0; x < none.width; ++x) EXPECT_EQ(pixel(none, x, y), black);
    }
}

TEST(Utils, FaceIsOpaqueInsideItsRoundedCornersAndCaptionsLightInGrey) {
    host::Module module(harness::gauges_dir(), "Torvane_Utils", nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    const host::Bitmap& face = bitmap(bitmaps, 0x2400);
    const Rgb black{0, 0, 0};
    for (int y = 0; y < face.height; ++y) {
        for (int x = 0; x < face.width; ++x) {
            // The face's corners are rounded with a radius of 6, so the cut lies within these 6 x
            // 6 squares. Pixels there may be either colour and are skipped.
            const bool corner = (x < 6 || x >= face.width - 6) && (y < 6 || y >= face.height - 6);
            if (corner) continue;
            // Pure black would let the background show through, so even the darkest parts of the
            // face, such as its edge, must differ from it.
            ASSERT_NE(pixel(face, x, y), black) << x << "," << y;
        }
    }
    // The outermost pixels of two opposite corners lie outside the rounding and have to be
    // transparent.
    EXPECT_EQ(pixel(face, 0, 0), black);
    EXPECT_EQ(pixel(face, face.width - 1, face.height - 1), black);

    // The lit captions: light grey, above the buttons, and nothing else.
    const host::Bitmap& captions = bitmap(bitmaps, 0x2500);
    int grey = 0;
    for (int y = 0; y < captions.height; ++y) {
        for (int x = 0; x < captions.width; ++x) {
            const Rgb p = pixel(captions, x, y);
            if (p == black) continue;
            grey += p == Rgb{183, 183, 183};
            // Buttons start at y 56 and their recesses reach 2 pixels further up, so 54 is the
            // first row that belongs to them.
            EXPECT_LT(y, 54) << "a caption pixel among the buttons at " << x << "," << y;
        }
    }
    // Requires a fair number of pixels in the full caption grey, since an empty image would pass
    // the loop above.
    EXPECT_GT(grey, 200);
}

}  // namespace
