// A soak of every built gauge: many frames with hostile token values (not a
// number, infinities, the largest and the denormal doubles, signed zeros,
// the 32-bit limits) mixed with ordinary ones, mouse events on every child
// area, load/kill cycles, and pictures drawn in between. Meant to run under
// the sanitizers, which end it at the first memory fault or undefined
// behaviour; what the sanitizers cannot see is counted as a fault here: an
// exception from the host, a Cairo context or picture left in an error state.
//
//   panelsoak [--gauges DIR] [--frames N] [--seed N] [--render-every N] [--cycle-every N]
//
// The gauges are every <Name>.gau found in DIR when the soak starts; the
// tokens set are those each gauge's PRE_UPDATE refreshes and its elements'
// source variables. Prints frames, faults and peak memory; exits 1 after a
// fault.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/element_kinds.h"
#include "host/host.h"
#include "host/render/renderer.h"

namespace {

struct Settings {
    std::filesystem::path gauges = GAUGES_DIR;
    long frames = 1'000'000;
    std::uint64_t seed = 1;
    long render_every = 1000;  // a picture of every live gauge this often
    long cycle_every = 250;    // a kill and a load this often
};

[[noreturn]] void usage(const char* why) {
    std::cerr << "panelsoak: " << why
              << "\nusage: panelsoak [--gauges DIR] [--frames N] [--seed N] [--render-every N] [--cycle-every N]\n";
    std::exit(2);
}

Settings parse_arguments(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) usage(("missing value after " + flag).c_str());
        const std::string value = argv[++i];
        auto positive = [&]() {
            char* end = nullptr;
            const long long v = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || v <= 0) usage((flag + " takes a positive whole number").c_str());
            return v;
        };
        if (flag == "--gauges") {
            s.gauges = value;
        } else if (flag == "--frames") {
            s.frames = positive();
        } else if (flag == "--seed") {
            s.seed = static_cast<std::uint64_t>(positive());
        } else if (flag == "--render-every") {
            s.render_every = positive();
        } else if (flag == "--cycle-every") {
            s.cycle_every = positive();
        } else {
            usage(("unknown option " + flag).c_str());
        }
    }
    return s;
}

// The gauge modules in the folder, by name.
std::vector<std::string> discover(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() == ".gau") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every token a gauge reads: what its PRE_UPDATE refreshed, reported each frame.
class TokenWatch : public host::Observer {
public:
    std::set<std::uint32_t> tokens;
    void on_frame(long, const host::Gauge&, const std::vector<std::uint32_t>& lookups) override {
        tokens.insert(lookups.begin(), lookups.end());
    }
};

// ... and the source variables of its elements.
void add_element_sources(const host::Gauge& gauge, std::set<std::uint32_t>& tokens) {
    for (const host::ChainElement& e : gauge.module().chain()) {
        for (const host::Field source : host::element_kind(*e.header).sources) {
            const MODULE_VAR& var = host::field<MODULE_VAR>(*e.header, source);
            if (var.id != 0) tokens.insert(var.id);
        }
    }
}

// Values a careless simulator, or a broken one, could hand over.
const double kHostile[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    1e308,
    -1e308,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min() / 4,  // a denormal
    0.0,
    -0.0,
    2147483648.0,   // 2^31
    -2147483648.0,
    2147483647.0,
    -2147483649.0,
    4294967296.0,   // 2^32
};

class Soak {
public:
    explicit Soak(const Settings& settings)
        : settings_(settings), names_(discover(settings.gauges)), host_(settings.gauges), random_(settings.seed) {}

    int run() {
        if (names_.empty()) {
            std::cerr << "panelsoak: no gauge modules (*.gau) in " << settings_.gauges.string() << "\n";
            return 2;
        }
        host_.set_observer(&watch_);
        attempt("loading every gauge", [&] {
            for (host::Gauge* g : host_.load(names_)) add_element_sources(*g, watch_.tokens);
        });
        const long tenth = std::max(1L, settings_.frames / 10);
        for (long frame = 1; frame <= settings_.frames; ++frame) {
            if (frame % kEpoch == 1) begin_epoch();
            set_tokens();
            attempt("a frame", [&] { host_.frame(); });
            if (chance(0.3)) mouse();
            if (frame % settings_.cycle_every == 0) cycle();
            if (frame % settings_.render_every == 0) render();
            if (frame == tenth) rss_at_tenth_ = current_rss_kib();
        }
        render();
        report();
        return faults_ == 0 ? 0 : 1;
    }

private:
    // Frames share a way of drawing values: calm (ordinary values only, so
    // gauges power up and reach their modes), mixed, or hostile.
    static constexpr long kEpoch = 200;

    template <class F>
    void attempt(const std::string& what, F&& action) {
        try {
            action();
        } catch (const std::exception& e) {
            fault(what + ": " + e.what());
        }
    }

