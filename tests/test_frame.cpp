// The module frame's lifecycle, driven through the host as the simulator
// drives it: sound library binding, refresh, power flag, first-draw reset,
// services the frame must ignore.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/inputs.h"
#include "frame/tokens.h"
#include "host/scenario.h"
#include "tests/fixtures/Test_Frame/tokens.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using harness::Recorder;
using harness::Sound;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Refresh tables (frame/inputs.h). What must not compile is checked by the
// compile-fail cases in tests/compile_fail/refresh_table.cpp.

// A table with an empty entry and a token listed twice, and its named inputs,
// all initialised at compile time as a module's are.
using Table = frame::Refresh<PANEL_POWER, 0, FIXTURE_AIRSPEED, FIXTURE_TAPE, FIXTURE_AIRSPEED>;
// constinit turns any run-time initialisation into a compile error, so the table and the
// references into it are ready before any dynamic initialiser runs.
constinit Table table;
constinit const MODULE_VAR& power = table.get<PANEL_POWER>();
constinit const MODULE_VAR& tape = table.get<FIXTURE_TAPE>();
// The second template argument picks the occurrence of a repeated token, counted from 0.
// FIXTURE_AIRSPEED stands at entries 2 and 4, so occurrence 0 names entry 2 and occurrence 1 names
// entry 4.
constinit const MODULE_VAR& first_airspeed = table.get<FIXTURE_AIRSPEED, 0>();
constinit const MODULE_VAR& second_airspeed = table.get<FIXTURE_AIRSPEED, 1>();

static_assert(Table::size == 5);
static_assert(Table::index<PANEL_POWER>() == 0 && Table::index<FIXTURE_TAPE>() == 3);
static_assert(Table::index<FIXTURE_AIRSPEED, 0>() == 2 && Table::index<FIXTURE_AIRSPEED, 1>() == 4);
// Empty entries are counted under token 0, and a token that is not listed counts as 0 instead of
// failing to compile.
static_assert(Table::count(FIXTURE_AIRSPEED) == 2 && Table::count(0) == 1 && Table::count(FIXTURE_LAMP) == 0);
static_assert(frame::Refresh<>::size == 0, "a module that reads nothing has an empty table");

// The expected values are those of a table nobody has refreshed: ids filled in, values 0 and
// pointers null. The table is shared by the whole file, so a test that wrote to it would break
// this one.
TEST(RefreshTable, ListsItsTokensInOrderAndNamesEachEntry) {
    const std::span<MODULE_VAR> all = table.all();
    ASSERT_EQ(all.size(), 5u);
    const MODULE_VAR_ID order[] = {PANEL_POWER, 0, FIXTURE_AIRSPEED, FIXTURE_TAPE, FIXTURE_AIRSPEED};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, order[i]) << "entry " << i;
        EXPECT_EQ(all[i].var_value, 0) << "entry " << i;
        EXPECT_EQ(all[i].var_ptr, nullptr) << "entry " << i;
    }
    // Comparing addresses shows that each named reference is the table entry itself and not a
    // copy, so a value refreshed through the span is seen through the name.
    EXPECT_EQ(&power, &all[0]);
    EXPECT_EQ(&tape, &all[3]);
    EXPECT_EQ(&first_airspeed, &all[2]);
    EXPECT_EQ(&second_airspeed, &all[4]) << "each occurrence is its own entry";
    EXPECT_TRUE(frame::Refresh<>{}.all().empty());
}

// Draw indices in Test_Frame's chain.
enum : std::size_t { kNeedle = 2, kReadout = 3, kLabel = 4, kClicks = 5, kDerived = 6 };

// Brackets each test with a check that nobody holds the sound library. The count outlives a single
// test, so a leaked reference is reported by the test that leaked it and also stops the next one
// at its start.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(harness::sound_refs(), 0) << "an earlier test left the sound library loaded"; }
    // The test body's locals are gone by now, so a test that ends without killing its gauges also
    // checks that destroying the host releases the library.
    void TearDown() override { EXPECT_EQ(harness::sound_refs(), 0) << "the sound library stayed loaded"; }
};

TEST_F(FrameTest, SoundLibraryIsBoundOnceAndReleasedAtKill) {
    ModuleDir dir({"Torvane_Background2"});
    host::Host host(dir.path());
    // The number of terminate calls carries over from earlier tests, so it is compared with this
    // starting value and not with an absolute count.
    const unsigned terminated = harness::terminate_calls();

    host::Gauge& plate = host.load("Torvane_Background2");
    EXPECT_EQ(harness::sound_refs(), 1);
    for (int i = 0; i < 3; ++i) host.frame();
    EXPECT_EQ(harness::sound_refs(), 1) << "an update takes no reference while the library is loaded";

    host.kill(plate);
    EXPECT_EQ(harness::terminate_calls(), terminated + 1);
    EXPECT_EQ(harness::sound_refs(), 0);
    EXPECT_FALSE(host::probe_sound().loaded);
}

