// What the catalogue finds by running and clicking a gauge, on the test
// fixture whose areas each send a key event of their own: a click area, a
// click-and-repeat area overlapping it, a drag area and a second click area;
// it publishes one named variable.
#include <gtest/gtest.h>

#include "frame/gauges.h"
#include "frame/tokens.h"
#include "host/catalogue.h"
#include "tests/fixtures/Test_Frame/tokens.h"

namespace {

using host::catalogue::Area;

TEST(Catalogue, EveryAreaIsTriedWithTheMouseEventsItAccepts) {
    const host::catalogue::Findings f = host::catalogue::examine(TEST_GAUGES_DIR, "Test_Frame", {"fixture", {}, 3});
    struct Expected {
        int index;
        std::vector<std::string> kinds;
        std::uint32_t event;
    };
    const Expected expected[] = {
        {2, {"click"}, KEY_EVENT_BASE + 1},
        // Its middle lies outside the click area before it, so it is reached there.
        {3, {"click", "repeat"}, KEY_EVENT_BASE + 2},
        {4, {"drag"}, KEY_EVENT_BASE + 3},
        {5, {"click"}, KEY_EVENT_BASE + 4},
    };
    ASSERT_EQ(f.areas.size(), std::size(expected));
    for (std::size_t i = 0; i < f.areas.size(); ++i) {
        const Area& a = f.areas[i];
        SCOPED_TRACE("area " + std::to_string(expected[i].index));
        EXPECT_EQ(a.index, expected[i].index);
        EXPECT_EQ(a.kinds, expected[i].kinds);
        EXPECT_EQ(a.events, std::vector<std::uint32_t>{expected[i].event});
        EXPECT_EQ(a.covered_by, -1);
        EXPECT_TRUE(a.named.empty());
    }
    EXPECT_EQ(f.publishes, std::vector<std::string>{"fixture_switch"});
    EXPECT_TRUE(f.reads.empty());
    // The refresh table's tokens in increasing order, without its empty slot.
    EXPECT_EQ(f.tokens, (std::vector<std::uint32_t>{FIXTURE_AIRSPEED, FIXTURE_TAPE, PANEL_POWER}));
}

TEST(Catalogue, ALampTestButtonIsSeenThroughItsNamedVariable) {
    const host::catalogue::Findings f = host::catalogue::examine(GAUGES_DIR, "Torvane_Utils", {"parked", {{769, 1}}, 3});
    EXPECT_EQ(f.publishes, (std::vector<std::string>{"callout", "testbutton"}));
    const auto lamp_test = std::find_if(f.areas.begin(), f.areas.end(), [](const Area& a) {
        return std::find(a.named.begin(), a.named.end(), "testbutton: 0 → 1") != a.named.end();
    });
    ASSERT_NE(lamp_test, f.areas.end());
    EXPECT_TRUE(lamp_test->events.empty());
}

}  // namespace
