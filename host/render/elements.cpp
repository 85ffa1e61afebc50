// Drawing each element kind, and its reach: needles, images, sliders,
// icons, moving images and sprites as Cairo draws them, and by the same
// geometry where each can touch, in gauge and in device pixels.
#include "host/render/drawing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace host::render {

using detail::kPi;

std::optional<double> needle_direction(std::span<const NONLINEARITY> cal, PIXPOINT pivot, double value) {
    if (!std::isfinite(value) || cal.empty()) return std::nullopt;
    auto angle_of = [&](const NONLINEARITY& p) {
        return std::atan2(double(p.pt.y - pivot.y), double(p.pt.x - pivot.x)) * 180.0 / kPi;
    };
    if (cal.size() == 1) return angle_of(cal[0]);

    // The segment holding the value, or the nearest one at either end.
    std::size_t i = 0;
    while (i + 2 < cal.size() && value > cal[i + 1].value) ++i;
    const NONLINEARITY& a = cal[i];
    const NONLINEARITY& b = cal[i + 1];
    if (b.value == a.value) return angle_of(a);
    double turn = std::fmod(angle_of(b) - angle_of(a), 360.0);
    if (turn <= 0) turn += 360.0;  // clockwise, in (0, 360]
    // Far beyond the ends the turns run past any double: a direction only
    // where they do not, and that within one turn.
    const double turns = (value - a.value) / (b.value - a.value) * (turn / 360.0);
    if (!std::isfinite(turns)) return std::nullopt;
    const double direction = angle_of(a) + std::fmod(turns, 1.0) * 360.0;
    return std::isfinite(direction) ? std::optional(direction) : std::nullopt;
}

double strip_offset(double value, double min, double max, int strip_extent, int window_extent) {
    if (std::isnan(value) || max == min) return 0;
    value = std::clamp(value, std::min(min, max), std::max(min, max));
    const double f = (value - min) / (max - min);
    const double offset = f * double(window_extent - strip_extent);
    return std::isfinite(offset) ? offset : 0;  // a range too wide for a double: the strip's top
}

namespace detail {

// An element moved this far (in gauge pixels) lies outside any picture the
// host draws, at any scale a panel gives it; it is not drawn, and Cairo is
// never asked to place anything so far from the origin.
constexpr double kBeyondAnyPicture = 1 << 20;

bool within_reach(double offset) { return std::abs(offset) <= kBeyondAnyPicture; }

// Whether Cairo's default filter, for a picture drawn through the context's
// matrix, reaches no further than a bilinear one: the picture is not shrunk
// below three quarters, where Cairo widens its filter with the shrinking.
bool bilinear_reach(cairo_matrix_t m) {
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    constexpr double kWidest = 1.25;  // a little short of 1 / 0.75
    return std::hypot(m.xx, m.xy) <= kWidest && std::hypot(m.yx, m.yy) <= kWidest;
}

// Whether the context's matrix only moves by whole pixels: a rectangle
// given in its space then cuts exactly along pixel edges.
bool on_whole_pixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0);
}

bool bilinear_reach(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return bilinear_reach(m);
}

// Paints an image with its top left at (x, y): only its inked part, which
// puts down the same pixels for less work, where the filter stays within
// the part's margin.
void paint_image(cairo_t* cr, cairo_surface_t* image, const Inked& part, double x, double y) {
    if (image == nullptr || part.surface == nullptr) return;  // nothing shows
    if (bilinear_reach(cr)) {
        cairo_set_source_surface(cr, part.surface, x + part.x, y + part.y);
    } else {
        cairo_set_source_surface(cr, image, x, y);
    }
    cairo_paint(cr);
}

void draw_needle(cairo_t* cr, const ModuleImages& images, const ELEMENT_NEEDLE& n, double value) {
    const Inked image = images.inked_image(n.header.resource_id);
    if (image.surface == nullptr || n.nonlinearity_table == nullptr) return;
    const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, n.header.position, value);
    if (!direction) return;
    cairo_save(cr);
    // The needle bitmap points along its x axis, turning about its offset point.
    cairo_translate(cr, n.header.position.x + 0.5, n.header.position.y + 0.5);
    cairo_rotate(cr, *direction * kPi / 180.0);
    cairo_set_source_surface(cr, image.surface, image.x - n.header.ofs.x - 0.5, image.y - n.header.ofs.y - 0.5);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

