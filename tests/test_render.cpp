// The renderer, checked by the pixels that matter: where a needle's tip is,
// which row of a strip shows, which way a sprite turns, what is transparent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <sstream>
#include <vector>

#include "frame/elements.h"
#include "frame/tokens.h"
#include "host/json.h"
#include "host/render/panel.h"
#include "host/render/renderer.h"
#include "host/resources.h"
#include "tests/fixtures/Test_Frame/bitmaps.h"
#include "tests/fixtures/Test_Frame/tokens.h"
#include "tests/harness.h"
#include "tests/picture.h"

namespace {

using harness::ModuleDir;

using harness::Picture;
using Pixel = harness::Rgba;

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kGreen{0, 230, 0, 255};
constexpr Pixel kYellow{255, 255, 0, 255};
constexpr Pixel kBackground{40, 40, 48, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The needle's tip, red but blended with its neighbours once turned.
bool reddish(const Pixel& p) { return p.a > 200 && p.r > 180 && p.g < 110 && p.b < 110; }

class Render : public ::testing::Test {
protected:
    ModuleDir dir{{"Test_Frame", "Torvane_Background2"}};
    host::Host host{dir.path()};
    host::Gauge& gauge = host.load("Test_Frame");
    host::render::Renderer renderer;

    Picture draw(std::initializer_list<std::pair<std::uint32_t, double>> tokens, host::render::Options options = {}) {
        host.sim().set(PANEL_POWER, 1);
        for (const auto& [token, value] : tokens) host.sim().set(token, value);
        host.frame();
        return Picture(renderer.picture(gauge, options));
    }
};

// The needle's red tip, 80 pixels out from the pivot (100, 100). Calibration:
// 0 straight up at (100, 20), 50 right at (180, 100), 100 down at (100, 180).
TEST_F(Render, NeedleTipFollowsItsCalibration) {
    const double r = 80, c = 100, d = r / std::sqrt(2.0);
    const struct {
        double value;
        double x, y;
        const char* why;
    } cases[] = {
        {0, 100, 20, "a calibration point"},
        {50, 180, 100, "a calibration point"},
        {100, 100, 180, "the last calibration point"},
        {25, c + d, c - d, "halfway along the clockwise arc from up to right"},
        {75, c + d, c + d, "halfway along the clockwise arc from right to down"},
        {150, 20, 100, "past the last point it keeps turning clockwise"},
        {-25, c - d, c - d, "before the first point it turns back anticlockwise"},
    };
    for (const auto& k : cases) {
        const Picture p = draw({{FIXTURE_AIRSPEED, k.value}});
        const auto tip = p.find_near(int(std::lround(k.x)), int(std::lround(k.y)), 6, reddish);
        ASSERT_TRUE(tip.has_value()) << "value " << k.value << ": " << k.why;
        EXPECT_LE(std::hypot(tip->first - k.x, tip->second - k.y), 2.5) << "value " << k.value << ": " << k.why;
    }
}

TEST(NeedleDirection, TurnsClockwiseEvenWhenTheAnglesWrap) {
    // Up at 0, one pixel left of up at 360: almost a full clockwise turn.
    const NONLINEARITY full_turn[] = {{{286, 51}, 0}, {{285, 51}, 360}};
    const PIXPOINT pivot{286, 166};
    EXPECT_NEAR(*host::render::needle_direction(full_turn, pivot, 0), -90, 1e-9);
    EXPECT_NEAR(*host::render::needle_direction(full_turn, pivot, 90), 0, 0.2);
    EXPECT_NEAR(*host::render::needle_direction(full_turn, pivot, 180), 90, 0.3);
    // Unnormalised values still point the right way: -340 is 20 degrees right of up.
    // (The end point one pixel left of up makes the full turn 359.5 degrees.)
    EXPECT_NEAR(std::fmod(*host::render::needle_direction(full_turn, pivot, -340) + 720, 360), 270 + 20, 0.6);
    EXPECT_FALSE(host::render::needle_direction(full_turn, pivot, kNaN).has_value());
}

TEST_F(Render, MovingImageShowsTheStripEndsAtTheRangeEnds) {
    // The tape's window is (220, 60) to (249, 159); its strip's top row is
    // red and bottom row blue.
    const struct {
        double value;
        int row;
        Pixel colour;
    } cases[] = {
        {0, 60, kRed},      // at the minimum the strip's top is on the window's top
        {-50, 60, kRed},    // limited to the range
        {100, 159, kBlue},  // at the maximum its bottom is on the window's bottom
        {1e9, 159, kBlue},
    };
    for (const auto& k : cases) {
        const Picture p = draw({{FIXTURE_TAPE, k.value}});
        EXPECT_EQ(p.at(235, k.row), k.colour) << "value " << k.value;
        EXPECT_EQ(p.at(235, k.row == 60 ? 59 : 160), kBackground) << "nothing outside the window";
    }
    EXPECT_DOUBLE_EQ(host::render::strip_offset(50, 0, 100, 300, 100), -100);
    EXPECT_DOUBLE_EQ(host::render::strip_offset(100, 100, 0, 300, 100), 0) << "a minimum above the maximum";
}

TEST_F(Render, SpriteTurnsCounterClockwiseForAPositiveProduct) {
    // The texture's yellow block lies 70 pixels right of its centre, which
    // sits on (100, 100); the rotation scale is 1.
    host.sim().set(FIXTURE_AIRSPEED, 75);  // the needle out of the way, down to the right
    EXPECT_EQ(draw({{FIXTURE_CARD_ROTATION, 0}}).at(170, 100), kYellow);
    const Picture turned = draw({{FIXTURE_CARD_ROTATION, 90}});
    EXPECT_EQ(turned.at(100, 30), kYellow) << "a quarter turn counter-clockwise puts it above the centre";
    EXPECT_NE(turned.at(100, 170), kYellow);
    // The y product moves it along the texture's own (turned) y axis.
    EXPECT_EQ(draw({{FIXTURE_CARD_ROTATION, 90}, {FIXTURE_CARD_Y, 20}}).at(120, 30), kYellow);
}

TEST_F(Render, IconIndexSelectsTheImageAndOutOfRangeDrawsNothing) {
    const struct {
        double value;
        Pixel colour;
    } cases[] = {{0, {90, 90, 90, 255}}, {1, kGreen}, {2, {230, 0, 0, 255}}, {3, kBackground},
                 {-1, kBackground},      {kNaN, kBackground}};
    for (const auto& k : cases)
        EXPECT_EQ(draw({{FIXTURE_LAMP, k.value}}).at(180, 180), k.colour) << "index " << k.value;
}

// Values no instrument shows, but a token can hold. Each element kind draws
// something or nothing for them, and never disturbs what is drawn after it.
constexpr double kExtremes[] = {kNaN,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                1e308,
                                -1e308,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                1e15,
                                -2147483648.0,
                                2147483648.0};

TEST_F(Render, EveryElementKindDrawsSanelyForAnyDouble) {
    // The lamp (icon) and the tape (moving image) are drawn last: each is
    // the witness that the elements before it left the picture intact.
    const std::pair<std::uint32_t, double> ordinary[] = {
        {FIXTURE_AIRSPEED, 30}, {FIXTURE_LEVER, 5}, {FIXTURE_LAMP, 1},     {FIXTURE_TAPE, 0},
        {FIXTURE_CARD_Y, 0},    {FIXTURE_HUGE, 7},  {FIXTURE_CARD_ROTATION, 10},
    };
    const struct {
        std::uint32_t token;
        const char* kinds;
    } varied[] = {
        {FIXTURE_AIRSPEED, "needle and readouts"}, {FIXTURE_LEVER, "slider and clamped readout"},
        {FIXTURE_LAMP, "icon"},                    {FIXTURE_TAPE, "moving image"},
        {FIXTURE_CARD_Y, "sprite offset"},         {FIXTURE_CARD_ROTATION, "sprite rotation"},
        {FIXTURE_HUGE, "string"},
    };
    for (const bool night : {false, true}) {
        for (const auto& [token, value] : ordinary) host.sim().set(token, value);
        const Picture reference = draw({}, {.night = night});
        for (const auto& v : varied) {
            for (const double value : kExtremes) {
                SCOPED_TRACE(std::string(v.kinds) + " at " + host::shortest(value) + (night ? ", night" : ""));
                for (const auto& [token, ordinary_value] : ordinary) host.sim().set(token, ordinary_value);
                host.sim().set(v.token, value);
                host.frame();
                cairo_surface_t* surface = nullptr;
                ASSERT_NO_THROW(surface = renderer.picture(gauge, {.night = night}));
                const Picture p(surface);
                EXPECT_EQ(p.at(5, 195), reference.at(5, 195)) << "the background";
                if (v.token != FIXTURE_LAMP) {
                    EXPECT_EQ(p.at(180, 180), reference.at(180, 180)) << "the lamp";
                }
                if (v.token != FIXTURE_TAPE) {
                    EXPECT_EQ(p.at(235, 60), reference.at(235, 60)) << "the tape";
                }
            }
        }
    }
}

// A context in its error state draws nothing more; drawing into one is
// reported, never handed back as a picture blank from there on.
TEST_F(Render, ACairoErrorIsReportedNotDrawnPast) {
    host.frame();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0, 0);  // a matrix that cannot be inverted
    try {
        renderer.draw(cr, gauge);
        ADD_FAILURE() << "drawn";
    } catch (const host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot draw before Test_Frame: invalid matrix"), std::string::npos)
            << e.what();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(PanelPicture, AnExtremeValueInOneGaugeLeavesTheOthersDrawn) {
    ModuleDir dir({"Test_Frame", "Torvane_Background2"});
    // The fixture drawn four times its size: the extremes scaled up too.
    dir.write_file("panel.cfg",
                   "[Window00]\ngauge00=Test_Frame, 0, 0, 1360, 800\ngauge01=Torvane_Background2, 0, 800\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host::render::Renderer renderer;
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    const Picture reference(host::render::draw_panel(renderer, host, panel, {}, notices));
    for (const double value : kExtremes) {
        for (const std::uint32_t token : {FIXTURE_AIRSPEED, FIXTURE_LEVER, FIXTURE_CARD_ROTATION, FIXTURE_CARD_Y}) {
            host.sim().set(token, value);
        }
        host.frame();
        const Picture p(host::render::draw_panel(renderer, host, panel, {}, notices));
        EXPECT_EQ(p.at(171, 972), reference.at(171, 972)) << "the plate below, for " << value;
        EXPECT_EQ(p.at(942, 242), reference.at(942, 242)) << "the tape, for " << value;
    }
}

TEST_F(Render, HiddenElementsLeaveWhatIsBelow) {
    EXPECT_TRUE(draw({{FIXTURE_AIRSPEED, 0}}).find_near(100, 20, 2, kRed).has_value());
    const Picture unpowered = draw({{PANEL_POWER, 0}, {FIXTURE_AIRSPEED, 0}});
    EXPECT_FALSE(unpowered.find_near(100, 20, 2, kRed).has_value()) << "the needle is power-gated";
    EXPECT_EQ(unpowered.at(100, 40), kBackground);
}

TEST_F(Render, StringsAreClippedToTheirBox) {
    // The huge readout's box is (260, 135) to (299, 154); its text runs far beyond.
    const Picture p = draw({{FIXTURE_HUGE, 1e30}});
    int inside = 0, outside = 0;
    for (int y = 135; y < 155; ++y) {
        for (int x = 260; x < 340; ++x) {
            const Pixel px = p.at(x, y);
            const bool text = px.g > 200 && px.b < 100;  // yellow text on the dark background
            (x < 300 ? inside : outside) += text;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(Render, NightDimsElementsThatAreNotBright) {
    const Picture day = draw({{FIXTURE_AIRSPEED, 0}});
    const Picture night = draw({{FIXTURE_AIRSPEED, 0}}, {.night = true});
    const Pixel bg = night.at(5, 195);
    EXPECT_LT(bg.r, day.at(5, 195).r / 2) << "the background is not bright: dimmed";
    EXPECT_EQ(bg.a, 255);
    EXPECT_TRUE(night.find_near(100, 20, 2, kRed).has_value()) << "the needle is bright: full intensity";
}

TEST_F(Render, PureBlackIsTransparent) {
    host::Gauge& plate = host.load("Torvane_Background2");
    host.frame();
    const Picture p(renderer.picture(plate));
    ASSERT_EQ(p.width(), 342);
    ASSERT_EQ(p.height(), 345);
    int transparent = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) transparent += p.at(x, y).a == 0;
    }
    EXPECT_EQ(transparent, 49);
    EXPECT_EQ(p.at(0, 0).a, 0);
    EXPECT_EQ(p.at(170, 170), (Pixel{2, 2, 2, 255}));
}

TEST(PanelConfig, ReadsWindowsAndGaugeLinesAndExplainsMistakes) {
    ModuleDir dir({});
    dir.write_file("good.cfg", "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=400,300\n"
                               "background_color=10,20,30\ngauge00=Test_Frame!Test_Frame, 10, 20\n"
                               "gauge01=Torvane_Background2, 0, 0, 171, 172 // half size\n"
                               "gauge02=Torvane_Utils!Other_Gauge, 5, 6, 7, 8\nfile=panel.bmp\n"
                               "gauge03=Torvane_Utils, 1, 2, 3\n");
    const host::Panel panel = host::read_panel(dir.path() / "good.cfg");
    ASSERT_EQ(panel.windows.size(), 1u);
    const host::PanelWindow& w = panel.windows[0];
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 300);
    ASSERT_EQ(w.gauges.size(), 4u);
    EXPECT_EQ(w.gauges[0].module, "Test_Frame");
    EXPECT_EQ(w.gauges[0].gauge, "Test_Frame");
    EXPECT_EQ(w.gauges[0].y, 20);
    EXPECT_EQ(w.gauges[1].module, "Torvane_Background2") << "a name alone is module and gauge";
    EXPECT_EQ(w.gauges[1].gauge, "Torvane_Background2");
    EXPECT_EQ(w.gauges[1].width, 171);
    EXPECT_EQ(w.gauges[2].module, "Torvane_Utils") << "the module file is the part before the !";
    EXPECT_EQ(w.gauges[2].gauge, "Other_Gauge") << "the gauge the part after it";
    EXPECT_EQ(w.file, dir.path() / "panel.bmp") << "the bitmap lies beside panel.cfg";
    EXPECT_EQ(w.gauges[3].width, 3) << "a width alone";
    EXPECT_EQ(w.gauges[3].height, 0);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"[Window00]\ngauge00=Test_Frame, 10\n", "good.cfg:2: a gauge line is"},
        {"[Window00]\ngauge00=../x, 1, 2\n", "letters, digits and underscores"},
        {"[Window00]\ngauge00=../x!Test_Frame, 1, 2\n", "name \"../x\": use only"},
        {"[Window00]\ngauge00=Test_Frame!, 1, 2\n", "name \"\": use only"},
        {"[Window00]\nfile=\n", "file= names a bitmap"},
        {"[Window00]\nsize_mm=big\n", "\"big\" is not a whole number"},
        {"[Window00]\nsize_mm=400,300,2\n", "size_mm takes width,height or a width"},
        {"[Window00]\nfile_1024=\n", "file_1024= names a bitmap"},
        {"[Window00]\ngauge00=Test_Frame, ten, 2\n", "\"ten\" is not a whole number"},
        {"[Window00\n", "ends with ]"},
        {"[Window00]\nsize_mm=-5,300\n", "good.cfg:2: a window's width -5 is outside 1 to 16384"},
        {"[Window00]\nsize_mm=400,0\n", "a window's height 0 is outside 1 to 16384"},
        {"[Window00]\nsize_mm=40000,300\n", "a window's width 40000 is outside"},
        {"[Window00]\ngauge00=Test_Frame, 2147483647, 0\n", "a gauge's x 2147483647 is outside -16384 to 16384"},
        {"[Window00]\ngauge00=Test_Frame, 0, -2147483648\n", "a gauge's y"},
        {"[Window00]\ngauge00=Test_Frame, 0, 0, 0, 5\n", "a gauge's width 0 is outside"},
        {"[Window00]\ngauge00=Test_Frame, 0, 0, 5, 16385\n", "a gauge's height 16385 is outside"},
        {"[Window00]\ngauge00=Test_Frame, 99999999999, 0\n", "\"99999999999\" is not a whole number"},
        {"[Window00]\ngauge00=Test_Frame, 1, 2, 3, x, mode=1\n", "good.cfg:2: \"x\" is not a whole number"},
        {"[Window00]\ngauge01=Test_Frame, 0, 0\ngauge00=Test_Frame, y, 0\n", "good.cfg:3: \"y\" is not"},
        {"[VCockpit01]\nno equals sign\n", "good.cfg:2: expected key=value"},
    };
    for (const auto& b : bad) {
        dir.write_file("good.cfg", b.text);
        try {
            host::read_panel(dir.path() / "good.cfg");
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const host::HostError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

// The forms aircraft makers write: which lines are drawn, in what order and
// with what parameter text, and what is reported as not drawn or not used.
TEST(PanelConfig, DrawsWhatTheSimulatorDrawsAndReportsTheRest) {
    ModuleDir dir({});
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> drawn;      // "key module!gauge|parameter"
        std::vector<std::string> not_drawn;  // "line key: why"
        std::vector<std::string> not_used;   // "name lines..."
    } cases[] = {
        {"parameters after the size",
         "[Window00]\ngauge00=Mod!Gauge, 10, 150, 385, 85, mode=1\ngauge01=Other, 0, 0, 5, 5, a=1, b = 2 // why\n"
         "gauge02=Third, 0, 0, 5, 5,\n",
         {"gauge00 Mod!Gauge|mode=1", "gauge01 Other!Other|a=1, b = 2", "gauge02 Third!Third|"},
         {},
         {}},
        {"the numbering stops at the first number missing",
         "[Window00]\ngauge00=A, 0, 0\ngauge01=B, 0, 0\ngauge100=C, 0, 0\ngauge03=not read, so not checked\n",
         {"gauge00 A!A|", "gauge01 B!B|"},
         {"4 gauge100: gauge02 is missing, and the simulator reads a window's gauges only up to the first number missing",
          "5 gauge03: gauge02 is missing, and the simulator reads a window's gauges only up to the first number "
          "missing"},
         {}},
        {"a window without gauge00 draws none", "[Window00]\ngauge01=B, 0, 0\n", {}, {"2 gauge01: gauge00 is missing"}, {}},
        {"drawn in number order, each window on its own",
         "[Window00]\ngauge01=B, 0, 0\nGauge00=A, 0, 0\n[Window01]\ngauge00=C, 0, 0\n",
         {"Gauge00 A!A|", "gauge01 B!B|", "gauge00 C!C|"},
         {},
         {}},
        {"a number given twice draws its first line",
         "[Window00]\ngauge00=A, 0, 0\nGAUGE00=B, 0, 0\n",
         {"gauge00 A!A|"},
         {"3 GAUGE00: gauge00 is given again; its first line, 2, is drawn"},
         {}},
        {"keys the simulator never asks for",
         "[Window00]\ngauge00=A, 0, 0\ngauge1=B, 0, 0\ngauge001=C, 0, 0\n",
         {"gauge00 A!A|"},
         {"3 gauge1: the simulator does not read this key (gauge lines are gauge00, gauge01, ...)",
          "4 gauge001: the simulator does not read this key"},
         {}},
        {"a virtual cockpit's gauges",
         "[Window00]\ngauge00=A, 0, 0\n[VCockpit01]\nsize_mm=512,512\ntexture=$VC01\ngauge00=A!A, 0, 0, 100, 100\n"
         "gauge01=any text at all\n",
         {"gauge00 A!A|"},
         {"6 gauge00: a virtual cockpit's gauge, drawn on the 3D cockpit, which this host does not show",
          "7 gauge01: a virtual cockpit's gauge"},
         {"[VCockpit01] 3"}},
        {"keys and sections not used, each once with its lines",
         "top=1\n[Window Titles]\nWindow00=Main\n[Window00]\nposition=7\nvisible=1\nident=MAIN_PANEL\n"
         "window_size_ratio=1.0\nzorder=3\nhtmlgauge00=x.html, 0, 0, 10, 10\ngauge00=A, 0, 0\n[Window01]\n"
         "Position=0\n[Views]\nVIEW_FORWARD_DIR=0,0,0\n",
         {"gauge00 A!A|"},
         {},
         {"top 1", "[Window Titles] 2", "position 5 13", "visible 6", "ident 7", "window_size_ratio 8", "zorder 9",
          "htmlgauge00 10", "[Views] 14"}},
        {"the 1024-pixel bitmap wins over file=, before or after it",
         "[Window00]\nfile=a.bmp\nfile_1024=b.bmp\ngauge00=A, 0, 0\n[Window01]\nFILE_1024=c.bmp\nFile=d.bmp\n",
         {"gauge00 A!A|"},
         {},
         {"file 2 7"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        dir.write_file("panel.cfg", k.text);
        const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
        std::vector<std::string> drawn, not_drawn, not_used;
        for (const host::PanelWindow& w : panel.windows) {
            for (const host::PanelGauge& g : w.gauges) drawn.push_back(g.key + " " + g.module + "!" + g.gauge + "|" + g.parameter);
        }
        for (const host::NotDrawn& n : panel.not_drawn) {
            const std::string said = std::to_string(n.line) + " " + n.key + ": " + n.why;
            // Each expected entry may be the start of what is said.
            not_drawn.push_back(said);
        }
        for (const host::NotUsed& u : panel.not_used) {
            std::string said = u.name;
            for (int line : u.lines) said += " " + std::to_string(line);
            not_used.push_back(said);
        }
        EXPECT_EQ(drawn, k.drawn);
        ASSERT_EQ(not_drawn.size(), k.not_drawn.size()) << testing::PrintToString(not_drawn);
        for (std::size_t i = 0; i < not_drawn.size(); ++i) {
            EXPECT_EQ(not_drawn[i].rfind(k.not_drawn[i], 0), 0u) << not_drawn[i];
        }
        EXPECT_EQ(not_used, k.not_used);
    }

    // Loading a panel says which lines are not drawn, and that a missing
    // module's place gets a placeholder.
    dir.write_file("panel.cfg", "[Window00]\ngauge00=Not_Built, 0, 0, 10, 10, mode=1\ngauge02=A, 0, 0\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    const std::string where = "panelhost: notice: " + (dir.path() / "panel.cfg").string();
    EXPECT_EQ(notices.str(), where + ":3: gauge02 in [Window00] is not drawn: gauge01 is missing, and the simulator "
                                     "reads a window's gauges only up to the first number missing\n" +
                                 where + ":2: Not_Built is not built; a placeholder is drawn in its place\n");
}

// Module files are found as the simulator's file system finds them, without
// regard to case; the gauge after the ! must be one the module declares.
TEST(PanelConfig, FindsModulesWithoutRegardToCase) {
    ModuleDir dir({"Test_Frame"});
    const struct {
        const char* module;
        const char* gauge;
        std::optional<std::string> found;
    } cases[] = {
        {"Test_Frame", "Test_Frame", "Test_Frame"},
        {"test_frame", "test_frame", "Test_Frame"},
        {"TEST_FRAME", "Test_Frame", "Test_Frame"},
        {"Test_Frame", "Other", std::nullopt},
        {"Not_Built", "Not_Built", std::nullopt},
    };
    for (const auto& k : cases) {
        host::PanelGauge line;
        line.module = k.module;
        line.gauge = k.gauge;
        EXPECT_EQ(host::find_module(dir.path(), line), k.found) << k.module << "!" << k.gauge;
    }

    dir.write_file("panel.cfg", "[Window00]\ngauge00=test_frame!TEST_FRAME, 0, 0\ngauge01=Test_Frame!Other, 0, 0\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    ASSERT_EQ(host.gauges().size(), 1u);
    EXPECT_EQ(host.gauges().front()->name(), "Test_Frame");
    EXPECT_EQ(notices.str(), "panelhost: notice: " + (dir.path() / "panel.cfg").string() +
                                 ":3: Test_Frame declares no gauge Other; a placeholder is drawn in its place\n");
}

// As panels for the simulator do, ours give every gauge its size: the
// picture keeps its layout whichever gauges are built.
TEST(PanelConfig, OurPanelsGiveEveryGaugeItsSize) {
    int panels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PANELS_DIR)) {
        const auto cfg = entry.path() / "panel.cfg";
        if (!std::filesystem::exists(cfg)) continue;
        ++panels;
        for (const host::PanelWindow& w : host::read_panel(cfg).windows) {
            for (const host::PanelGauge& g : w.gauges) {
                EXPECT_GT(g.width, 0) << cfg << ":" << g.line;
                EXPECT_GT(g.height, 0) << cfg << ":" << g.line;
            }
        }
    }
    EXPECT_GT(panels, 0);
}

// A 24-bit BMP file of one colour, with its top-left pixel pure black.
std::string bmp_file(int width, int height, Pixel colour) {
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string b;
    auto u16 = [&](int v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    b += "BM";
    u32(std::uint32_t(54 + stride * height)), u32(0), u32(54);
    u32(40), u32(std::uint32_t(width)), u32(std::uint32_t(height)), u16(1), u16(24), u32(0);
    u32(std::uint32_t(stride * height)), u32(2835), u32(2835), u32(0), u32(0);
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < width; ++x) {
            const bool corner = x == 0 && y == 0;
            b += char(corner ? 0 : colour.b), b += char(corner ? 0 : colour.g), b += char(corner ? 0 : colour.r);
        }
        b.append(std::size_t(stride - width * 3), '\0');
    }
    return b;
}

// A window's bitmap lies under its gauges, a window without a size takes the
// bitmap's, pure black in it shows the ground, and it dims with the panel.
TEST(PanelPicture, DrawsTheWindowBitmapUnderTheGauges) {
    ModuleDir dir({"Test_Frame"});
    const Pixel ground{10, 20, 30, 255}, art{200, 100, 50, 255};
    dir.write_file("ground.bmp", bmp_file(40, 30, art));
    dir.write_file("panel.cfg", "[Window00]\nfile=ground.bmp\nbackground_color=10,20,30\n"
                                "gauge00=Test_Frame, 20, 0, 20, 20\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    host::render::Renderer renderer;
    const Picture day(host::render::draw_panel(renderer, host, panel, {}, notices));
    EXPECT_EQ(day.width(), 40);
    EXPECT_EQ(day.height(), 30);
    EXPECT_EQ(day.at(10, 25), art);
    EXPECT_EQ(day.at(0, 0), ground) << "pure black in the bitmap is transparent";
    EXPECT_EQ(day.at(22, 2), kBackground) << "the gauge over the bitmap";
    const Picture night(host::render::draw_panel(renderer, host, panel, {.night = true}, notices));
    EXPECT_NEAR(night.at(10, 25).r, 200 * host::render::kNightIntensity, 1.5) << night.at(10, 25);

    // With a size, the window stretches its bitmap over it.
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=80,60\nfile=ground.bmp\n");
    const Picture stretched(
        host::render::draw_panel(renderer, host, host::read_panel(dir.path() / "panel.cfg"), {}, notices));
    EXPECT_EQ(stretched.width(), 80);
    EXPECT_EQ(stretched.at(79, 59), art);

    // With a width alone, alike both ways; and the 1024-pixel bitmap is the
    // one drawn when file= names another.
    const Pixel wide_art{30, 160, 90, 255};
    dir.write_file("wide.bmp", bmp_file(40, 30, wide_art));
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=120\nfile=ground.bmp\nfile_1024=wide.bmp\n");
    const Picture wide(
        host::render::draw_panel(renderer, host, host::read_panel(dir.path() / "panel.cfg"), {}, notices));
    EXPECT_EQ(wide.width(), 120);
    EXPECT_EQ(wide.height(), 90) << "40 x 30 scaled by 3 both ways";
    EXPECT_EQ(wide.at(119, 89), wide_art);
    EXPECT_EQ(wide.at(60, 45), wide_art);

    // A missing or unreadable bitmap is an error that names it.
    for (const auto& [contents, message] : {std::pair{"", "cannot read the panel bitmap"},
                                            std::pair{"BMnot a bitmap", "is not a bitmap the host reads"}}) {
        dir.write_file("panel.cfg", "[Window00]\nfile=other.bmp\n");
        std::filesystem::remove(dir.path() / "other.bmp");
        if (*contents != '\0') dir.write_file("other.bmp", contents);
        try {
            cairo_surface_destroy(
                host::render::draw_panel(renderer, host, host::read_panel(dir.path() / "panel.cfg"), {}, notices));
            ADD_FAILURE() << "drew a panel without its bitmap";
        } catch (const host::HostError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("other.bmp"), std::string::npos) << e.what();
        }
    }
}

TEST(PanelConfig, APathThatIsNoFileOrTooLongIsAnError) {
    ModuleDir dir({});
    for (const auto& path : {dir.path(), dir.path() / "absent.cfg"}) {
        EXPECT_THROW(host::read_panel(path), host::HostError) << path;
    }
    // A device that never ends, and a file one byte too long, are refused
    // once the bound is read; the longest file allowed is read.
    std::string longest = "[Window00]\ngauge00=Test_Frame, 1, 2\n";
    longest.append(host::kMaxPanelFileBytes - longest.size(), '\n');
    dir.write_file("longest.cfg", longest);
    EXPECT_EQ(host::read_panel(dir.path() / "longest.cfg").windows.at(0).gauges.size(), 1u);
    dir.write_file("long.cfg", longest + "\n");
    for (const std::filesystem::path& path : {dir.path() / "long.cfg", std::filesystem::path("/dev/zero")}) {
        try {
            host::read_panel(path);
            ADD_FAILURE() << "read " << path;
        } catch (const host::HostError& e) {
            EXPECT_NE(std::string(e.what()).find("longer than 4 MiB"), std::string::npos) << e.what();
        }
    }
}

// Every place and size is within the largest picture; their sums, reached
// with the windows' sizes taken from their gauges, are checked before any
// picture is made.
TEST(PanelPicture, RefusesPicturesBeyondTheLargestSize) {
    ModuleDir dir({"Test_Frame"});
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"[Window00]\ngauge00=Test_Frame, 16384, 0\n", "a gauge placed at the edge reaches beyond it"},
        {"[Window00]\ngauge00=Test_Frame, 0, 16300\n", "downwards"},
        {"[Window00]\nsize_mm=16384,16384\n", "a window of too many pixels"},
        {"[Window00]\nsize_mm=100,9000\n[Window01]\nsize_mm=100,9000\n", "windows stacked beyond it"},
        {"[Window00]\ngauge00=Test_Frame, 0, 0, 16384, 16384\n", "a gauge drawn too large"},
    };
    for (const auto& c : cases) {
        dir.write_file("panel.cfg", c.text);
        const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
        host::Host host(dir.path());
        std::ostringstream notices;
        host::load_panel(host, panel, notices);
        host.frame();
        host::render::Renderer renderer;
        try {
            cairo_surface_destroy(host::render::draw_panel(renderer, host, panel, {}, notices));
            ADD_FAILURE() << "drawn: " << c.why;
        } catch (const host::HostError& e) {
            EXPECT_NE(std::string(e.what()).find("larger than 16384 pixels a side"), std::string::npos)
                << c.why << ": " << e.what();
        }
    }
    // The largest window that fits is drawn.
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=16384,4096\n");
    host::Host host(dir.path());
    host::render::Renderer renderer;
    std::ostringstream notices;
    const Picture p(host::render::draw_panel(renderer, host, host::read_panel(dir.path() / "panel.cfg"), {}, notices));
    EXPECT_EQ(p.width(), 16384);
    EXPECT_EQ(p.height(), 4096);
}

// A panel pixel maps to the gauge drawn on top there and to the point of it
// in the gauge's own pixels: windows stack, scaled gauges scale back, and
// placeholders, the window's ground and the world beyond take no mouse.
TEST(PanelLayout, MapsAPanelPixelToTheGaugeOnTopAndItsOwnPoint) {
    ModuleDir dir({"Test_Frame"});
    // Test_Frame is 340 x 200.
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=500,400\n"
                                "gauge00=Test_Frame, 50, 40\ngauge01=Not_Built, 0, 260, 80, 90\n"
                                "gauge02=Test_Frame, 0, 0, 85, 50\ngauge03=Test_Frame, 400, 300, 85\n"
                                "gauge04=Not_Built, 300, 300, 60\n"
                                "[Window01]\nsize_mm=120,100\ngauge00=Test_Frame, 20, 10\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host::render::Renderer renderer;
    const host::render::PanelLayout layout = host::render::layout_panel(renderer, host, panel, notices);
    ASSERT_EQ(layout.placements.size(), 6u);
    EXPECT_EQ(layout.width, 500);
    EXPECT_EQ(layout.height, 500);
    EXPECT_EQ(layout.placements[5].y, 410) << "the second window lies below the first";
    EXPECT_EQ(layout.placements[3].scale_y, 0.25) << "a width alone scales the height alike";
    EXPECT_EQ(layout.placements[4].size.width, 60) << "a placeholder given a width alone is square";
    EXPECT_EQ(layout.placements[4].size.height, 60);
    const host::Gauge* first = host.find("Test_Frame", 1);
    const host::Gauge* quarter = host.find("Test_Frame", 2);
    const host::Gauge* by_width = host.find("Test_Frame", 3);
    const host::Gauge* below = host.find("Test_Frame", 4);
    const struct {
        int x, y;
        const host::Gauge* gauge;
        SINT32 gx, gy;
        const char* why;
    } cases[] = {
        {100, 40, first, 50, 0, "a gauge at its own size"},
        {389, 239, first, 339, 199, "its last pixel"},
        {390, 100, nullptr, 0, 0, "just beyond it"},
        {50, 40, quarter, 200, 160, "the gauge drawn later is on top, scaled back to its own pixels"},
        {84, 49, quarter, 336, 196, "the scaled gauge's last pixel"},
        {484, 349, by_width, 336, 196, "the last pixel of a gauge scaled by its width alone"},
        {440, 350, nullptr, 0, 0, "and not one below it"},
        {10, 300, nullptr, 0, 0, "a placeholder takes no mouse"},
        {25, 405, nullptr, 0, 0, "the second window's ground"},
        {20, 410, below, 0, 0, "a gauge in the second window"},
        {119, 499, below, 99, 89, "cut at its window's edges"},
        {120, 420, nullptr, 0, 0, "not beyond them"},
        {-1, 0, nullptr, 0, 0, "left of the picture"},
        {50, 500, nullptr, 0, 0, "below the picture"},
        {INT32_MIN, INT32_MAX, nullptr, 0, 0, "far outside"},
    };
    for (const auto& c : cases) {
        const std::optional<host::render::PanelHit> hit = host::render::gauge_at(layout, c.x, c.y);
        if (c.gauge == nullptr) {
            EXPECT_FALSE(hit.has_value()) << c.why;
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.why;
        EXPECT_EQ(hit->gauge, c.gauge) << c.why;
        EXPECT_EQ(hit->at.x, c.gx) << c.why;
        EXPECT_EQ(hit->at.y, c.gy) << c.why;
    }
}

TEST(PanelPicture, DrawsBuiltGaugesAtTheirPlacesAndSkipsAbsentOnes) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=300,400\nbackground_color=10,20,30\n"
                                "gauge00=Test_Frame, 50, 40\ngauge01=Not_Built, 100, 260, 80, 90\n"
                                "gauge02=Test_Frame, 0, 0, 50, 50\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    const std::string said = notices.str();
    EXPECT_NE(said.find("panel.cfg:5: Not_Built is not built; a placeholder is drawn in its place\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(host.gauges().size(), 2u);
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    host::render::Renderer renderer;
    const Picture p(host::render::draw_panel(renderer, host, panel, {}, notices));
    EXPECT_EQ(p.width(), 300);
    EXPECT_EQ(p.height(), 400);
    EXPECT_EQ(p.at(299, 399), (Pixel{10, 20, 30, 255})) << "the window's background";
    EXPECT_TRUE(p.find_near(50 + 100, 40 + 20, 2, kRed).has_value()) << "the first gauge at its own size";
    EXPECT_EQ(p.at(2, 2), kBackground) << "the second, scaled to a quarter";
    EXPECT_EQ(p.at(48, 55), (Pixel{10, 20, 30, 255})) << "nothing of the scaled gauge beyond its 50 pixels";
    // The gauge not built: a dim plate of the size its line gives, edged and
    // labelled, in its place.
    const auto differs = [&](int x, int y) { return !(p.at(x, y) == Pixel{10, 20, 30, 255}); };
    EXPECT_TRUE(differs(103, 263) && differs(177, 347)) << "the plate covers its 80 x 90";
    EXPECT_FALSE(differs(97, 300) || differs(183, 300) || differs(140, 353)) << "and no more";
    int label = 0;
    for (int y = 290; y < 330; ++y) {
        for (int x = 103; x < 177; ++x) label += p.at(x, y).r > 60;
    }
    EXPECT_GT(label, 20) << "its name written on it";

    // At night the window's ground dims with the panel, as the gauges' own do.
    const Picture night(host::render::draw_panel(renderer, host, panel, {.night = true}, notices));
    const Pixel ground = night.at(299, 399);
    EXPECT_NEAR(ground.b, 30 * host::render::kNightIntensity, 1) << ground;
    EXPECT_NEAR(ground.g, 20 * host::render::kNightIntensity, 1) << ground;
    EXPECT_EQ(ground.a, 255);
}

}  // namespace

namespace {

// The engine table's seven rows of readouts stand 25 pixels apart in
// 36-pixel boxes: each must be drawn clear of the next.
TEST(RenderText, ReadoutsInRowsTwentyFivePixelsApartDoNotTouch) {
    ModuleDir dir({"Torvane_EICAS"});
    host::Host host(dir.path());
    host::Gauge& eicas = host.load("Torvane_EICAS");
    const host::Json cruise = host::Json::parse(std::ifstream(PANELS_DIR "/states/cruise.json"));
    for (const auto& [token, value] : cruise.items()) host.sim().set(std::stoul(token), value.get<double>());
    host.frame();
    host::render::Renderer renderer;
    const Picture p(renderer.picture(eicas));

    // Engine 1's column of the table: rows of ink, separated by blank rows.
    int runs = 0;
    bool inked_before = false;
    for (int y = 295; y < 484; ++y) {
        bool inked = false;
        for (int x = 27; x < 90 && !inked; ++x) inked = p.at(x, y).a > 0;
        if (inked && !inked_before) ++runs;
        inked_before = inked;
    }
    EXPECT_EQ(runs, 7) << "each readout a band of its own";
}

}  // namespace

namespace {

// A gauge is drawn with every element where it lies, also outside its
// background. The fixture's background is 100 x 80 at (0, 0); its blue block
// lies at (-30, -20) to (-10, -10) and its red lamp at (90, 60) to (120, 90).
constexpr Pixel kGrey{60, 60, 60, 255};

TEST(Overhang, APictureCoversEveryElementIncludingNegativeCoordinates) {
    ModuleDir dir({"Test_Overhang"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Overhang");
    host::render::Renderer renderer;
    host.sim().set(769, 1);
    host.frame();

    const host::render::Bounds b = renderer.bounds(gauge);
    EXPECT_EQ(b.x, -30);
    EXPECT_EQ(b.y, -20);
    const Picture p(renderer.picture(gauge));
    ASSERT_EQ(p.width(), 150) << "from the block's left edge to the lamp's right edge";
    ASSERT_EQ(p.height(), 110) << "from the block's top to the lamp's bottom";
    // Picture pixel (x, y) is gauge pixel (x - 30, y - 20).
    EXPECT_EQ(p.at(0, 0), kBlue) << "the block, above and left of the gauge";
    EXPECT_EQ(p.at(19, 9), kBlue);
    EXPECT_EQ(p.at(30, 20), kGrey) << "the background's top-left pixel";
    EXPECT_EQ(p.at(30 + 95, 20 + 70), kRed) << "the lamp over the background";
    EXPECT_EQ(p.at(30 + 115, 20 + 85), kRed) << "the lamp beyond the background's corner";
    EXPECT_EQ(p.at(30 + 115, 20 + 10).a, 0) << "nothing drawn there";

    // Unpowered, both are hidden and the picture is the background's own.
    host.sim().set(769, 0);
    host.frame();
    const Picture dark(renderer.picture(gauge));
    EXPECT_EQ(dark.width(), 100);
    EXPECT_EQ(dark.height(), 80);
    EXPECT_EQ(dark.at(0, 0), kGrey);
}

TEST(Overhang, InAPanelItIsDrawnOverItsNeighboursAndStopsAtItsWindow) {
    ModuleDir dir({"Test_Frame", "Test_Overhang"});
    dir.write_file("panel.cfg",
                   "[Window00]\nsize_mm=300,200\nbackground_color=10,20,30\n"
                   "gauge00=Test_Frame, 0, 0\ngauge01=Test_Overhang, 200, 115\n"
                   "[Window01]\nsize_mm=300,50\nbackground_color=90,0,0\n"
                   "[Window02]\ngauge00=Test_Overhang, 40, 30\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host.sim().set(769, 1);
    host.frame();
    host::render::Renderer renderer;
    const Picture p(host::render::draw_panel(renderer, host, panel, {}, notices));
    ASSERT_EQ(p.width(), 300);
    ASSERT_EQ(p.height(), 200 + 50 + 120) << "the third window reaches the lamp's bottom edge";

    EXPECT_EQ(p.at(175, 100), kBlue) << "the block over the gauge drawn before it";
    EXPECT_EQ(p.at(295, 190), kRed) << "the lamp over the first gauge's background";
    EXPECT_EQ(p.at(295, 202), (Pixel{90, 0, 0, 255})) << "but not into the next window";
    EXPECT_EQ(p.at(40 + 115, 250 + 30 + 85), kRed) << "a window without a size takes in the lamp";
    EXPECT_EQ(p.at(40 - 25, 250 + 30 - 15), kBlue) << "and the block above and left of its gauge";
}

}  // namespace

namespace {

// The fixture's slider moves one pixel per unit of its token. Driven past the
// overhang limit it would ask for a picture of that size, so the picture stops
// at the limit beyond the background; driven beyond any picture at all (the
// ends of the double range) it is not drawn, and the picture is the gauge's.
TEST(Overhang, AnElementDrivenFarAwayIsCutAtTheLimit) {
    ModuleDir dir({"Test_Frame"});
    host::Host host(dir.path());
    host::Gauge& gauge = host.load("Test_Frame");
    host::render::Renderer renderer;
    host.sim().set(769, 1);
    const struct {
        double value;
        int x, width;
    } cases[] = {
        {20000, 0, 340 + host::render::kOverhangLimit},
        {-20000, -host::render::kOverhangLimit, 340 + host::render::kOverhangLimit},
        {1e9, 0, 340},
        {1e300, 0, 340},
        {-1e300, 0, 340},
    };
    for (const auto& c : cases) {
        host.sim().set(62, c.value);
        host.frame();
        const host::render::Bounds b = renderer.bounds(gauge);
        EXPECT_EQ(b.x, c.x) << c.value;
        EXPECT_EQ(b.width, c.width) << c.value;
        EXPECT_EQ(b.height, 200) << c.value;
    }
}

// A "Quartz" readout drawn alone: the columns and rows its ink covers.
class SegmentText {
public:
    static constexpr PIXPOINT kAt{10, 4}, kBox{120, 36};

    explicit SegmentText(const char* text, PIXPOINT box = kBox) : picture_(drawn(text, box)) {}

    bool lit(int x, int y) const { return picture_.at(x, y).a > 128; }
    // Runs of columns with ink, left to right: [first, end).
    std::vector<std::pair<int, int>> runs() const {
        std::vector<std::pair<int, int>> found;
        for (int x = 0; x < 160; ++x) {
            bool any = false;
            for (int y = 0; y < 44 && !any; ++y) any = lit(x, y);
            if (any && (found.empty() || found.back().second != x)) found.emplace_back(x, x + 1);
            if (any) found.back().second = x + 1;
        }
        return found;
    }
    // The first and one past the last inked row within columns [from, to).
    std::pair<int, int> rows(int from, int to) const {
        int top = 44, bottom = 0;
        for (int y = 0; y < 44; ++y) {
            for (int x = from; x < to; ++x) {
                if (lit(x, y)) top = std::min(top, y), bottom = y + 1;
            }
        }
        return {top, bottom};
    }

private:
    static cairo_surface_t* drawn(const char* text, PIXPOINT box) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 44);
        const ELEMENT_STRING s = frame::string(kAt, box, {.color = 0xFFFFFF, .font = "Quartz"}, nullptr);
        cairo_t* cr = cairo_create(surface);
        host::render::draw_text(cr, s, text);
        cairo_destroy(cr);
        return surface;
    }

    Picture picture_;
};

// A segment display shows its decimal point as a dot of its own between the
// digits, on their baseline, where the face's own point is too slight to see.
TEST(RenderText, SegmentReadoutsShowTheirDecimalPoint) {
    const SegmentText digits("282"), with_point("28.2");
    const auto plain = digits.runs(), pointed = with_point.runs();
    ASSERT_EQ(plain.size(), 3u) << "three digits, each a run of columns";
    ASSERT_EQ(pointed.size(), 4u) << "the point stands apart from both digits beside it";
    EXPECT_LE(std::abs(pointed[0].first - SegmentText::kAt.x), 2) << "the text starts at the box's left edge";
    EXPECT_EQ(pointed[0], plain[0]);
    EXPECT_EQ(pointed[1], plain[1]) << "the digit before the point keeps its place";

    const auto [dot_first, dot_end] = pointed[2];
    EXPECT_GE(dot_end - dot_first, 2) << "the dot is wide enough to see";
    EXPECT_LE(dot_end - dot_first, 5) << "a point, not a digit";
    EXPECT_GE(dot_first - pointed[1].second, 1) << "a gap between the 8 and the point";
    EXPECT_GE(pointed[3].first - dot_end, 1) << "a gap between the point and the 2";
    EXPECT_GT(pointed[3].first, plain[2].first) << "the point takes a cell of its own";
    EXPECT_LT(pointed[3].first - plain[2].first, plain[2].first - plain[1].first) << "narrower than a digit's";

    const auto digit_rows = with_point.rows(pointed[1].first, pointed[1].second);
    const auto dot_rows = with_point.rows(dot_first, dot_end);
    EXPECT_GE(dot_rows.second - dot_rows.first, 2) << "the dot is tall enough to see";
    EXPECT_LE(std::abs(dot_rows.second - digit_rows.second), 1) << "the dot sits on the digits' baseline";
    EXPECT_GT(dot_rows.first, (digit_rows.first + digit_rows.second) / 2) << "in the lower half of the cell";
}

// Every other character takes a digit's cell, a space too: a blank digit.
TEST(RenderText, SegmentCharactersKeepTheirColumns) {
    const struct {
        const char* text;
        const char* aligned_with;  // the same last digit's column
    } cases[] = {
        {" 82", "882"},
        {"-01", "801"},
        {"+0.5", "80.5"},
    };
    for (const auto& k : cases) {
        const auto a = SegmentText(k.text).runs(), b = SegmentText(k.aligned_with).runs();
        ASSERT_FALSE(a.empty() || b.empty()) << k.text;
        EXPECT_EQ(a.back(), b.back()) << "\"" << k.text << "\" against \"" << k.aligned_with << "\"";
    }
    // Clipped to the box: the box two digits wide shows none of the third.
    const auto clipped = SegmentText("888", {28, 36}).runs();
    ASSERT_FALSE(clipped.empty());
    EXPECT_LE(clipped.back().second, SegmentText::kAt.x + 28);
}

}  // namespace

namespace {

// A copy of a picture (a part of another one too) as an image of its own.
cairo_surface_t* copy_of(cairo_surface_t* s, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

// A window is drawn through the rectangles of its pixels instead of its mask
// where the gauge lies on whole pixels. That holds only if the rectangles
// are exactly the mask's pixels and if Cairo puts down the same pixels
// either way for a source that is only shifted, by fractions too, under a
// clip of bands like a painter's: checked for every window of every module.
TEST(WindowBoxes, AreTheMaskAndPaintWhatItPaints) {
    const std::vector<std::string> names = {
        "Test_Frame",         "Davrel_Attitude",       "Davrel_G_AOA_Wind", "Davrel_HSI",       "Mirelda_Annunciator",
        "Torvane_Airspeed",   "Torvane_Altimeter",     "Torvane_Autopilot", "Torvane_Background2",
        "Torvane_BckupAirspeed", "Torvane_EICAS",      "Torvane_MiniEICAS", "Torvane_Utils",    "Ulmira_ThrottlePanel"};
    ModuleDir dir(names);
    host::Host host(dir.path());
    host::render::Renderer renderer;
    int windows = 0, boxed = 0;
    for (const std::string& name : names) {
        const host::Module& module = host.load(name).module();
        const host::render::ModuleImages& images = renderer.images(module);
        for (const host::Bitmap& b : host::read_bitmaps(module)) {
            cairo_surface_t* mask = images.window_mask(b.id);
            ASSERT_NE(mask, nullptr);
            const int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
            const int stride = cairo_image_surface_get_stride(mask);
            const unsigned char* alpha = cairo_image_surface_get_data(mask);
            int pixels = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) pixels += alpha[y * stride + x] != 0;
            }
            if (pixels == 0) continue;
            ++windows;
            const auto* boxes = images.window_boxes(b.id);
            if (boxes == nullptr) continue;  // drawn through the mask
            ++boxed;
            SCOPED_TRACE(name + " bitmap " + std::to_string(b.id));
            ASSERT_LE(boxes->size(), host::render::ModuleImages::kMostWindowBoxes);
            std::vector<int> covered(std::size_t(width) * height, 0);
            for (const cairo_rectangle_int_t& r : *boxes) {
                ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= width &&
                            r.y + r.height <= height);
                for (int y = r.y; y < r.y + r.height; ++y) {
                    for (int x = r.x; x < r.x + r.width; ++x) ++covered[std::size_t(y) * width + x];
                }
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(covered[std::size_t(y) * width + x], alpha[y * stride + x] == 255 ? 1 : 0)
                        << "at (" << x << ", " << y << ")";
                }
            }
            // A source of every alpha, shifted by whole pixels and fractions.
            cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 24, height + 40);
            auto* sp = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source));
            std::uint32_t seed = b.id * 2654435761u;
            for (int i = 0; i < (width + 24) * (height + 40); ++i) {
                seed = seed * 1664525u + 1013904223u;
                const std::uint32_t a = (seed >> 24) % 3 == 0 ? (seed >> 8) & 0xFF : (seed >> 24) % 3 == 1 ? 255 : 0;
                const auto channel = [&](int shift) { return ((seed >> shift) & 0xFF) * a / 255 << shift; };
                sp[i] = a << 24 | channel(16) | channel(8) | channel(0);  // premultiplied
            }
            cairo_surface_mark_dirty(source);
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {-12.0, -20.0}, {-0.5, -7.25}, {-3.75, 0.5}, {-1.0, -33.3}}) {
                cairo_surface_t* out[2];
                for (int k = 0; k < 2; ++k) {
                    out[k] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 8, height + 8);
                    cairo_t* cr = cairo_create(out[k]);
                    cairo_set_source_rgba(cr, 0.2, 0.5, 0.7, 0.8);
                    cairo_paint(cr);
                    // Bands, as a painter's region of changes cuts.
                    cairo_rectangle(cr, 0, 0, width + 8, (height + 8) / 2);
                    cairo_rectangle(cr, 3, (height + 8) / 2 + 2, width, height / 3 + 1);
                    cairo_clip(cr);
                    cairo_translate(cr, 4, 4);
                    if (k == 0) {
                        cairo_set_source_surface(cr, source, dx, dy);
                        cairo_mask_surface(cr, mask, 0, 0);
                    } else {
                        for (const cairo_rectangle_int_t& r : *boxes) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                        cairo_clip(cr);
                        cairo_set_source_surface(cr, source, dx, dy);
                        cairo_paint(cr);
                    }
                    cairo_destroy(cr);
                    cairo_surface_flush(out[k]);
                }
                const Picture masked(out[0]), boxed_picture(out[1]);
                for (int y = 0; y < height + 8; ++y) {
                    for (int x = 0; x < width + 8; ++x) {
                        ASSERT_EQ(boxed_picture.stored(x, y), masked.stored(x, y))
                            << "at (" << x << ", " << y << "), source shifted by " << dx << ", " << dy;
                    }
                }
            }
            cairo_surface_destroy(source);
        }
    }
    // The tapes' windows are drawn through their rectangles.
    EXPECT_GT(windows, 10);
    EXPECT_GT(boxed, windows / 2);
}

