// panelhost: the panel host's command.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "host/describe.h"
#include "host/host.h"
#include "host/scenario.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"panelhost: loads gauge modules, runs and describes them as the simulator's panel system would"};
    app.require_subcommand(1);
    std::string gauges_dir;
    app.add_option("--gauges", gauges_dir, "Directory of the gauge modules (default: ../gauges beside this program)");

    std::string name;
    auto* describe = app.add_subcommand("describe", "Print a module's static records as one JSON object");
    describe->add_option("NAME", name, "Gauge name")->required();

    std::string scenario_file;
    auto* run = app.add_subcommand("run", "Run a scenario and print its trace as JSON Lines");
    run->add_option("SCENARIO", scenario_file, "Scenario file (JSON)")->required();

    CLI11_PARSE(app, argc, argv);
    const std::filesystem::path dir = gauges_dir.empty() ? default_gauges_dir() : std::filesystem::path(gauges_dir);

    try {
        if (*describe) {
            host::Module module(dir, name, nullptr);
            std::cout << host::dump(host::describe(module)) << '\n';
        } else if (*run) {
            const host::Scenario scenario = host::read_scenario(scenario_file, dir);
            host::Host panel(dir);
            host::run_scenario(scenario, panel, std::cout);
        }
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "panelhost: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
