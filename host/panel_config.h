// Panel configurations in the simulator's panel.cfg format.
//
//   [Window00]
//   size_mm=1024,768           the window's size in panel pixels
//   background_color=40,42,46  optional; transparent without it
//   gauge00=Torvane_EICAS, 10, 10, 660, 484
//   gauge01=Torvane_Utils!Torvane_Utils, 10, 500
//
// A gauge line names the gauge (optionally Module!Gauge), its top-left
// corner, and optionally the size it is drawn at (its own size without).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// The largest side of a picture the host draws, a panel's or a gauge's, in
// pixels; a panel's windows and places lie within it.
inline constexpr int kMaxPictureSide = 16384;
// The most pixels of one picture (256 MiB at four bytes a pixel).
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

struct PanelGauge {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;   // 0: the gauge's own size
    int height = 0;
    int line = 0;    // in the file, for messages
};

struct PanelWindow {
    std::string section;  // "Window00"
    int width = 0;        // 0: as far as its gauges reach
    int height = 0;
    std::optional<std::array<int, 3>> background;
    std::vector<PanelGauge> gauges;
};

struct Panel {
    std::filesystem::path file;
    std::vector<PanelWindow> windows;
};

// Reads a panel configuration; throws HostError naming the file and line of
// anything it cannot read.
Panel read_panel(const std::filesystem::path& file);

// Loads the panel's gauges that are built into the host, as one set in the
// panel's order; a gauge that is not built is skipped with a one-line notice.
void load_panel(Host& host, const Panel& panel, std::ostream& notices);

}  // namespace host
