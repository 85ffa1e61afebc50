// The host core: loading and refusing modules, mouse dispatch, named
// variables, key events and instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "frame/tokens.h"
#include "host/catalog.h"
#include "host/describe.h"
#include "tests/fixtures/Test_Frame/tokens.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using harness::Recorder;
using ::testing::HasSubstr;

// Returns the message of a refused load, or an empty string when the load succeeds, in which case
// the gauge stays loaded in the host. Exceptions of other types pass through and fail the test.
std::string load_error(host::Host& host, const std::string& name) {
    try {
        host.load(name);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

TEST(Loader, RefusesNamesThatAreNotLettersDigitsAndUnderscores) {
    ModuleDir dir({"Torvane_Background2"});
    host::Host host(dir.path());
    // The cases include names that would resolve to an existing file, such as the path through the
    // parent directory. They get the same message as the others, so it is the characters that are
    // judged and not whether a file is found.
    for (const char* name : {"", "../Torvane_Background2", "Torvane Background2", "Torvane_Background2.gau",
                             "/etc/passwd", "a/b", "Torvane-Background2", "Ümlaut"}) {
        EXPECT_THAT(load_error(host, name), HasSubstr("letters, digits and underscores")) << name;
    }
    EXPECT_EQ(load_error(host, "Torvane_Background2"), "");
}

TEST(Loader, ExplainsFilesThatAreNotModulesAndKeepsRunningTheOthers) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("Garbage.gau", "this is not a library");
    // A real shared library under a module's file name: it gets past the loading step that stops
    // Garbage.gau and fails only because it lacks the Linkage export. The two cases therefore give
    // different messages.
    dir.link(harness::gauges_dir() / "GaugeSound.so", "NoLinkage.gau");
    host::Host host(dir.path());
    host::Gauge& good = host.load("Test_Frame");
    host.sim().set(PANEL_POWER, 1);
    host.sim().set(FIXTURE_AIRSPEED, 42);

    EXPECT_THAT(load_error(host, "Garbage"), HasSubstr("is not a gauge module"));
    EXPECT_THAT(load_error(host, "NoLinkage"), HasSubstr("exports no Linkage"));
    EXPECT_THAT(load_error(host, "Missing"), HasSubstr("no gauge module Missing.gau"));

    // The frame runs after three failed loads, so the readout proves that the gauge loaded before
    // them still updates and draws.
    host.frame();
    EXPECT_EQ(harness::text_of(good, 3), "42.0");
    EXPECT_EQ(host.gauges().size(), 1u);
}

TEST(Loader, FailedSetLeavesNothingBehind) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    // The good name stands first, so a host that started each gauge as soon as it was loaded would
    // already have registered fixture_switch when the second name fails.
    const std::string names[] = {"Test_Frame", "Missing"};
    EXPECT_THROW(host.load(names), host::HostError);
    EXPECT_TRUE(host.gauges().empty());
    EXPECT_FALSE(host.named().registered("fixture_switch")) << "no service was sent";
}

TEST(Loader, ChainAndMouseListAreReadFromTheRecords) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    const auto& chain = gauge.module().chain();
    // The host follows the next_element links until it meets a null one, which is why the last
    // entry's link is checked. Each element must also point back to this module's own gauge
    // header.
    ASSERT_EQ(chain.size(), 12u);
    EXPECT_EQ(chain.front().header->element_type, ELEMENT_TYPE_STATIC_IMAGE);
    EXPECT_EQ(chain.back().header->next_element, nullptr);
    for (const auto& e : chain) EXPECT_EQ(e.header->gauge_header, &gauge.module().gauge());
    // The terminating record is kept in the list and counted, so 8 entries mean 7 areas and the
    // end mark.
    ASSERT_EQ(gauge.mouse().size(), 8u);
    EXPECT_EQ(gauge.mouse().back().rect_type, MOUSE_RECT_EOL);
}

