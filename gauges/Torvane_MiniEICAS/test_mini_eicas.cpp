// Torvane_MiniEICAS through the host: its own records, refresh table and
// reversed overlay, and, beside a Torvane_EICAS on the same panel, the same
// indications as that display's right-hand column after every update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frame/tokens.h"
#include "host/describe.h"
#include "host/render/renderer.h"
#include "tests/harness.h"
#include "tests/picture.h"

namespace {

using harness::ModuleDir;

// Fed to trim, nose gear and right spoiler in one state below. NaN compares unequal even to
// itself, so checks on values that may hold it need std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Trim is set in radians, so -2.5 * kDegree is about -0.0436.
constexpr double kDegree = 1 / 57.29578;  // radians that show as one degree of trim

// Going through text into plain nlohmann::json sorts the keys of every object, so a comparison
// ignores the order in which keys were written. Arrays keep their order, so the sequence of
// elements still counts.
nlohmann::json unordered(const host::Json& j) { return nlohmann::json::parse(j.dump()); }

// Reads the records of the built module without running a panel, and compares them with literals
// instead of the module's own constants. A change to a position, id or scale therefore has to be
// made here too.
TEST(MiniEicasRecords, DescribeMatchesTheDisplaysTables) {
    host::Module module(harness::gauges_dir(), "Torvane_MiniEICAS", nullptr);
    const host::Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], host::Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], host::Json::parse(R"({"version":800,"name":"Torvane_MiniEICAS","size_x_mm":100,
                                               "size_y_mm":0,"user_data":0,"routines_null":true})"));
    // A single user rectangle with an empty box carries the tooltip, held between the parent and
    // end_parent records; the end record closes the list.
    EXPECT_EQ(d["mouse"], host::Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"EICAS"},
                                                {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
                                                {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    // Ids are decimal here: 4608 is 0x1200, 256 is 0x100 and 5888 is 0x1700. Each moving image's
    // window is its strip's id + 1, as 257 is for 256. The slider scales suit a travel of 73
    // pixels: 16384 * 0.00445556640625 is 73, and so is 40 * 1.825. The spoiler pointers start at
    // y 123 and scale by a negative factor, the flap pointer starts at 50 with a positive one, so
    // both cover 50 to 123.
    const char* elements = R"([
      {"i":1,"kind":"static_image","bitmap":4608,"pos":[0,0],"offset":[0,0],"image_flags":131,"sources":[]},
      {"i":2,"kind":"icon","bitmap":4864,"pos":[0,0],"offset":[0,0],"image_flags":131,"sources":[0],"images":2},
      {"i":3,"kind":"string","bitmap":null,"pos":[33,25],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[128,36],"color":16777215,"bg_color":0,"hl_color":0,"font":"Quartz","weight":400,"charset":1},
      {"i":4,"kind":"slider","bitmap":13312,"pos":[2,123],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "scale":[0,-0.00445556640625]},
      {"i":5,"kind":"moving_image","bitmap":256,"pos":[17,56],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "window":257,"range_x":[0,0],"range_y":[0,16384]},
      {"i":6,"kind":"slider","bitmap":13568,"pos":[76,123],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "scale":[0,-0.00445556640625]},
      {"i":7,"kind":"moving_image","bitmap":5888,"pos":[68,56],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "window":5889,"range_x":[0,0],"range_y":[9,16384]},
      {"i":8,"kind":"string","bitmap":null,"pos":[112,25],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[49,36],"color":16777215,"bg_color":0,"hl_color":0,"font":"Quartz","weight":400,"charset":1},
      {"i":9,"kind":"slider","bitmap":12800,"pos":[99,50],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "scale":[0,1.825]},
      {"i":10,"kind":"moving_image","bitmap":5120,"pos":[113,56],"offset":[0,0],"image_flags":131,"sources":[0,0],
       "window":5121,"range_x":[0,0],"range_y":[40,0]},
      {"i":11,"kind":"string","bitmap":null,"pos":[95,171],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[66,36],"color":16777215,"bg_color":0,"hl_color":0,"font":"Quartz","weight":100,"charset":1},
      {"i":12,"kind":"string","bitmap":null,"pos":[97,171],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[64,36],"color":16777215,"bg_color":0,"hl_color":0,"font":"Quartz","weight":400,"charset":1},
      {"i":13,"kind":"icon","bitmap":25856,"pos":[2,271],"offset":[0,0],"image_flags":131,"sources":[0],"images":3},
      {"i":14,"kind":"icon","bitmap":25600,"pos":[43,237],"offset":[0,0],"image_flags":131,"sources":[0],"images":3},
      {"i":15,"kind":"icon","bitmap":26112,"pos":[85,271],"offset":[0,0],"image_flags":131,"sources":[0],"images":3},
      {"i":16,"kind":"string","bitmap":null,"pos":[2,0],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[159,32],"color":16746268,"bg_color":0,"hl_color":0,"font":"Glass Gauge","weight":400,"charset":1},
      {"i":17,"kind":"string","bitmap":null,"pos":[56,147],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[105,32],"color":16746268,"bg_color":0,"hl_color":0,"font":"Glass Gauge","weight":400,"charset":1},
      {"i":18,"kind":"string","bitmap":null,"pos":[2,173],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[159,32],"color":16746268,"bg_color":0,"hl_color":0,"font":"Glass Gauge","weight":400,"charset":1},
      {"i":19,"kind":"string","bitmap":null,"pos":[54,204],"offset":[0,0],"image_flags":131,"sources":[0,0,0],
       "box":[107,32],"color":16746268,"bg_color":0,"hl_color":0,"font":"Glass Gauge","weight":400,"charset":1}
    ])";
    // Compared without regard to key order, since the literals list keys such as box or range_x in
    // an order of their own.
    EXPECT_EQ(unordered(d["elements"]), nlohmann::json::parse(elements));

    // Bitmaps: (id, width, height), all 8 bits deep.
    const std::vector<std::array<int, 3>> bitmaps = {
        {0x100, 8, 148},  {0x101, 8, 74},   {0x1200, 159, 338}, {0x1300, 6, 6},   {0x1301, 159, 338},
        {0x1400, 8, 148}, {0x1401, 8, 74},  {0x1700, 8, 148},   {0x1701, 8, 74},  {0x3200, 14, 13},
        {0x3400, 14, 13}, {0x3500, 14, 13}, {0x6400, 67, 27},   {0x6401, 67, 27}, {0x6402, 67, 27},
        {0x6500, 67, 27}, {0x6501, 67, 27}, {0x6502, 67, 27},   {0x6600, 67, 27}, {0x6601, 67, 27},
        {0x6602, 67, 27},
    };
    // Builds the same array of objects that describe() returns. Arrays compare by length and
    // position, so a missing or extra bitmap fails as well, and the table above has to stay in
    // ascending id order.
    host::Json want = host::Json::array();
    for (const auto& [id, w, h] : bitmaps) want.push_back({{"id", id}, {"width", w}, {"height", h}, {"bits", 8}});
    EXPECT_EQ(d["bitmaps"], want);
}

