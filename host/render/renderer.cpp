// The Renderer: a gauge's elements drawn in chain order, day or night
// (dimmed elements through kept scratch pictures), where a gauge draws, and
// its picture as a surface of its own.
#include "host/render/drawing.h"

#include <algorithm>
#include <cmath>

#include "host/panel_config.h"

namespace host::render {

using namespace detail;

const ModuleImages& Renderer::images(const Module& module) {
    auto& slot = images_[module.path()];
    if (!slot) slot = std::make_unique<ModuleImages>(module);
    return *slot;
}

Size Renderer::size(const Gauge& gauge) {
    const auto& chain = gauge.module().chain();
    if (chain.empty()) return {};
    const Bitmap* background = images(gauge.module()).bitmap(chain.front().header->resource_id);
    return background ? Size{background->width, background->height} : Size{};
}

Renderer::~Renderer() {
    for (Scratch& s : scratches_) {
        cairo_destroy(s.cr);
        cairo_surface_destroy(s.surface);
    }
}

namespace {

// The rectangle a group pushed on `cr` would cover, in device pixels, when
// `cr` draws straight onto an image of its own (no group pushed, no device
// offset); empty otherwise.
std::optional<Bounds> group_extents(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return std::nullopt;
    }
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (ox != 0 || oy != 0) return std::nullopt;
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    const double w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    x1 = std::clamp(std::floor(x1), 0.0, w), x2 = std::clamp(std::ceil(x2), 0.0, w);
    y1 = std::clamp(std::floor(y1), 0.0, h), y2 = std::clamp(std::ceil(y2), 0.0, h);
    return Bounds{int(x1), int(y1), std::max(0, int(x2 - x1)), std::max(0, int(y2 - y1))};
}

}  // namespace

void Renderer::draw(cairo_t* cr, const Gauge& gauge, const Options& options) {
    const std::optional<Bounds> group = options.night ? group_extents(cr) : std::nullopt;
    if (!options.night || group) {
        draw(cr, gauge, options, group.value_or(Bounds{}));
        return;
    }
    // Drawing into a group of the caller's own: each dimmed element in a
    // group of its own, pushed here.
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, "before " + gauge.name());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const bool dim = !state.bright();
        if (dim) cairo_push_group(cr);
        detail::draw_element(cr, imgs, chain[i].header, state);
        if (dim) {
            darken(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(i + 1));
    }
}

void Renderer::draw(cairo_t* cr, const Gauge& gauge, const Options& options, const Bounds& group) {
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, "before " + gauge.name());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        if (options.night && !state.bright()) {
            draw_dimmed(cr, imgs, chain[i].header, state, group);
        } else {
            detail::draw_element(cr, imgs, chain[i].header, state);
        }
        // Once in its error state the context draws nothing more: say which
        // element put it there rather than hand back a blank picture.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(i + 1));
    }
}

// A dimmed element is what its own picture, drawn alone in a group covering
// `group` and darkened there, leaves when composited: an image on whole
// pixels is its dimmed copy; anything else is drawn into a scratch picture
// placed as that group would be (so that Cairo samples every transformed
// bitmap exactly as it would there), in only the pixels it can reach.
void Renderer::draw_dimmed(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e,
                           const ElementState& state, const Bounds& group) {
    if (const auto id = pixel_aligned_image(cr, e, state)) {
        if (*id == kNoImage) return;
        const PIXPOINT at = e->position;
        double x = at.x, y = at.y;
        if (e->element_type == ELEMENT_TYPE_SLIDER) {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            x += shift->first, y += shift->second;
        }
        paint_image(cr, images.dimmed(*id), images.inked_dimmed(*id), x, y);
        return;
    }
    if (group.empty()) return;  // the group covers nothing: nothing shows
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Bounds reach = to_device(detail::element_reach(images, e, state, m), m, group);
    if (reach.empty()) return;

    const auto same = [&](const Scratch& s) {
        return s.group.x == group.x && s.group.y == group.y && s.group.width == group.width &&
               s.group.height == group.height;
    };
    auto found = std::find_if(scratches_.begin(), scratches_.end(), same);
    if (found == scratches_.end()) {
        if (scratches_.size() == kScratches) {  // the least recently used goes
            cairo_destroy(scratches_.front().cr);
            cairo_surface_destroy(scratches_.front().surface);
            scratches_.erase(scratches_.begin());
        }
        scratches_.reserve(kScratches);  // nothing throws once the picture is made
        Scratch made{group, new_surface(CAIRO_FORMAT_ARGB32, group.width, group.height), nullptr};
        cairo_surface_set_device_offset(made.surface, -group.x, -group.y);
        made.cr = cairo_create(made.surface);
        scratches_.push_back(made);
        found = scratches_.end() - 1;
    }
    std::rotate(found, found + 1, scratches_.end());  // the last used last
    const Scratch& scratch = scratches_.back();
    cairo_t* g = scratch.cr;
    cairo_reset_clip(g);
    cairo_identity_matrix(g);
    cairo_rectangle(g, reach.x, reach.y, reach.width, reach.height);
    cairo_clip(g);
    cairo_set_operator(g, CAIRO_OPERATOR_CLEAR);
    cairo_paint(g);
    cairo_set_operator(g, CAIRO_OPERATOR_OVER);
    cairo_set_matrix(g, &m);
    detail::draw_element(g, images, e, state);
    darken(g);
    check(g, "a dimmed element");

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, reach.x, reach.y, reach.width, reach.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, scratch.surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Renderer::draw_element(cairo_t* cr, const Gauge& gauge, std::size_t index, const Options& options,
                            const Bounds& group) {
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return;
    const ModuleImages& imgs = images(gauge.module());
    const ELEMENT_HEADER* e = gauge.module().chain()[index].header;
    if (options.night && !state.bright()) {
        draw_dimmed(cr, imgs, e, state, group);
    } else {
        detail::draw_element(cr, imgs, e, state);
    }
    // The message is made only when it is needed: this runs for every
    // element drawn.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(index + 1));
}

Bounds Renderer::element_reach(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device_matrix,
                               const Bounds& within) {
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return {};
    const ModuleImages& imgs = images(gauge.module());
    return to_device(detail::element_reach(imgs, gauge.module().chain()[index].header, state, to_device_matrix),
                     to_device_matrix,
                     within);
}

bool Renderer::drawn_whole(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device_matrix) {
    // An image on whole device pixels, unscaled, is its own pixels wherever
    // it is cut. Everything else is not: Cairo fits a turned or scaled
    // bitmap's sampling to the middle of what it composites, and a string's
    // decimal point (a square on fractions of a pixel) comes out a little
    // different when the clip's boxes cut it.
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return false;  // draws nothing
    const cairo_matrix_t& m = to_device_matrix;
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
        return true;
    }
    const ELEMENT_HEADER* e = gauge.module().chain()[index].header;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
        case ELEMENT_TYPE_ICON: return false;
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift && (shift->first != std::floor(shift->first) || shift->second != std::floor(shift->second));
        }
        default: return true;
    }
}