// Mouse dispatch over Test_Frame's areas: click (0,0,50,50), repeat
// (25,25,50,50), drag (100,0,50,100), power probe click (0,150,50,50).
TEST(Mouse, FirstAreaInListOrderThatAcceptsTheKindGetsTheEvent) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    const struct {
        host::MouseKind kind;
        PIXPOINT at;
        // Without a value, no area takes the event; the key below is then absent too, and the host
        // must record nothing.
        std::optional<std::size_t> area;  // index in the rectangle list
        std::optional<ID> key;
    } cases[] = {
        {host::MouseKind::Click, {30, 30}, 2, KEY_EVENT_BASE + 1},    // both areas contain it: the first wins
        {host::MouseKind::Repeat, {30, 30}, 3, KEY_EVENT_BASE + 2},   // only the repeat area repeats
        {host::MouseKind::Click, {60, 60}, 3, KEY_EVENT_BASE + 2},    // a repeat area takes single clicks too
        {host::MouseKind::Click, {49, 49}, 2, KEY_EVENT_BASE + 1},    // last pixel inside
        {host::MouseKind::Click, {75, 75}, std::nullopt, std::nullopt},  // one past the repeat area
        {host::MouseKind::Drag, {30, 30}, std::nullopt, std::nullopt},   // no drag area there
        {host::MouseKind::Click, {120, 50}, std::nullopt, std::nullopt}, // the drag area takes no clicks
        {host::MouseKind::Click, {-1, 10}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::size_t before = host.key_events().size();
        // Areas include their left and top edge but not the far one. The repeat area starts at 25
        // and is 50 wide, so it covers 25 to 74 and a click at 75 misses it, while 49 is still
        // inside the click area that covers 0 to 49.
        EXPECT_EQ(host.mouse(gauge, c.kind, c.at), c.area) << c.at.x << "," << c.at.y;
        if (c.key) {
            ASSERT_EQ(host.key_events().size(), before + 1);
            EXPECT_EQ(host.key_events().back().id, *c.key);
            EXPECT_EQ(host.key_events().back().gauge, "Test_Frame");
        } else {
            EXPECT_EQ(host.key_events().size(), before);
        }
    }
}

TEST(Mouse, RepeatCarriesTheRepeatFlag) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    host.mouse(gauge, host::MouseKind::Repeat, {60, 60});
    // Event values are signed 32-bit numbers, so the value is cast back to the flag type before
    // its bits are compared.
    EXPECT_EQ(static_cast<FLAGS32>(host.key_events().back().value), MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT);
    // The same point in the same area, now as a single click, must come without the repeat bit:
    // the flag follows the kind of event and not the area.
    host.mouse(gauge, host::MouseKind::Click, {60, 60});
    EXPECT_EQ(static_cast<FLAGS32>(host.key_events().back().value), MOUSE_LEFTSINGLE);
}

TEST(Mouse, DragPointsAreRelativeToTheStartAreaEvenOutsideIt) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    const PIXPOINT then[] = {{110, 50}, {300, -20}, {90, 130}};
    // The 4 is the index of the drag area in the rectangle list. That four points are sent as well
    // is a coincidence.
    ASSERT_EQ(host.mouse(gauge, host::MouseKind::Drag, {105, 7}, then), 4u);
    std::vector<std::int32_t> values;
    for (const host::KeyEvent& k : host.key_events()) values.push_back(k.value);
    // The test module sends x * 1000 + y of each point it is given.
    EXPECT_EQ(values, (std::vector<std::int32_t>{5 * 1000 + 7, 10 * 1000 + 50, 200 * 1000 - 20, -10 * 1000 + 130}));
}