// One secondary display on a panel; elements by their number in its chain.
class MiniEicas : public ::testing::Test {
protected:
    // The host needs the directory's path and the gauge is loaded by the host, so the three are
    // built in the order in which they are declared below.
    MiniEicas() : dir_({"Torvane_MiniEICAS"}), host_(dir_.path()), gauge_(host_.load("Torvane_MiniEICAS")) {}

    // Numbers count from 1, like "i" in the element table, while the gauge counts from 0:
    // element(3) reads index 2, the spoiler readout.
    const host::ElementState& element(int number) const { return gauge_.element(number - 1); }
    std::string text(int number) const { return harness::text_of(gauge_, number - 1); }

    // Declaration order matters: members are built from top to bottom and destroyed from bottom to
    // top, so the host is gone before the directory it was given.
    ModuleDir dir_;
    host::Host host_;
    host::Gauge& gauge_;
};

// Counts the table as the simulator sees it, by recording what the module looks up. Order, repeats
// and the 0 in the seventeenth place are all part of the expected 53 entries.
TEST_F(MiniEicas, RefreshesTheFirstFiftyThreeEntriesOfTheEicasTable) {
    harness::Recorder recorder;
    // The recorder is local to the test, while the host belongs to the fixture and outlives it.
    host_.set_observer(&recorder);
    host_.frame();
    host_.frame();
    const std::vector<std::uint32_t> table = {
        ENGINE1_ITT, ENGINE2_ITT, ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, ENGINE1_EGT, ENGINE2_EGT,
        ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE, FUEL_ON_BOARD, ENGINE1_FUEL_FLOW, ENGINE2_FUEL_FLOW, AIRSPEED,
        FLAP_HANDLE, TOKEN_329, TOKEN_352, PANEL_POWER, 0, TOKEN_750, ENGINE1_N1, ENGINE2_N1, ENGINE1_THROTTLE_LEVER,
        ENGINE2_THROTTLE_LEVER, ENGINE1_N2, ENGINE2_N2, TOKEN_624, TOKEN_643, TOKEN_644, TOKEN_642, FUEL_TANK_LEFT,
        FUEL_TANK_MIDDLE, FUEL_TANK_RIGHT, BATTERY_VOLTAGE, ELECTRICAL_LOAD, FLAP_ANGLE, LEFT_SPOILER, SPOILER_LEVER,
        RIGHT_SPOILER, TOKEN_350, TOKEN_800, ELEVATOR_TRIM, RUDDER_TRIM, AILERON_TRIM, NOSE_GEAR_POSITION,
        LEFT_GEAR_POSITION, RIGHT_GEAR_POSITION, ENGINE2_HYDRAULIC_PRESSURE, ENGINE2_GENERATOR_CURRENT,
        ENGINE2_GENERATOR_VOLTAGE, ENGINE1_GENERATOR_VOLTAGE, ENGINE1_HYDRAULIC_PRESSURE, ENGINE1_GENERATOR_CURRENT,
        GROUND_SPEED, TOKEN_903};
    ASSERT_EQ(recorder.frames.size(), 2u);
    // Checking both frames shows that the whole table is looked up at every update, not just at
    // the first.
    for (const auto& frame : recorder.frames) EXPECT_EQ(frame.lookups, table);
    // Detached before the recorder goes out of scope, or the host would keep a pointer to a dead
    // object until the fixture is destroyed.
    host_.set_observer(nullptr);
}

