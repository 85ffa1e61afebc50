// A panel painted frame after frame: each paint redraws only what changed,
// and its picture must be, byte for byte, the one drawn afresh from the same
// states; what it reports as redrawn must cover every pixel that changed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "host/render/panel.h"
#include "host/render/renderer.h"
#include "tests/fixtures/Test_Frame/tokens.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using host::render::Bounds;

// The tokens every live gauge reads in a frame.
class TokensRead : public host::Observer {
public:
    void on_frame(long, const host::Gauge&, const std::vector<std::uint32_t>& lookups) override {
        tokens.insert(lookups.begin(), lookups.end());
    }
    std::set<std::uint32_t> tokens;
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> data;
    std::uint32_t at(int x, int y) const { return data[std::size_t(y) * width + x]; }
};

Pixels pixels_of(cairo_surface_t* s) {
    cairo_surface_flush(s);
    Pixels p;
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    p.data.resize(std::size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(&p.data[std::size_t(y) * p.width],
                    cairo_image_surface_get_data(s) + std::size_t(y) * cairo_image_surface_get_stride(s),
                    std::size_t(p.width) * 4);
    }
    return p;
}

// How many pixels differ, and the first of them.
std::string difference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) {
        return std::to_string(a.width) + " x " + std::to_string(a.height) + " against " + std::to_string(b.width) +
               " x " + std::to_string(b.height);
    }
    long count = 0;
    std::string first;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            if (count++ == 0) first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first;
}

