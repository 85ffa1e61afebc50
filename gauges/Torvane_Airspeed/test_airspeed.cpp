// Torvane_Airspeed through the host: its records, power and the top
// window's choice, every readout at its edges, the tape, band and marker
// values at and past their ranges, and the rendered column, where the tape
// must carry the readout's value on its centre line.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/tokens.h"
#include "host/describe.h"
#include "host/render/renderer.h"
#include "host/resources.h"
#include "tests/harness.h"
#include "tests/picture.h"

namespace {

using harness::ModuleDir;
using host::Json;

constexpr const char* kName = "Torvane_Airspeed";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Draw indices in the chain.
enum : std::size_t {
    kFace, kTape, kOverspeed, kMarker, kFrame, kAirspeed, kMach, kKnots, kSelectedAirspeed, kSelectedMach, kOff,
};

// ---------------------------------------------------------------------------
// Records

TEST(AirspeedRecords, DescribeMatchesTheColumnsTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Torvane_Airspeed","size_x_mm":100,"size_y_mm":0,
                                         "user_data":0,"routines_null":true})"));

    auto common = [](const char* kind, std::optional<unsigned> bitmap, int x, int y, std::vector<unsigned> sources) {
        return Json{{"kind", kind},           {"bitmap", bitmap ? Json(*bitmap) : Json()},
                    {"pos", Json::array({x, y})}, {"offset", Json::array({0, 0})},
                    {"image_flags", 0x83},     {"sources", Json(sources)}};
    };
    auto moving = [&](unsigned strip, int x, int y, double min, double max) {
        Json j = common("moving_image", strip, x, y, {0, 0});
        j["window"] = strip + 1;
        j["range_x"] = Json::array({0, 0});
        j["range_y"] = Json::array({min, max});
        return j;
    };
    auto string = [&](int x, int y, int w, int h, unsigned colour) {
        Json j = common("string", {}, x, y, {0, 0, 0});
        j["box"] = Json::array({w, h});
        j["color"] = colour;
        j["bg_color"] = 0;
        j["hl_color"] = 0;
        j["font"] = "Quartz";
        j["weight"] = 400;
        j["charset"] = 1;
        return j;
    };
    Json icon = common("icon", 0x1200, 1, 0, {0});
    icon["images"] = 2;
    const Json want[] = {
        common("static_image", 0x100, 0, 0, {}),
        moving(0x1400, 34, 0, 2678, -8),
        moving(0x1600, 34, 38, 92, 0),
        moving(0x1800, 80, 39, 92, 0),
        icon,
        string(5, 138, 98, 50, 0x00FF00),
        string(40, 275, 63, 44, 0x00FF00),
        string(50, 303, 53, 36, 0xFFFFFF),
        string(51, 6, 52, 36, 0xFF00FF),
        string(46, 6, 57, 36, 0xFF00FF),
        string(50, 6, 53, 36, 0xFF00FF),
    };
    ASSERT_EQ(d["elements"].size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        Json got = d["elements"][i];
        EXPECT_EQ(got["i"], i + 1);
        got.erase("i");
        EXPECT_EQ(got, want[i]) << "element " << i + 1;
    }

    EXPECT_EQ(d["mouse"], Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"Airspeed"},
        {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    EXPECT_EQ(d["bitmaps"], Json::parse(R"([
        {"id":256,"width":101,"height":330,"bits":8},
        {"id":4608,"width":97,"height":310,"bits":8}, {"id":4609,"width":3,"height":4,"bits":8},
        {"id":5120,"width":66,"height":7151,"bits":8}, {"id":5121,"width":66,"height":310,"bits":8},
        {"id":5632,"width":66,"height":474,"bits":8}, {"id":5633,"width":66,"height":236,"bits":8},
        {"id":6144,"width":21,"height":474,"bits":8}, {"id":6145,"width":21,"height":236,"bits":8}])"));
}

// ---------------------------------------------------------------------------
// Art

const host::Bitmap& find_bitmap(const std::vector<host::Bitmap>& bitmaps, unsigned id) {
    const auto found = std::find_if(bitmaps.begin(), bitmaps.end(), [id](const host::Bitmap& b) { return b.id == id; });
    if (found == bitmaps.end()) throw std::runtime_error("no bitmap " + std::to_string(id));
    return *found;
}