// The stepwise drag delivers what the one-call drag delivers, a point at a
// time, and nothing once it has ended or its gauge is gone.
TEST(Mouse, StepwiseDragMatchesTheOneCallDragAndEndsCleanly) {
    ModuleDir dir({"Test_Frame"});
    const auto sent = [](const host::Host& host) {
        std::vector<std::int32_t> values;
        for (const host::KeyEvent& k : host.key_events()) values.push_back(k.value);
        return values;
    };
    const PIXPOINT start{105, 7};
    // The far point arrives as x = -2000100, which gives -2000100000 + 2000000 = -1998100000 and
    // still fits in 32 bits. A point much farther left would overflow the fixture's arithmetic.
    const PIXPOINT then[] = {{110, 50}, {300, -20}, {-2000000, 2000000}};  // far out; the fixture multiplies x by 1000

    host::Host whole(dir.path());
    host::Gauge& g1 = whole.load("Test_Frame");
    ASSERT_EQ(whole.mouse(g1, host::MouseKind::Drag, start, then), 4u);

    host::Host steps(dir.path());
    host::Gauge& g2 = steps.load("Test_Frame");
    // The begin delivers the start point itself, so one begin and three moves produce the same
    // four events as the single call.
    ASSERT_EQ(steps.drag_begin(g2, start), 4u);
    EXPECT_EQ(steps.dragging(), &g2);
    for (const PIXPOINT& p : then) EXPECT_TRUE(steps.drag_move(p));
    EXPECT_EQ(sent(steps), sent(whole));

    steps.drag_end();
    EXPECT_EQ(steps.dragging(), nullptr);
    // A move without a running drag returns false and sends nothing, which is why the count below
    // is still 4.
    EXPECT_FALSE(steps.drag_move({110, 10}));
    EXPECT_EQ(sent(steps).size(), 4u);

    // A begin where no area drags starts nothing, and ends the drag before.
    ASSERT_EQ(steps.drag_begin(g2, start), 4u);
    // The return value only says that no drag started at this point. The refused move after it
    // shows that the earlier drag, begun one line above, was dropped too.
    EXPECT_EQ(steps.drag_begin(g2, {30, 30}), std::nullopt);
    EXPECT_FALSE(steps.drag_move({110, 10}));

    // Killing the dragged gauge ends its drag: no call into an unloaded module.
    ASSERT_EQ(steps.drag_begin(g2, start), 4u);
    const std::size_t before = steps.key_events_sent();
    // The gauge is killed in the middle of a drag, without drag_end. After this, g2 refers to a
    // gauge that no longer exists and must not be used.
    steps.kill(g2);
    EXPECT_FALSE(steps.drag_move({110, 10}));
    EXPECT_EQ(steps.key_events_sent(), before);
}

TEST(NamedVariables, BindingReadsAndWritesThePublishersStorage) {
    ModuleDir dir({"Test_Frame", "Test_Reader"});
    host::Host host(dir.path());
    Recorder recorder;
    host.set_observer(&recorder);
    // The publisher comes first because a bind looks for a name that is already registered. In the
    // other order the reader would find nothing.
    const std::string names[] = {"Test_Frame", "Test_Reader"};
    auto gauges = host.load(names);
    host::Gauge& reader = *gauges[1];

    ASSERT_EQ(recorder.named.size(), 2u);
    EXPECT_EQ(recorder.named[0].call, host::NamedCall::Register);
    EXPECT_EQ(recorder.named[0].gauge, "Test_Frame");
    EXPECT_EQ(recorder.named[1].call, host::NamedCall::Bind);
    EXPECT_EQ(recorder.named[1].gauge, "Test_Reader");
    EXPECT_TRUE(recorder.named[1].bound);

    // The reader's text element is shown only while the power token is exactly 1, so it is set
    // before the text is read.
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    EXPECT_EQ(harness::text_of(reader, 1), "0");
    // The click makes the reader write 7 through the address it was given. The host reads the same
    // storage at once, but the drawn text follows only with the next frame.
    host.mouse(reader, host::MouseKind::Click, {5, 5});
    EXPECT_EQ(host.named().value("fixture_switch"), 7);
    host.frame();
    EXPECT_EQ(harness::text_of(reader, 1), "7");
}

