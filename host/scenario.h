// Scripted scenarios: a JSON file naming the gauges to load and the steps to
// take, run through the host while every record it produces is printed as a
// line of JSON (host/trace.h). Reading and checking is scenario_parse.cpp,
// running scenario_run.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/host.h"
#include "host/json.h"
#include "host/token_values.h"
#include "host/trace.h"

namespace host {

namespace step {
struct Set {
    TokenValues values;
};
struct Frames {
    long count;
};
struct Service {
    std::string gauge;
    int instance;
    SINT32 id;
};
struct Mouse {
    std::string gauge;
    int instance;
    MouseKind kind;
    PIXPOINT at;
    std::vector<PIXPOINT> then;
};
// A drag spread over steps: it begins at a point, moves a step at a time
// (frames may run between) and ends, as a held pointer does.
struct Drag {
    enum class Phase { Begin, Move, End };
    std::string gauge;
    int instance;
    Phase phase;
    PIXPOINT at;  // not for End
};
struct Load {
    std::string gauge;
};
struct Kill {
    std::string gauge;
    std::optional<int> instance;  // the newest live instance when absent
};
struct ModelSwitch {
    bool on;
};
struct ProbeSound {};
struct ProbeNamed {
    std::string name;
};
// A picture of one gauge instance, or of a panel configuration's gauges.
struct Snapshot {
    std::string gauge;  // empty for a panel
    int instance = 1;
    std::filesystem::path panel;
    std::filesystem::path png;
    bool night = false;  // panel lighting dimmed
};
}  // namespace step

using Step = std::variant<step::Set, step::Frames, step::Service, step::Mouse, step::Drag, step::Load, step::Kill,
                          step::ModelSwitch, step::ProbeSound, step::ProbeNamed, step::Snapshot>;

struct Scenario {
    std::vector<std::string> gauges;
    std::vector<Step> steps;
};

// Reads and checks a whole scenario before anything runs: its shape, every
// step, every gauge named (each must load as a module from `gauges_dir`) and
// every instance a step refers to. Throws HostError with one clear line.
Scenario parse_scenario(const Json& document, const std::filesystem::path& gauges_dir);
Scenario read_scenario(const std::filesystem::path& file, const std::filesystem::path& gauges_dir);

// Throws HostError (naming the file) unless a file can be written at `file`:
// its folder exists and takes new files, and it is not itself a folder. Files
// the host writes are checked with it before anything runs.
void require_writable(const std::filesystem::path& file);

// Takes the pictures of snapshot steps; the renderer provides it.
using SnapshotTaker = std::function<void(Host&, const step::Snapshot&)>;

// Runs a checked scenario, printing one JSON line per record to `out`.
// Snapshot steps need a taker; without one they are refused.
void run_scenario(const Scenario& scenario, Host& host, std::ostream& out, const SnapshotTaker& snapshot = {});

}  // namespace host
