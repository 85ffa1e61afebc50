// Panel configurations in the simulator's panel.cfg format.
//
//   [Window00]
//   size_mm=1024,768           the window's size in panel pixels (a width alone: the
//                              height the bitmap's proportions give, or the gauges' reach)
//   file=panel.bmp             optional; a BMP beside panel.cfg, drawn under the gauges
//   file_1024=panel_1024.bmp   optional; drawn instead of file= when both are given
//   background_color=40,42,46  optional; transparent without it
//   gauge00=Torvane_EICAS!Torvane_EICAS, 10, 10, 660, 484
//   gauge01=Torvane_Utils, 10, 500
//   gauge02=Module!Gauge, 10, 150, 385, 85, mode=1
//   gauge03=Torvane_Utils, 10, 600, 273  half size: the height keeps the proportions
//
// A gauge line names the module file and the gauge in it (Module!Gauge; a
// name alone is both), its top-left corner, and optionally the size it is
// drawn at (its own size without; a width alone scales both sides alike, as
// the simulator does); after the size, the rest of the line is the gauge's
// parameter text, kept as written. Module files are found in the
// gauges directory without regard to case, as the simulator's file system
// finds them.
//
// Which lines are drawn follows the simulator: a window's gauges are read by
// number, gauge00, gauge01, ..., and the reading stops at the first number
// missing; a number given twice draws its first line. So a line past a gap,
// a repeated number, a key the simulator never asks for (gauge5 for gauge05)
// and every gauge of a [VCockpitNN] section (drawn on the 3D cockpit, which
// this host does not show) are not drawn, and each is reported with its line
// and why. Keys and sections the host does not use (position, visible,
// [Views], ...) are listed once each.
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
    int height = 0;  // 0 with a width: scaled as the width is
    int line = 0;    // in the file, for messages
    std::string key;        // as written: "gauge00"
    std::string parameter;  // the text after the size; empty: none
};

// A gauge line the host does not draw.
struct NotDrawn {
    int line = 0;
    std::string key;      // as written: "gauge100"
    std::string section;  // as written: "Window00"
    std::string why;      // one clause: "gauge02 is missing, and the simulator stops reading at the first gap"
};

// A key or section the host does not use, once, with every line it is on.
struct NotUsed {
    std::string name;  // a key as first written ("position"), or a section in brackets ("[Views]")
    std::vector<int> lines;
};

struct PanelWindow {
    std::string section;  // "Window00"
    int width = 0;        // 0: as far as its gauges reach
    int height = 0;
    std::optional<std::array<int, 3>> background;
    std::filesystem::path file;  // the background bitmap (file= or file_1024=), beside panel.cfg; empty: none
    bool file_1024 = false;      // `file` came from file_1024=
    std::vector<PanelGauge> gauges;
};

struct Panel {
    std::filesystem::path file;
    std::vector<PanelWindow> windows;
    std::vector<NotDrawn> not_drawn;  // in file order
    std::vector<NotUsed> not_used;    // in the order first met
};

// The notices for the lines not drawn, one line each, as load_panel gives them.
std::string not_drawn_notices(const Panel& panel);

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
// panel's order, after a notice for each line not drawn; a gauge that is not
// built gets a one-line notice (the painter draws a placeholder in its place).
void load_panel(Host& host, const Panel& panel, std::ostream& notices);

// The one-line notice for a gauge line drawn as a placeholder: its module is
// not built, does not declare the gauge, or is not loaded.
std::string missing_notice(const std::filesystem::path& gauges_dir, const Panel& panel, const PanelGauge& line);

}  // namespace host