TEST(NamedVariables, KillingThePublisherFirstLeavesNoDanglingAddress) {
    ModuleDir dir({"Test_Frame", "Test_Reader"});
    host::Host host(dir.path());
    const std::string names[] = {"Test_Frame", "Test_Reader"};
    auto gauges = host.load(names);
    host::Gauge& reader = *gauges[1];
    host.sim().set(PANEL_POWER, 1);
    host.frame();

    host.kill(*gauges[0]);  // withdraws the name and unloads the storage's module
    EXPECT_FALSE(host.named().registered("fixture_switch"));
    for (int i = 0; i < 3; ++i) host.frame();  // the reader's reset and reads touch no freed memory
    // The reader draws -1 when it has no storage. A 0 would not do as a sign of this, because 0 is
    // also what a bound, untouched variable shows.
    EXPECT_EQ(harness::text_of(reader, 1), "-1") << "the reader sees no storage";
    // Nothing is expected of this click beyond returning: the reader tries to write with no
    // storage behind its name.
    host.mouse(reader, host::MouseKind::Click, {5, 5});
}

TEST(NamedVariables, BindWithoutPublisherFindsNothing) {
    ModuleDir dir({"Test_Reader"});
    host::Host host(dir.path());
    Recorder recorder;
    host.set_observer(&recorder);
    host::Gauge& reader = host.load("Test_Reader");
    // A failed bind is still reported to the observer, with bound false, so the attempt can be
    // told from no attempt at all.
    ASSERT_EQ(recorder.named.size(), 1u);
    EXPECT_FALSE(recorder.named[0].bound);
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    EXPECT_EQ(harness::text_of(reader, 1), "-1");
}

TEST(NamedVariables, ReaderUnloadedBeforePublisherIsForgotten) {
    ModuleDir dir({"Test_Frame", "Test_Reader"});
    host::Host host(dir.path());
    const std::string names[] = {"Test_Frame", "Test_Reader"};
    auto gauges = host.load(names);
    // The reverse order of the test with the publisher killed first. The host holds the reader's
    // record so that it can clear it on withdrawal, and must drop it here, before the second kill
    // withdraws the name.
    host.kill(*gauges[1]);  // the reader's record goes with its module
    host.kill(*gauges[0]);  // withdrawing must not write into the unloaded reader
    EXPECT_FALSE(host.named().registered("fixture_switch"));
}

// Tokens are kept in a flat table up to a bound and beyond it elsewhere; every
// number, on either side and at the edge, keeps its own value.
TEST(Simulator, EveryTokenNumberKeepsItsOwnValue) {
    // The entries must all differ, or the later set would overwrite the earlier one and the
    // read-back loop would fail. The three around kFlatTokens cover the last flat slot and the
    // first two beyond it.
    const std::uint32_t tokens[] = {0, TICK18, PANEL_POWER, host::Sim::kFlatTokens - 1, host::Sim::kFlatTokens,
                                    host::Sim::kFlatTokens + 1, 65535, 0x7FFFFFFF, 0xFFFFFFFF};
    host::Sim sim;
    for (const std::uint32_t t : tokens) EXPECT_EQ(sim.get(t), 0.0) << "never set: " << t;
    // Values run from 0.5 to 8.5, so none equals the 0.0 that an unset token returns and no two
    // are alike. A token stored in another's place would show up as a wrong number.
    for (std::size_t k = 0; k < std::size(tokens); ++k) sim.set(tokens[k], double(k) + 0.5);
    for (std::size_t k = 0; k < std::size(tokens); ++k) EXPECT_EQ(sim.get(tokens[k]), double(k) + 0.5) << tokens[k];
    EXPECT_EQ(sim.get(2), 0.0) << "a neighbour stays unset";
    EXPECT_EQ(sim.get(0xFFFFFFFE), 0.0);

    // Minus zero compares equal to 0.0, so only its sign shows that it was really stored and not
    // taken for unset. NaN is unequal even to itself and needs isnan in the same way.
    sim.set(host::Sim::kFlatTokens, -0.0);
    sim.set(host::Sim::kFlatTokens - 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::signbit(sim.get(host::Sim::kFlatTokens)));
    EXPECT_TRUE(std::isnan(sim.get(host::Sim::kFlatTokens - 1)));
    EXPECT_EQ(sim.get(0xFFFFFFFF), double(std::size(tokens) - 1) + 0.5) << "the others are untouched";
}