std::array<int, 3> colour_at(const host::Bitmap& b, int x, int y) {
    const std::uint8_t* p = &b.rgb[(std::size_t(y) * b.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// The tape is laid out from its element's range: at airspeed v the window's
// centre row shows strip row 155 + (2678 - v) * 6841 / 2686. Every 10 knots
// has a tick there, the low-speed band is red up to about 88 knots, and the
// rows between the ticks are the tape's blue.
TEST(AirspeedArt, TapeTicksAndLowSpeedBandLieWhereTheRangePutsThem) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    const host::Bitmap& tape = find_bitmap(bitmaps, 0x1400);
    auto row_of = [](double v) { return 155 + (2678 - v) * 6841 / 2686; };
    auto white = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    auto red = [](std::array<int, 3> c) { return c[0] > 180 && c[1] < 80 && c[2] < 80; };
    auto blue = [](std::array<int, 3> c) { return c[2] > c[0] + 30 && c[2] > c[1] + 20; };
    constexpr int kTickColumn = 63, kLongTickColumn = 54;
    for (const double v : {0.0, 10.0, 20.0, 880.0, 1250.0, 2690.0, 2700.0}) {
        SCOPED_TRACE("tick for " + std::to_string(v));
        const int row = int(std::floor(row_of(v)));
        EXPECT_TRUE(white(colour_at(tape, kTickColumn, row)) || white(colour_at(tape, kTickColumn, row - 1)));
        EXPECT_FALSE(white(colour_at(tape, kTickColumn, row + 4)));
        EXPECT_FALSE(white(colour_at(tape, kTickColumn, row - 5)));
        // Every 20 knots the tick is longer, and carries a number.
        const bool labelled = std::fmod(v, 20) == 0;
        EXPECT_EQ(white(colour_at(tape, kLongTickColumn, row)) || white(colour_at(tape, kLongTickColumn, row - 1)),
                  labelled);
    }
    for (const double v : {3.0, 45.0, 85.0}) {
        EXPECT_TRUE(red(colour_at(tape, 64, int(row_of(v))))) << v << " knots is in the low-speed band";
    }
    for (const double v : {93.0, 255.0, 1005.0}) {
        EXPECT_TRUE(blue(colour_at(tape, 64, int(row_of(v))))) << v << " knots is clear of it";
    }
}

// The tape's window shows the tape between the top and bottom readouts, but
// not behind the airspeed readout's box; the windows of band and marker let
// their strips show over the same rows.
TEST(AirspeedArt, WindowsShowTheTapeRowsAndHideTheReadoutsBand) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const auto bitmaps = host::read_bitmaps(module);
    const std::array<int, 3> see_through{1, 1, 1};
    const host::Bitmap& window = find_bitmap(bitmaps, 0x1401);
    for (const auto& [x, y, open] : {std::tuple{10, 30, false}, {10, 50, true}, {10, 140, true}, {10, 160, false},
                                     {50, 184, false}, {60, 160, true}, {65, 155, true}, {10, 270, true},
                                     {10, 290, false}}) {
        EXPECT_EQ(colour_at(window, x, y) == see_through, open) << "tape window at " << x << "," << y;
    }
    // In gauge rows: the band's window starts at 38, the marker's at 39.
    for (const auto& [id, top] : {std::pair{0x1601u, 38}, {0x1801u, 39}}) {
        const host::Bitmap& w = find_bitmap(bitmaps, id);
        for (int y = 0; y < w.height; ++y) {
            const bool over_tape = top + y >= 44 && top + y < 273;
            EXPECT_EQ(colour_at(w, w.width - 1, y) == see_through, over_tape) << "window " << id << " row " << y;
        }
    }
}

// ---------------------------------------------------------------------------
// The gauge running in the host, with the model off so that tokens stay as
// the test sets them.

class Airspeed : public ::testing::Test {
protected:
    Airspeed() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
        set({{PANEL_POWER, 1}});
        host.frame();  // past the first draw's reset
    }

    void set(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
    }
    void show(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        set(tokens);
        host.frame();
    }

    bool shown(std::size_t i) const { return !gauge.element(i).hidden(); }
    double value(std::size_t i, std::size_t axis = 0) const { return gauge.element(i).values[axis]; }
    std::string text(std::size_t i) const { return harness::text_of(gauge, i); }

    ModuleDir dir_;
    host::Host host;
    harness::Recorder recorder;
    host::Gauge& gauge;
};