bool inside(const std::vector<Bounds>& rects, int x, int y) {
    for (const Bounds& r : rects) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

// A step of a run: what it does to the host, the lighting it paints with,
// and what to check of the painter after its last frame.
struct Step {
    std::string what;
    std::function<void(host::Host&, int)> act;
    bool night = false;
    std::function<void(const host::render::PanelPainter&)> after = nullptr;
};

// Runs the steps (each a few frames with changing values), painting after
// each frame, and checks each paint against a picture drawn afresh.
void paint_along(const std::filesystem::path& panel_file, const std::filesystem::path& gauges,
                 const std::vector<Step>& steps) {
    const host::Panel panel = host::read_panel(panel_file);
    host::Host host(gauges);
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host::render::Renderer renderer, fresh_renderer;
    host::render::PanelPainter painter(renderer, host, panel);
    Pixels before;
    for (const Step& step : steps) {
        for (int frame = 0; frame < 4; ++frame) {
            step.act(host, frame);
            host.frame();
            const host::render::Options options{step.night};
            const std::vector<Bounds> changed = painter.paint(options, notices);
            const Pixels painted = pixels_of(painter.picture());
            cairo_surface_t* fresh = host::render::draw_panel(fresh_renderer, host, panel, options, notices);
            const Pixels reference = pixels_of(fresh);
            cairo_surface_destroy(fresh);
            ASSERT_EQ(difference(painted, reference), "") << step.what << ", frame " << frame;
            // Every pixel that changed is in a rectangle reported.
            if (before.width == painted.width && before.height == painted.height) {
                for (int y = 0; y < painted.height; ++y) {
                    for (int x = 0; x < painted.width; ++x) {
                        if (before.at(x, y) != painted.at(x, y) && !inside(changed, x, y)) {
                            FAIL() << step.what << ", frame " << frame << ": (" << x << ", " << y
                                   << ") changed outside what the paint reports";
                        }
                    }
                }
            }
            before = painted;
        }
        if (step.after) {
            SCOPED_TRACE(step.what);
            step.after(painter);
        }
    }
}

// Sets every token the gauges read to a value of its own that changes with
// each frame, power kept on.
void vary(host::Host& host, const std::set<std::uint32_t>& tokens, int frame, double spread) {
    for (const std::uint32_t t : tokens) host.sim().set(t, 1 + std::fmod(t * 7.3 + frame * spread, 97.0));
}

std::set<std::uint32_t> tokens_read(const std::filesystem::path& panel_file, const std::filesystem::path& gauges) {
    const host::Panel panel = host::read_panel(panel_file);
    host::Host host(gauges);
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    TokensRead read;
    host.set_observer(&read);
    host.frame();
    host.set_observer(nullptr);
    return read.tokens;
}

// The Torvane panel with its gauges (those not built are placeholders):
// gauges lying on a shared plate, readouts, needles, night and day, a gauge
// killed and loaded again.
TEST(PanelPainter, EachPaintOfTheTorvanePanelIsTheFullPicture) {
    ModuleDir dir({"Torvane_Background2", "Torvane_Airspeed", "Torvane_Altimeter", "Torvane_BckupAirspeed",
                   "Torvane_EICAS", "Torvane_MiniEICAS", "Torvane_Autopilot"});
    const std::filesystem::path panel = PANELS_DIR "/Torvane/panel.cfg";
    const std::set<std::uint32_t> tokens = tokens_read(panel, dir.path());
    ASSERT_FALSE(tokens.empty());
    const auto all = [&](double spread) {
        return [&tokens, spread](host::Host& h, int frame) { vary(h, tokens, frame, spread); };
    };
    const auto only = [](std::uint32_t token, double value) {
        return [=](host::Host& h, int frame) { h.sim().set(token, value + frame); };
    };
    const auto nothing = [](host::Host&, int) {};
    paint_along(panel, dir.path(),
                {
                    {"every gauge changing", all(3.1)},
                    {"nothing changing", nothing},
                    {"every gauge changing at night", all(5.7), true},
                    {"one token changing at night", only(PANEL_POWER, 1), true},
                    {"back to day", nothing},
                    {"the airspeed killed",
                     [](host::Host& h, int frame) {
                         if (frame == 0) h.kill(*h.find("Torvane_Airspeed"));
                     }},
                    {"the airspeed loaded again, values changing",
                     [&](host::Host& h, int frame) {
                         if (frame == 0) h.load("Torvane_Airspeed");
                         vary(h, tokens, frame, 11.3);
                     }},
                    {"power off and on", [](host::Host& h, int frame) { h.sim().set(PANEL_POWER, frame % 2); }},
                });
}

// Gauges over each other, reaching beyond their backgrounds and their
// window, one shown scaled, a placeholder, and a window that takes its size
// from what its gauge reaches.
TEST(PanelPainter, OverlappingScaledAndOverhangingGaugesPaintAsTheFullPicture) {
    ModuleDir dir({"Test_Frame", "Test_Overhang", "Torvane_Background2"});
    dir.write_file("panel.cfg",
                   "[Window00]\nsize_mm=520,330\nbackground_color=10,20,30\n"
                   "gauge00=Test_Frame, 0, 0, 510, 300\n"
                   "gauge01=Test_Overhang, 300, 230\n"
                   "gauge02=Test_Frame, 150, 40\n"
                   "gauge03=Not_Built, 400, 10, 100, 60\n"
                   "[Window01]\nbackground_color=90,0,0\ngauge00=Test_Overhang, 40, 30\n");
    const std::vector<std::pair<std::uint32_t, double>> steps = {
        {FIXTURE_AIRSPEED, 7.25}, {FIXTURE_LEVER, 3.5}, {FIXTURE_CARD_ROTATION, 33.3}, {FIXTURE_TAPE, 12.5},
        {FIXTURE_CARD_Y, 1.75},   {FIXTURE_LAMP, 1},    {PANEL_POWER, 1}};
    std::vector<Step> run;
    for (const bool night : {false, true}) {
        run.push_back({"power on", [](host::Host& h, int) { h.sim().set(PANEL_POWER, 1); }, night});
        for (const auto& [token, step] : steps) {
            run.push_back({"token " + std::to_string(token) + (night ? " at night" : ""),
                           [token, step](host::Host& h, int frame) { h.sim().set(token, frame * step); }, night});
        }
        run.push_back({"the lever far beyond the window",
                       [](host::Host& h, int frame) { h.sim().set(FIXTURE_LEVER, frame % 2 ? 1e7 : 40); }, night});
    }
    run.push_back({"the second instance killed and loaded", [](host::Host& h, int frame) {
                       if (frame == 1) h.kill(*h.find("Test_Frame", 2));
                       if (frame == 2) h.load("Test_Frame");
                   }});
    paint_along(dir.path() / "panel.cfg", dir.path(), run);
}

// A readout that does not change, with its decimal point (a square on
// fractions of a pixel), lying partly in a moving tape's place: what is
// drawn again of it must come out as the readout drawn whole, however the
// edges of what else is drawn again (the tape's top here, at rows through
// the point) cut it. The second gauge is placed at several heights so that
// the edge crosses every row of the point.
TEST(PanelPainter, AReadoutCutByTheEdgeOfAChangedAreaComesOutAsDrawnWhole) {
    ModuleDir dir({"Test_Frame"});
    for (const int y : {30, 31, 32, 33, 34, 35, 36, 37}) {
        SCOPED_TRACE("readout gauge at y " + std::to_string(y));
        // The readout's right end lies over the first gauge's tape.
        dir.write_file("panel.cfg", "[Window00]\nsize_mm=460,260\nbackground_color=10,20,30\n"
                                    "gauge00=Test_Frame, 100, 0\n"
                                    "gauge01=Test_Frame, 0, " + std::to_string(y) + "\n");
        paint_along(dir.path() / "panel.cfg", dir.path(),
                    {
                        {"the readouts set",
                         [](host::Host& h, int frame) {
                             h.sim().set(PANEL_POWER, 1);
                             h.sim().set(FIXTURE_AIRSPEED, 12.3 + frame * 11.1);
                         }},
                        {"only the tapes moving", [](host::Host& h, int frame) { h.sim().set(FIXTURE_TAPE, 13 + frame * 17); }},
                        {"only the tapes moving at night",
                         [](host::Host& h, int frame) { h.sim().set(FIXTURE_TAPE, 7 + frame * 19); }, true},
                    });
    }
}

// Each gauge of a panel drawn straight onto the window's colour, unclipped,
// in the panel's order: what the painter's picture must be wherever its
// gauges lie at their own size, whatever it takes them to reach.
Pixels drawn_straight(host::render::Renderer& renderer, const host::Panel& panel,
                      const host::render::PanelLayout& layout, bool night) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
    cairo_t* cr = cairo_create(s);
    const auto& colour = *panel.windows.at(0).background;
    const double k = night ? host::render::kNightIntensity : 1.0;
    cairo_set_source_rgb(cr, k * colour[0] / 255.0, k * colour[1] / 255.0, k * colour[2] / 255.0);
    cairo_paint(cr);
    for (const host::render::Placement& p : layout.placements) {
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        renderer.draw(cr, *p.gauge, {night}, {0, 0, layout.width, layout.height});
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    Pixels pixels = pixels_of(s);
    cairo_surface_destroy(s);
    return pixels;
}

// A readout dirties and is drawn again only where its glyphs and decimal
// dots lie, not its whole box (the engine display's boxes reach across the
// display, each over its neighbours): the painter's pictures, as the texts
// change, by day and at night, are still every readout drawn whole.
TEST(PanelPainter, ReadoutsDrawnWhereTheirGlyphsLieAreTheWholeReadouts) {
    ModuleDir dir({"Test_Frame", "Torvane_EICAS", "Torvane_MiniEICAS"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=1600,520\nbackground_color=38,40,44\n"
                                "gauge00=Torvane_EICAS, 0, 0\n"
                                "gauge01=Torvane_MiniEICAS, 680, 0\n"
                                "gauge02=Test_Frame, 860, 20\n");
    const std::filesystem::path file = dir.path() / "panel.cfg";
    const std::set<std::uint32_t> tokens = tokens_read(file, dir.path());
    const host::Panel panel = host::read_panel(file);
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host::render::Renderer renderer, straight_renderer;
    host::render::PanelPainter painter(renderer, host, panel);
    struct Case {
        const char* what;
        double spread;  // how far each token moves a frame
        bool night;
    };
    const Case cases[] = {{"small steps", 0.37, false}, {"large steps", 13.1, false}, {"at night", 2.9, true},
                          {"back to day", 5.3, false}};
    for (const Case& c : cases) {
        for (int frame = 0; frame < 5; ++frame) {
            vary(host, tokens, frame, c.spread);
            host.frame();
            painter.paint({c.night}, notices);
            ASSERT_EQ(difference(pixels_of(painter.picture()), drawn_straight(straight_renderer, panel, painter.layout(), c.night)),
                      "")
                << c.what << ", frame " << frame;
        }
    }
}

// An element that stays the same is baked into the ground and not drawn
// again; it comes out again as soon as something drawn before it reaches
// where it lies. Here the first gauge's lever (drawn first) is driven under
// the second gauge's plate, which had been baked while the lever stayed
// away, then back; by day, at night, and as the lamp over the plate flips.
TEST(PanelPainter, ABakedElementComesOutWhenWhatLiesUnderItMoves) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=700,360\nbackground_color=10,20,30\n"
                                "gauge00=Test_Frame, 0, 0\n"
                                "gauge01=Test_Frame, 330, 150\n");
    const std::filesystem::path file = dir.path() / "panel.cfg";
    const auto lever = [](double at) {
        return [at](host::Host& h, int) {
            h.sim().set(PANEL_POWER, 1);
            h.sim().set(FIXTURE_LEVER, at);
        };
    };
    const auto lever_moving = [](double from) {
        return [from](host::Host& h, int frame) { h.sim().set(FIXTURE_LEVER, from + frame * 7); };
    };
    const auto lamp = [](host::Host& h, int frame) { h.sim().set(FIXTURE_LAMP, frame % 3); };
    // Both plates baked, or the first alone (the second lies over the
    // lever).
    const auto both = [](const host::render::PanelPainter& p) { EXPECT_GE(p.baked(), 2u); };
    const auto first = [](const host::render::PanelPainter& p) { EXPECT_GE(p.baked(), 1u); };
    // The lever comes under the second plate from x 20 + 290 on.
    paint_along(file, dir.path(),
                {
                    {"the lever away", lever(0)},
                    {"the lever still away", lever(0), false, both},
                    {"the lever under the second plate", lever_moving(400), false, first},
                    {"the lever back and resting", lever(0)},
                    {"still resting", lever(0)},
                    {"still resting", lever(0), false, both},
                    {"resting, the lamps flipping", lamp},
                    {"resting at night", lever(0), true},
                    {"still resting at night", lever(0), true, both},
                    {"the lever under the plate at night", lever_moving(380), true},
                });
}