// All cases run on one gauge in turn, so the last 1.0 also shows that the display lights again
// after being dark. 0.5 and 2.0 rule out a plain test for nonzero or for at least one.
TEST_F(MiniEicas, OverlayImagesAreReversedAndOnlyPowerOfExactlyOneLightsIt) {
    const std::pair<double, bool> cases[] = {{1.0, true}, {0.0, false}, {0.5, false}, {2.0, false}, {1.0, true}};
    for (const auto& [power, lit] : cases) {
        host_.sim().set(PANEL_POWER, power);
        host_.frame();
        SCOPED_TRACE(testing::Message() << "power " << power);
        // Image 0 is bitmap 0x1300, the 6 x 6 square, and image 1 is 0x1301, the 159 x 338 scales.
        // The overlay itself stays visible and only changes its image.
        EXPECT_EQ(element(2).values[0], lit ? 1 : 0) << "image 1 is the scales, image 0 the black square";
        EXPECT_FALSE(element(2).hidden());
        EXPECT_TRUE(element(2).bright());
        // Everything after the overlay hides when the power is not exactly 1. Element 12 stays
        // hidden even then, because the trim is never set here and so is not negative; elements 11
        // and 12 share the same place for the two signs.
        for (int n = 3; n <= 19; ++n) {
            EXPECT_EQ(element(n).hidden(), !lit || n == 12) << "element " << n << " (12: the negative elevator trim)";
            EXPECT_TRUE(element(n).bright()) << "element " << n;
        }
    }
}

// The spaces and the closing 0 belong to the text, so they are compared too: "TRIM" has 4
// characters, then 137 spaces and "0", 142 in all.
TEST_F(MiniEicas, CaptionsCarryTheirOwnSpaces) {
    // \xB0 is one byte, the degree sign in Latin-1. It ends its literal on purpose of syntax: a
    // hex escape takes in every hex digit that follows it.
    const std::tuple<int, const char*, int> cases[] = {
        {16, "SPOILER  FLAPS", 91}, {17, "TRIM", 137}, {18, "ELEV.\xB0", 161}, {19, "GEAR", 108}};
    host_.sim().set(PANEL_POWER, 1);
    host_.frame();
    for (const auto& [n, caption, spaces] : cases) {
        EXPECT_EQ(text(n), std::string(caption) + std::string(spaces, ' ') + "0") << "element " << n;
    }
}

