// panelhost: the panel host's command.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include <unistd.h>

#include "host/render/panel.h"
#include "host/render/renderer.h"
#endif

#if PANELHOST_WITH_SERVE
#include <pthread.h>
#include <signal.h>

#include "host/catalogue.h"
#include "host/serve/server.h"
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// How the command ends: 0 done, 1 a failure of what it was asked to do (a
// file or module it cannot read, a scenario that does not run, a picture it
// cannot write), 2 a command line it does not understand.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// A command line that the parser accepts but that still makes no sense.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parser's own messages, as one line that names the subcommand: the
// same form as the command's other errors.
std::string usage_message(const CLI::App* app, const CLI::Error& e) {
    std::string command = "panelhost";
    for (const CLI::App* sub : app->get_subcommands()) command += " " + sub->get_name();
    return "panelhost: " + std::string(e.what()) + " (see " + command + " --help)\n";
}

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

// Validators that read an argument the way the command will use it, so that
// a malformed one is a usage error before anything runs.
CLI::Validator token_setting() {
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            try {
                host::parse_token_setting(text);
                return {};
            } catch (const host::HostError& e) {
                return e.what();
            }
        },
        "");
}

std::optional<std::uint32_t> bitmap_id(const std::string& text) {
    try {
        std::size_t used = 0;
        const unsigned long v = std::stoul(text, &used, 0);
        if (used == text.size() && v <= 0xFFFFFFFFul && text.find('-') == std::string::npos) {
            return static_cast<std::uint32_t>(v);
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A PNG to a file, or to standard output for "-".
void write_picture(cairo_surface_t* picture, const std::string& output) {
    if (output != "-") {
        host::render::write_png(picture, output);
        return;
    }
    host::render::write_png(picture, stdout, "the picture to standard output");
}

// "frame N of M" on standard error while many frames run, when a person is
// watching it: only on a terminal, and only once the run has taken a while.
class Progress {
public:
    explicit Progress(long total) : total_(total), shown_(isatty(STDERR_FILENO) != 0) {}

    void show(long done) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        printed_ = true;
        std::fprintf(stderr, "\rpanelhost: frame %ld of %ld", done, total_);
        std::fflush(stderr);
    }
    void clear() {
        if (printed_) std::fputs("\r\033[K", stderr);
    }

private:
    long total_;
    bool shown_;
    bool printed_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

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
    if (request.gauge.empty() && request.panel.empty()) throw UsageError("render: name a gauge or --panel");
    // Refused before the frames run rather than after.
    if (request.output != "-") host::require_writable(request.output);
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
        // The painter names the placeholders it draws; the lines not drawn
        // at all are said here.
        std::cerr << host::not_drawn_notices(*config);
        std::ostringstream told_when_drawn;
        host::load_panel(panel, *config, told_when_drawn);
    } else {
        panel.load(request.gauge);
    }
    for (const auto& [token, value] : tokens) panel.sim().set(token, value);
    Progress progress(request.frames);
    for (long i = 0; i < request.frames; ++i) {
        panel.frame();
        progress.show(i + 1);
    }
    progress.clear();

    cairo_surface_t* picture = config ? host::render::draw_panel(renderer, panel, *config, options, std::cerr)
                                      : renderer.picture(*panel.gauges().front(), options);
    try {
        write_picture(picture, request.output);
    } catch (...) {
        cairo_surface_destroy(picture);
        throw;
    }
    cairo_surface_destroy(picture);
}

void bitmap(const std::filesystem::path& dir, const std::string& name, const std::string& id_text,
            const std::string& output) {
    const std::uint32_t id = *bitmap_id(id_text);
    if (output != "-") host::require_writable(output);
    host::Module module(dir, name, nullptr);
    host::render::ModuleImages images(module);
    cairo_surface_t* image = images.image(id);
    if (image == nullptr) throw host::HostError(name + " has no bitmap " + id_text);
    write_picture(image, output);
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
            picture = renderer.picture(*gauge, {shot.night});
        } else {
            picture = host::render::draw_panel(renderer, panel, host::read_panel(shot.panel), {shot.night}, std::cerr);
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

#if PANELHOST_WITH_SERVE
struct ServeRequest {
    std::string panel;
    std::string tokens_file;
    std::vector<std::string> panel_dirs;
    int port = 8018;
};

// Serves the live panel until SIGINT or SIGTERM, then stops cleanly: every
// gauge gets its PRE_KILL before the command exits.
void serve(const std::filesystem::path& dir, const ServeRequest& request) {
    host::TokenValues tokens;
    if (!request.tokens_file.empty()) {
        try {
            tokens = host::read_token_values(request.tokens_file);
        } catch (const host::HostError& e) {
            throw host::HostError(std::string("--tokens: ") + e.what());
        }
    }
    // The signals wait for this thread alone; every thread started from
    // here on inherits the mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // The page may switch to any aircraft beside the one flown, and to those
    // under the folders given. An aircraft keeps panel.cfg in its folder or
    // in the folder's panel folder.
    std::vector<std::filesystem::path> roots;
    std::filesystem::path aircraft = std::filesystem::absolute(request.panel).lexically_normal().parent_path();
    std::string folder = aircraft.filename().string();
    std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
    if (folder == "panel") aircraft = aircraft.parent_path();
    roots.push_back(aircraft.parent_path());
    for (const std::string& d : request.panel_dirs) {
        std::error_code ec;
        if (!std::filesystem::is_directory(d, ec)) throw UsageError("--panels: " + d + " is not a folder");
        roots.emplace_back(d);
    }
    host::serve::SessionOptions session{dir, request.panel, tokens, roots};
    session.state = request.tokens_file.empty() ? "none" : std::filesystem::path(request.tokens_file).stem().string();
    host::serve::Server server({std::move(session), request.port});
    const int port = server.start();
    std::cout << "Serving " << request.panel << " at http://127.0.0.1:" << port << "/ (Ctrl-C stops)" << std::endl;
    int signal = 0;
    sigwait(&stop_signals, &signal);
    const std::size_t killed = server.stop();
    std::cout << "Stopped: " << killed << " gauges killed" << std::endl;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    prepare_process();
#endif
    CLI::App app{"panelhost: loads gauge modules and drives them as the simulator's panel system would"};
    app.set_version_flag("--version", "panelhost " PANELHOST_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    app.failure_message(usage_message);
    // Every subcommand takes the options of panelhost itself (--gauges) after
    // its name too, and help shows every default.
    app.fallthrough();
    app.option_defaults()->always_capture_default();
    std::string gauges_dir;
    app.add_option("--gauges", gauges_dir, "Directory of the gauge modules")
        ->default_str(default_gauges_dir().string());

    std::string name;
    auto* describe = app.add_subcommand("describe", "Print a module's static records as one JSON object");
    describe->add_option("NAME", name, "Gauge name")->required();

    std::string scenario_file;
    auto* run = app.add_subcommand("run", "Run a scenario and print its trace as JSON Lines");
    run->add_option("SCENARIO", scenario_file, "Scenario file (JSON)")->required();

    std::string list_panel;
    auto* list = app.add_subcommand("list", "List the gauges found, with their size and tooltip, and what a panel places, misses, does not draw and does not use");
    list->add_option("--panel", list_panel, "A panel configuration (panel.cfg) to report on");

#if PANELHOST_WITH_RENDER
    RenderRequest request;
    auto* render_cmd = app.add_subcommand("render", "Draw a gauge, or a whole panel, to a PNG file");
    auto* gauge_opt = render_cmd->add_option("NAME", request.gauge, "Gauge name");
    auto* panel_opt = render_cmd->add_option("--panel", request.panel, "A panel configuration (panel.cfg) to draw");
    gauge_opt->excludes(panel_opt);
    render_cmd->add_option("--set", request.settings, "Set a token first (repeatable)")
        ->type_name("TOKEN=VALUE")
        ->default_str("")
        ->check(token_setting());
    render_cmd->add_option("--tokens", request.tokens_file, "Set the tokens of a JSON object {\"TOKEN\": VALUE}");
    render_cmd->add_option("--frames", request.frames, "Frames to run before drawing")
        ->type_name("N")
        ->check(CLI::Range(0L, 1000000L));
    render_cmd->add_flag("--night", request.night, "Panel lighting dimmed");
    render_cmd->add_option("-o,--output", request.output, "PNG file to write (- for standard output)")->required();

    std::string bitmap_id_text, bitmap_output;
    auto* bitmap_cmd = app.add_subcommand("bitmap", "Write one of a module's bitmap resources as PNG");
    bitmap_cmd->add_option("NAME", name, "Gauge name")->required();
    bitmap_cmd->add_option("ID", bitmap_id_text, "Bitmap id (0x1500 or 5376)")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& text) {
                return bitmap_id(text) ? std::string() : "\"" + text + "\" is not a number (write 0x1500 or 5376)";
            },
            ""));
    bitmap_cmd->add_option("-o,--output", bitmap_output, "PNG file to write (- for standard output)")->required();
#endif

#if PANELHOST_WITH_SERVE
    ServeRequest serve_request;
    auto* serve_cmd = app.add_subcommand("serve", "Serve the live panel to a browser on this machine");
    serve_cmd->add_option("--panel", serve_request.panel, "A panel configuration (panel.cfg) to fly")->required();
    serve_cmd->add_option("--tokens", serve_request.tokens_file, "Starting tokens, a JSON object {\"TOKEN\": VALUE}");
    serve_cmd->add_option("--panels", serve_request.panel_dirs,
                          "A folder of aircraft (each with a panel.cfg) the page may switch to (repeatable)")
        ->type_name("DIR");
    serve_cmd->add_option("--port", serve_request.port, "Port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535));

    host::catalogue::Request catalogue_request;
    auto* catalogue_cmd = app.add_subcommand(
        "catalogue", "Write the gauge catalogue: a Markdown page (README.md) with day, night and mouse-area pictures, and its plain-text summary (gauges.txt)");
    catalogue_cmd->add_option("--table", catalogue_request.table,
                              "The state each gauge is shown in (JSON; every gauge needs an entry)")
        ->required();
    catalogue_cmd->add_option("-o,--output", catalogue_request.output, "Folder to write the page and pictures into")
        ->required();
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // A word where a subcommand belongs is a subcommand the command
        // does not know; say which.
        if (app.get_subcommands().empty()) {
            const std::vector<std::string> words = app.remaining();
            if (!words.empty()) {
                const bool option = words.front().size() > 1 && words.front()[0] == '-';
                std::cerr << "panelhost: unknown " << (option ? "option" : "subcommand") << " \"" << words.front()
                          << "\" (see panelhost --help)\n";
                return kUsage;
            }
        }
        app.exit(e);
        return kUsage;
    }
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
            if ((request.output == "-") && isatty(STDOUT_FILENO)) {
                throw UsageError("render: not writing a PNG to a terminal (redirect standard output)");
            }
            render(dir, request);
        } else if (*bitmap_cmd) {
            if ((bitmap_output == "-") && isatty(STDOUT_FILENO)) {
                throw UsageError("bitmap: not writing a PNG to a terminal (redirect standard output)");
            }
            bitmap(dir, name, bitmap_id_text, bitmap_output);
        }
#endif
#if PANELHOST_WITH_SERVE
        else if (*serve_cmd) {
            serve(dir, serve_request);
        } else if (*catalogue_cmd) {
            catalogue_request.gauges_dir = dir;
            host::catalogue::write(catalogue_request);
        }
#endif
    } catch (const UsageError& e) {
        std::cerr << "panelhost: " << e.what() << '\n';
        return kUsage;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "panelhost: " << e.what() << '\n';
        return kFailure;
    }
    return 0;
}