// `place_source` sets the source, false when nothing of it shows;
// `shifted_only`: the source it sets is only moved, never turned or scaled.
void draw_through_window(cairo_t* cr, const ModuleImages& images, ID window, PIXPOINT at,
                         const std::function<bool(cairo_t*)>& place_source, bool shifted_only) {
    cairo_surface_t* mask = images.window_mask(window);
    if (mask == nullptr) return;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    const std::vector<cairo_rectangle_int_t>* boxes = images.window_boxes(window);
    if (shifted_only && boxes != nullptr && on_whole_pixels(cr)) {
        // The mask is all or nothing: where it is all, a source only shifted
        // puts down the same pixels painted through those rectangles.
        for (const cairo_rectangle_int_t& b : *boxes) cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_clip(cr);
        if (!boxes->empty() && place_source(cr)) cairo_paint(cr);
    } else if (place_source(cr)) {
        cairo_mask_surface(cr, mask, 0, 0);
    }
    cairo_restore(cr);
    paint_image(cr, images.window_art(window), images.inked_art(window), at.x, at.y);
}

void draw_moving_image(cairo_t* cr, const ModuleImages& images, const ELEMENT_MOVING_IMAGE& m, double x, double y) {
    const ID strip_id = m.header.resource_id;
    const Bitmap* strip = images.bitmap(strip_id);
    const Bitmap* window = images.bitmap(strip_id + 1);
    if (strip == nullptr || window == nullptr) return;
    const double dx = strip_offset(x, m.min_x, m.max_x, strip->width, window->width);
    const double dy = strip_offset(y, m.min_y, m.max_y, strip->height, window->height);
    draw_through_window(cr, images, strip_id + 1, m.header.position, [&](cairo_t* c) {
        const Inked part = images.inked_image(strip_id);
        if (part.surface == nullptr) return false;
        if (bilinear_reach(c)) {
            cairo_set_source_surface(c, part.surface, dx + part.x, dy + part.y);
        } else {
            cairo_set_source_surface(c, images.image(strip_id), dx, dy);
        }
        return true;
    }, true);
}

void draw_sprite(cairo_t* cr, const ModuleImages& images, const ELEMENT_SPRITE& s, double x, double y, double rotation) {
    const ID texture_id = s.header.resource_id;
    const Bitmap* texture = images.bitmap(texture_id);
    if (texture == nullptr) return;
    // A fixed axis (scale 0) does not move whatever its value.
    const double sx = s.scale_x == 0 ? 0 : x * s.scale_x, sy = s.scale_y == 0 ? 0 : y * s.scale_y;
    const double turn = s.scale_0 == 0 ? 0 : std::fmod(rotation * s.scale_0, 360.0);
    if (!within_reach(sx) || !within_reach(sy) || !std::isfinite(turn)) return;  // NaN is not within reach
    draw_through_window(cr, images, texture_id + 1, s.header.position, [&](cairo_t* c) {
        // The texture's centre on the offset point, shifted along the
        // texture's own axes, turned counter-clockwise for a positive product.
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, s.header.ofs.x - s.header.position.x, s.header.ofs.y - s.header.position.y);
        cairo_matrix_rotate(&m, -turn * kPi / 180.0);
        cairo_matrix_translate(&m, sx, sy);
        cairo_matrix_scale(&m, s.texture_scale_x, s.texture_scale_y);
        cairo_matrix_translate(&m, -texture->width / 2.0, -texture->height / 2.0);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;  // a texture scaled to nothing
        const Inked part = images.inked_image(texture_id);
        if (part.surface == nullptr) return false;
        cairo_matrix_t to_part;
        cairo_matrix_init_translate(&to_part, -part.x, -part.y);
        cairo_matrix_multiply(&m, &m, &to_part);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part.surface);
        cairo_pattern_set_matrix(pattern, &m);  // maps the window's space to the texture's inked part
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_set_source(c, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }, false);
}

// How far a slider's bitmap is moved from its position; empty when a product
// is not finite, and the slider is not drawn.
std::optional<std::pair<double, double>> slider_shift(const ELEMENT_SLIDER& s, const ElementState& state) {
    // A fixed axis (scale 0) does not move whatever its value.
    const double x = s.scale_x == 0 ? 0 : state.values[0] * s.scale_x;
    const double y = s.scale_y == 0 ? 0 : state.values[1] * s.scale_y;
    if (!within_reach(x) || !within_reach(y)) return std::nullopt;  // NaN is not within reach either
    return std::pair{x, y};
}

// The icon's image for its value; empty outside the images or for a value
// that is not a number.
std::optional<ID> icon_image(const ELEMENT_ICON& icon, double value) {
    if (!(value >= 0 && value < icon.switch_count)) return std::nullopt;
    return icon.header.resource_id + static_cast<ID>(value);
}

