// Pictures of whole panels.
#pragma once

#include <cairo.h>

#include <iosfwd>

#include "host/host.h"
#include "host/panel_config.h"
#include "host/render/renderer.h"

namespace host::render {

// Draws the panel's windows, one below the other, from the gauges live in
// the host: a gauge's k-th line in the panel is its instance k. A gauge
// that is not live is skipped with a one-line notice.
cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices);

}  // namespace host::render
