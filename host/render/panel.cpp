#include "host/render/panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <cstring>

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

namespace {

// The module and instance each gauge line shows: a gauge's k-th line in the
// panel is its instance k. Looked up in the file system, once.
void match_lines(const Host& host, const Panel& panel, std::vector<std::optional<std::string>>& modules,
                 std::vector<int>& instances) {
    std::map<std::string, int> seen;
    for (const PanelWindow& w : panel.windows) {
        for (const PanelGauge& g : w.gauges) {
            modules.push_back(find_module(host.gauges_dir(), g));
            instances.push_back(modules.back() ? ++seen[*modules.back()] : 0);
        }
    }
}

// The windows' bitmaps, decoded; the caller owns them.
std::vector<cairo_surface_t*> decode_backgrounds(const Panel& panel) {
    std::vector<cairo_surface_t*> pictures;
    try {
        for (const PanelWindow& w : panel.windows) {
            pictures.push_back(w.file.empty() ? nullptr : background_picture(w.file));
        }
    } catch (...) {
        for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
        throw;
    }
    return pictures;
}

PanelLayout lay_out(Renderer& renderer, Host& host, const Panel& panel,
                    const std::vector<std::optional<std::string>>& modules, const std::vector<int>& instances,
                    const std::vector<cairo_surface_t*>& backgrounds, std::ostream* notices) {
    PanelLayout layout;
    // Wide arithmetic: places and sizes each lie within the largest picture,
    // their sums need not.
    std::int64_t total_width = 1, total_height = 0;
    std::size_t line = 0;
    for (std::size_t i = 0; i < panel.windows.size(); ++i) {
        const PanelWindow& w = panel.windows[i];
        std::int64_t width = w.width, height = w.height;
        cairo_surface_t* background = backgrounds[i];
        if (background != nullptr) {
            // Without a size of its own the window is its bitmap's.
            if (w.width == 0) width = std::max<std::int64_t>(width, cairo_image_surface_get_width(background));
            // A width alone keeps the bitmap's proportions.
            const double bw = cairo_image_surface_get_width(background),
                         bh = cairo_image_surface_get_height(background);
            const std::int64_t tall =
                w.width > 0 ? std::max<std::int64_t>(1, std::llround(bh * w.width / bw)) : std::int64_t(bh);
            if (w.height == 0) height = std::max<std::int64_t>(height, tall);
        }
        const std::size_t first = layout.placements.size();
        for (const PanelGauge& g : w.gauges) {
            const std::optional<std::string>& module = modules[line];
            Gauge* gauge = module ? host.find(*module, instances[line]) : nullptr;
            ++line;
            Size own = gauge ? renderer.size(*gauge) : Size{kPlaceholderSize, kPlaceholderSize};
            if (gauge == nullptr) {
                if (notices != nullptr) *notices << missing_notice(host.gauges_dir(), panel, g);
                // A placeholder's own shape is square.
                if (g.width > 0) own = {g.width, g.height > 0 ? g.height : g.width};
            }
            const bool scaled = gauge != nullptr && g.width > 0 && own.width > 0 && own.height > 0;
            const double sx = scaled ? double(g.width) / own.width : 1;
            const double sy = !scaled ? 1 : g.height > 0 ? double(g.height) / own.height : sx;
            layout.placements.push_back({i, &g, gauge, own, g.x, g.y, sx, sy});
            if (own.width <= 0 || own.height <= 0 || (w.width != 0 && w.height != 0)) continue;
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
    return layout;
}

bool same_geometry(const PanelLayout& a, const PanelLayout& b) {
    if (a.width != b.width || a.height != b.height || a.windows.size() != b.windows.size()) return false;
    for (std::size_t i = 0; i < a.windows.size(); ++i) {
        const auto& x = a.windows[i];
        const auto& y = b.windows[i];
        if (x.top != y.top || x.width != y.width || x.height != y.height) return false;
    }
    return true;
}

bool overlaps(const Bounds& a, const Bounds& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Paints an element waits unchanged before it is baked.
constexpr std::uint16_t kBakePatience = 4;
constexpr std::uint16_t kMostPatience = 1 << 12;

// What drawing reads of an element's state: a string's text up to its end.
bool same_state(const ElementState& a, const ElementState& b) {
    return a.flags == b.flags && std::memcmp(a.values.data(), b.values.data(), sizeof a.values) == 0 &&
           a.shown_text() == b.shown_text();
}

// Clips to the device rectangle `r` alone (whatever clip was set), keeping
// the context's matrix.
void clip_to(cairo_t* cr, const Bounds& r) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

Bounds window_bounds(const PanelLayout& layout, std::size_t window) {
    const PanelLayout::Window& w = layout.windows[window];
    return {0, w.top, w.width, w.height};
}

}  // namespace

PanelLayout layout_panel(Renderer& renderer, Host& host, const Panel& panel, std::ostream& notices,
                         std::vector<cairo_surface_t*>* backgrounds) {
    std::vector<cairo_surface_t*> pictures = decode_backgrounds(panel);
    std::vector<std::optional<std::string>> modules;
    std::vector<int> instances;
    PanelLayout layout;
    try {
        match_lines(host, panel, modules, instances);
        layout = lay_out(renderer, host, panel, modules, instances, pictures, &notices);
    } catch (...) {
        for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
        throw;
    }
    if (backgrounds != nullptr) {
        *backgrounds = pictures;
    } else {
        for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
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

PanelPainter::PanelPainter(Renderer& renderer, Host& host, const Panel& panel)
    : renderer_(renderer), host_(host), panel_(panel), backgrounds_(decode_backgrounds(panel)) {
    try {
        match_lines(host, panel, modules_, instances_);
    } catch (...) {
        for (cairo_surface_t* s : backgrounds_) cairo_surface_destroy(s);
        throw;
    }
    for (const PanelWindow& w : panel.windows) sizeless_ = sizeless_ || w.width == 0 || w.height == 0;
}

PanelPainter::~PanelPainter() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (ground_ != nullptr) cairo_surface_destroy(ground_);
    if (baked_ground_ != nullptr) cairo_surface_destroy(baked_ground_);
    for (cairo_surface_t* s : backgrounds_) cairo_surface_destroy(s);
}

bool PanelPainter::live_set_changed() {
    if (layout_.placements.size() != modules_.size()) return true;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        Gauge* gauge = modules_[i] ? host_.find(*modules_[i], instances_[i]) : nullptr;
        if (gauge != layout_.placements[i].gauge) return true;
    }
    return false;
}

void PanelPainter::make_layout(std::ostream& notices) {
    PanelLayout layout = lay_out(renderer_, host_, panel_, modules_, instances_, backgrounds_, &notices);
    if (surface_ == nullptr || layout.width != layout_.width || layout.height != layout_.height) {
        if (cr_ != nullptr) cairo_destroy(cr_);
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
            throw HostError("cannot make a picture of " + panel_.file.string());
        }
        cr_ = cairo_create(surface_);
    }
    layout_ = std::move(layout);
    drawn_states_.clear();
    drawn_states_.resize(layout_.placements.size());
    painted_.reset();  // the ground and every gauge again
}

// The windows' colour and bitmaps, composed as the panel's picture starts:
// a picture of its own, copied where gauges are drawn again.
void PanelPainter::compose_ground(const Options& options) {
    if (ground_ != nullptr) cairo_surface_destroy(ground_);
    ground_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout_.width, layout_.height);
    if (cairo_surface_status(ground_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(ground_);
        ground_ = nullptr;
        painted_.reset();
        throw HostError("cannot make a picture of " + panel_.file.string());
    }
    cairo_t* cr = cairo_create(ground_);
    for (std::size_t i = 0; i < panel_.windows.size(); ++i) {
        const PanelWindow& w = panel_.windows[i];
        const auto [top, width, height] = layout_.windows[i];
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, width, height);
        cairo_clip(cr);
        if (w.background) {
            // The window's ground is the panel's, and dims with its lighting.
            cairo_set_source_rgb(cr, lit((*w.background)[0], options), lit((*w.background)[1], options),
                                 lit((*w.background)[2], options));
            cairo_paint(cr);
        }
        if (cairo_surface_t* background = backgrounds_[i]) {
            // The bitmap fills a window of a given size, as the simulator
            // stretches it to the window; it dims with the panel, as the
            // gauges do.
            cairo_save(cr);
            cairo_translate(cr, 0, top);
            const double sx = double(width) / cairo_image_surface_get_width(background);
            if (w.width > 0) cairo_scale(cr, sx, 1);
            if (w.height > 0) cairo_scale(cr, 1, double(height) / cairo_image_surface_get_height(background));
            if (w.width > 0 && w.height == 0) cairo_scale(cr, 1, sx);  // a width alone: alike both ways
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
        cairo_restore(cr);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot draw " + panel_.file.string() + ": " + cairo_status_to_string(status));
    }
    cairo_surface_flush(ground_);
}

cairo_matrix_t PanelPainter::to_panel(const Placement& p) const {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, p.x, p.y);
    cairo_matrix_scale(&m, p.scale_x, p.scale_y);
    return m;
}

void PanelPainter::draw_kept(const Placement& p, Drawn& d, std::size_t e, const Options& options,
                             const Bounds& group) {
    const Bounds& r = d.reach[e];
    if (!d.pictures[e]) {
        // Drawn alone onto clear pixels, cut by its own rectangle as a
        // fresh picture cuts it: what it would put down there, kept.
        Surface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            throw HostError("cannot make a picture of " + p.gauge->name());
        }
        cairo_surface_set_device_offset(picture.get(), -r.x, -r.y);
        cairo_t* cr = cairo_create(picture.get());
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        const cairo_matrix_t m = to_panel(p);
        cairo_set_matrix(cr, &m);
        try {
            if (d.composed) {
                compose(cr, p, d, options);
            } else {
                renderer_.draw_element(cr, *p.gauge, e, options, group);
            }
        } catch (...) {
            cairo_destroy(cr);
            throw;
        }
        cairo_destroy(cr);
        cairo_surface_flush(picture.get());
        d.pictures[e] = std::move(picture);
    }
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, d.pictures[e].get(), 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

Bounds PanelPainter::composed_reach(const Placement& p, Drawn& d, const Bounds& window) {
    // The window taken back to the gauge's own pixels (a little wider):
    // nothing of the gauge beyond it shows.
    const auto back = [](int from, int panel_at, double scale) { return (double(from) - panel_at) / scale; };
    const int x1 = int(std::floor(back(window.x, p.x, p.scale_x))) - 2;
    const int y1 = int(std::floor(back(window.y, p.y, p.scale_y))) - 2;
    const int x2 = int(std::ceil(back(window.x + window.width, p.x, p.scale_x))) + 2;
    const int y2 = int(std::ceil(back(window.y + window.height, p.y, p.scale_y))) + 2;
    cairo_matrix_t own;
    cairo_matrix_init_identity(&own);
    d.own_box = renderer_.reach(*p.gauge, own, {x1, y1, x2 - x1, y2 - y1});
    // No further than a picture of the gauge reaches (its overhang limited)
    // and what its filter reaches, so that a part driven far off does not
    // ask for a huge picture.
    Bounds limit = renderer_.bounds(*p.gauge);
    limit = {limit.x - 2, limit.y - 2, limit.width + 4, limit.height + 4};
    const int l = std::max(d.own_box.x, limit.x), t = std::max(d.own_box.y, limit.y);
    const int r = int(std::min<std::int64_t>(std::int64_t(d.own_box.x) + d.own_box.width, std::int64_t(limit.x) + limit.width));
    const int b = int(std::min<std::int64_t>(std::int64_t(d.own_box.y) + d.own_box.height, std::int64_t(limit.y) + limit.height));
    d.own_box = r > l && b > t ? Bounds{l, t, r - l, b - t} : Bounds{};
    if (d.own_box.empty()) return {};
    // Its picture scaled into the panel, a pixel wider all round for the
    // filter; cut to the window.
    const double left = std::floor(p.x + d.own_box.x * p.scale_x) - 1;
    const double top = std::floor(p.y + d.own_box.y * p.scale_y) - 1;
    const double right = std::ceil(p.x + (double(d.own_box.x) + d.own_box.width) * p.scale_x) + 1;
    const double bottom = std::ceil(p.y + (double(d.own_box.y) + d.own_box.height) * p.scale_y) + 1;
    const double wl = window.x, wt = window.y, wr = double(window.x) + window.width, wb = double(window.y) + window.height;
    const double cl = std::max(left, wl), ct = std::max(top, wt), cr = std::min(right, wr), cb = std::min(bottom, wb);
    if (cr <= cl || cb <= ct) return {};
    return {int(cl), int(ct), int(cr - cl), int(cb - ct)};
}

void PanelPainter::draw_own(const Placement& p, Drawn& d, const Options& options) {
    if (d.own && !d.own_stale) return;
    const Bounds& box = d.own_box;
    double ox = 0, oy = 0;
    if (d.own) cairo_surface_get_device_offset(d.own.get(), &ox, &oy);
    if (!d.own || cairo_image_surface_get_width(d.own.get()) != box.width ||
        cairo_image_surface_get_height(d.own.get()) != box.height || ox != -box.x || oy != -box.y) {
        d.own.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height));
        if (cairo_surface_status(d.own.get()) != CAIRO_STATUS_SUCCESS) {
            d.own.reset();
            throw HostError("cannot make a picture of " + p.gauge->name());
        }
        cairo_surface_set_device_offset(d.own.get(), -box.x, -box.y);
    }
    // The gauge's first elements, while they stay as they are, are drawn
    // once onto clear pixels into a picture of their own (the same place
    // and size), copied in as the start of each new picture of the gauge.
    const auto same_place = [&](cairo_surface_t* s) {
        double x = 0, y = 0;
        cairo_surface_get_device_offset(s, &x, &y);
        return cairo_image_surface_get_width(s) == box.width && cairo_image_surface_get_height(s) == box.height &&
               x == -box.x && y == -box.y;
    };
    if (d.own_ground && (d.own_ground_count == 0 || !same_place(d.own_ground.get()))) {
        d.own_ground.reset();
        d.own_ground_count = 0;
    }
    const std::size_t count = p.gauge->elements().size();
    if (!d.own_ground) {
        std::size_t quiet = 0;
        while (quiet < count && quiet < d.quiet.size() && d.quiet[quiet] >= kBakePatience) ++quiet;
        if (quiet > 0) {
            Surface ground(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height));
            if (cairo_surface_status(ground.get()) != CAIRO_STATUS_SUCCESS) {
                throw HostError("cannot make a picture of " + p.gauge->name());
            }
            cairo_surface_set_device_offset(ground.get(), -box.x, -box.y);
            cairo_t* cr = cairo_create(ground.get());
            try {
                for (std::size_t e = 0; e < quiet; ++e) renderer_.draw_element(cr, *p.gauge, e, options, box);
            } catch (...) {
                cairo_destroy(cr);
                throw;
            }
            cairo_destroy(cr);
            cairo_surface_flush(ground.get());
            d.own_ground = std::move(ground);
            d.own_ground_count = quiet;
        }
    }
    std::size_t first = 0;
    if (d.own_ground) {
        cairo_surface_flush(d.own.get());
        std::memcpy(cairo_image_surface_get_data(d.own.get()), cairo_image_surface_get_data(d.own_ground.get()),
                    std::size_t(cairo_image_surface_get_stride(d.own.get())) * box.height);
        cairo_surface_mark_dirty(d.own.get());
        first = d.own_ground_count;
    }
    cairo_t* cr = cairo_create(d.own.get());
    if (first == 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    try {
        for (std::size_t e = first; e < count; ++e) renderer_.draw_element(cr, *p.gauge, e, options, box);
    } catch (...) {
        cairo_destroy(cr);
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(d.own.get());
    d.own_stale = false;
}

void PanelPainter::compose(cairo_t* cr, const Placement& p, Drawn& d, const Options& options) {
    if (d.own_box.empty()) return;
    draw_own(p, d, options);
    cairo_set_source_surface(cr, d.own.get(), 0, 0);
    cairo_paint(cr);
}

void PanelPainter::bake(const Options& options) {
    // In drawing order, window by window: an element may be baked when it
    // is drawn the same wherever it is cut, has been quiet long enough, and
    // nothing drawn before it that is not baked reaches where it does: so
    // at any pixel the baked elements are the first ones drawn there, and
    // the ground with them is what drawing them over the ground gives.
    bool changed = false;
    baked_ = 0;
    std::vector<Bounds> under;  // what is drawn, not baked, so far in the window
    for (std::size_t i = 0; i < layout_.windows.size(); ++i) {
        under.clear();
        for (std::size_t k = 0; k < layout_.placements.size(); ++k) {
            const Placement& p = layout_.placements[k];
            Drawn& d = drawn_states_[k];
            if (p.window != i) continue;
            for (std::size_t e = 0; e < d.reach.size(); ++e) {
                bool can = p.gauge != nullptr && !d.composed && !d.kept[e] && e < d.quiet.size() &&
                           d.quiet[e] >= d.patience[e];
                for (std::size_t u = 0; can && u < under.size(); ++u) can = !overlaps(under[u], d.reach[e]);
                if (!can && !d.reach[e].empty()) under.push_back(d.reach[e]);
                if (e >= d.baked.size() || bool(d.baked[e]) == can) continue;
                if (!can) d.patience[e] = std::min<std::uint16_t>(kMostPatience, d.patience[e] * 2);
                d.baked[e] = can;
                changed = true;
            }
            for (const char b : d.baked) baked_ += b;
        }
    }
    if (!changed && baked_ground_ != nullptr) return;

    if (baked_ground_ == nullptr) {
        baked_ground_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout_.width, layout_.height);
        if (cairo_surface_status(baked_ground_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(baked_ground_);
            baked_ground_ = nullptr;
            painted_.reset();  // all of it next time
            throw HostError("cannot make a picture of " + panel_.file.string());
        }
    }
    cairo_surface_flush(baked_ground_);
    std::memcpy(cairo_image_surface_get_data(baked_ground_), cairo_image_surface_get_data(ground_),
                std::size_t(cairo_image_surface_get_stride(ground_)) * layout_.height);
    cairo_surface_mark_dirty(baked_ground_);
    cairo_t* cr = cairo_create(baked_ground_);
    try {
        for (std::size_t k = 0; k < layout_.placements.size(); ++k) {
            const Placement& p = layout_.placements[k];
            const Drawn& d = drawn_states_[k];
            if (p.gauge == nullptr || d.composed) continue;
            const Bounds window = window_bounds(layout_, p.window);
            for (std::size_t e = 0; e < d.baked.size(); ++e) {
                if (!d.baked[e]) continue;
                cairo_save(cr);
                cairo_rectangle(cr, window.x, window.y, window.width, window.height);
                cairo_clip(cr);
                const cairo_matrix_t m = to_panel(p);
                cairo_set_matrix(cr, &m);
                renderer_.draw_element(cr, *p.gauge, e, options, window);
                cairo_restore(cr);
            }
        }
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(baked_ground_);
        baked_ground_ = nullptr;
        painted_.reset();  // all of it next time
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(baked_ground_);
}

const std::vector<Bounds>& PanelPainter::paint(const Options& options, std::ostream& notices) {
    changed_.clear();
    drawn_ = 0;
    changed_gauges_ = 0;
    if (surface_ == nullptr || live_set_changed()) {
        make_layout(notices);
    } else if (sizeless_) {
        // What the gauges reach sizes such a window: lay out again, quietly,
        // and start afresh when the picture's windows move.
        std::ostringstream quiet;
        PanelLayout again = lay_out(renderer_, host_, panel_, modules_, instances_, backgrounds_, nullptr);
        if (!same_geometry(again, layout_)) make_layout(quiet);
    }
    const bool afresh = !painted_ || painted_->night != options.night;
    if (afresh) {
        for (Drawn& d : drawn_states_) {
            for (Surface& s : d.pictures) s.reset();  // drawn in other lighting
            d.own_stale = true;
            std::fill(d.baked.begin(), d.baked.end(), 0);
            std::fill(d.quiet.begin(), d.quiet.end(), 0);
            d.own_ground.reset();
            d.own_ground_count = 0;
        }
        compose_ground(options);
        if (baked_ground_ != nullptr) cairo_surface_destroy(baked_ground_);
        baked_ground_ = nullptr;
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    std::vector<cairo_region_t*> dirty(layout_.windows.size(), nullptr);
    struct Release {
        std::vector<cairo_region_t*>& regions;
        ~Release() {
            for (cairo_region_t* r : regions) {
                if (r != nullptr) cairo_region_destroy(r);
            }
        }
    } release{dirty};
    // What is to be drawn again, by window: the rectangles gathered first
    // and made a region in one go (joining them one by one costs more
    // than the drawing of a small change), then joined as more are found.
    std::vector<std::vector<cairo_rectangle_int_t>> gathered(layout_.windows.size());
    for (std::size_t i = 0; i < layout_.windows.size(); ++i) {
        if (afresh) {
            const Bounds w = window_bounds(layout_, i);
            gathered[i].push_back({w.x, w.y, w.width, w.height});
        }
    }
    std::vector<Bounds> moved;  // where changed elements are now
    const auto add = [&](std::size_t window, const Bounds& b) {
        if (b.empty()) return;
        const cairo_rectangle_int_t r{b.x, b.y, b.width, b.height};
        if (dirty[window] == nullptr) {
            gathered[window].push_back(r);
        } else {
            cairo_region_union_rectangle(dirty[window], &r);
        }
    };
    const auto overlap = [&](std::size_t window, const Bounds& b) {
        if (b.empty()) return CAIRO_REGION_OVERLAP_OUT;
        const cairo_rectangle_int_t r{b.x, b.y, b.width, b.height};
        return cairo_region_contains_rectangle(dirty[window], &r);
    };

    // What changed, element by element, and where it was and is now.
    const std::size_t n = layout_.placements.size();
    bool bake_due = false;
    for (std::size_t k = 0; k < n; ++k) {
        const Placement& p = layout_.placements[k];
        Drawn& d = drawn_states_[k];
        const Bounds window = window_bounds(layout_, p.window);
        if (!d.valid) {
            // A new layout: where each element reaches now.
            d.states.clear();
            if (p.gauge == nullptr) {
                d.reach.assign(1, {});
                d.whole.assign(1, 1);
                if (p.size.width > 0 && p.size.height > 0) {
                    const int x1 = std::max(p.x, window.x), y1 = std::max(p.y, window.y);
                    const int x2 = int(std::min<std::int64_t>(std::int64_t(p.x) + p.size.width, window.x + window.width));
                    const int y2 = int(std::min<std::int64_t>(std::int64_t(p.y) + p.size.height, window.y + window.height));
                    if (x2 > x1 && y2 > y1) d.reach[0] = {x1, y1, x2 - x1, y2 - y1};
                }
            } else if ((p.scale_x != 1 || p.scale_y != 1) && p.scale_x <= 1 && p.scale_y <= 1) {
                // Shrunk only: a gauge shown larger is drawn at that size,
                // so that its text and edges stay sharp.
                d.composed = true;
                d.own_stale = true;
                d.states = p.gauge->elements();
                d.quiet.assign(d.states.size(), 0);
                d.own_ground.reset();
                d.own_ground_count = 0;
                d.reach.assign(1, {});
                if (p.size.width > 0 && p.size.height > 0) d.reach[0] = composed_reach(p, d, window);
                d.whole.assign(1, 0);
                d.kept.assign(1, 1);  // scaled: drawn whole, or from its picture where cut
                d.pictures.clear();
                d.pictures.resize(1);
            } else {
                const std::size_t count = p.gauge->elements().size();
                d.states = p.gauge->elements();
                d.reach.assign(count, {});
                d.whole.assign(count, 0);
                d.kept.assign(count, 0);
                d.pictures.clear();
                d.pictures.resize(count);
                d.baked.assign(count, 0);
                d.quiet.assign(count, 0);
                d.patience.assign(count, kBakePatience);
                const cairo_matrix_t m = to_panel(p);
                for (std::size_t e = 0; e < count; ++e) {
                    if (p.size.width > 0 && p.size.height > 0) d.reach[e] = renderer_.element_reach(*p.gauge, e, m, window);
                    d.kept[e] = renderer_.drawn_whole(*p.gauge, e, m);
                }
            }
            d.valid = true;
            continue;
        }
        if (p.gauge == nullptr || p.size.width <= 0 || p.size.height <= 0) continue;
        const auto& now = p.gauge->elements();
        if (d.composed) {
            bool same = true;
            for (std::size_t e = 0; e < now.size(); ++e) {
                if (same_state(d.states[e], now[e])) {
                    if (d.quiet[e] < kMostPatience) ++d.quiet[e];
                    continue;
                }
                same = false;
                d.quiet[e] = 0;
                if (e < d.own_ground_count) d.own_ground_count = 0;  // drawn in it as it was
            }
            if (same) continue;
            ++changed_gauges_;
            add(p.window, d.reach[0]);
            d.states = now;
            d.reach[0] = composed_reach(p, d, window);
            d.pictures[0].reset();
            d.own_stale = true;
            add(p.window, d.reach[0]);
            moved.push_back(d.reach[0]);
            continue;
        }
        const cairo_matrix_t m = to_panel(p);
        bool changed = false;
        for (std::size_t e = 0; e < now.size(); ++e) {
            if (same_state(d.states[e], now[e])) {
                if (d.quiet[e] < kMostPatience && ++d.quiet[e] == d.patience[e]) bake_due = true;
                continue;
            }
            if (d.baked[e]) bake_due = true;  // to be taken out
            d.quiet[e] = 0;
            changed = true;
            add(p.window, d.reach[e]);
            d.reach[e] = renderer_.element_reach(*p.gauge, e, m, window);
            d.kept[e] = renderer_.drawn_whole(*p.gauge, e, m);
            d.pictures[e].reset();  // drawn for other values
            add(p.window, d.reach[e]);
            if (!d.reach[e].empty()) moved.push_back(d.reach[e]);
            d.states[e] = now[e];
        }
        if (changed) ++changed_gauges_;
    }
    if (afresh) changed_gauges_ = n;
    for (std::size_t i = 0; i < layout_.windows.size(); ++i) {
        dirty[i] = cairo_region_create_rectangles(gathered[i].data(), int(gathered[i].size()));
        if (cairo_region_status(dirty[i]) != CAIRO_STATUS_SUCCESS) throw HostError("out of memory");
    }
    // What is baked must come out when it changes or when something drawn
    // before it comes to reach where it lies (all that changed is checked
    // against all that is baked; which of them comes first, bake() sorts
    // out); and more may be baked when an element's patience runs out.
    if (!afresh && !bake_due && !moved.empty()) {
        for (std::size_t k = 0; k < n && !bake_due; ++k) {
            const Drawn& d = drawn_states_[k];
            for (std::size_t e = 0; e < d.baked.size() && !bake_due; ++e) {
                if (!d.baked[e]) continue;
                for (const Bounds& b : moved) bake_due = bake_due || overlaps(b, d.reach[e]);
            }
        }
    }
    if (afresh || bake_due) bake(options);
    // A placeholder (strokes and text) is drawn whole wherever any of it is
    // drawn again, and what lies under and over it with it. A gauge's
    // element Cairo draws differently when cut is drawn whole where all of
    // it is drawn again, and from a picture of itself where it is cut.
    for (bool grew = !afresh; grew;) {
        grew = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Drawn& d = drawn_states_[k];
            const std::size_t window = layout_.placements[k].window;
            for (std::size_t e = 0; e < d.reach.size(); ++e) {
                if (!d.whole[e] || overlap(window, d.reach[e]) != CAIRO_REGION_OVERLAP_PART) continue;
                add(window, d.reach[e]);
                grew = true;
            }
        }
    }

    for (std::size_t i = 0; i < layout_.windows.size(); ++i) {
        const int boxes = cairo_region_num_rectangles(dirty[i]);
        if (boxes == 0) continue;
        // The ground back where anything is drawn again: its rows copied
        // as they are (the same pixels as painting it through the region,
        // without compositing through many clip boxes).
        cairo_surface_flush(surface_);
        unsigned char* to = cairo_image_surface_get_data(surface_);
        const unsigned char* from = cairo_image_surface_get_data(baked_ground_);
        const int stride = cairo_image_surface_get_stride(surface_);
        cairo_save(cr_);
        for (int b = 0; b < boxes; ++b) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(dirty[i], b, &r);
            const int x1 = std::max(r.x, 0), x2 = std::min(r.x + r.width, layout_.width);
            for (int y = std::max(r.y, 0); x2 > x1 && y < std::min(r.y + r.height, layout_.height); ++y) {
                const std::size_t at = std::size_t(y) * stride + std::size_t(x1) * 4;
                std::memcpy(to + at, from + at, std::size_t(x2 - x1) * 4);
            }
            cairo_surface_mark_dirty_rectangle(surface_, r.x, r.y, r.width, r.height);
            cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
            changed_.push_back({r.x, r.y, r.width, r.height});
        }
        cairo_clip(cr_);
        const Bounds group = window_bounds(layout_, i);
        for (std::size_t k = 0; k < n; ++k) {
            const Placement& p = layout_.placements[k];
            Drawn& d = drawn_states_[k];
            if (p.window != i || p.size.width <= 0 || p.size.height <= 0) continue;
            bool any = false;
            cairo_save(cr_);
            cairo_translate(cr_, p.x, p.y);
            if (p.gauge == nullptr) {
                if (overlap(i, d.reach[0]) != CAIRO_REGION_OVERLAP_OUT) {
                    any = true;
                    clip_to(cr_, d.reach[0]);
                    draw_placeholder(cr_, p.entry->module, p.size.width, p.size.height, options);
                }
            } else {
                cairo_scale(cr_, p.scale_x, p.scale_y);
                try {
                    for (std::size_t e = 0; e < d.reach.size(); ++e) {
                        if (overlap(i, d.reach[e]) == CAIRO_REGION_OVERLAP_OUT) continue;
                        if (e < d.baked.size() && d.baked[e]) continue;  // in the ground copied back
                        any = true;
                        if (!d.kept[e]) {
                            renderer_.draw_element(cr_, *p.gauge, e, options, group);
                        } else if (d.pictures[e] || overlap(i, d.reach[e]) == CAIRO_REGION_OVERLAP_PART) {
                            draw_kept(p, d, e, options, group);
                        } else {
                            // All of it is to be drawn again: cut by its own
                            // rectangle alone, as a fresh picture cuts it, not
                            // by the bands of the region around it.
                            cairo_save(cr_);
                            clip_to(cr_, d.reach[e]);
                            try {
                                if (d.composed) {
                                    compose(cr_, p, d, options);
                                } else {
                                    renderer_.draw_element(cr_, *p.gauge, e, options, group);
                                }
                            } catch (...) {
                                cairo_restore(cr_);
                                throw;
                            }
                            cairo_restore(cr_);
                        }
                    }
                } catch (...) {
                    cairo_restore(cr_);
                    cairo_restore(cr_);
                    painted_.reset();  // half drawn: all of it next time
                    throw;
                }
            }
            cairo_restore(cr_);
            if (any) ++drawn_;
        }
        cairo_restore(cr_);
    }
    const cairo_status_t status = cairo_status(cr_);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The context draws nothing more: start again from a new one.
        cairo_destroy(cr_);
        cr_ = cairo_create(surface_);
        painted_.reset();
        throw HostError("cannot draw " + panel_.file.string() + ": " + cairo_status_to_string(status));
    }
    painted_ = options;
    cairo_surface_flush(surface_);
    return changed_;
}

cairo_surface_t* draw_panel(Renderer& renderer, Host& host, const Panel& panel, const Options& options,
                            std::ostream& notices) {
    PanelPainter painter(renderer, host, panel);
    painter.paint(options, notices);
    return cairo_surface_reference(painter.picture());
}

}  // namespace host::render