    void fault(const std::string& what) {
        ++faults_;
        if (faults_ <= 20) std::cerr << "panelsoak: fault: " << what << "\n";
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    long pick(long n) { return std::uniform_int_distribution<long>(0, n - 1)(random_); }

    void begin_epoch() {
        const double hostile_share[] = {0.0, 0.2, 0.9};
        hostile_share_ = hostile_share[pick(3)];
    }

    double ordinary() {
        switch (pick(4)) {
            case 0: return double(pick(4));  // switches, modes, power
            case 1: return std::uniform_real_distribution<double>(-1000, 1000)(random_);
            case 2: return std::uniform_real_distribution<double>(-1e5, 1e5)(random_);
            default: return std::uniform_real_distribution<double>(0, 360)(random_);
        }
    }

    double value() {
        if (chance(hostile_share_)) return kHostile[pick(std::size(kHostile))];
        return ordinary();
    }

    void set_tokens() {
        for (const std::uint32_t token : watch_.tokens) {
            if (chance(0.25)) host_.sim().set(token, value());
        }
    }

    PIXPOINT far_point() {
        // As far as a scenario may place the pointer.
        constexpr long lim = 1 << 20;
        return {SINT32(pick(2 * lim + 1) - lim), SINT32(pick(2 * lim + 1) - lim)};
    }

    void mouse() {
        std::vector<host::Gauge*> live = host_.gauges();
        if (live.empty()) return;
        host::Gauge& gauge = *live[pick(long(live.size()))];
        std::vector<const MOUSERECT*> areas;
        for (const MOUSERECT& r : gauge.mouse()) {
            if (r.rect_type == MOUSE_RECT_CHILD) areas.push_back(&r);
        }
        const host::MouseKind kinds[] = {host::MouseKind::Click, host::MouseKind::Repeat, host::MouseKind::Drag};
        const host::MouseKind kind = kinds[pick(3)];
        PIXPOINT at;
        if (areas.empty() || chance(0.05)) {
            at = {SINT32(pick(2000) - 500), SINT32(pick(2000) - 500)};
        } else {
            const PIXBOX& b = areas[pick(long(areas.size()))]->relative_box;
            at = {SINT32(b.x + pick(std::max<long>(b.w, 1))), SINT32(b.y + pick(std::max<long>(b.h, 1)))};
        }
        std::vector<PIXPOINT> then;
        if (kind == host::MouseKind::Drag) {
            for (long n = 1 + pick(4); n > 0; --n) {
                then.push_back(chance(0.5) ? far_point() : PIXPOINT{SINT32(at.x + pick(81) - 40), SINT32(at.y + pick(81) - 40)});
            }
        }
        attempt("a mouse event on " + gauge.name(), [&] {
            host_.mouse(gauge, kind, at, then);
        });
        ++mouse_events_;
    }

    void cycle() {
        std::vector<host::Gauge*> live = host_.gauges();
        if (!live.empty() && (live.size() > names_.size() || chance(0.5))) {
            host::Gauge& victim = *live[pick(long(live.size()))];
            attempt("killing " + victim.name(), [&] { host_.kill(victim); });
            ++kills_;
        }
        const std::string& name = names_[pick(long(names_.size()))];
        attempt("loading " + name, [&] { add_element_sources(host_.load(name), watch_.tokens); });
        ++loads_;
    }

    void render() {
        const bool night = chance(0.3);
        for (host::Gauge* gauge : host_.gauges()) {
            attempt("drawing " + gauge->name(), [&] { render(*gauge, night); });
        }
    }

    void render(const host::Gauge& gauge, bool night) {
        const host::render::Size size = renderer_.size(gauge);
        if (size.width <= 0 || size.height <= 0) return;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        cairo_t* cr = cairo_create(surface);
        renderer_.draw(cr, gauge, {.night = night});
        cairo_surface_flush(surface);
        if (const cairo_status_t s = cairo_status(cr); s != CAIRO_STATUS_SUCCESS) {
            fault("drawing " + gauge.name() + " left Cairo in error: " + cairo_status_to_string(s));
        }
        if (const cairo_status_t s = cairo_surface_status(surface); s != CAIRO_STATUS_SUCCESS) {
            fault("the picture of " + gauge.name() + " is in error: " + cairo_status_to_string(s));
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        ++renders_;
    }

    static long current_rss_kib() {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

    void report() const {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::cout << "soak: " << settings_.frames << " frames of " << names_.size() << " gauges (";
        for (std::size_t i = 0; i < names_.size(); ++i) std::cout << (i ? " " : "") << names_[i];
        std::cout << "), seed " << settings_.seed << ", " << watch_.tokens.size() << " tokens\n"
                  << "soak: " << renders_ << " pictures, " << mouse_events_ << " mouse events, " << loads_
                  << " loads, " << kills_ << " kills, " << host_.key_events().size() << " key events kept\n"
                  << "soak: " << faults_ << " faults\n"
                  << "soak: peak memory " << usage.ru_maxrss / 1024 << " MiB (resident "
                  << rss_at_tenth_ / 1024 << " MiB after a tenth of the frames, " << current_rss_kib() / 1024
                  << " MiB at the end)\n";
    }

    Settings settings_;
    std::vector<std::string> names_;
    host::Host host_;
    host::render::Renderer renderer_;
    TokenWatch watch_;
    std::mt19937_64 random_;
    double hostile_share_ = 0;
    long faults_ = 0;
    long renders_ = 0;
    long mouse_events_ = 0;
    long loads_ = 0;
    long kills_ = 0;
    long rss_at_tenth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse_arguments(argc, argv);
    Soak soak(settings);
    return soak.run();
}
