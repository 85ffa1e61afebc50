// Pictures of whole panels.
#pragma once

#include <cairo.h>

#include <iosfwd>

#include "host/host.h"
#include "host/panel_config.h"
#include "host/render/renderer.h"

namespace host::render {

// The side of the placeholder for a gauge that is not drawn when its line
// gives no size.
inline constexpr int kPlaceholderSize = 160;

// Draws the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. Under the
// gauges, a window's background colour and its bitmap (file=). A gauge that
// is not live is drawn as a dim placeholder labelled with its name, of the
// size its line gives (kPlaceholderSize square without one), with a one-line
// notice. Throws HostError when a window's bitmap is missing or unreadable.
cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices);

}  // namespace host::render