TEST(KeyEvents, ModelAppliesItsRulesOnlyWhenEnabled) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    // A rule joins a key event id, a description and a function that changes the simulator. This
    // id is the one the fixture's click area sends, and its value is the number of clicks so far.
    host.set_model(host::Model({{KEY_EVENT_BASE + 1, "set token 500 to the value",
                                 [](host::Sim& sim, std::int32_t v) { sim.set(500, v); }}}));
    host::Gauge& gauge = host.load("Test_Frame");
    host.mouse(gauge, host::MouseKind::Click, {5, 5});
    EXPECT_EQ(host.sim().get(500), 1);
    host.set_model_enabled(false);
    // This second click sends 2. Token 500 staying at 1 shows that the rule did not run, while the
    // event list still grows to two.
    host.mouse(gauge, host::MouseKind::Click, {5, 5});
    EXPECT_EQ(host.sim().get(500), 1) << "recorded only";
    EXPECT_EQ(host.key_events().size(), 2u);
}

// Token 1 is the simulator's tick counter: with the model on it runs one
// count per frame, after the gauges have seen the frame's value; with the
// model off it holds whatever was set.
TEST(KeyEvents, TickCounterRunsOneCountPerFrameOnlyWithTheModel) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host.load("Test_Frame");
    host.frame();
    host.frame();
    EXPECT_EQ(host.sim().get(TICK18), 2);
    // The step is an addition to whatever the token holds, so a value set by hand keeps its
    // fraction: 1000.5 becomes 1001.5 after one frame.
    host.sim().set(TICK18, 1000.5);
    host.frame();
    EXPECT_EQ(host.sim().get(TICK18), 1001.5);
    host.set_model_enabled(false);
    host.frame();
    EXPECT_EQ(host.sim().get(TICK18), 1001.5);
}

// A long run keeps a bounded tail of the events; the observer (the trace)
// still hears every one.
TEST(KeyEvents, TheHostKeepsOnlyTheLastEventsSent) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    harness::Recorder recorder;
    host.set_observer(&recorder);
    host::Gauge& gauge = host.load("Test_Frame");
    // Enough events to replace the kept ones more than twice, with 5 extra so that the total is
    // not a multiple of the bound.
    const std::size_t sent = 3 * host::kKeptKeyEvents + 5;
    for (std::size_t i = 0; i < sent; ++i) {
        host.mouse(gauge, host::MouseKind::Click, {5, 5});
        // No frame runs in this test, so no first draw resets the count and the i-th click sends i
        // + 1, with i starting at 0. The value thus doubles as the event's position in the whole
        // run.
        ASSERT_EQ(host.key_events().back().value, std::int32_t(i + 1));
        ASSERT_LE(host.key_events().size(), host::kKeptKeyEvents);
    }
    EXPECT_EQ(host.key_events().size(), host::kKeptKeyEvents);
    // With a bound of 100, for example, 305 clicks would be sent and the values 206 to 305 kept,
    // so the oldest one is 305 - 100 + 1 = 206.
    EXPECT_EQ(host.key_events().front().value, std::int32_t(sent - host::kKeptKeyEvents + 1)) << "oldest first";
    EXPECT_EQ(host.key_events_sent(), sent);
    EXPECT_EQ(recorder.keys.size(), sent);
}

