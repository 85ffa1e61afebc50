// Torvane_BckupAirspeed through the host: its records, power, the pointer
// and the readouts at their edges, and the rendered dial, where the pointer
// must point at the printed number.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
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

constexpr const char* kName = "Torvane_BckupAirspeed";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Draw indices in the chain.
enum : std::size_t { kBezel, kDial, kRedMarker, kBlueMarker, kPointer, kAirspeed, kMach, kMachCaption };

// ---------------------------------------------------------------------------
// Records

TEST(BackupAirspeedRecords, DescribeMatchesTheIndicatorsTables) {
    host::Module module(harness::gauges_dir(), kName, nullptr);
    const Json d = host::describe(module);
    EXPECT_EQ(d["linkage"], Json::parse(R"({"module_id":19,"flags":0,"priority":0,"version":2048,"gauges":1})"));
    EXPECT_EQ(d["gauge"], Json::parse(R"({"version":800,"name":"Torvane_BckupAirspeed","size_x_mm":100,
                                         "size_y_mm":0,"user_data":0,"routines_null":true})"));

    const Json calibration = Json::parse(
        "[[0,170,47],[60,171,47],[100,285,106],[160,243,289],[200,162,308],[300,74,257],[700,119,58]]");
    auto common = [](const char* kind, std::optional<unsigned> bitmap, int x, int y, int ox, int oy,
                     std::vector<unsigned> sources) {
        return Json{{"kind", kind},           {"bitmap", bitmap ? Json(*bitmap) : Json()},
                    {"pos", Json::array({x, y})}, {"offset", Json::array({ox, oy})},
                    {"image_flags", 0x83},     {"sources", Json(sources)}};
    };
    auto needle = [&](unsigned bitmap, int ox, int oy) {
        Json j = common("needle", bitmap, 171, 171, ox, oy, {0});
        j["calibration"] = calibration;
        return j;
    };
    auto string = [&](int x, int y, int h, unsigned colour, const char* font, int weight) {
        Json j = common("string", {}, x, y, 0, 0, {0, 0, 0});
        j["box"] = Json::array({344 - x, h});
        j["color"] = colour;
        j["bg_color"] = 0;
        j["hl_color"] = 0;
        j["font"] = font;
        j["weight"] = weight;
        j["charset"] = 1;
        return j;
    };
    Json dial = common("icon", 0x1800, 0, 0, 0, 0, {0});
    dial["images"] = 2;
    const Json want[] = {
        common("static_image", 0x2300, 0, 0, 0, 0, {}),
        dial,
        needle(0x1700, 0, 6),
        needle(0x1900, 0, 6),
        needle(0x2400, 5, 15),
        string(137, 147, 66, 0x00FF00, "Quartz", 400),
        string(265, 295, 36, 0xFFFFFF, "Quartz", 400),
        string(296, 267, 36, 0xFF871C, "Glass Gauge", 500),
    };
    ASSERT_EQ(d["elements"].size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        Json got = d["elements"][i];
        EXPECT_EQ(got["i"], i + 1);
        got.erase("i");
        EXPECT_EQ(got, want[i]) << "element " << i + 1;
    }

    EXPECT_EQ(d["mouse"], Json::parse(R"([{"type":"parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"user","box":[0,0,0,0],"cursor":-1,"flags":0,"tooltip":"Backup Airspeed"},
        {"type":"end_parent","box":[0,0,0,0],"cursor":-1,"flags":0},
        {"type":"end","box":[0,0,0,0],"cursor":-1,"flags":0}])"));

    EXPECT_EQ(d["bitmaps"], Json::parse(R"([
        {"id":5888,"width":147,"height":13,"bits":8},
        {"id":6144,"width":342,"height":342,"bits":24}, {"id":6145,"width":10,"height":11,"bits":8},
        {"id":6400,"width":147,"height":13,"bits":8},
        {"id":8960,"width":342,"height":345,"bits":8},
        {"id":9216,"width":136,"height":31,"bits":8}])"));
}