// ---------------------------------------------------------------------------
// Both displays on one panel

using Tokens = std::map<std::uint32_t, double>;

// Drives both displays from one simulator and compares them with each other, not with fixed
// values. An error made alike in both would pass here, which is why the records above are checked
// against literals.
TEST(BothEicasDisplays, ShowTheSameCommonIndicationsAfterEachUpdate) {
    ModuleDir dir({"Torvane_EICAS", "Torvane_MiniEICAS"});
    host::Host host(dir.path());
    const std::string names[] = {"Torvane_EICAS", "Torvane_MiniEICAS"};
    // The gauges come back in the order of the names, so index 0 is the large display and index 1
    // the small one.
    const auto gauges = host.load(names);
    const host::Gauge& eicas = *gauges[0];
    const host::Gauge& mini = *gauges[1];

    // Element numbers of the same indication: EICAS, mini display.
    const std::pair<int, int> common[] = {
        {40, 3},  {41, 4},  {42, 5},  {43, 6},  {44, 7},  {45, 8},  {46, 9},  // spoilers, flaps
        {47, 10}, {48, 11}, {49, 12}, {54, 13}, {55, 14}, {56, 15},           // flap bar, elevator trim, gear
    };
    // Spoiler lever, spoilers, flap handle and angle, elevator trim, gear.
    const Tokens states[] = {
        {{PANEL_POWER, 1},
         {SPOILER_LEVER, 0},
         {LEFT_SPOILER, 0},
         {RIGHT_SPOILER, 0},
         {FLAP_HANDLE, 0},
         {FLAP_ANGLE, 0},
         {ELEVATOR_TRIM, 0},
         {NOSE_GEAR_POSITION, 16384},
         {LEFT_GEAR_POSITION, 16384},
         {RIGHT_GEAR_POSITION, 16384}},
        {{SPOILER_LEVER, 8192},
         {LEFT_SPOILER, 8000},
         {RIGHT_SPOILER, 7990},
         {FLAP_HANDLE, 4095},
         {FLAP_ANGLE, 3},
         {ELEVATOR_TRIM, -2.5 * kDegree},
         {LEFT_GEAR_POSITION, 9000}},
        {{SPOILER_LEVER, 20000},
         {LEFT_SPOILER, 20000},
         {RIGHT_SPOILER, 5},
         {FLAP_HANDLE, 4096},
         {FLAP_ANGLE, 10},
         {ELEVATOR_TRIM, 0.2},
         {NOSE_GEAR_POSITION, 9},
         {LEFT_GEAR_POSITION, 10}},
        {{SPOILER_LEVER, -100},
         {FLAP_HANDLE, 16383},
         {FLAP_ANGLE, 45},
         {ELEVATOR_TRIM, -10},
         {RIGHT_GEAR_POSITION, 16374}},
        {{FLAP_HANDLE, 16384}, {ELEVATOR_TRIM, kNaN}, {NOSE_GEAR_POSITION, kNaN}, {RIGHT_SPOILER, kNaN}},
        {{PANEL_POWER, 0.5}},
        {{PANEL_POWER, 1}, {FLAP_HANDLE, -4096}, {ELEVATOR_TRIM, 10}},
    };
    // Each state lists only what changes, and the rest carries over from the states before. The
    // nose gear, for example, is still at 16384 in the second state. The values sit around limits,
    // such as flap handle 4095 and then 4096, so reordering or removing a state changes what the
    // later ones test.
    for (std::size_t s = 0; s < std::size(states); ++s) {
        for (const auto& [token, value] : states[s]) host.sim().set(token, value);
        host.frame();
        for (const auto& [e, m] : common) {
            SCOPED_TRACE(testing::Message() << "state " << s + 1 << ", EICAS element " << e << ", mini element " << m);
            // The pairs hold chain numbers from 1, hence the - 1: the pair {40, 3} compares index
            // 39 with index 2.
            const host::ElementState& a = eicas.element(e - 1);
            const host::ElementState& b = mini.element(m - 1);
            EXPECT_EQ(harness::text_of(eicas, e - 1), harness::text_of(mini, m - 1));
            // Both values are compared for every kind of element, so a slider or moving image is
            // checked along x as well as y.
            for (int axis = 0; axis < 2; ++axis) {
                // Equality is exact, with no tolerance. Two NaNs count as the same, which the
                // fifth state needs; a NaN on one side only still fails.
                const bool same = a.values[axis] == b.values[axis] ||
                                  (std::isnan(a.values[axis]) && std::isnan(b.values[axis]));
                EXPECT_TRUE(same) << a.values[axis] << " against " << b.values[axis];
            }
            // The flags are compared whole, so a difference in hiding or brightness shows up even
            // where the values agree.
            EXPECT_EQ(a.flags, b.flags);
        }
        // Index 1 is the overlay on both displays. At power 1 the mini display shows image 1 and
        // the EICAS image 0; at power 0.5 it is the other way round.
        EXPECT_EQ(eicas.element(1).values[0], 1 - mini.element(1).values[0]) << "the overlays' images are reversed";
    }
}

