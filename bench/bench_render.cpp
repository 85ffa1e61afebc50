// How long the host takes to update and draw one gauge and a whole panel,
// beside a plain copy of as many pixels, so the ratio tells how far drawing
// is from the cheapest thing that could fill the same picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "host/render/panel.h"
#include "host/render/renderer.h"
#include "bench/cruise.h"
#include "bench/plain_copy.h"
#include "bench/ratio.h"

namespace {

const char* const kPanel = PANELS_DIR "/Torvane/panel.cfg";

void set_cruise(host::Host& host) {
    for (const auto& [token, value] : bench::cruise_tokens()) host.sim().set(token, value);
}

// One frame of one gauge: update, then draw into a reused picture.
void BM_GaugeFrame(benchmark::State& state) {
    host::Host host(GAUGES_DIR);
    host::Gauge& gauge = host.load("Torvane_Background2");
    set_cruise(host);
    host::render::Renderer renderer;
    const host::render::Size size = renderer.size(gauge);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        host.frame();
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        renderer.draw(cr, gauge);
        cairo_surface_flush(surface);
    }
    state.counters["pixels"] = double(size.width) * size.height;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_GaugeFrame)->Unit(benchmark::kMillisecond);

// One frame of the whole Torvane panel, with whichever of its gauges are built.
void BM_PanelFrame(benchmark::State& state) {
    const host::Panel panel = host::read_panel(kPanel);
    host::Host host(GAUGES_DIR);
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    set_cruise(host);
    host::render::Renderer renderer;
    host.frame();
    cairo_surface_destroy(host::render::draw_panel(renderer, host, panel, {}, notices));  // decode bitmaps once
    for (auto _ : state) {
        host.frame();
        cairo_surface_t* picture = host::render::draw_panel(renderer, host, panel, {}, notices);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(picture));
        cairo_surface_destroy(picture);
    }
    state.counters["gauges"] = double(host.gauges().size());
    state.counters["pixels"] = double(panel.windows.at(0).width) * panel.windows.at(0).height;
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMillisecond);

// The Torvane panel live in a host, painted frame after frame as a live
// view paints it.
class LivePanel {
public:
    LivePanel() : panel_(host::read_panel(kPanel)), host_(GAUGES_DIR) {
        std::ostringstream notices;
        host::load_panel(host_, panel_, notices);
        set_cruise(host_);
    }

    // The cruise state moved a little for frame n: every powered gauge's
    // needles, tapes and readouts move.
    void vary(long n) { bench::vary_cruise(host_.sim(), base_, n); }

    host::Host& host() { return host_; }
    const host::Panel& panel() const { return panel_; }
    std::size_t live_gauges() { return host_.gauges().size(); }

private:
    host::Panel panel_;
    host::Host host_;
    host::TokenValues base_ = bench::cruise_tokens();
};

// A frame of the live panel: its gauges updated, then painted. Changing:
// every gauge's values change each frame, and every gauge is drawn again
// (counted: changed); steady: nothing changes and nothing is drawn.
void panel_paint(benchmark::State& state, bool changing, bool night) {
    LivePanel live;
    host::render::Renderer renderer;
    host::render::PanelPainter painter(renderer, live.host(), live.panel());
    std::ostringstream notices;
    live.host().frame();
    painter.paint({night}, notices);  // the first paint lays out and draws everything
    const std::size_t gauges = live.live_gauges();
    long n = 0;
    double drawn = 0, changed = 0, area = 0;
    const double pixels = double(painter.layout().width) * painter.layout().height;
    for (auto _ : state) {
        if (changing) live.vary(++n);
        live.host().frame();
        for (const host::render::Bounds& r : painter.paint({night}, notices)) area += double(r.width) * r.height / pixels;
        drawn += double(painter.drawn());
        changed += double(painter.changed());
        benchmark::DoNotOptimize(cairo_image_surface_get_data(painter.picture()));
    }
    state.counters["gauges"] = double(gauges);
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    state.counters["changed"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
    // The share of the picture drawn again each frame.
    state.counters["area"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

void BM_PanelPaintChanging(benchmark::State& state) { panel_paint(state, true, false); }
BENCHMARK(BM_PanelPaintChanging)->Unit(benchmark::kMillisecond);

void BM_PanelPaintChangingNight(benchmark::State& state) { panel_paint(state, true, true); }
BENCHMARK(BM_PanelPaintChangingNight)->Unit(benchmark::kMillisecond);

void BM_PanelPaintSteady(benchmark::State& state) { panel_paint(state, false, false); }
BENCHMARK(BM_PanelPaintSteady)->Unit(benchmark::kMillisecond);

// The panel's picture written as PNG: the host's writer, and Cairo's own
// (the default zlib level) beside it.
void write_panel_png(benchmark::State& state, bool cairo_writer) {
    LivePanel live;
    host::render::Renderer renderer;
    std::ostringstream notices;
    live.host().frame();
    cairo_surface_t* picture = host::render::draw_panel(renderer, live.host(), live.panel(), {}, notices);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    const auto to_sink = [](void* file, const unsigned char* data, unsigned int length) {
        return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                                      : CAIRO_STATUS_WRITE_ERROR;
    };
    for (auto _ : state) {
        if (cairo_writer) {
            cairo_surface_write_to_png_stream(picture, to_sink, sink);
        } else {
            host::render::write_png(picture, sink, "/dev/null");
        }
    }
    std::fclose(sink);
    cairo_surface_destroy(picture);
}

void BM_WritePng(benchmark::State& state) { write_panel_png(state, false); }
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

void BM_WritePngCairo(benchmark::State& state) { write_panel_png(state, true); }
BENCHMARK(BM_WritePngCairo)->Unit(benchmark::kMillisecond);

// A plain copy of as many 32-bit pixels as the panel picture holds.
void BM_PlainCopyPanelPixels(benchmark::State& state) {
    const host::Panel panel = host::read_panel(kPanel);
    bench::plain_copy(state, std::size_t(panel.windows.at(0).width) * panel.windows.at(0).height);
}
BENCHMARK(BM_PlainCopyPanelPixels)->Unit(benchmark::kMillisecond);

// Loading, finding and killing n instances of one gauge: the time per
// instance stays flat as n grows (it grew with n before the host indexed
// its instances).
void BM_ManyInstances(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        host::Host host(GAUGES_DIR);
        for (int i = 0; i < n; ++i) host.add("Torvane_Background2");
        for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(host.find("Torvane_Background2", i));
        for (int i = n; i >= 1; --i) host.kill(*host.find("Torvane_Background2", i));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ManyInstances)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv,
                      {
                          {"panel picture drawn afresh / plain copy of its pixels", "BM_PanelFrame", "BM_PlainCopyPanelPixels"},
                          {"panel frame, every gauge changing / plain copy", "BM_PanelPaintChanging", "BM_PlainCopyPanelPixels"},
                          {"steady panel frame / plain copy", "BM_PanelPaintSteady", "BM_PlainCopyPanelPixels"},
                          {"night panel frame / day panel frame", "BM_PanelPaintChangingNight", "BM_PanelPaintChanging"},
                          {"PNG written / Cairo's PNG writer", "BM_WritePng", "BM_WritePngCairo"},
                      });
}