// ---------------------------------------------------------------------------
// The gauge running in the host, with the model off.

class BackupAirspeed : public ::testing::Test {
protected:
    BackupAirspeed() : dir_({kName}), host(dir_.path()), gauge(host.load(kName)) {
        host.set_model_enabled(false);
        host.set_observer(&recorder);
        show({{PANEL_POWER, 1}});  // past the first draw's reset
    }

    void show(std::initializer_list<std::pair<std::uint32_t, double>> tokens) {
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
        host.frame();
    }

    bool shown(std::size_t i) const { return !gauge.element(i).hidden(); }
    double value(std::size_t i) const { return gauge.element(i).values[0]; }
    std::string text(std::size_t i) const { return harness::text_of(gauge, i); }

    ModuleDir dir_;
    host::Host host;
    harness::Recorder recorder;
    host::Gauge& gauge;
};

TEST_F(BackupAirspeed, RefreshesItsTenTokensInOrderAtEveryUpdate) {
    show({});
    show({});
    ASSERT_EQ(recorder.frames.size(), 3u);
    const std::vector<std::uint32_t> table = {PANEL_POWER, AIRSPEED, TOKEN_817, AUTOPILOT_AIRSPEED_HOLD,
                                              AUTOPILOT_SELECTED_AIRSPEED, MAXIMUM_AIRSPEED, MACH,
                                              AUTOPILOT_SELECTED_MACH, AUTOPILOT_MACH_HOLD, GROUND_SPEED};
    for (const auto& f : recorder.frames) EXPECT_EQ(f.lookups, table);
}

