#include "host/render/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include "host/resources.h"

namespace host::render {

namespace {

// A window's background bitmap (file=) as a picture; pure black is
// transparent, as in the gauges' own bitmaps.
cairo_surface_t* background_picture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError("cannot read the panel bitmap " + file.string());
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return image_surface(decode_bmp_file(bytes));
    } catch (const HostError& e) {
        throw HostError("the panel bitmap " + file.string() + " is not a bitmap the host reads: " + e.what());
    }
}

// A gauge that is not drawn, in its place: a dim plate with a dashed edge
// and its name, so that a picture says what it lacks.
void draw_placeholder(cairo_t* cr, const std::string& name, double width, double height, const Options& options) {
    const double k = options.night ? kNightIntensity : 1.0;  // it dims with the panel
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.5 * k, 0.52 * k, 0.56 * k, 0.10);
    cairo_paint(cr);
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 0.62 * k, 0.64 * k, 0.68 * k, 0.45);
    cairo_stroke(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const auto centred = [&](const std::string& text, double size, double y) {
        cairo_set_font_size(cr, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        if (e.width > width - 8) {  // a narrow plate: the text shrinks to fit
            size *= (width - 8) / e.width;
            cairo_set_font_size(cr, size);
            cairo_text_extents(cr, text.c_str(), &e);
        }
        cairo_move_to(cr, (width - e.width) / 2 - e.x_bearing, y);
        cairo_show_text(cr, text.c_str());
    };
    const double size = std::clamp(std::min(width, height) / 12, 8.0, 16.0);
    cairo_set_source_rgba(cr, 0.75 * k, 0.77 * k, 0.80 * k, 0.75);
    centred(name, size, height / 2);
    cairo_set_source_rgba(cr, 0.75 * k, 0.77 * k, 0.80 * k, 0.5);
    centred("not built", size * 0.8, height / 2 + size * 1.4);
    cairo_restore(cr);
}

// What the panel lighting leaves of a colour channel.
double lit(int channel, const Options& options) {
    return (options.night ? kNightIntensity : 1.0) * channel / 255.0;
}

}  // namespace

int Placement::shown_width() const {
    return std::max(0, int(std::lround(size.width * scale_x)));
}
int Placement::shown_height() const {
    return std::max(0, int(std::lround(size.height * scale_y)));
}

PanelLayout layout_panel(Renderer& renderer, Host& host, const Panel& panel, std::ostream& notices,
                         std::vector<cairo_surface_t*>* backgrounds) {
    PanelLayout layout;
    std::map<std::string, int> seen;
    std::vector<cairo_surface_t*> pictures;
    struct Release {
        std::vector<cairo_surface_t*>& surfaces;
        bool keep = false;
        ~Release() {
            if (keep) return;
            for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
        }
    } release{pictures};

    // Wide arithmetic: places and sizes each lie within the largest picture,
    // their sums need not.
    std::int64_t total_width = 1, total_height = 0;
    for (std::size_t i = 0; i < panel.windows.size(); ++i) {
        const PanelWindow& w = panel.windows[i];
        std::int64_t width = w.width, height = w.height;
        cairo_surface_t* background = w.file.empty() ? nullptr : background_picture(w.file);
        pictures.push_back(background);
        if (background != nullptr) {
            // Without a size of its own the window is its bitmap's.
            if (w.width == 0) width = std::max<std::int64_t>(width, cairo_image_surface_get_width(background));
            if (w.height == 0) height = std::max<std::int64_t>(height, cairo_image_surface_get_height(background));
        }
        const std::size_t first = layout.placements.size();
        for (const PanelGauge& g : w.gauges) {
            const std::optional<std::string> module = find_module(host.gauges_dir(), g);
            Gauge* gauge = module ? host.find(*module, ++seen[*module]) : nullptr;
            Size own = gauge ? renderer.size(*gauge) : Size{kPlaceholderSize, kPlaceholderSize};
            if (gauge == nullptr) {
                notices << missing_notice(host.gauges_dir(), panel, g);
                if (g.width > 0) own = {g.width, g.height};
            }
            const bool scaled = gauge != nullptr && g.width > 0 && own.width > 0 && own.height > 0;
            const double sx = scaled ? double(g.width) / own.width : 1;
            const double sy = scaled ? double(g.height) / own.height : 1;
            layout.placements.push_back({i, &g, gauge, own, g.x, g.y, sx, sy});
            if (own.width <= 0 || own.height <= 0) continue;
            // A window without a size reaches as far as its gauges draw,
            // overhang included, at the size each is shown.
            const Bounds reach = gauge != nullptr ? renderer.bounds(*gauge) : Bounds{0, 0, own.width, own.height};
            if (w.width == 0) {
                width = std::max<std::int64_t>(width, g.x + std::int64_t(std::ceil((reach.x + reach.width) * sx)));
            }
            if (w.height == 0) {
                height = std::max<std::int64_t>(height, g.y + std::int64_t(std::ceil((reach.y + reach.height) * sy)));
            }
        }
        width = std::max<std::int64_t>(width, 1);
        height = std::max<std::int64_t>(height, 1);
        for (std::size_t k = first; k < layout.placements.size(); ++k) layout.placements[k].y += int(total_height);
        layout.windows.push_back({int(total_height), int(width), int(height)});
        total_width = std::max(total_width, width);
        total_height += height;
        if (total_width > kMaxPictureSide || total_height > kMaxPictureSide ||
            total_width * total_height > kMaxPicturePixels) {
            throw HostError(panel.file.string() + ": the panel's picture would be larger than " +
                            std::to_string(kMaxPictureSide) + " pixels a side or " +
                            std::to_string(kMaxPicturePixels) + " pixels in all (" + w.section + " reaches " +
                            std::to_string(total_width) + " x " + std::to_string(total_height) + ")");
        }
    }
    layout.width = int(total_width);
    layout.height = std::max(int(total_height), 1);
    if (backgrounds != nullptr) {
        *backgrounds = pictures;
        release.keep = true;
    }
    return layout;
}

