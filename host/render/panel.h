// Pictures of whole panels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/panel_config.h"
#include "host/render/renderer.h"

namespace host::render {

// The side of the placeholder for a gauge that is not drawn when its line
// gives no size.
inline constexpr int kPlaceholderSize = 160;

// Where each gauge line of a panel lies in the panel's picture.
struct Placement {
    std::size_t window;       // index in Panel::windows
    const PanelGauge* entry;  // its line
    Gauge* gauge;             // null: not drawn, a placeholder in its place
    Size size;                // the gauge's own size; a placeholder's as shown
    int x, y;                 // its top left in the panel's picture (windows stacked)
    double scale_x, scale_y;  // how much larger it is shown than its own size
    int shown_width() const;   // its size as shown, at least 0
    int shown_height() const;
};

struct PanelLayout {
    std::vector<Placement> placements;  // in drawing order
    struct Window {
        int top, width, height;
    };
    std::vector<Window> windows;  // in the picture, one below the other
    int width = 1, height = 1;    // of the whole picture
};

// Lays out the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. Missing
// gauges are reported to `notices`, a line each. Throws HostError when the
// picture would be larger than the renderer draws, or a window's bitmap is
// missing or unreadable (`backgrounds`, when given, receives the decoded
// window bitmaps, null where a window has none; the caller owns them).
PanelLayout layout_panel(Renderer& renderer, Host& host, const Panel& panel, std::ostream& notices,
                         std::vector<cairo_surface_t*>* backgrounds = nullptr);

// A point of the panel's picture inside a live gauge.
struct PanelHit {
    std::size_t placement;  // index in PanelLayout::placements
    Gauge* gauge;
    PIXPOINT at;  // in the gauge's own pixels
};

// The live gauge drawn on top at panel pixel (x, y), and the point of it
// there, or nothing where no live gauge is. A gauge shown scaled takes the
// point back to its own pixels; a gauge's overhang takes no mouse.
std::optional<PanelHit> gauge_at(const PanelLayout& layout, int x, int y);

// Draws the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. Under the
// gauges, a window's background colour and its bitmap (file=). A gauge that
// is not live is drawn as a dim placeholder labelled with its name, of the
// size its line gives (kPlaceholderSize square without one), with a one-line
// notice. Throws HostError when a window's bitmap is missing or unreadable.
cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices);

}  // namespace host::render