// The spoiler and flap block is drawn 495 pixels further left on the mini
// display; below the readouts' boxes it looks the same, pixel for pixel,
// wherever the levers and surfaces stand.
TEST(BothEicasDisplays, DrawTheSpoilerAndFlapBlockAlike) {
    // Loads the same pair as the test above, but compares the rendered pictures, which also covers
    // the bitmaps and the places where they are drawn.
    ModuleDir dir({"Torvane_EICAS", "Torvane_MiniEICAS"});
    host::Host host(dir.path());
    const std::string names[] = {"Torvane_EICAS", "Torvane_MiniEICAS"};
    const auto gauges = host.load(names);
    host::render::Renderer renderer;
    const Tokens states[] = {
        {{PANEL_POWER, 1},
         {SPOILER_LEVER, 0},
         {LEFT_SPOILER, 0},
         {RIGHT_SPOILER, 0},
         {FLAP_HANDLE, 0},
         {FLAP_ANGLE, 0}},
        {{SPOILER_LEVER, 8192}, {LEFT_SPOILER, 4000}, {RIGHT_SPOILER, 12000}, {FLAP_HANDLE, 8192}, {FLAP_ANGLE, 17}},
        {{SPOILER_LEVER, 16384}, {LEFT_SPOILER, 16384}, {RIGHT_SPOILER, 16384}, {FLAP_HANDLE, 16384}, {FLAP_ANGLE, 40}},
    };
    // Power is set in the first state only and carries over. The three states put the levers and
    // surfaces at one end, part of the way and at the other end, with flap angles of 0, 17 and 40.
    for (std::size_t k = 0; k < std::size(states); ++k) {
        for (const auto& [token, value] : states[k]) host.sim().set(token, value);
        host.frame();
        const harness::Picture eicas(renderer.picture(*gauges[0]));
        const harness::Picture mini(renderer.picture(*gauges[1]));
        // Each module's palette is its own, so the edges of the same marks may
        // be quantized a shade apart.
        const int tolerance = 8;
        // Pixels are counted instead of checked one by one, so a mismatch gives one failure per
        // state with the size of the difference.
        int differing = 0;
        // The readouts' boxes start at y 25 and are 36 high, so 61 is the first row below them.
        // The range stops at 140, before the TRIM caption's box at 147, and still takes in the
        // pointers, which reach down to row 135.
        for (int y = 61; y < 141; ++y) {
            for (int x = 2; x < 159; ++x) {
                // x 2 to 158 here corresponds to 497 to 653 on the large display, the same shift
                // of 495 that the overlay's art uses.
                const harness::Rgba a = eicas.stored(x + 495, y), b = mini.stored(x, y);
                // Takes the largest difference among red, green, blue and alpha, so one channel
                // that is off is not averaged away by the others.
                const int most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
                // Adds 1 for a pixel whose worst channel is more than 8 apart; a difference of
                // exactly 8 still passes.
                differing += most > tolerance;
            }
        }
        EXPECT_EQ(differing, 0) << "state " << k + 1;
    }
}

}  // namespace
