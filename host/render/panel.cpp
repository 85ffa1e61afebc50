#include "host/render/panel.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>

namespace host::render {

cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices) {
    struct Placed {
        const PanelWindow* window;
        const PanelGauge* entry;
        Gauge* gauge;
        Size size;
    };
    std::vector<Placed> placed;
    std::map<std::string, int> seen;
    std::vector<std::pair<int, int>> window_sizes;
    // Wide arithmetic: places and sizes each lie within the largest picture,
    // their sums need not.
    std::int64_t total_width = 1, total_height = 0;
    for (const PanelWindow& w : panel.windows) {
        std::int64_t width = w.width, height = w.height;
        for (const PanelGauge& g : w.gauges) {
            Gauge* gauge = host.find(g.name, ++seen[g.name]);
            if (gauge == nullptr) {
                const bool built = std::filesystem::exists(host.gauges_dir() / (g.name + ".gau"));
                notices << "panelhost: notice: " << panel.file.string() << ":" << g.line << ": " << g.name
                        << (built ? " is not loaded; skipped\n" : " is not built; skipped\n");
                continue;
            }
            const Size own = renderer.size(*gauge);
            const Size shown = g.width > 0 ? Size{g.width, g.height} : own;
            placed.push_back({&w, &g, gauge, own});
            if (w.width == 0) width = std::max<std::int64_t>(width, std::int64_t(g.x) + shown.width);
            if (w.height == 0) height = std::max<std::int64_t>(height, std::int64_t(g.y) + shown.height);
        }
        width = std::max<std::int64_t>(width, 1);
        height = std::max<std::int64_t>(height, 1);
        total_width = std::max(total_width, width);
        total_height += height;
        if (total_width > kMaxPictureSide || total_height > kMaxPictureSide ||
            total_width * total_height > kMaxPicturePixels) {
            throw HostError(panel.file.string() + ": the panel's picture would be larger than " +
                            std::to_string(kMaxPictureSide) + " pixels a side or " +
                            std::to_string(kMaxPicturePixels) + " pixels in all (" + w.section + " reaches " +
                            std::to_string(total_width) + " x " + std::to_string(total_height) + ")");
        }
        window_sizes.emplace_back(int(width), int(height));
    }

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(total_width), std::max(int(total_height), 1));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw HostError("cannot make a picture of " + panel.file.string());
    }
    cairo_t* cr = cairo_create(surface);
    int top = 0;
    for (std::size_t i = 0; i < panel.windows.size(); ++i) {
        const PanelWindow& w = panel.windows[i];
        const auto [width, height] = window_sizes[i];
        if (w.background) {
            cairo_rectangle(cr, 0, top, width, height);
            cairo_set_source_rgb(cr, (*w.background)[0] / 255.0, (*w.background)[1] / 255.0, (*w.background)[2] / 255.0);
            cairo_fill(cr);
        }
        for (const Placed& p : placed) {
            if (p.window != &w || p.size.width <= 0 || p.size.height <= 0) continue;
            cairo_save(cr);
            cairo_translate(cr, p.entry->x, top + p.entry->y);
            if (p.entry->width > 0) {
                cairo_scale(cr, double(p.entry->width) / p.size.width, double(p.entry->height) / p.size.height);
            }
            try {
                renderer.draw(cr, *p.gauge, options);
            } catch (...) {
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
                throw;
            }
            cairo_restore(cr);
        }
        top += height;
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw HostError("cannot draw " + panel.file.string() + ": " + cairo_status_to_string(status));
    }
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace host::render
