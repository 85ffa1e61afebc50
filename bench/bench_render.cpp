// How long the host takes to update and draw one gauge and a whole panel,
// beside a plain copy of as many pixels, so the ratio tells how far drawing
// is from the cheapest thing that could fill the same picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "host/render/panel.h"
#include "host/render/renderer.h"
#include "bench/ratio.h"

namespace {

const char* const kPanel = PANELS_DIR "/Torvane/panel.cfg";

void set_cruise(host::Host& host) {
    host.sim().set(769, 1);
    host.sim().set(107, 270);
    host.sim().set(109, 35000);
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

// A plain copy of as many 32-bit pixels as the panel picture holds.
void BM_PlainCopyPanelPixels(benchmark::State& state) {
    const host::Panel panel = host::read_panel(kPanel);
    const std::size_t bytes = std::size_t(panel.windows.at(0).width) * panel.windows.at(0).height * 4;
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(bytes / 4);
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
    return bench::run(argc, argv, {{"panel frame / plain copy of its pixels", "BM_PanelFrame", "BM_PlainCopyPanelPixels"}});
}