TEST_F(FrameTest, WithoutSoundLibraryGaugeWorksAndRetriesEachUpdate) {
    ModuleDir dir({"Test_Frame"}, Sound::None);
    host::Host host(dir.path());
    const unsigned terminated = harness::terminate_calls();

    host::Gauge& gauge = host.load("Test_Frame");
    host.sim().set(PANEL_POWER, 1);
    // 12.25 is exact in binary and lies midway between 12.2 and 12.3; the readout is expected to
    // show the lower one.
    host.sim().set(FIXTURE_AIRSPEED, 12.25);
    host.frame();
    host.frame();
    EXPECT_EQ(harness::text_of(gauge, kReadout), "12.2");
    EXPECT_FALSE(host::probe_sound().loaded);

    // The library appears: the next update loads it.
    dir.add_sound(Sound::Standard);
    host.frame();
    EXPECT_EQ(harness::sound_refs(), 1);

    // The library leaves the directory while it is still loaded. The kill has to end the sounds
    // and drop the reference through what the module already holds, without finding the file
    // again.
    dir.remove_sound();
    host.kill(gauge);
    EXPECT_EQ(harness::terminate_calls(), terminated + 1);
    EXPECT_EQ(harness::sound_refs(), 0);
}

TEST_F(FrameTest, KillWithoutSoundLibraryCallsAndReleasesNothing) {
    ModuleDir dir({"Test_Frame"}, Sound::None);
    host::Host host(dir.path());
    const unsigned terminated = harness::terminate_calls();
    host::Gauge& gauge = host.load("Test_Frame");
    host.frame();
    host.kill(gauge);
    EXPECT_EQ(harness::terminate_calls(), terminated);
    EXPECT_EQ(harness::sound_refs(), 0);
}

TEST_F(FrameTest, LibraryWithoutTerminateSoundsIsStillReleased) {
    // This variant of the library loads but offers no function to end the sounds. The kill must
    // skip that call, which leaves the terminate count unchanged, and still give back its
    // reference.
    ModuleDir dir({"Test_Frame"}, Sound::WithoutTerminate);
    host::Host host(dir.path());
    const unsigned terminated = harness::terminate_calls();
    host::Gauge& gauge = host.load("Test_Frame");
    host.frame();
    EXPECT_EQ(harness::sound_refs(), 1);
    host.kill(gauge);
    EXPECT_EQ(harness::terminate_calls(), terminated);
    EXPECT_EQ(harness::sound_refs(), 0);
}

TEST_F(FrameTest, TwoInstancesShareStateAndOneReference) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    const unsigned terminated = harness::terminate_calls();
    const std::string names[] = {"Test_Frame", "Test_Frame"};
    const auto gauges = host.load(names);
    ASSERT_EQ(gauges.size(), 2u);
    EXPECT_EQ(gauges[0]->instance(), 1);
    EXPECT_EQ(gauges[1]->instance(), 2);
    EXPECT_EQ(harness::sound_refs(), 1) << "the second PRE_INITIALIZE finds the module's handle";

    host.frame();  // both first draws: the reset runs for the first only
    // This click comes after the first draws, so no reset can wipe it: the count goes from 0 to 1.
    // The frame that follows is needed to redraw both texts.
    host.mouse(*gauges[0], host::MouseKind::Click, {10, 10});
    host.frame();
    EXPECT_EQ(harness::text_of(*gauges[0], kClicks), "1");
    EXPECT_EQ(harness::text_of(*gauges[1], kClicks), "1") << "module state is shared by the instances";

    // The first kill drops the only reference: the library unloads while the
    // second instance lives on; its next update loads it again.
    host.kill(*gauges[0]);
    EXPECT_EQ(harness::terminate_calls(), terminated + 1);
    EXPECT_FALSE(host::probe_sound().loaded);
    host.frame();
    EXPECT_EQ(harness::sound_refs(), 1);

    // Killing instance 1 does not renumber the other, so the survivor is still found as number 2.
    host::Gauge* second = host.find("Test_Frame", 2);
    ASSERT_NE(second, nullptr);
    host.kill(*second);
    EXPECT_EQ(harness::terminate_calls(), terminated + 2);
}

TEST_F(FrameTest, AnotherModulesKillUnloadsTheLibraryAndSurvivorLoadsItAgain) {
    ModuleDir dir({"Test_Frame", "Torvane_Background2"}, Sound::None);
    host::Host host(dir.path());
    host::Gauge& survivor = host.load("Test_Frame");  // holds no handle: no library yet
    dir.add_sound(Sound::Standard);
    host::Gauge& plate = host.load("Torvane_Background2");
    EXPECT_EQ(harness::sound_refs(), 1);
    host.frame();  // the survivor finds the loaded library: no new reference
    EXPECT_EQ(harness::sound_refs(), 1);

    host.kill(plate);
    EXPECT_FALSE(host::probe_sound().loaded);
    host.frame();
    EXPECT_EQ(harness::sound_refs(), 1);
    // The reference taken at the last update belongs to the survivor, so its kill must bring the
    // count back to 0, which TearDown checks.
    host.kill(survivor);
}

