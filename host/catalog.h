// What a gauges directory holds, and which of a panel's gauges it lacks:
// `panelhost list`.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/panel_config.h"

namespace host {

struct GaugeInfo {
    std::string name;      // the module file's name without ".gau", also its gauge's
    std::string tooltip;   // the first tooltip of its mouse list; empty: none
    int width = 0;         // its background bitmap's size; 0: none
    int height = 0;
    std::string error;     // why the host cannot load it as a gauge module; empty: it can
};

// Every "*.gau" file in the directory, in name order, looked at without
// calling into it.
std::vector<GaugeInfo> list_gauges(const std::filesystem::path& gauges_dir);

struct MissingGauge {
    PanelGauge line;
    std::string reason;  // "not built", or "the module declares no gauge <name>"
};

// The panel's gauge lines that the directory cannot supply, in file order.
std::vector<MissingGauge> missing_gauges(const std::filesystem::path& gauges_dir, const Panel& panel);

// The listing: the directory's gauges with their descriptions, then, given a
// panel, its gauges that are missing.
void print_list(std::ostream& out, const std::filesystem::path& gauges_dir, const Panel* panel);

}  // namespace host