void draw_element(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state) {
    const auto& v = state.values;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
            paint_image(cr, images.image(e->resource_id), images.inked_image(e->resource_id), e->position.x, e->position.y);
            break;
        case ELEMENT_TYPE_NEEDLE:
            draw_needle(cr, images, *reinterpret_cast<const ELEMENT_NEEDLE*>(e), v[0]);
            break;
        case ELEMENT_TYPE_STRING:
            draw_string(cr, *reinterpret_cast<const ELEMENT_STRING*>(e), state.shown_text());
            break;
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            if (!shift) break;
            paint_image(cr, images.image(e->resource_id), images.inked_image(e->resource_id), e->position.x + shift->first,
                        e->position.y + shift->second);
            break;
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            if (!image) break;
            paint_image(cr, images.image(*image), images.inked_image(*image), e->position.x, e->position.y);
            break;
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
            draw_moving_image(cr, images, *reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e), v[0], v[1]);
            break;
        case ELEMENT_TYPE_SPRITE:
            draw_sprite(cr, images, *reinterpret_cast<const ELEMENT_SPRITE*>(e), v[0], v[1], v[2]);
            break;
    }
}

// A bitmap's ink placed with its top-left corner at (x, y). A corner beyond
// anything a picture shows is brought nearer first, so that the ink keeps its
// size in doubles (1e300 + 20 is 1e300).
Extent placed(const Ink* ink, double x, double y) {
    if (ink == nullptr || ink->box.empty()) return {};
    constexpr double kFar = 1e12;
    x = std::clamp(x, -kFar, kFar);
    y = std::clamp(y, -kFar, kFar);
    const double left = x + ink->box.x, top = y + ink->box.y;
    return {left, top, left + ink->box.width, top + ink->box.height};
}

// A needle's ink turned about its pivot: the box round the turned ends of
// every row's ink, one pixel wider all round for the bilinear filter.
Extent turned(const Ink* ink, const ELEMENT_NEEDLE& n, double direction) {
    if (ink == nullptr || ink->box.empty()) return {};
    const double a = direction * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double px = n.header.position.x + 0.5, py = n.header.position.y + 0.5;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double left = kFar, right = -kFar, top = kFar, bottom = -kFar;
    for (std::size_t y = 0; y < ink->rows.size(); ++y) {
        const auto [first, end] = ink->rows[y];
        if (first == end) continue;
        for (const double u : {double(first), double(end)}) {
            for (const double v : {double(y), double(y) + 1}) {
                const double du = u - n.header.ofs.x - 0.5, dv = v - n.header.ofs.y - 0.5;
                const double gx = px + du * c - dv * s, gy = py + du * s + dv * c;
                left = std::min(left, gx), right = std::max(right, gx);
                top = std::min(top, gy), bottom = std::max(bottom, gy);
            }
        }
    }
    return {left - 1, top - 1, right + 1, bottom + 1};
}

Extent element_extent(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state) {
    const auto& v = state.values;
    const PIXPOINT at = e->position;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return placed(images.ink(e->resource_id), at.x, at.y);
        case ELEMENT_TYPE_NEEDLE: {
            const auto& n = *reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            if (images.image(e->resource_id) == nullptr || n.nonlinearity_table == nullptr) return {};
            const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, at, v[0]);
            return direction ? turned(images.ink(e->resource_id), n, *direction) : Extent{};
        }
        case ELEMENT_TYPE_STRING: {
            // The text is clipped to its box, so the box is as far as it reaches.
            const auto& s = *reinterpret_cast<const ELEMENT_STRING*>(e);
            if (state.text[0] == '\0' || s.img_size.x <= 0 || s.img_size.y <= 0) return {};
            return {double(at.x), double(at.y), double(at.x) + s.img_size.x, double(at.y) + s.img_size.y};
        }
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift ? placed(images.ink(e->resource_id), at.x + shift->first, at.y + shift->second) : Extent{};
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            return image ? placed(images.ink(*image), at.x, at.y) : Extent{};
        }
        case ELEMENT_TYPE_SPRITE: {
            const auto& s = *reinterpret_cast<const ELEMENT_SPRITE*>(e);
            if (!std::isfinite(v[0] * s.scale_x) || !std::isfinite(v[1] * s.scale_y) || !std::isfinite(v[2] * s.scale_0)) {
                return {};
            }
            [[fallthrough]];
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
            // The strip or texture shows only through its window, whose
            // other pixels are drawn as they are.
            if (images.bitmap(e->resource_id) == nullptr) return {};
            return placed(images.ink(e->resource_id + 1), at.x, at.y);
    }
    return {};
}

Bounds intersect(const Bounds& a, const Bounds& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const int bottom = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    return right > left && bottom > top ? Bounds{left, top, right - left, bottom - top} : Bounds{};
}