// A gauge shown smaller than its size is drawn at its size, then shrunk;
// while its first elements stay the same, each new picture of it starts
// from them drawn once. Here only the needle moves for a while (the plate
// and the card under it are kept), then the card turns (it and the plate
// drawn again), power goes off and on (every element hidden and shown),
// by day and at night.
TEST(PanelPainter, AShrunkGaugeStartsEachPictureFromItsQuietFirstElements) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=420,260\nbackground_color=10,20,30\n"
                                "gauge00=Test_Frame, 7, 5, 301, 183\n"
                                "gauge01=Test_Frame, 250, 90, 160, 150\n");
    const auto needle = [](double from) {
        return [from](host::Host& h, int frame) {
            h.sim().set(PANEL_POWER, 1);
            h.sim().set(FIXTURE_AIRSPEED, from + frame * 9.25);
        };
    };
    const auto card = [](host::Host& h, int frame) { h.sim().set(FIXTURE_CARD_ROTATION, 10 + frame * 23.5); };
    const auto power = [](host::Host& h, int frame) { h.sim().set(PANEL_POWER, frame % 2); };
    paint_along(dir.path() / "panel.cfg", dir.path(),
                {
                    {"the needle moving", needle(10)},
                    {"the needle still moving", needle(40)},
                    {"the card turning", card},
                    {"the needle moving again", needle(20)},
                    {"the needle moving longer", needle(50)},
                    {"power off and on", power},
                    {"the needle moving at night", needle(30), true},
                    {"still at night", needle(60), true},
                    {"the card turning at night", card, true},
                });
}

