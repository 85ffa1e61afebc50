// What running the deliverables costs: one logic frame of the Torvane
// panel's gauges with the native modules, and the same frame with the 32-bit
// Windows modules exactly as built, run in the host's emulated process. The
// 32-bit modules are read from GAUGES_DELIVERABLES_DIR when it is set, else
// from the win32 build beside the native one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/cruise.h"
#include "bench/ratio.h"
#include "host/host.h"
#include "host/panel_config.h"

namespace {

std::filesystem::path deliverables_dir() {
    const char* dir = std::getenv("GAUGES_DELIVERABLES_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(DELIVERABLES_DIR);
}

void panel_frames(benchmark::State& state, const std::filesystem::path& gauges_dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(gauges_dir, ec)) {
        state.SkipWithError(("no modules in " + gauges_dir.string() + ": scripts/build win32").c_str());
        return;
    }
    host::Host host(gauges_dir);
    std::ostringstream notices;
    host::load_panel(host, host::read_panel(std::filesystem::path(PANELS_DIR) / "Torvane" / "panel.cfg"), notices);
    if (!notices.str().empty()) {
        state.SkipWithError(("the panel is not whole: " + notices.str()).c_str());
        return;
    }
    const host::TokenValues cruise = bench::cruise_tokens();
    for (const auto& [token, value] : cruise) host.sim().set(token, value);
    for (int i = 0; i < 64; ++i) {  // first draws done, every readout seen once
        bench::vary_cruise(host.sim(), cruise, i);
        host.frame();
    }
    long frame = 0;
    for (auto _ : state) {
        bench::vary_cruise(host.sim(), cruise, ++frame);
        host.frame();
    }
    state.counters["gauges"] = double(host.gauges().size());
}

void BM_TorvanePanelFrameNative(benchmark::State& state) { panel_frames(state, GAUGES_DIR); }
void BM_TorvanePanelFrameEmulated(benchmark::State& state) { panel_frames(state, deliverables_dir()); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_TorvanePanelFrameNative", BM_TorvanePanelFrameNative)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_TorvanePanelFrameEmulated", BM_TorvanePanelFrameEmulated)
        ->Unit(benchmark::kMicrosecond);
    return bench::run(argc, argv,
                      {{"Torvane panel frame, 32-bit modules emulated / native modules", "BM_TorvanePanelFrameEmulated",
                        "BM_TorvanePanelFrameNative"}});
}
