// panelhost: the panel host's command.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "host/catalog.h"
#include "host/describe.h"
#include "host/host.h"
#include "host/panel_config.h"
#include "host/scenario.h"
#include "host/token_values.h"

#if PANELHOST_WITH_RENDER
#include "host/render/panel.h"
#include "host/render/renderer.h"
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// What Linux gives a process and Windows does not, set up first: output
// written as bytes (no "\r\n" for "\n"), so that traces compare byte for
// byte; and sound-library call counts that start at 0 in this process (the
// stand-in GaugeSound keeps them in the environment, which a parent hands on).
void prepare_process() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    for (const char* name : {"GAUGESOUND_CALLS_GaugePlaySound", "GAUGESOUND_CALLS_GaugeStopSound",
                             "GAUGESOUND_CALLS_TerminateSounds"}) {
        SetEnvironmentVariableA(name, nullptr);
    }
}
#endif

// Modules live in ../gauges beside the directory of this program.
std::filesystem::path default_gauges_dir() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::filesystem::path self(std::string(path, n));
#else
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
    return self.parent_path().parent_path() / "gauges";
}

#if PANELHOST_WITH_RENDER

struct RenderRequest {
    std::string gauge;
    std::string panel;
    std::vector<std::string> settings;
    std::string tokens_file;
    long frames = 1;
    bool night = false;
    std::string output;
};

void render(const std::filesystem::path& dir, const RenderRequest& request) {
    host::TokenValues tokens;
    if (!request.tokens_file.empty()) {
        try {
            tokens = host::read_token_values(request.tokens_file);
        } catch (const host::HostError& e) {
            throw host::HostError(std::string("--tokens: ") + e.what());
        }
    }
    for (const std::string& s : request.settings) {
        try {
            tokens.push_back(host::parse_token_setting(s));
        } catch (const host::HostError& e) {
            throw host::HostError(std::string("--set: ") + e.what());
        }
    }

    host::Host panel(dir);
    host::render::Renderer renderer;
    const host::render::Options options{request.night};
    std::optional<host::Panel> config;
    if (!request.panel.empty()) {
        config = host::read_panel(request.panel);
        std::ostringstream told_when_drawn;  // the picture names what it skips
        host::load_panel(panel, *config, told_when_drawn);
    } else {
        panel.load(request.gauge);
    }
    for (const auto& [token, value] : tokens) panel.sim().set(token, value);
    for (long i = 0; i < request.frames; ++i) panel.frame();

    cairo_surface_t* picture = config ? host::render::draw_panel(renderer, panel, *config, options, std::cerr)
                                      : renderer.picture(*panel.gauges().front(), options);
    try {
        host::render::write_png(picture, request.output);
    } catch (...) {
        cairo_surface_destroy(picture);
        throw;
    }
    cairo_surface_destroy(picture);
}

void bitmap(const std::filesystem::path& dir, const std::string& name, const std::string& id_text,
            const std::string& output) {
    std::uint32_t id = 0;
    try {
        std::size_t used = 0;
        const unsigned long v = std::stoul(id_text, &used, 0);
        if (used != id_text.size() || v > 0xFFFFFFFFul) throw std::invalid_argument(id_text);
        id = static_cast<std::uint32_t>(v);
    } catch (const std::exception&) {
        throw host::HostError("bitmap id \"" + id_text + "\" is not a number (write 0x1500 or 5376)");
    }
    host::Module module(dir, name, nullptr);
    host::render::ModuleImages images(module);
    cairo_surface_t* image = images.image(id);
    if (image == nullptr) throw host::HostError(name + " has no bitmap " + id_text);
    host::render::write_png(image, output);
}

// Snapshot steps of a scenario: a gauge instance or a panel of live gauges.
host::SnapshotTaker snapshot_taker(host::render::Renderer& renderer) {
    return [&renderer](host::Host& panel, const host::step::Snapshot& shot) {
        cairo_surface_t* picture = nullptr;
        if (!shot.gauge.empty()) {
            host::Gauge* gauge = panel.find(shot.gauge, shot.instance);
            if (gauge == nullptr) {
                throw host::HostError("no live instance " + std::to_string(shot.instance) + " of " + shot.gauge);
            }
            picture = renderer.picture(*gauge);
        } else {
            picture = host::render::draw_panel(renderer, panel, host::read_panel(shot.panel), {}, std::cerr);
        }
        try {
            host::render::write_png(picture, shot.png);
        } catch (...) {
            cairo_surface_destroy(picture);
            throw;
        }
        cairo_surface_destroy(picture);
    };
}