// A needle that moves dirties where its bitmap was and is, turned, not the
// dial under it: left of the readouts (x < 250), everything drawn again lies
// in the box round both places of the needle (pivot (100, 100), 81 x 8,
// turned), a few pixels wider for the filter, though the card under it
// reaches much further.
TEST(PanelPainter, AMovingNeedleDirtiesOnlyWhereItWasAndIs) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=400,220\nbackground_color=10,20,30\ngauge00=Test_Frame, 0, 0\n");
    struct Case {
        double from, to;
        Bounds box;  // x, y, width, height in the panel
    };
    const Case cases[] = {
        {50, 51, {92, 88, 98, 25}},   // pointing right, barely turning
        {0, 1, {88, 12, 25, 98}},     // pointing up
        {25, 26, {92, 12, 98, 98}},   // up and to the right: a diagonal's box
        {100, 99, {88, 92, 25, 98}},  // pointing down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
        host::Host host(dir.path());
        std::ostringstream notices;
        host::load_panel(host, panel, notices);
        host.sim().set(PANEL_POWER, 1);
        host.sim().set(FIXTURE_AIRSPEED, c.from);
        host.frame();
        host::render::Renderer renderer;
        host::render::PanelPainter painter(renderer, host, panel);
        painter.paint({}, notices);
        host.sim().set(FIXTURE_AIRSPEED, c.to);
        host.frame();
        long area = 0;
        for (const Bounds& r : painter.paint({}, notices)) {
            if (r.x >= 250) continue;  // the readouts
            area += long(r.width) * r.height;
            EXPECT_GE(r.x, c.box.x);
            EXPECT_GE(r.y, c.box.y);
            EXPECT_LE(r.x + r.width, c.box.x + c.box.width);
            EXPECT_LE(r.y + r.height, c.box.y + c.box.height);
        }
        EXPECT_GT(area, 0) << "the needle is drawn again";
    }
}