// The library goes and comes back between two updates of a gauge that holds
// no reference of its own: the gauge's entry points must be those of the
// library now loaded, so its kill ends the sounds through them.
TEST_F(FrameTest, LibraryReloadedBetweenUpdatesIsResolvedAgain) {
    ModuleDir dir({"Test_Frame", "Torvane_Background2"}, Sound::None);
    host::Host host(dir.path());
    host::Gauge& survivor = host.load("Test_Frame");  // holds no handle: no library yet
    dir.add_sound(Sound::Standard);
    // Each round loads the library with the plate and unloads it again with the plate's kill.
    // After the last round, whatever the survivor resolved came from a library that is gone.
    for (int round = 0; round < 3; ++round) {
        host::Gauge& plate = host.load("Torvane_Background2");
        host.frame();  // the survivor finds the plate's library and resolves from it
        EXPECT_EQ(harness::sound_refs(), 1);
        host.kill(plate);
        EXPECT_FALSE(host::probe_sound().loaded);
    }
    // Loaded again by another module before the survivor's next update.
    host::Gauge& plate = host.load("Torvane_Background2");
    // This update is the step that matters: the survivor resolves from the newly loaded library.
    // Its kill then adds one terminate call although it holds no reference, and the plate's kill
    // adds the second.
    host.frame();
    const unsigned terminated = harness::terminate_calls();
    host.kill(survivor);
    EXPECT_EQ(harness::terminate_calls(), terminated + 1) << "ended through the library now loaded";
    host.kill(plate);
    EXPECT_EQ(harness::terminate_calls(), terminated + 2);
}

TEST_F(FrameTest, RefreshTableIsLookedUpInOrderAtEveryUpdate) {
    ModuleDir dir({"Test_Frame", "Torvane_Background2"});
    host::Host host(dir.path());
    Recorder recorder;
    host.set_observer(&recorder);
    const std::string names[] = {"Test_Frame", "Torvane_Background2"};
    host.load(names);
    host.frame();
    host.frame();
    // Two gauges over two frames give four records, in load order within each frame. Records 0 and
    // 1 belong to frame 1, records 2 and 3 to frame 2.
    ASSERT_EQ(recorder.frames.size(), 4u);
    // This local hides the file's five-entry table and lists what the loaded module reads. The
    // empty entry 0 is looked up like the others, so it must appear in its place.
    const std::vector<std::uint32_t> table = {PANEL_POWER, 0, FIXTURE_AIRSPEED, FIXTURE_TAPE};
    EXPECT_EQ(recorder.frames[0].gauge, "Test_Frame");
    EXPECT_EQ(recorder.frames[0].lookups, table);
    EXPECT_EQ(recorder.frames[1].gauge, "Torvane_Background2");
    EXPECT_TRUE(recorder.frames[1].lookups.empty());
    EXPECT_EQ(recorder.frames[2].frame, 2);
    EXPECT_EQ(recorder.frames[2].lookups, table);
}

// The power flag as the frame derives it from token 769, read back through
// a click callback that sends it as a key event's value.
struct PowerCase {
    // The value the simulator holds for the token, and below it the whole number the module should
    // send after one update.
    double token;
    std::int32_t flag;
};

// Deriving from FrameTest repeats the sound reference checks for every parameter value.
class PowerFlag : public FrameTest, public ::testing::WithParamInterface<PowerCase> {};

// Sends the update service alone instead of running a frame, because the first draw would set the
// flag back to 0 before it could be read. The probe point must hit an area that sends a key event;
// otherwise back() would return an older event or read an empty list.
std::int32_t power_after_update(host::Host& host, host::Gauge& gauge, PIXPOINT probe) {
    host.service(gauge, PANEL_SERVICE_PRE_UPDATE);
    host.mouse(gauge, host::MouseKind::Click, probe);
    return host.key_events().back().value;
}

