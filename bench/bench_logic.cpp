// How long the host's logic takes: one frame of every built gauge (updates,
// element callbacks, draws' first-draw step; no picture), per gauge and all
// together, beside a plain copy of the Torvane panel's pixels; and what the
// trace adds to a frame. The gauges are the modules found in the gauges
// directory when the benchmark starts, so a new gauge joins without an edit
// here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/plain_copy.h"
#include "bench/ratio.h"
#include "frame/tokens.h"
#include "host/host.h"
#include "host/trace.h"

#include "tests/counting_allocator.h"

using counting::allocations;

namespace {

// The Torvane panel window's size (panels/Torvane/panel.cfg).
constexpr std::size_t kPanelWidth = 1600, kPanelHeight = 690;

std::vector<std::string> built_gauges() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GAUGES_DIR)) {
        if (entry.path().extension() == ".gau") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A powered aircraft in cruise, both engines running, autopilot holding
// heading and altitude, so that every gauge has lit elements and readouts to
// format.
void set_cruise(host::Host& host) {
    struct Value {
        MODULE_VAR_ID token;
        double value;
    };
    static const Value kCruise[] = {
        {PANEL_POWER, 1},
        {SECOND_SUPPLY, 1},
        {AIRSPEED, 252.4},
        {MAXIMUM_AIRSPEED, 340 * 128},
        {MACH, 0.72 * 20480},
        {ALTITUDE, 31012.5},
        {BAROMETRIC_SETTING, 29.92},
        {VERTICAL_SPEED, 8.3},
        {HEADING_DEGREES, 271.6},
        {ATTITUDE_PITCH_DEGREES, 2.4},
        {ATTITUDE_BANK_DEGREES, -3.1},
        {AUTOPILOT_ENGAGED, 1},
        {AUTOPILOT_HEADING_HOLD, 1},
        {AUTOPILOT_ALTITUDE_HOLD, 1},
        {AUTOPILOT_SELECTED_HEADING, 270},
        {AUTOPILOT_SELECTED_ALTITUDE, 31000},
        {AUTOPILOT_SELECTED_AIRSPEED, 250},
        {AUTOPILOT_SELECTED_MACH, 0.72},
        {AUTOPILOT_SELECTED_VERTICAL_SPEED, 0},
        {FLIGHT_DIRECTOR_ACTIVE, 1},
        {FLIGHT_DIRECTOR_PITCH, 1.5},
        {FLIGHT_DIRECTOR_BANK, -2},
        {ENGINE1_THROTTLE_LEVER, 13100},
        {ENGINE2_THROTTLE_LEVER, 13100},
        {ENGINE1_N1, 88.7},
        {ENGINE2_N1, 88.4},
        {ENGINE1_N2, 94.2},
        {ENGINE2_N2, 94.0},
        {ENGINE1_ITT, 1620},
        {ENGINE2_ITT, 1615},
        {ENGINE1_EGT, 1500},
        {ENGINE2_EGT, 1498},
        {ENGINE1_FUEL_FLOW, 910},
        {ENGINE2_FUEL_FLOW, 905},
        {ENGINE1_OIL_TEMPERATURE, 630},
        {ENGINE2_OIL_TEMPERATURE, 632},
        {ENGINE1_OIL_PRESSURE, 8600},
        {ENGINE2_OIL_PRESSURE, 8550},
        {ENGINE1_HYDRAULIC_PRESSURE, 430000},
        {ENGINE2_HYDRAULIC_PRESSURE, 430000},
        {ENGINE1_GENERATOR, 1},
        {ENGINE2_GENERATOR, 1},
        {ENGINE1_GENERATOR_VOLTAGE, 28.2},
        {ENGINE2_GENERATOR_VOLTAGE, 28.1},
        {ENGINE1_GENERATOR_CURRENT, 62},
        {ENGINE2_GENERATOR_CURRENT, 60},
        {BATTERY_VOLTAGE, 24.6},
        {ELECTRICAL_LOAD, 5.5},
        {FUEL_TANK_LEFT, 180},
        {FUEL_TANK_RIGHT, 178},
        {FUEL_TANK_MIDDLE, 90},
        {FUEL_ON_BOARD, 3050},
        {HYDRAULIC_CONDITION, 1},
        {GROUND_SPEED, 140.2},
        {GPS_DISTANCE_TO_GO, 96500},
        {GPS_GROUND_TRACK, 4.73},
        {NAV1_AVAILABLE, 1},
        {NAV1_COURSE_DEVIATION, 12},
        {SELECTED_COURSE, 268},
        {VOR1_DME_DISTANCE, 48.3},
        {VOR1_DME_SPEED, 272},
        {ADF_AVAILABLE, 1},
        {ADF_BEARING, 35},
        {NAV2_AVAILABLE, 1},
        {VOR2_BEARING, 310},
        {WIND_SPEED, 42},
        {WIND_DIRECTION, 300},
        {ANGLE_OF_ATTACK, 24000},
        {G_FORCE, 624},
        {HEIGHT_ABOVE_GROUND, 9300},
        {NOSE_GEAR_POSITION, 0},
        {GEAR_HANDLE, 0},
        {ELEVATOR_TRIM, 0.02},
        {AILERON_TRIM, 0},
        {RUDDER_TRIM, 0},
    };
    for (const Value& v : kCruise) host.sim().set(v.token, v.value);
}

// The readouts move a little every frame, as they do in flight, so that a
// frame formats what a real one formats.
void drift(host::Host& host, long frame) {
    const double t = double(frame % 64) / 64.0;
    host.sim().set(AIRSPEED, 252.4 + t);
    host.sim().set(ALTITUDE, 31012.5 + 10 * t);
    host.sim().set(ENGINE1_N1, 88.7 + t);
    host.sim().set(ENGINE1_FUEL_FLOW, 910 + 4 * t);
    host.sim().set(HEADING_DEGREES, 271.6 + t);
}

// A stream that keeps the last chunk of what it is given: the trace's cost
// without a file system behind it.
class Sink : public std::streambuf {
public:
    Sink() { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        setp(buffer_, buffer_ + sizeof buffer_);
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    char buffer_[1 << 16];
};

enum class Trace {
    None,
    Kept,  // into memory: the trace's own cost
    File,  // as `panelhost run` prints it: lines held and written to a file (/dev/null)
};

// One logic frame of the named gauges in one host, traced or not.
void logic_frames(benchmark::State& state, const std::vector<std::string>& names, Trace trace = Trace::None) {
    host::Host host(GAUGES_DIR);
    Sink sink;
    std::ofstream file;
    if (trace == Trace::File) {
        file.open("/dev/null", std::ios::binary);
        if (!file) state.SkipWithError("cannot open /dev/null");
    }
    std::ostream out(trace == Trace::File ? static_cast<std::streambuf*>(file.rdbuf()) : &sink);
    host::TracePrinter printer(out, trace == Trace::File ? host::kTraceHold : 0);
    if (trace != Trace::None) host.set_observer(&printer);
    host.load(names);
    set_cruise(host);
    for (int i = 0; i < 64; ++i) {  // first draws done, every readout seen once
        drift(host, i);
        host.frame();
    }
    long frame = 0;
    const unsigned long before = allocations.load();
    for (auto _ : state) {
        drift(host, ++frame);
        host.frame();
    }
    state.counters["gauges"] = double(names.size());
    state.counters["allocs/frame"] = double(allocations.load() - before) / double(state.iterations());
    host.set_observer(nullptr);
}

void BM_LogicFrame(benchmark::State& state, const std::string& name) { logic_frames(state, {name}); }

void BM_LogicFrameAll(benchmark::State& state) { logic_frames(state, built_gauges()); }

void BM_TracedFrameAll(benchmark::State& state) { logic_frames(state, built_gauges(), Trace::Kept); }

// The Torvane and Mirelda gauges with the most to trace (readouts, needles,
// lamps), traced whole as a user's run traces them.
const std::vector<std::string> kSix = {"Mirelda_Annunciator", "Torvane_Airspeed", "Torvane_Altimeter",
                                       "Torvane_Autopilot",   "Torvane_EICAS",    "Torvane_MiniEICAS"};

void BM_LogicFrameSix(benchmark::State& state) { logic_frames(state, kSix); }

void BM_RunTracedFrameSix(benchmark::State& state) { logic_frames(state, kSix, Trace::File); }

// A plain copy of as many 32-bit pixels as the Torvane panel picture holds.
void BM_PlainCopyPanelPixels(benchmark::State& state) { bench::plain_copy(state, kPanelWidth * kPanelHeight); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> gauges = built_gauges();
    std::vector<bench::Ratio> ratios;
    for (const std::string& name : gauges) {
        const std::string bench_name = "BM_LogicFrame/" + name;
        benchmark::RegisterBenchmark(bench_name.c_str(), BM_LogicFrame, name)->Unit(benchmark::kMicrosecond);
        ratios.push_back({"logic frame of " + name + " / plain copy of the panel's pixels", bench_name,
                          "BM_PlainCopyPanelPixels"});
    }
    benchmark::RegisterBenchmark("BM_LogicFrameAll", BM_LogicFrameAll)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_TracedFrameAll", BM_TracedFrameAll)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LogicFrameSix", BM_LogicFrameSix)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RunTracedFrameSix", BM_RunTracedFrameSix)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PlainCopyPanelPixels", BM_PlainCopyPanelPixels)->Unit(benchmark::kMicrosecond);
    ratios.push_back({"logic frame of all " + std::to_string(gauges.size()) + " gauges / plain copy of the panel's pixels",
                      "BM_LogicFrameAll", "BM_PlainCopyPanelPixels"});
    ratios.push_back({"traced frame / untraced frame, all gauges", "BM_TracedFrameAll", "BM_LogicFrameAll"});
    ratios.push_back({"traced frame written to a file / untraced frame, six Torvane and Mirelda gauges",
                      "BM_RunTracedFrameSix", "BM_LogicFrameSix"});
    return bench::run(argc, argv, std::move(ratios));
}