// What a paint redraws: nothing when nothing changed; a gauge alone when
// only it changed and nothing reaches where it lies; the gauges lying on
// each other together.
TEST(PanelPainter, RedrawsOnlyTheGaugesWhereSomethingChanged) {
    ModuleDir dir({"Test_Frame", "Test_Overhang"});
    dir.write_file("panel.cfg",
                   "[Window00]\nsize_mm=900,500\nbackground_color=10,20,30\n"
                   "gauge00=Test_Frame, 0, 0\n"          // alone
                   "gauge01=Test_Overhang, 600, 300\n"  // under the next one
                   "gauge02=Test_Frame, 560, 250\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host.sim().set(PANEL_POWER, 1);
    host.frame();
    host::render::Renderer renderer;
    host::render::PanelPainter painter(renderer, host, panel);

    const auto& first = painter.paint({}, notices);
    ASSERT_EQ(first.size(), 1u) << "the whole window";
    EXPECT_EQ(first[0].width, 900);
    EXPECT_EQ(first[0].height, 500);
    EXPECT_EQ(painter.drawn(), 3u);

    host.frame();
    EXPECT_TRUE(painter.paint({}, notices).empty()) << "nothing changed";
    EXPECT_EQ(painter.drawn(), 0u);

    // The first instance's needle: only it is drawn again, within its place.
    host.kill(*host.find("Test_Frame", 2));
    host.frame();
    painter.paint({}, notices);  // a new layout: all again
    host.sim().set(FIXTURE_AIRSPEED, 40);
    host.frame();
    const auto& one = painter.paint({}, notices);
    EXPECT_EQ(painter.drawn(), 1u);
    ASSERT_FALSE(one.empty());
    for (const Bounds& r : one) {
        EXPECT_LE(r.x + r.width, 560) << "nowhere near the overhanging gauge";
        EXPECT_LE(r.y + r.height, 300);
    }

    // Lighting changed: everything again, the placeholder too.
    host.frame();
    painter.paint({.night = true}, notices);
    EXPECT_EQ(painter.drawn(), 3u);
}

// A gauge shown larger than its size is drawn at that size, so that its text
// and edges stay sharp (a shrunk one is drawn at its own size and shrunk in
// one pass): its picture is the gauge drawn straight through the enlarging
// matrix onto the window's ground, day and night, and the painter's later
// paints equal the picture drawn afresh.
TEST(PanelPainter, AGaugeShownLargerIsDrawnAtThatSize) {
    ModuleDir dir({"Test_Frame"});
    dir.write_file("panel.cfg", "[Window00]\nsize_mm=900,500\nbackground_color=10,20,30\n"
                                "gauge00=Test_Frame, 20, 10, 800, 460\n");
    const host::Panel panel = host::read_panel(dir.path() / "panel.cfg");
    host::Host host(dir.path());
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    host.sim().set(PANEL_POWER, 1);
    host.sim().set(FIXTURE_AIRSPEED, 37.25);
    host.sim().set(FIXTURE_TAPE, 12.5);
    host.frame();
    host::render::Renderer renderer;
    const host::render::Size own = renderer.size(*host.find("Test_Frame"));
    ASSERT_LT(own.width, 800) << "the fixture is shown larger than its size";
    ASSERT_LT(own.height, 460);
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        cairo_surface_t* drawn = host::render::draw_panel(renderer, host, panel, {night}, notices);
        cairo_surface_t* straight = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 900, 500);
        cairo_t* cr = cairo_create(straight);
        const double k = night ? host::render::kNightIntensity : 1.0;
        cairo_set_source_rgb(cr, k * 10 / 255.0, k * 20 / 255.0, k * 30 / 255.0);
        cairo_paint(cr);
        cairo_translate(cr, 20, 10);
        cairo_scale(cr, 800.0 / own.width, 460.0 / own.height);
        renderer.draw(cr, *host.find("Test_Frame"), {night}, {0, 0, 900, 500});
        cairo_destroy(cr);
        EXPECT_EQ(difference(pixels_of(drawn), pixels_of(straight)), "");
        cairo_surface_destroy(drawn);
        cairo_surface_destroy(straight);
    }
    paint_along(dir.path() / "panel.cfg", dir.path(),
                {{"the needle and tape moving",
                  [](host::Host& h, int frame) {
                      h.sim().set(PANEL_POWER, 1);
                      h.sim().set(FIXTURE_AIRSPEED, 20 + frame * 13.5);
                      h.sim().set(FIXTURE_TAPE, 5 + frame * 7.25);
                  }},
                 {"at night", [](host::Host& h, int frame) { h.sim().set(FIXTURE_AIRSPEED, 60 - frame * 9.5); }, true}});
}

}  // namespace
