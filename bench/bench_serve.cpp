// What the live panel server costs: a frame of the Torvane panel with every
// gauge changing (update, draw, find the changed tiles, encode them), the
// bytes such a frame sends, the same frames delivered over a real WebSocket
// one after another (frames a second sustained), a frame in which nothing
// changes, and the CPU the whole server uses per second of wall time while it
// serves 18 frames a second of a panel at rest to one open stream.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

#include "bench/cruise.h"
#include "bench/ratio.h"
#include "host/render/panel.h"
#include "host/serve/server.h"
#include "host/serve/session.h"
#include "tests/serve_client.h"

namespace {

const char* const kPanel = PANELS_DIR "/Torvane/panel.cfg";

host::serve::SessionOptions cruise() { return {GAUGES_DIR, kPanel, bench::cruise_tokens()}; }

// The cruise state moved a little, as the page's token edits would move it.
void vary(host::serve::Session& session, const host::TokenValues& base, long i) {
    bench::vary_cruise(session.host().sim(), base, i);
}

void BM_ServeFrameAllChanging(benchmark::State& state) {
    host::serve::Session session(cruise());
    const host::TokenValues base = cruise().tokens;
    session.frame();
    session.changes();
    long i = 0;
    double bytes = 0, tiles = 0;
    for (auto _ : state) {
        vary(session, base, ++i);
        session.frame();
        const auto event = session.changes();
        if (event) {
            bytes += double(event->size());
            state.PauseTiming();
            tiles += double(serve_client::read_message(*event)->header["tiles"].size());
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["tiles_per_frame"] = benchmark::Counter(tiles, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServeFrameAllChanging)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames sent over the server's own transport to a WebSocket client
// on this machine, one frame in flight: each iteration is varied, run,
// painted, found, encoded, sent and read whole by the client. Frames a second
// sustained with every gauge changing are its items_per_second.
void BM_ServeStreamAllChanging(benchmark::State& state) {
    host::serve::Session session(cruise());
    const host::TokenValues base = cruise().tokens;
    session.frame();
    session.changes();
    std::mutex lock;
    auto latest = std::make_shared<const std::string>(session.everything());
    std::uint64_t number = 0;
    host::serve::HttpServer http(
        {}, [](const host::serve::Request&) { return host::serve::error_response(404, "none here"); },
        [](const host::serve::Request&) { return std::optional<host::serve::Response>(); },
        [&](std::uint64_t& seen) -> std::shared_ptr<const std::string> {
            std::lock_guard guard(lock);
            if (seen != host::serve::kNothingSeen && seen >= number) return nullptr;
            seen = number;
            return latest;
        });
    const std::optional<int> port = http.start("127.0.0.1", 0);
    serve_client::Stream page(*port);
    if (!page.open() || !page.next()) {
        state.SkipWithError("the stream did not open");
        return;
    }
    long i = 0;
    double bytes = 0;
    for (auto _ : state) {
        vary(session, base, ++i);
        session.frame();
        auto event = session.changes();
        if (!event) continue;
        {
            std::lock_guard guard(lock);
            latest = std::make_shared<const std::string>(std::move(*event));
            ++number;
        }
        http.notify();
        const auto got = page.next();
        if (!got) {
            state.SkipWithError("a frame did not arrive");
            break;
        }
        bytes += double(got->size());
    }
    http.stop();
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServeStreamAllChanging)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames with nothing changing: no drawing, no encoding, nothing sent.
void BM_ServeFrameIdle(benchmark::State& state) {
    host::serve::Session session(cruise());
    session.frame();
    session.changes();
    double bytes = 0;
    for (auto _ : state) {
        session.frame();
        // The tick counter moves every frame; nothing the panel shows does.
        if (const auto event = session.changes()) bytes += double(event->size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServeFrameIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole panel drawn afresh each frame, as a picture is drawn once.
void BM_DrawPanel(benchmark::State& state) {
    const host::Panel panel = host::read_panel(kPanel);
    host::Host host(GAUGES_DIR);
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    for (const auto& [token, value] : cruise().tokens) host.sim().set(token, value);
    host::render::Renderer renderer;
    host.frame();
    for (auto _ : state) {
        host.frame();
        cairo_surface_t* picture = host::render::draw_panel(renderer, host, panel, {}, notices);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(picture));
        cairo_surface_destroy(picture);
    }
}
BENCHMARK(BM_DrawPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The panel's own painter alone, the same tokens moved each frame: what
// the server adds to the drawing it needs anyway is finding and encoding.
void BM_PaintPanelAllChanging(benchmark::State& state) {
    const host::Panel panel = host::read_panel(kPanel);
    host::Host host(GAUGES_DIR);
    std::ostringstream notices;
    host::load_panel(host, panel, notices);
    const host::TokenValues base = cruise().tokens;
    for (const auto& [token, value] : base) host.sim().set(token, value);
    host::render::Renderer renderer;
    host::render::PanelPainter painter(renderer, host, panel);
    host.frame();
    painter.paint({}, notices);
    long i = 0;
    for (auto _ : state) {
        const double k = 1 + 0.003 * double(++i % 11);
        for (const auto& [token, value] : base) {
            if (value != 0 && value != 1) host.sim().set(token, value * k);
        }
        host.frame();
        benchmark::DoNotOptimize(painter.paint({}, notices).size());
    }
}
BENCHMARK(BM_PaintPanelAllChanging)->Unit(benchmark::kMillisecond)->UseRealTime();

double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// The server at rest: 18 frames a second, one page watching, nothing
// changing. The counter is CPU seconds per wall second (1 = a whole core).
void BM_ServeIdleCpu(benchmark::State& state) {
    host::serve::Server server({cruise(), 0});
    const int port = server.start();
    std::atomic<long> received{0};
    std::thread page([&] {
        serve_client::Stream stream(port);
        // Reads until the server stops, which ends the stream.
        while (stream.open()) {
            if (const auto message = stream.next(std::chrono::seconds(30))) received += long(message->size());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first picture sent, the panel settled
    double cpu = 0, wall = 0;
    long sent = 0;
    for (auto _ : state) {
        const long before_bytes = received;
        const double before = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += cpu_seconds() - before;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sent += received - before_bytes;
    }
    server.stop();
    page.join();
    state.counters["cpu_per_wall_second"] = cpu / wall;
    state.counters["bytes_sent_per_second"] = double(sent) / wall;
}
BENCHMARK(BM_ServeIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv,
                      {{"changing frame served / panel drawn alone", "BM_ServeFrameAllChanging/real_time",
                        "BM_DrawPanel/real_time"},
                       {"changing frame served / the same frame painted alone", "BM_ServeFrameAllChanging/real_time",
                        "BM_PaintPanelAllChanging/real_time"},
                      {"changing frame served and read over a WebSocket / painted alone",
                       "BM_ServeStreamAllChanging/real_time", "BM_PaintPanelAllChanging/real_time"}});
}