// An extent in gauge pixels taken to device pixels, a pixel wider all round
// on both sides of the move (a bilinear filter reaches a pixel further at
// any scale), in whole pixels, cut to `within`. Anything not finite reaches
// all of `within`.
Bounds to_device(Extent e, const cairo_matrix_t& m, const Bounds& within) {
    if (e.empty()) return {};
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const double x : {e.left - 1, e.right + 1}) {
        for (const double y : {e.top - 1, e.bottom + 1}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            left = std::min(left, dx), right = std::max(right, dx);
            top = std::min(top, dy), bottom = std::max(bottom, dy);
        }
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return within;
    static constexpr double kFar = 1 << 30;
    const auto whole = [](double v, double (*round)(double)) { return int(std::clamp(round(v), -kFar, kFar)); };
    const int x1 = whole(left - 1, std::floor), y1 = whole(top - 1, std::floor);
    const int x2 = whole(right + 1, std::ceil), y2 = whole(bottom + 1, std::ceil);
    return intersect({x1, y1, x2 - x1, y2 - y1}, within);
}

// A rectangle of a needle's bitmap turned about its pivot: the box round its
// corners, one pixel wider all round for the bilinear filter.
Extent turned_rect(const ELEMENT_NEEDLE& n, double direction, const Bounds& r) {
    const double a = direction * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double px = n.header.position.x + 0.5, py = n.header.position.y + 0.5;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double left = kFar, right = -kFar, top = kFar, bottom = -kFar;
    for (const double u : {double(r.x), double(r.x) + r.width}) {
        for (const double v : {double(r.y), double(r.y) + r.height}) {
            const double du = u - n.header.ofs.x - 0.5, dv = v - n.header.ofs.y - 0.5;
            const double gx = px + du * c - dv * s, gy = py + du * s + dv * c;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    }
    return {left - 1, top - 1, right + 1, bottom + 1};
}

// Where an element's drawing can touch, in gauge pixels, drawn through
// `to_device`: the parts of its bitmaps it is drawn from, as placed (their
// transparent pixels too, which Cairo composites all the same), or where a
// string's glyphs lie.
Extent element_reach(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state,
                     const cairo_matrix_t& to_device) {
    const auto& v = state.values;
    const PIXPOINT at = e->position;
    const bool parts = bilinear_reach(to_device);  // drawn from the inked parts (paint_image)
    const auto image_at = [&](ID id, double x, double y) -> Extent {
        const Bitmap* b = images.bitmap(id);
        if (b == nullptr || b->width <= 0 || b->height <= 0) return {};
        const Inked part = images.inked_image(id);
        if (part.surface == nullptr) return {};  // not drawn
        if (!parts) return {x, y, x + b->width, y + b->height};
        return {x + part.x, y + part.y, x + part.x + part.width, y + part.y + part.height};
    };
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return image_at(e->resource_id, at.x, at.y);
        case ELEMENT_TYPE_NEEDLE: {
            const auto& n = *reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            const Inked part = images.inked_image(e->resource_id);  // always drawn from it
            if (part.surface == nullptr || n.nonlinearity_table == nullptr) return {};
            const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, at, v[0]);
            if (!direction) return {};
            return turned_rect(n, *direction, {part.x, part.y, part.width, part.height});
        }
        case ELEMENT_TYPE_STRING:
            return string_reach(*reinterpret_cast<const ELEMENT_STRING*>(e), state.shown_text(), to_device);
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift ? image_at(e->resource_id, at.x + shift->first, at.y + shift->second) : Extent{};
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            return image ? image_at(*image, at.x, at.y) : Extent{};
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
        case ELEMENT_TYPE_SPRITE:
            // Strip and texture show only through the window's bitmap.
            if (images.bitmap(e->resource_id) == nullptr) return {};
            if (const Bitmap* b = images.bitmap(e->resource_id + 1); b != nullptr && b->width > 0 && b->height > 0) {
                return {double(at.x), double(at.y), double(at.x) + b->width, double(at.y) + b->height};
            }
            return {};
    }
    return {};
}

// An image drawn where the context's matrix and the element's place put its
// pixels on whole device pixels, unscaled: the image's own pixels, which a
// dimmed copy made once stands for exactly.
std::optional<ID> pixel_aligned_image(cairo_t* cr, const ELEMENT_HEADER* e, const ElementState& state) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
        return std::nullopt;
    }
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return e->resource_id;
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), state.values[0]);
            return image ? image : std::optional<ID>(kNoImage);
        }
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            if (!shift) return kNoImage;
            if (shift->first != std::floor(shift->first) || shift->second != std::floor(shift->second)) {
                return std::nullopt;
            }
            return e->resource_id;
        }
        default: return std::nullopt;
    }
}

}  // namespace detail

}  // namespace host::render