Bounds Renderer::reach(const Gauge& gauge, const cairo_matrix_t& to_device_matrix, const Bounds& within) {
    const Size s = size(gauge);
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    Bounds all = to_device(Extent{0, 0, double(s.width), double(s.height)}, to_device_matrix, within);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const Bounds b = to_device(detail::element_reach(imgs, chain[i].header, state, to_device_matrix),
                                   to_device_matrix, within);
        if (b.empty()) continue;
        if (all.empty()) {
            all = b;
            continue;
        }
        const int left = std::min(all.x, b.x), top = std::min(all.y, b.y);
        const int right = std::max(all.x + all.width, b.x + b.width), bottom = std::max(all.y + all.height, b.y + b.height);
        all = {left, top, right - left, bottom - top};
    }
    return all;
}

void check(cairo_t* cr, const std::string& drawing) {
    const cairo_status_t status = cairo_status(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot draw " + drawing + ": " + cairo_status_to_string(status));
    }
}

Bounds Renderer::bounds(const Gauge& gauge) {
    const Size s = size(gauge);
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    Extent all{0, 0, double(s.width), double(s.height)};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const Extent e = element_extent(imgs, chain[i].header, state);
        if (e.empty()) continue;
        all = {std::min(all.left, e.left), std::min(all.top, e.top), std::max(all.right, e.right),
               std::max(all.bottom, e.bottom)};
    }
    // Whole pixels, within the limit round the background.
    auto limited = [](double v, int low, int high) { return int(std::clamp(v, double(low), double(high))); };
    const int left = limited(std::floor(all.left), -kOverhangLimit, 0);
    const int top = limited(std::floor(all.top), -kOverhangLimit, 0);
    const int right = limited(std::ceil(all.right), s.width, s.width + kOverhangLimit);
    const int bottom = limited(std::ceil(all.bottom), s.height, s.height + kOverhangLimit);
    return {left, top, right - left, bottom - top};
}

cairo_surface_t* Renderer::picture(const Gauge& gauge, const Options& options) {
    const Size s = size(gauge);
    if (s.width <= 0 || s.height <= 0) throw HostError(gauge.name() + " has no background bitmap to size its picture");
    const Bounds b = bounds(gauge);
    if (b.width > kMaxPictureSide || b.height > kMaxPictureSide ||
        std::int64_t(b.width) * b.height > kMaxPicturePixels) {
        throw HostError(gauge.name() + ": a picture of " + std::to_string(b.width) + " x " + std::to_string(b.height) +
                        " is larger than the host draws (" + std::to_string(kMaxPictureSide) + " pixels a side, " +
                        std::to_string(kMaxPicturePixels) + " in all)");
    }
    cairo_surface_t* surface = new_surface(CAIRO_FORMAT_ARGB32, b.width, b.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -b.x, -b.y);
    try {
        draw(cr, gauge, options);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace host::render