// An image is drawn from its inked part: that part must hold every pixel of
// the image that shows, the same pixels at their places, and nothing is
// drawn of an image with no ink at all. The card's texture, a bar in a wide
// clear square, is cut down to the bar.
TEST_F(Render, InkedPartsHoldEveryPixelThatShows) {
    const host::render::ModuleImages& images = renderer.images(gauge.module());
    struct Case {
        std::uint32_t id;
        bool smaller;  // the part is smaller than the whole image
    };
    const Case cases[] = {{BMP_BACKGROUND, false}, {BMP_NEEDLE, false}, {BMP_LAMP + 1, false},
                          {BMP_TAPE + 1, false},   {BMP_CARD, true},    {BMP_CARD + 1, false}};
    for (const Case& c : cases) {
        struct Kind {
            const char* name;
            cairo_surface_t* whole;
            host::render::Inked part;
        };
        const Kind kinds[] = {{"image", images.image(c.id), images.inked_image(c.id)},
                              {"art", images.window_art(c.id), images.inked_art(c.id)},
                              {"dimmed", images.dimmed(c.id), images.inked_dimmed(c.id)}};
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE("bitmap " + std::to_string(c.id) + ", " + kinds[k].name);
            cairo_surface_t* whole_surface = kinds[k].whole;
            ASSERT_NE(whole_surface, nullptr);
            const int width = cairo_image_surface_get_width(whole_surface);
            const int height = cairo_image_surface_get_height(whole_surface);
            const Picture whole(copy_of(whole_surface, width, height));
            const host::render::Inked part = kinds[k].part;
            int part_width = 0, part_height = 0;
            std::optional<Picture> inked;
            if (part.surface != nullptr) {
                part_width = part.width, part_height = part.height;
                ASSERT_GE(part.x, 0);
                ASSERT_GE(part.y, 0);
                ASSERT_LE(part.x + part_width, width);
                ASSERT_LE(part.y + part_height, height);
                inked.emplace(copy_of(part.surface, part_width, part_height));
                if (k == 0) {
                    EXPECT_EQ(part_width * part_height < width * height, c.smaller);
                }
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool in_part = inked && x >= part.x && y >= part.y && x < part.x + part_width &&
                                         y < part.y + part_height;
                    const Pixel expected = whole.stored(x, y);
                    if (in_part) {
                        ASSERT_EQ(inked->stored(x - part.x, y - part.y), expected) << "at (" << x << ", " << y << ")";
                    } else {
                        ASSERT_EQ(expected.a, 0) << "shows outside the part at (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
}

}  // namespace
