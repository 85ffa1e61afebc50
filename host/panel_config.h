// Panel configurations in the simulator's panel.cfg format.
//
//   [Window00]
//   size_mm=1024,768           the window's size in panel pixels
//   file=panel.bmp             optional; a BMP beside panel.cfg, drawn under the gauges
//   background_color=40,42,46  optional; transparent without it
//   gauge00=Torvane_EICAS!Torvane_EICAS, 10, 10, 660, 484
//   gauge01=Torvane_Utils, 10, 500
//
// A gauge line names the module file and the gauge in it (Module!Gauge; a
// name alone is both), its top-left corner, and optionally the size it is
// drawn at (its own size without). Module files are found in the gauges
// directory without regard to case, as the simulator's file system finds them.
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
// The longest panel configuration read; real ones are a few kilobytes.
inline constexpr std::size_t kMaxPanelFileBytes = 4u << 20;
// The most pixels of one picture (256 MiB at four bytes a pixel).
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

struct PanelGauge {
    std::string module;  // the module file's name, as written
    std::string gauge;   // the gauge in it, as written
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
    std::filesystem::path file;  // the background bitmap (file=), beside panel.cfg; empty: none
    std::vector<PanelGauge> gauges;
};

struct Panel {
    std::filesystem::path file;
    std::vector<PanelWindow> windows;
};

// Reads a panel configuration; throws HostError naming the file and line of
// anything it cannot read.
Panel read_panel(const std::filesystem::path& file);

// The name the host loads a gauge line's module by: the stem of the module
// file in `gauges_dir` whose name matches "<module>.gau" without regard to
// case (an exact match first), when it holds the line's gauge. Empty when
// there is no such file, or when the module does not declare that gauge
// (each of our modules declares the one gauge its file is named after).
std::optional<std::string> find_module(const std::filesystem::path& gauges_dir, const PanelGauge& line);

// Loads the panel's gauges that are built into the host, as one set in the
// panel's order; a gauge that is not built is skipped with a one-line notice.
void load_panel(Host& host, const Panel& panel, std::ostream& notices);

// The one-line notice for a gauge line that is not drawn: its module is not
// built, does not declare the gauge, or is not loaded.
std::string missing_notice(const std::filesystem::path& gauges_dir, const Panel& panel, const PanelGauge& line);

}  // namespace host