// Numbering follows the live instances however many there are: the next is
// one past the highest live one, and a number freed at the top is reused.
TEST(Instances, ManyInstancesAreNumberedFoundAndKilledInOrder) {
    ModuleDir dir({"Test_Frame", "Torvane_Background2"});
    host::Host host(dir.path());
    const int n = 2000;
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(host.add("Test_Frame").instance(), i);
        // Adds a second module's gauge after instances 500, 1000, 1500 and 2000. These four make
        // sure that numbers are counted for each name separately.
        if (i % 500 == 0) host.add("Torvane_Background2");
    }
    // Kills the even numbers, 2000 included, and leaves the 1000 odd ones from 1 to 1999. The new
    // instance is then numbered 2000, and the gaps lower down are not filled.
    for (int i = 2; i <= n; i += 2) host.kill(*host.find("Test_Frame", i));
    EXPECT_EQ(host.find("Test_Frame", 2), nullptr);
    EXPECT_EQ(host.find("Test_Frame", 1999)->instance(), 1999);
    EXPECT_EQ(host.newest("Test_Frame")->instance(), 1999);
    EXPECT_EQ(host.newest("Torvane_Background2")->instance(), 4);
    EXPECT_EQ(host.add("Test_Frame").instance(), 2000) << "one past the highest live instance";
    // 1000 odd instances, the new number 2000 and the four background gauges make 1005.
    EXPECT_EQ(host.gauges().size(), std::size_t(n / 2 + 1 + 4));
    const std::vector<host::Gauge*> live = host.gauges();
    EXPECT_EQ(live.front()->instance(), 1);
    EXPECT_EQ(live.back()->instance(), 2000) << "load order";
    for (int i = 1; i < n; i += 2) host.kill(*host.find("Test_Frame", i));
    host.kill(*host.find("Test_Frame", 2000));
    EXPECT_EQ(host.newest("Test_Frame"), nullptr);
    // With no live instance of this name, numbering starts at 1 again, although four gauges of the
    // other module are still loaded.
    EXPECT_EQ(host.add("Test_Frame").instance(), 1);
}

TEST(Instances, KillTakesTheInstanceAndUnloadsWithTheLast) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    const std::string names[] = {"Test_Frame", "Test_Frame"};
    host.load(names);
    // Without this frame the first draw would still be pending, and a later one could reset the
    // count that the test uses to tell a loaded module from a reloaded one.
    host.frame();  // the first draw resets the module's state
    auto click = [&](host::Gauge& g) {
        host.mouse(g, host::MouseKind::Click, {5, 5});
        return host.key_events().back().value;
    };
    EXPECT_EQ(click(*host.find("Test_Frame", 1)), 1);

    // The newest is instance 2. Instance 1 keeps the module loaded, so its click count goes on
    // from 1 to 2, and the next load takes the freed number 2.
    host.kill(*host.newest("Test_Frame"));
    ASSERT_EQ(host.gauges().size(), 1u);
    EXPECT_EQ(host.newest("Test_Frame")->instance(), 1);
    EXPECT_EQ(click(*host.find("Test_Frame", 1)), 2) << "the module stayed loaded: its state lives on";
    host::Gauge& again = host.load("Test_Frame");
    EXPECT_EQ(again.instance(), 2);

    host.kill(*host.find("Test_Frame", 1));
    host.kill(again);
    EXPECT_TRUE(host.gauges().empty());
    EXPECT_EQ(click(host.load("Test_Frame")), 1) << "unloaded with the last instance: state starts at 0 again";
}

TEST(Describe, ReportsTheModulesRecords) {
    ModuleDir dir({"Test_Frame"});
    // The module is opened directly, without a host, so the description rests on its records alone
    // and no service has been sent to it.
    host::Module module(dir.path(), "Test_Frame", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["linkage"]["module_id"], 0x13);
    // The linkage version is hexadecimal, 2048 in decimal, while the gauge version below is a
    // plain 800. They are two different fields and must not be given the same notation.
    EXPECT_EQ(d["linkage"]["version"], 0x800);
    EXPECT_EQ(d["linkage"]["gauges"], 1);
    EXPECT_EQ(d["gauge"]["version"], 800);
    EXPECT_EQ(d["gauge"]["size_x_mm"], 100);
    EXPECT_EQ(d["gauge"]["routines_null"], true);
    ASSERT_EQ(d["elements"].size(), 12u);
    const host::Json& needle = d["elements"][2];
    EXPECT_EQ(needle["kind"], "needle");
    EXPECT_EQ(needle["sources"], host::Json::array({FIXTURE_AIRSPEED}));
    EXPECT_EQ(needle["calibration"][1], host::Json::array({50, 180, 100}));
    EXPECT_EQ(needle["image_flags"], 0x83);
    const host::Json& readout = d["elements"][3];
    // An element without a bitmap keeps the key with a JSON null, so readers of the description
    // can rely on the field being there.
    EXPECT_EQ(readout["bitmap"], nullptr);
    EXPECT_EQ(readout["font"], "Quartz");
    EXPECT_EQ(readout["sources"].size(), 3u);
    EXPECT_EQ(d["elements"][11]["window"], 0x501);
    EXPECT_EQ(d["mouse"][1]["type"], "user");
    EXPECT_EQ(d["mouse"][1]["tooltip"], "Fixture");
    EXPECT_EQ(d["mouse"][3]["flags"], 0x20200000);
    EXPECT_EQ(d["mouse"].back()["type"], "end");
}

}  // namespace