std::optional<PanelHit> gauge_at(const PanelLayout& layout, int x, int y) {
    for (std::size_t i = layout.placements.size(); i-- > 0;) {
        const Placement& p = layout.placements[i];
        if (p.gauge == nullptr) continue;
        const std::int64_t dx = std::int64_t(x) - p.x, dy = std::int64_t(y) - p.y;
        if (dx < 0 || dy < 0 || dx >= p.shown_width() || dy >= p.shown_height()) continue;
        // The window clips what lies below its edge.
        const PanelLayout::Window& w = layout.windows[p.window];
        if (x >= w.width || y >= w.top + w.height) continue;
        const auto own = [](std::int64_t d, double scale, int side) {
            return std::clamp<std::int64_t>(std::int64_t(std::floor(double(d) / scale)), 0, side - 1);
        };
        return PanelHit{i, p.gauge,
                        PIXPOINT{SINT32(own(dx, p.scale_x, p.size.width)), SINT32(own(dy, p.scale_y, p.size.height))}};
    }
    return std::nullopt;
}

cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices) {
    std::vector<cairo_surface_t*> backgrounds;
    const PanelLayout layout = layout_panel(renderer, host, panel, notices, &backgrounds);
    struct Release {
        std::vector<cairo_surface_t*>& surfaces;
        ~Release() {
            for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
        }
    } release{backgrounds};

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw HostError("cannot make a picture of " + panel.file.string());
    }
    cairo_t* cr = cairo_create(surface);
    for (std::size_t i = 0; i < panel.windows.size(); ++i) {
        const PanelWindow& w = panel.windows[i];
        const auto [top, width, height] = layout.windows[i];
        // A gauge draws over its neighbours where it reaches beyond its
        // background, but not beyond its window.
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, width, height);
        cairo_clip(cr);
        if (w.background) {
            // The window's ground is the panel's, and dims with its lighting.
            cairo_set_source_rgb(cr, lit((*w.background)[0], options), lit((*w.background)[1], options),
                                 lit((*w.background)[2], options));
            cairo_paint(cr);
        }
        if (cairo_surface_t* background = backgrounds[i]) {
            // The bitmap fills a window of a given size, as the simulator
            // stretches it to the window; it dims with the panel, as the
            // gauges do.
            cairo_save(cr);
            cairo_translate(cr, 0, top);
            if (w.width > 0) cairo_scale(cr, double(width) / cairo_image_surface_get_width(background), 1);
            if (w.height > 0) cairo_scale(cr, 1, double(height) / cairo_image_surface_get_height(background));
            cairo_push_group(cr);
            cairo_set_source_surface(cr, background, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);  // sharp edges when stretched
            cairo_paint(cr);
            if (options.night) {
                cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
                cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - kNightIntensity);
                cairo_paint(cr);
            }
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        for (const Placement& p : layout.placements) {
            if (p.window != i || p.size.width <= 0 || p.size.height <= 0) continue;
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            if (p.gauge == nullptr) {
                draw_placeholder(cr, p.entry->module, p.size.width, p.size.height, options);
                cairo_restore(cr);
                continue;
            }
            cairo_scale(cr, p.scale_x, p.scale_y);
            try {
                renderer.draw(cr, *p.gauge, options);
            } catch (...) {
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
                throw;
            }
            cairo_restore(cr);
        }
        cairo_restore(cr);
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