#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    prepare_process();
#endif
    CLI::App app{"panelhost: loads gauge modules and drives them as the simulator's panel system would"};
    app.require_subcommand(1);
    std::string gauges_dir;
    app.add_option("--gauges", gauges_dir, "Directory of the gauge modules (default: ../gauges beside this program)");

    std::string name;
    auto* describe = app.add_subcommand("describe", "Print a module's static records as one JSON object");
    describe->add_option("NAME", name, "Gauge name")->required();

    std::string scenario_file;
    auto* run = app.add_subcommand("run", "Run a scenario and print its trace as JSON Lines");
    run->add_option("SCENARIO", scenario_file, "Scenario file (JSON)")->required();

    std::string list_panel;
    auto* list = app.add_subcommand("list", "List the gauges found, with their size and tooltip, and a panel's missing ones");
    list->add_option("--panel", list_panel, "A panel configuration (panel.cfg) whose missing gauges to name");

#if PANELHOST_WITH_RENDER
    RenderRequest request;
    auto* render_cmd = app.add_subcommand("render", "Draw a gauge, or a whole panel, to a PNG file");
    auto* gauge_opt = render_cmd->add_option("NAME", request.gauge, "Gauge name");
    auto* panel_opt = render_cmd->add_option("--panel", request.panel, "A panel configuration (panel.cfg) to draw");
    gauge_opt->excludes(panel_opt);
    render_cmd->add_option("--set", request.settings, "Set a token first: TOKEN=VALUE (repeatable)");
    render_cmd->add_option("--tokens", request.tokens_file, "Set the tokens of a JSON object {\"TOKEN\": VALUE}");
    render_cmd->add_option("--frames", request.frames, "Frames to run before drawing")
        ->check(CLI::Range(0L, 1000000L));
    render_cmd->add_flag("--night", request.night, "Panel lighting dimmed");
    render_cmd->add_option("-o,--output", request.output, "PNG file to write")->required();

    std::string bitmap_id, bitmap_output;
    auto* bitmap_cmd = app.add_subcommand("bitmap", "Write one of a module's bitmap resources as PNG");
    bitmap_cmd->add_option("NAME", name, "Gauge name")->required();
    bitmap_cmd->add_option("ID", bitmap_id, "Bitmap id (0x1500 or 5376)")->required();
    bitmap_cmd->add_option("-o,--output", bitmap_output, "PNG file to write")->required();
#endif

    CLI11_PARSE(app, argc, argv);
    const std::filesystem::path dir = gauges_dir.empty() ? default_gauges_dir() : std::filesystem::path(gauges_dir);

    try {
        if (*describe) {
            host::Module module(dir, name, nullptr);
            std::cout << host::dump(host::describe(module)) << '\n';
        } else if (*list) {
            const std::optional<host::Panel> panel =
                list_panel.empty() ? std::nullopt : std::optional(host::read_panel(list_panel));
            host::print_list(std::cout, dir, panel ? &*panel : nullptr);
        } else if (*run) {
            const host::Scenario scenario = host::read_scenario(scenario_file, dir);
            host::Host panel(dir);
#if PANELHOST_WITH_RENDER
            host::render::Renderer renderer;
            host::run_scenario(scenario, panel, std::cout, snapshot_taker(renderer));
#else
            host::run_scenario(scenario, panel, std::cout);
#endif
        }
#if PANELHOST_WITH_RENDER
        else if (*render_cmd) {
            if (request.gauge.empty() && request.panel.empty()) throw host::HostError("render: name a gauge or --panel");
            render(dir, request);
        } else if (*bitmap_cmd) {
            bitmap(dir, name, bitmap_id, bitmap_output);
        }
#endif
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "panelhost: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