namespace {

// `panelhost list`: every module file with what the host can read of it,
// and the panel's lines the directory cannot supply, with the reason.
TEST(GaugeList, NamesTheGaugesFoundAndThePanelsMissingOnes) {
    harness::ModuleDir dir({"Test_Frame", "Torvane_Background2"});
    dir.write_file("Broken.gau", "not a library");
    dir.write_file("panel.cfg", "[Window00]\ngauge00=torvane_background2, 0, 0\ngauge01=Not_Built, 0, 0\n"
                                "gauge02=Test_Frame!Other, 0, 0\ngauge03=Test_Frame, 0, 0, 170, 100, mode=1\n"
                                "gauge05=Test_Frame, 0, 0\nvisible=1\n[VCockpit01]\ngauge00=Test_Frame, 0, 0\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    std::ostringstream out;
    host::print_list(out, dir.path(), &panel);
    const std::string listing = out.str();
    // The order here is the order of the listing. Some entries stop before the end of their line,
    // such as the one for Broken, where the loader's own reason follows. The four placed gauges
    // include the two missing ones; gauge05 is not among them because gauge04 is absent.
    const std::string expected_lines[] = {
        "Gauges in " + dir.path().string() + ":\n",
        "  Broken               cannot be loaded: ",
        "  Test_Frame           340 x 200  \"Fixture\"\n",
        "  Torvane_Background2  342 x 345\n",
        "Placed by " + (dir.path() / "panel.cfg").string() + ": 4\n",
        "  line 2: gauge00=torvane_background2!torvane_background2 at 0, 0\n",
        "  line 5: gauge03=Test_Frame!Test_Frame at 0, 0, 170 x 100, parameter \"mode=1\"\n",
        "Missing from " + (dir.path() / "panel.cfg").string() + ": 2\n",
        "  line 3: Not_Built!Not_Built, not built\n",
        "  line 4: Test_Frame!Other, the module declares no gauge Other\n",
        "Not drawn from " + (dir.path() / "panel.cfg").string() + ": 2\n",
        "  line 6: gauge05 in [Window00], gauge04 is missing, and the simulator reads",
        "  line 9: gauge00 in [VCockpit01], a virtual cockpit's gauge",
        "Not used by the host: visible (line 7), [VCockpit01] (line 8)\n",
    };
    std::size_t at = 0;
    for (const std::string& line : expected_lines) {
        const std::size_t found = listing.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\nin:\n" << listing;
        // The search continues behind the last match, so a line that appears too early counts as
        // missing. After a miss the position stays where it was, and the remaining lines are still
        // checked.
        if (found != std::string::npos) at = found + line.size();
    }
    // The directory holds the sound library by default, so this checks that the listing leaves out
    // a library that is not a gauge.
    EXPECT_EQ(listing.find("GaugeSound"), std::string::npos) << "only gauge modules";

    std::ostringstream without_panel;
    // A null panel means that only the directory is listed, without the sections that compare it
    // with a panel file.
    host::print_list(without_panel, dir.path(), nullptr);
    EXPECT_EQ(without_panel.str().find("Missing"), std::string::npos);
}

}  // namespace
