// The lamp test across two modules: the utility panel's ANNUN. TEST button
// owns the "testbutton" switch, the annunciator binds it and reads it at
// every update. Both are loaded in one host, as on a panel that has both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/tokens.h"
#include "gauges/Mirelda_Annunciator/test_panel.h"

namespace {

using annunciator::kAmps;
using annunciator::Panel;

// Modules update in the order they are loaded, so here the utility panel runs before the
// annunciator in every frame. The first-draw cases below depend on this order.
const std::vector<std::string> kBoth = {"Torvane_Utils", "Mirelda_Annunciator"};
constexpr std::size_t kCheckLegend = 7;  // in the utility panel's chain

TEST(LampTest, CheckButtonLightsEveryCaptionAtTheNextUpdateWhilePowered) {
    Panel p(kBoth);
    // The first frame has to pass before the click, since the first draw of either panel writes 0
    // to the switch and would undo it.
    p.quiet();
    p.host.frame();
    ASSERT_EQ(p.lit(), std::vector<std::string>{});

    // The click changes only the switch. lit() reads the flags left by the last update, so it
    // still shows the earlier state.
    p.click_check();
    EXPECT_EQ(p.lit(), std::vector<std::string>{}) << "nothing changes before the update";
    p.host.frame();
    EXPECT_EQ(p.lit(), p.all());
    EXPECT_EQ(p.text(kAmps), "AMPS" + std::string(116, ' ') + "1") << "the lamp test lights AMPS through its count";

    // Without power the switch stays on, but the lamp test is off.
    p.host.sim().set(PANEL_POWER, 0);
    // With the lamp test off, each caption falls back to its own condition, and after quiet() none
    // of those holds.
    p.host.frame();
    EXPECT_EQ(p.host.named().value("testbutton"), 1);
    EXPECT_EQ(p.lit(), std::vector<std::string>{});
    EXPECT_EQ(p.annunciator->element(annunciator::kPlate).values[0], 1);
    p.host.sim().set(PANEL_POWER, 0.5);
    p.host.frame();
    EXPECT_EQ(p.lit(), std::vector<std::string>{}) << "the power flag truncates to 0";

    // No new click is needed: the switch stayed on through the loss of power, so the lamp test
    // resumes.
    p.host.sim().set(PANEL_POWER, 1);
    p.host.frame();
    EXPECT_EQ(p.lit(), p.all());

    p.click_check();
    p.host.frame();
    EXPECT_EQ(p.lit(), std::vector<std::string>{});
}

TEST(LampTest, AmpsAfterTheTestFollowsTheCurrent) {
    const struct {
        double current;
        bool stays_lit;
    } cases[] = {{-0.5, false}, {-1, true}, {-1.5, true}};
    for (const auto& c : cases) {
        Panel p(kBoth);
        p.quiet();
        p.host.sim().set(ELECTRICAL_LOAD, c.current);
        p.host.frame();
        p.click_check();
        p.host.frame();
        // The second click turns the switch off again, so the lamp test lasts exactly one frame.
        p.click_check();
        p.host.frame();
        EXPECT_EQ(p.lit(), c.stays_lit ? std::vector<std::string>{"AMPS"} : std::vector<std::string>{})
            << c.current;
    }
}

TEST(LampTest, ConditionsStillLightTheirCaptionsAfterTheTest) {
    Panel p(kBoth);
    p.quiet();
    p.host.sim().set(ENGINE1_FIRE, 1);
    p.host.frame();
    p.click_check();
    p.host.frame();
    p.click_check();
    p.host.frame();
    EXPECT_EQ(p.lit(), std::vector<std::string>{"FIRE ENG 1"});
}

// The switch is set before either panel is first drawn; whichever first
// draw comes first turns it off.
TEST(LampTest, FirstDrawOfEitherPanelTurnsTheSwitchOff) {
    {
        SCOPED_TRACE("the annunciator updates first: it sees the switch once, then writes 0");
        Panel p({"Mirelda_Annunciator", "Torvane_Utils"});
        p.quiet();
        p.click_check();
        p.host.frame();
        // The annunciator reads the switch before its own first draw clears it, so all captions
        // light for this one frame. The utility panel updates next and already finds 0.
        EXPECT_EQ(p.lit(), p.all());
        EXPECT_EQ(p.utils->element(kCheckLegend).values[0], 0) << "the CHK light went off in the same frame";
        EXPECT_EQ(p.host.named().value("testbutton"), 0);
        p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("the utility panel updates first: the annunciator never sees it");
        Panel p(kBoth);
        p.quiet();
        p.click_check();
        p.host.frame();
        // The utility panel's light still saw the switch on; its first draw then cleared it before
        // the annunciator's turn.
        EXPECT_EQ(p.utils->element(kCheckLegend).values[0], 1);
        EXPECT_EQ(p.host.named().value("testbutton"), 0);
        EXPECT_EQ(p.lit(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("an annunciator loaded later still resets the switch at its first draw");
        // The annunciator pointer is null until the later load, so lit() and text() must not be
        // called before then.
        Panel p({"Torvane_Utils"});
        // This frame uses up the utility panel's own reset, so that the click below survives.
        p.host.frame();
        p.click_check();
        p.host.frame();
        p.annunciator = &p.host.load("Mirelda_Annunciator");
        p.quiet();
        p.host.frame();
        EXPECT_EQ(p.lit(), p.all());
        EXPECT_EQ(p.host.named().value("testbutton"), 0);
        p.host.frame();
        // The light follows a frame late, because the utility panel had updated before the
        // annunciator cleared the switch.
        EXPECT_EQ(p.utils->element(kCheckLegend).values[0], 0);
        EXPECT_EQ(p.lit(), std::vector<std::string>{});
        p.click_check();
        p.host.frame();
        EXPECT_EQ(p.lit(), p.all()) << "its reset runs once";
    }
}

TEST(LampTest, WithoutTheUtilityPanelTheBindingFindsNothingAndIsNotRetried) {
    Panel p;
    // No frame has run yet, so the one bind attempt is made while loading. Panel sets its observer
    // before it loads anything, or this call would go unrecorded.
    ASSERT_EQ(p.recorder.named.size(), 1u);
    EXPECT_EQ(p.recorder.named[0].call, host::NamedCall::Bind);
    EXPECT_EQ(p.recorder.named[0].name, "testbutton");
    EXPECT_FALSE(p.recorder.named[0].bound);
    p.quiet();
    p.host.sim().set(DOOR_OPEN, 1);
    for (int i = 0; i < 3; ++i) p.host.frame();
    EXPECT_EQ(p.lit(), std::vector<std::string>{"DOOR OPEN"});

    // The utility panel arrives later: the annunciator does not bind again.
    p.utils = &p.host.load("Torvane_Utils");
    p.host.frame();
    p.click_check();
    p.host.frame();
    // The new switch exists and is on, so the captions stay unchanged only because the annunciator
    // holds no binding to it.
    EXPECT_EQ(p.host.named().value("testbutton"), 1);
    EXPECT_EQ(p.lit(), std::vector<std::string>{"DOOR OPEN"});
}

// The switch's storage lives in the utility panel's module: once that module
// is killed and unloaded the annunciator must neither read nor write it.
TEST(LampTest, KillingTheUtilityPanelEndsTheLampTestAndTheAnnunciatorRunsOn) {
    {
        SCOPED_TRACE("killed during a lamp test");
        Panel p(kBoth);
        p.quiet();
        p.host.frame();
        p.click_check();
        p.host.frame();
        ASSERT_EQ(p.lit(), p.all());
        p.host.kill(*p.utils);
        EXPECT_FALSE(p.host.named().registered("testbutton"));
        // A condition raised after the kill shows that the annunciator still updates, rather than
        // merely keeping dark captions.
        p.host.sim().set(OVERSPEED_WARNING, 1);
        for (int i = 0; i < 3; ++i) p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{"OVERSPEED"});
    }
    {
        SCOPED_TRACE("killed before the annunciator's first draw, whose reset then writes nothing");
        Panel p({"Mirelda_Annunciator", "Torvane_Utils"});
        p.quiet();
        p.click_check();
        // The switch is on but its storage goes before any frame has run, so the annunciator's
        // pending reset has nothing to write to.
        p.host.kill(*p.utils);
        for (int i = 0; i < 3; ++i) p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("loaded again: a new switch the annunciator never bound");
        Panel p(kBoth);
        p.quiet();
        p.host.frame();
        p.host.kill(*p.utils);
        p.utils = &p.host.load("Torvane_Utils");
        // The reloaded panel has a first draw of its own, which must pass before the click or it
        // would clear the new switch.
        p.host.frame();
        p.click_check();
        p.host.frame();
        EXPECT_EQ(p.lit(), std::vector<std::string>{});
    }
}

}  // namespace