// Any power token that truncates to a non-zero integer lights the dial; the
// bezel alone stays for the rest.
TEST_F(BackupAirspeed, LightsWhileTheTruncatedPowerIsNotZero) {
    const struct {
        double power;
        bool on;
    } cases[] = {
        {1, true},      {0, false},     {2, true},     {0.5, false}, {-0.5, false}, {-1, true},
        {0.999, false}, {1e12, true},   {-kInf, true}, {kNaN, false}, {-0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("power " + std::to_string(c.power));
        show({{PANEL_POWER, c.power}});
        EXPECT_EQ(gauge.element(kBezel).flags, IMAGE_DECLARED);
        for (std::size_t i = kDial; i <= kMachCaption; ++i) {
            EXPECT_EQ(shown(i), c.on) << "element " << i + 1;
            EXPECT_TRUE(gauge.element(i).bright()) << "element " << i + 1;
        }
        // The needles keep their values whatever the power.
        EXPECT_EQ(value(kDial), 0);
        EXPECT_EQ(value(kRedMarker), 110);
        EXPECT_EQ(value(kBlueMarker), 185);
    }
}

// The pointer takes the airspeed unnarrowed, kept to 0..700; the digital
// airspeed narrows it and keeps it to 0..999.
TEST_F(BackupAirspeed, PointerAndDigitalAirspeedAtTheirEdges) {
    const struct {
        double airspeed;
        double pointer;
        const char* digits;
    } cases[] = {
        {0, 0, "000"},
        {40, 40, "040"},
        {87.4, 87.4, "087"},
        {123.456789, 123.456789, "123"},  // the pointer's value is the token's, to the last bit
        {2.5000001, 2.5000001, "002"},    // the digits narrow it to 2.5, which rounds to even
        {700, 700, "700"},
        {750, 700, "750"},
        {999.4, 700, "999"},
        {1200, 700, "999"},
        {1500, 700, "999"},
        {-5, 0, "000"},
        {-kInf, 0, "000"},
        {kInf, 700, "999"},
        {1e300, 700, "999"},
    };
    for (const auto& c : cases) {
        show({{AIRSPEED, c.airspeed}});
        EXPECT_EQ(value(kPointer), c.pointer) << "airspeed " << c.airspeed;
        EXPECT_EQ(text(kAirspeed), c.digits) << "airspeed " << c.airspeed;
    }
    show({{AIRSPEED, kNaN}});
    EXPECT_TRUE(std::isnan(value(kPointer))) << "a not-a-number passes the limits";
}

TEST_F(BackupAirspeed, MachReadsFromZeroUpward) {
    const struct {
        double token;
        const char* text;
    } cases[] = {
        {16384, "0.80"}, {9216, "0.45"}, {0, "0.00"},     {-1, "0.00"},      {-1e9, "0.00"},
        {20480, "1.00"}, {1e6, "48.83"}, {2560.0000205, "0.12"},  // 0.125000001, narrowed to 0.125
    };
    for (const auto& c : cases) {
        show({{MACH, c.token}});
        EXPECT_EQ(text(kMach), c.text) << "token 64 = " << c.token;
    }
}

TEST_F(BackupAirspeed, MachCaptionIsTheLetterWithItsSpacesAndAnUnseenZero) {
    show({});
    EXPECT_EQ(text(kMachCaption), "M" + std::string(19, ' ') + "0");
    for (std::size_t i : {kAirspeed, kMach, kMachCaption}) EXPECT_EQ(value(i), 0);
}

// ---------------------------------------------------------------------------
// Pictures: the pointer meets the printed number

using harness::Picture;
using harness::Rgba;

// The pixel that holds the point (x, y).
Rgba pixel(const Picture& p, double x, double y) { return p.at(int(std::floor(x)), int(std::floor(y))); }
bool white(const Picture& p, double x, double y) {
    const Rgba c = pixel(p, x, y);
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool green(const Picture& p, double x, double y) {
    const Rgba c = pixel(p, x, y);
    return c.g > 150 && c.r < 120 && c.b < 140;
}

class BackupAirspeedPicture : public BackupAirspeed {
protected:
    Picture draw() { return Picture(renderer_.picture(gauge)); }

    // The direction the host turns the needles for a value, in radians
    // clockwise from +x.
    double direction(double v) const {
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(gauge.module().chain()[kPointer].header);
        const std::span<const NONLINEARITY> calibration(needle->nonlinearity_table, needle->nonlinearity_count);
        return *host::render::needle_direction(calibration, needle->header.position, v) * std::numbers::pi / 180;
    }
    // The point `radius` from the pivot's centre along a direction, and one
    // `across` pixels to its side.
    static std::pair<double, double> along(double a, double radius, double across = 0) {
        return {171.5 + radius * std::cos(a) - across * std::sin(a), 171.5 + radius * std::sin(a) + across * std::cos(a)};
    }

    host::render::Renderer renderer_;
};

// At each numbered value the pointer's green tip lies on the needle's line
// just inside the scale, and the number's long white tick continues that
// line outward; a few pixels to either side there is no tick.
TEST_F(BackupAirspeedPicture, PointerTipMeetsTheNumberedTick) {
    for (const double v : {60.0, 80.0, 100.0, 120.0, 140.0, 160.0, 200.0, 300.0, 400.0, 500.0, 600.0, 700.0}) {
        SCOPED_TRACE("airspeed " + std::to_string(v));
        show({{AIRSPEED, v}});
        const Picture p = draw();
        const double a = direction(v);
        for (const double r : {100.0, 120.0}) {
            const auto [x, y] = along(a, r);
            EXPECT_TRUE(green(p, x, y)) << "pointer at radius " << r << ": " << x << "," << y;
        }
        for (const double r : {130.0, 135.0, 141.0}) {
            const auto [x, y] = along(a, r);
            EXPECT_TRUE(white(p, x, y)) << "tick at radius " << r << ": " << x << "," << y;
        }
        for (const double side : {-4.0, 4.0}) {
            const auto [x, y] = along(a, 129, side);
            EXPECT_FALSE(white(p, x, y)) << "beside the tick at " << x << "," << y;
        }
    }
}

// Past the calibration's ends the pointer stops: above 700 at 700's tick,
// below 0 at the top, and from 0 to 60 within half a degree of the top.
TEST_F(BackupAirspeedPicture, PointerStopsAtTheScalesEnds) {
    const struct {
        double airspeed, shown_at;
    } cases[] = {{750, 700}, {5000, 700}, {-50, 0}, {40, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE("airspeed " + std::to_string(c.airspeed));
        show({{AIRSPEED, c.airspeed}});
        const Picture p = draw();
        const auto [x, y] = along(direction(c.shown_at), 120);
        EXPECT_TRUE(green(p, x, y)) << x << "," << y;
    }
    const double top = direction(60), at_zero = direction(0), at_forty = direction(40);
    EXPECT_NEAR(top, -std::numbers::pi / 2, 1e-9);
    EXPECT_LT(std::abs(at_zero - top), 0.5 * std::numbers::pi / 180);
    EXPECT_LT(std::abs(at_forty - top), 0.5 * std::numbers::pi / 180);
}

// The reference markers stand on the scale at 110 and 185 knots, red and
// blue, over the ring of ticks.
TEST_F(BackupAirspeedPicture, ReferenceMarkersSitOnTheScaleEdge) {
    show({{AIRSPEED, 0}});
    const Picture p = draw();
    const auto [rx, ry] = along(direction(110), 135);
    const Rgba red = pixel(p, rx, ry);
    EXPECT_TRUE(red.r > 200 && red.g < 80 && red.b < 80) << red.r << "," << red.g << "," << red.b;
    const auto [bx, by] = along(direction(185), 135);
    const Rgba blue = pixel(p, bx, by);
    EXPECT_TRUE(blue.b > 200 && blue.r < 80) << blue.r << "," << blue.g << "," << blue.b;
}

// The dial's numbers stand along the needles' directions, inside the ticks:
// every numbered value has ink at the number's place, and 180, 250 and 650,
// which carry no number, have none.
TEST_F(BackupAirspeedPicture, NumbersStandWhereTheNeedlesPointForThem) {
    const auto bitmaps = host::read_bitmaps(gauge.module());
    const auto dial = std::find_if(bitmaps.begin(), bitmaps.end(), [](const host::Bitmap& b) { return b.id == 0x1800; });
    ASSERT_NE(dial, bitmaps.end());
    auto ink_near = [&](double cx, double cy, int reach) {
        int count = 0;
        for (int y = int(cy) - reach; y <= int(cy) + reach; ++y) {
            for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
                const std::uint8_t* p = &dial->rgb[(std::size_t(y) * dial->width + x) * 3];
                count += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        }
        return count;
    };
    for (const double v : {60.0, 80.0, 100.0, 120.0, 140.0, 160.0, 200.0, 300.0, 400.0, 500.0, 600.0, 700.0}) {
        const auto [x, y] = along(direction(v), 98);
        EXPECT_GT(ink_near(x, y, 4), 10) << "the number " << v << " near " << x << "," << y;
    }
    for (const double v : {180.0, 250.0, 650.0}) {
        const auto [x, y] = along(direction(v), 98);
        EXPECT_EQ(ink_near(x, y, 3), 0) << "no number at " << v;
    }
}

// Unpowered, only the bezel: its frame and its near-black inside.
TEST_F(BackupAirspeedPicture, UnpoweredShowsOnlyTheBezel) {
    show({{PANEL_POWER, 0}, {AIRSPEED, 250}});
    const Picture p = draw();
    for (int y = 20; y < 320; y += 4) {
        for (int x = 20; x < 320; x += 4) {
            const Rgba c = p.at(x, y);
            EXPECT_TRUE(c.r == 2 && c.g == 2 && c.b == 2) << x << "," << y;
        }
    }
}

}  // namespace