TEST_F(Airspeed, RefreshesItsNineTokensInOrderAtEveryUpdate) {
    host.frame();
    host.frame();
    ASSERT_EQ(recorder.frames.size(), 3u) << "the fixture's first frame and these two";
    const std::vector<std::uint32_t> table = {AIRSPEED,
                                              PANEL_POWER,
                                              MACH,
                                              GROUND_SPEED,
                                              AUTOPILOT_SELECTED_AIRSPEED,
                                              AUTOPILOT_AIRSPEED_HOLD,
                                              AUTOPILOT_SELECTED_MACH,
                                              AUTOPILOT_MACH_HOLD,
                                              MAXIMUM_AIRSPEED};
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, table);
}

// The power token is truncated, and the display lights only at a flag of
// exactly 1: 1.5 lights it, 2 and 0.5 do not. The readout frame never hides;
// it switches to its blank image instead.
TEST_F(Airspeed, LightsOnlyWhileTheTruncatedPowerIsOne) {
    const struct {
        double power;
        bool on;
    } cases[] = {
        {1, true},  {0, false},     {2, false},    {0.5, false}, {1.5, true},  {1.999, true},
        {-1, false}, {-0.5, false}, {kNaN, false}, {1e12, false}, {-kInf, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("power " + std::to_string(c.power));
        // First with the airspeed hold, so that the marker and the selected
        // airspeed show; then with neither hold, for OFF; then Mach hold.
        for (const auto& [airspeed_hold, mach_hold] : {std::pair{1.0, 0.0}, {0.0, 0.0}, {0.0, 1.0}}) {
            show({{PANEL_POWER, c.power}, {AUTOPILOT_AIRSPEED_HOLD, airspeed_hold}, {AUTOPILOT_MACH_HOLD, mach_hold}});
            EXPECT_EQ(gauge.element(kFace).flags, IMAGE_DECLARED);
            for (const std::size_t i : {kTape, kOverspeed, kAirspeed, kMach, kKnots}) {
                EXPECT_EQ(shown(i), c.on) << "element " << i + 1;
            }
            EXPECT_EQ(shown(kMarker), c.on && airspeed_hold == 1);
            EXPECT_EQ(shown(kSelectedAirspeed), c.on && airspeed_hold == 1);
            EXPECT_EQ(shown(kSelectedMach), c.on && mach_hold == 1);
            EXPECT_EQ(shown(kOff), c.on && airspeed_hold == 0 && mach_hold == 0);
            EXPECT_TRUE(shown(kFrame));
            EXPECT_EQ(value(kFrame), c.on ? 0 : 1);
            for (std::size_t i = kTape; i <= kOff; ++i) EXPECT_TRUE(gauge.element(i).bright()) << "element " << i + 1;
        }
    }
}

// The frame's hidden bit is never touched: the flags keep what the last
// call left, so a bit set in the host's record stays set, and a clear one
// stays clear, powered or not.
TEST_F(Airspeed, ReadoutFrameLeavesItsHiddenBitAlone) {
    auto& record = const_cast<host::ElementState&>(gauge.element(kFrame));
    for (const bool hidden : {true, false}) {
        for (const double power : {1.0, 0.0, 1.0}) {
            if (hidden) record.flags |= IMAGE_HIDDEN;
            show({{PANEL_POWER, power}});
            EXPECT_EQ(gauge.element(kFrame).hidden(), hidden) << "power " << power;
            EXPECT_TRUE(gauge.element(kFrame).bright());
        }
        record.flags &= ~IMAGE_HIDDEN;
    }
}

// The top window shows one of three things by the two hold states, each of
// which counts only at exactly 0 or 1.
TEST_F(Airspeed, TopWindowFollowsTheHoldStates) {
    const struct {
        double airspeed_hold, mach_hold;
        bool airspeed, mach, off;
    } cases[] = {
        {0, 0, false, false, true},  {1, 0, true, false, false},  {0, 1, false, true, false},
        {1, 1, true, true, false},   {2, 0, false, false, false}, {0, 2, false, false, false},
        {2, 2, false, false, false}, {1, 2, true, false, false},  {2, 1, false, true, false},
        {0.5, 0, false, false, false}, {0, 0.5, false, false, false}, {-0.0, 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("airspeed hold " + std::to_string(c.airspeed_hold) + ", Mach hold " +
                     std::to_string(c.mach_hold));
        show({{AUTOPILOT_AIRSPEED_HOLD, c.airspeed_hold}, {AUTOPILOT_MACH_HOLD, c.mach_hold}});
        EXPECT_EQ(shown(kSelectedAirspeed), c.airspeed);
        EXPECT_EQ(shown(kMarker), c.airspeed);
        EXPECT_EQ(shown(kSelectedMach), c.mach);
        EXPECT_EQ(shown(kOff), c.off);
    }
}

TEST_F(Airspeed, ReadoutsNarrowLimitAndFormat) {
    const struct {
        std::uint32_t token;
        double value;
        std::size_t element;
        const char* text;
    } cases[] = {
        {AIRSPEED, 0, kAirspeed, "0000"},
        {AIRSPEED, 87.4, kAirspeed, "0087"},
        {AIRSPEED, 2.5000001, kAirspeed, "0002"},  // narrowed to 2.5, which rounds to even
        {AIRSPEED, -5, kAirspeed, "-005"},         // not limited
        {AIRSPEED, 3000, kAirspeed, "3000"},
        {AIRSPEED, 99999, kAirspeed, "99999"},
        {MACH, 16384, kMach, "0.80"},
        {MACH, 9216, kMach, "0.45"},
        {MACH, 0, kMach, "0.00"},
        {MACH, -1, kMach, "0.00"},               // below 0 reads 0
        {MACH, -1e300, kMach, "0.00"},
        {MACH, 2560.0000205, kMach, "0.12"},     // 0.125000001, narrowed to 0.125
        {MACH, 1e6, kMach, "48.83"},             // no upper limit
        {GROUND_SPEED, 100, kKnots, "194"},
        {GROUND_SPEED, 0, kKnots, "000"},
        {GROUND_SPEED, -10, kKnots, "000"},
        {GROUND_SPEED, 1000, kKnots, "1944"},
        {AUTOPILOT_SELECTED_AIRSPEED, 250, kSelectedAirspeed, "250"},
        {AUTOPILOT_SELECTED_AIRSPEED, 250.4, kSelectedAirspeed, "250"},
        {AUTOPILOT_SELECTED_AIRSPEED, -5, kSelectedAirspeed, "-05"},
        {AUTOPILOT_SELECTED_AIRSPEED, 1000, kSelectedAirspeed, "1000"},
        {AUTOPILOT_SELECTED_MACH, 0.72, kSelectedMach, "0.72"},
        {AUTOPILOT_SELECTED_MACH, 0.125000001, kSelectedMach, "0.12"},
    };
    for (const auto& c : cases) {
        show({{c.token, c.value}});
        EXPECT_EQ(text(c.element), c.text) << "token " << c.token << " = " << c.value;
    }
}

TEST_F(Airspeed, ReadoutsFormatUnpoweredToo) {
    show({{PANEL_POWER, 0}, {AIRSPEED, 250}, {MACH, 16384}, {GROUND_SPEED, 100}});
    EXPECT_EQ(text(kAirspeed), "0250");
    EXPECT_EQ(text(kMach), "0.80");
    EXPECT_EQ(text(kKnots), "194");
}

TEST_F(Airspeed, OffCaptionCarriesItsSpacesAndAnUnseenZero) {
    show({});
    EXPECT_EQ(text(kOff), "OFF" + std::string(12, ' ') + "0");
    for (std::size_t i : {kAirspeed, kMach, kKnots, kSelectedAirspeed, kSelectedMach, kOff}) {
        EXPECT_EQ(value(i), 0) << "element " << i + 1;
    }
}

// The tape, band and marker values at and past the ends of their ranges.
TEST_F(Airspeed, TapeBandAndMarkerValuesStayInTheirRanges) {
    const struct {
        double airspeed, maximum_128, selected;
        double tape, band, marker;
    } cases[] = {
        {250, 250 * 128, 250, 250, 46, 46},  // at the limit and on the target
        {200, 250 * 128, 250, 200, 0, 0},    // 50 below both: -4, held at 0
        {204, 250 * 128, 250, 204, 0, 0},    // exactly 46 below: the window's top edge
        {220, 250 * 128, 250, 220, 16, 16},
        {260, 250 * 128, 250, 260, 56, 56},
        {296, 250 * 128, 250, 296, 92, 92},  // 46 above: the bottom edge
        {300, 250 * 128, 250, 300, 92, 92},
        {250.5, 250.5 * 128, 250, 250.5, 46, 46.5},  // not narrowed, not rounded
        {0, 0, 0, 0, 46, 46},
        {-10, 0, 0, 0, 36, 36},                 // the tape stops at 0
        {2700, 2700 * 128, 2700, 2700, 46, 46},
        {3000, 1e9, -1e9, 2700, 0, 92},         // the tape stops at its top end
        {1e300, 0, 0, 2700, 92, 92},
        {-kInf, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("airspeed " + std::to_string(c.airspeed));
        show({{AIRSPEED, c.airspeed},
              {MAXIMUM_AIRSPEED, c.maximum_128},
              {AUTOPILOT_SELECTED_AIRSPEED, c.selected},
              {AUTOPILOT_AIRSPEED_HOLD, 1}});
        EXPECT_EQ(value(kTape, 1), c.tape);
        EXPECT_EQ(value(kOverspeed, 1), c.band);
        EXPECT_EQ(value(kMarker, 1), c.marker);
        for (const std::size_t i : {kTape, kOverspeed, kMarker}) EXPECT_EQ(value(i, 0), 0) << "x of element " << i + 1;
    }
}

TEST_F(Airspeed, NotANumberPassesTheLimits) {
    show({{AIRSPEED, kNaN}, {AUTOPILOT_AIRSPEED_HOLD, 1}});
    EXPECT_TRUE(std::isnan(value(kTape, 1)));
    EXPECT_TRUE(std::isnan(value(kOverspeed, 1)));
    EXPECT_TRUE(std::isnan(value(kMarker, 1)));
}

// ---------------------------------------------------------------------------
// Pictures

using harness::Picture;
using harness::Rgba;

bool white(const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool magenta(const Rgba& p) { return p.r > 80 && p.b > 80 && p.g < 60; }
bool red(const Rgba& p) { return p.r > 180 && p.g < 80 && p.b < 80; }

// The middle of a white mark across column x within rows from..to, as a y
// coordinate (row y spans y to y + 1), weighted by how white each row is.
std::optional<double> white_centre(const Picture& picture, int x, int from, int to) {
    double sum = 0, weight = 0;
    for (int y = from; y <= to; ++y) {
        const Rgba p = picture.at(x, y);
        const double w = std::max(0, std::min({p.r, p.g, p.b}) - 40);
        sum += w * (y + 0.5);
        weight += w;
    }
    if (weight == 0) return std::nullopt;
    return sum / weight;
}

class AirspeedPicture : public Airspeed {
protected:
    Picture draw() { return Picture(renderer_.picture(gauge)); }
    host::render::Renderer renderer_;
};

// The pilot reads the column on one line, 155 rows down, where the readout
// frame's pointer ends: the tape's tick for the airspeed (one every 10
// knots) is there, beside the pointer's tip, and the next one up 25.47 rows
// higher. Past 2678 knots, the top of its range, the tape stops: the 2680
// tick stays 2 knots above the line.
TEST_F(AirspeedPicture, TapeCarriesTheAirspeedOnTheCentreLine) {
    constexpr int kTicks = 97;  // a column through the ticks, right of the pointer's tip
    const struct {
        double airspeed, tick;  // the row of the tick nearest the line, as a y coordinate
    } cases[] = {
        {0, 155},    {120, 155},  {250, 155},  {400, 155},        {1000, 155},
        {2670, 155}, {-20, 155},  {2680, 155 - 2 * 2.547}, {2700, 155 - 2 * 2.547}, {3000, 155 - 2 * 2.547},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("airspeed " + std::to_string(c.airspeed));
        show({{AIRSPEED, c.airspeed}, {MAXIMUM_AIRSPEED, 5000 * 128}});  // the band out of the way
        const Picture p = draw();
        const std::optional<double> tick = white_centre(p, kTicks, 142, 165);
        ASSERT_TRUE(tick.has_value());
        EXPECT_NEAR(*tick, c.tick, 0.75);
        const std::optional<double> above = white_centre(p, kTicks, 116, 141);
        ASSERT_TRUE(above.has_value());
        EXPECT_NEAR(*tick - *above, 25.47, 1);
        // The pointer's tip, white on the line and clear of it a few rows off.
        EXPECT_TRUE(white(p.at(88, 155)));
        EXPECT_TRUE(white(p.at(88, 154)));
        EXPECT_FALSE(white(p.at(88, 147)));
        EXPECT_FALSE(white(p.at(88, 162)));
    }
}

// Without power only the face is left, and the face is the display's black.
TEST_F(AirspeedPicture, UnpoweredShowsOnlyTheBlackFace) {
    show({{PANEL_POWER, 0}, {AIRSPEED, 250}});
    const Picture p = draw();
    for (int y = 0; y < 330; y += 3) {
        for (int x = 0; x < 101; x += 2) {
            const Rgba c = p.at(x, y);
            EXPECT_TRUE(c.r <= 2 && c.g <= 2 && c.b <= 2) << x << "," << y;
        }
    }
}

// The band's hatched edge stands on the reading line when the airspeed
// equals the limit, and the marker's middle (a row lower: its window's
// centre) when it equals the target; 2.59 rows per knot away otherwise, up
// to the windows' top edges. The marker is drawn over the band, so each is
// looked at with the other out of the way.
TEST_F(AirspeedPicture, BandAndMarkerMeetTheReadingLine) {
    const struct {
        double airspeed, other;
        std::optional<int> band_edge;  // the band's last red row, if in view
        double marker;                 // the marker's middle, as a y coordinate
    } cases[] = {
        {250, 250, 155, 157},
        {240, 250, 129, 131.1},  // 10 knots above: 25.9 rows up
        {230, 250, 103, 105.3},
        {260, 250, 181, 182.9},
        {200, 250, std::nullopt, 38},  // past the top: held at the windows' top edges
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("airspeed " + std::to_string(c.airspeed));
        show({{AIRSPEED, c.airspeed}, {MAXIMUM_AIRSPEED, c.other * 128}, {AUTOPILOT_AIRSPEED_HOLD, 0}});
        const Picture band_picture = draw();
        const std::vector<int> band = band_picture.rows(99, 40, 275, red);
        if (!c.band_edge) {
            EXPECT_TRUE(band.empty()) << band.size() << " red rows";
        } else {
            ASSERT_FALSE(band.empty());
            EXPECT_EQ(band.front(), 44) << "the band reaches up to the tape's top";
            EXPECT_NEAR(band.back(), *c.band_edge, 1);
        }

        show({{MAXIMUM_AIRSPEED, 3000 * 128}, {AUTOPILOT_SELECTED_AIRSPEED, c.other}, {AUTOPILOT_AIRSPEED_HOLD, 1}});
        const Picture marker_picture = draw();
        // The marker is 22 rows tall; only its part over the tape shows.
        const std::vector<int> marker = marker_picture.rows(97, 40, 275, magenta);
        ASSERT_FALSE(marker.empty());
        if (c.marker - 11 < 44) {
            EXPECT_EQ(marker.front(), 44);
            EXPECT_NEAR(marker.back() + 1, c.marker + 11, 1);
        } else {
            EXPECT_NEAR(marker.size(), 22, 1);
            EXPECT_NEAR((marker.front() + marker.back() + 1) / 2.0, c.marker, 1);
        }
    }
}

}  // namespace