TEST_P(PowerFlag, IsDerivedFromToken769) {
    const PowerCase& c = GetParam();
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    host.sim().set(PANEL_POWER, c.token);
    EXPECT_EQ(power_after_update(host, gauge, {10, 160}), c.flag);
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// PowerCase. A case then prints as "769=0.5 -> 0" and not as raw bytes.
void PrintTo(const PowerCase& c, std::ostream* os) { *os << "769=" << c.token << " -> " << c.flag; }

// Fractions are cut towards zero, so 1.9999 gives 1 and -1.5 gives -1, where rounding down would
// give -2. NaN gives 0, and values beyond 32 bits stop at the nearest limit: 1e308 gives
// 2147483647 and minus infinity gives -2147483648.
INSTANTIATE_TEST_SUITE_P(Truncated, PowerFlag,
                         ::testing::Values(PowerCase{1.0, 1}, PowerCase{0.0, 0},
                                           PowerCase{0.5, 0}, PowerCase{1.9999, 1},
                                           PowerCase{2.0, 2}, PowerCase{-1.5, -1},
                                           PowerCase{kNaN, 0},
                                           PowerCase{1e308, 2147483647},
                                           PowerCase{-kInf, -2147483647 - 1},
                                           PowerCase{4.9e-324, 0}));

TEST_F(FrameTest, EqualsOnePowerNeedsExactlyOne) {
    ModuleDir dir({"Test_Frame", "Test_Reader"});
    host::Host host(dir.path());
    const std::string names[] = {"Test_Frame", "Test_Reader"};
    auto gauges = host.load(names);
    host::Gauge& reader = *gauges[1];
    const struct {
        double token;
        bool shown;
    } cases[] = {{1.0, true}, {0.0, false}, {0.5, false}, {2.0, false}, {0.99999999, false}, {kNaN, false}};
    // One host runs through all cases, so the element has to disappear again after the first. The
    // 2.0 case shows that a non-zero value is not enough, and 0.99999999 that nothing is rounded
    // up to 1.
    for (const auto& c : cases) {
        host.sim().set(PANEL_POWER, c.token);
        host.frame();
        EXPECT_EQ(!reader.element(1).hidden(), c.shown) << "token 769 = " << c.token;
    }
}

TEST_F(FrameTest, FirstDrawResetRunsOnceAndLeavesPowerAtZeroUntilNextUpdate) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    host.sim().set(PANEL_POWER, 1);
    host.sim().set(FIXTURE_AIRSPEED, 88.9);
    // Returns the value of the newest key event, so both points passed to it must lie in areas
    // that send one. The count area sends the number of clicks so far, the power area the current
    // flag.
    auto click = [&](PIXPOINT at) {
        host.mouse(gauge, host::MouseKind::Click, at);
        return host.key_events().back().value;
    };
    const PIXPOINT count{5, 5}, power{10, 160};

    click(count);
    EXPECT_EQ(click(count), 2);
    host.frame();  // update, elements, then the first draw
    EXPECT_EQ(harness::text_of(gauge, kClicks), "2") << "elements run before the first draw";
    EXPECT_EQ(harness::text_of(gauge, kDerived), "88");
    EXPECT_FALSE(gauge.element(kReadout).hidden()) << "powered during the frame";

    // Token 769 still holds 1, but no update has run since the draw, so the module's flag stays at
    // the 0 written by the reset.
    EXPECT_EQ(click(power), 0) << "the first draw set the power flag to 0";
    EXPECT_EQ(click(count), 1) << "the first draw set the click count to 0";

    host.frame();  // the update derives power again; this draw resets nothing
    EXPECT_EQ(click(power), 1);
    EXPECT_EQ(click(count), 2);
}

TEST_F(FrameTest, ServicesOutsideTheLifecycleChangeNothing) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    Recorder recorder;
    host.set_observer(&recorder);
    host::Gauge& gauge = host.load("Test_Frame");
    host.sim().set(PANEL_POWER, 1);
    host.mouse(gauge, host::MouseKind::Click, {5, 5});  // clicks = 1
    const int refs = harness::sound_refs();
    const unsigned terminated = harness::terminate_calls();
    const std::size_t named = recorder.named.size();

    // Between 0 and 14 the list leaves out 2, 4, 6, 10 and 12. The last three values, one of them
    // negative, lie far outside that range.
    for (SINT32 id : {0, 1, 3, 5, 7, 8, 9, 11, 13, 14, -1, 255, 0x7fffffff}) host.service(gauge, id);

    EXPECT_EQ(harness::sound_refs(), refs);
    EXPECT_EQ(harness::terminate_calls(), terminated);
    EXPECT_EQ(recorder.named.size(), named) << "no registration or withdrawal";
    EXPECT_TRUE(host.named().registered("fixture_switch"));
    // The token was set to 1 before the loop, so a single update among these services would have
    // turned the flag into 1. The next click sends 2 only if the count of 1 from before the loop
    // survived.
    host.mouse(gauge, host::MouseKind::Click, {10, 160});
    EXPECT_EQ(host.key_events().back().value, 0) << "no update derived the power flag";
    host.mouse(gauge, host::MouseKind::Click, {5, 5});
    EXPECT_EQ(host.key_events().back().value, 2) << "no draw reset the state";
}

}  // namespace
