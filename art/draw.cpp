/*
 * Paints shapes by building a Cairo path, setting a colour or gradient as the source, and then
 * filling or stroking. The path builders and set_source() sit in detail, where other verbs can
 * share them. Each verb wraps its settings in cairo_save() and cairo_restore(), but the current
 * path is not part of that saved state. The last two functions add no shapes: they clear pixels
 * already drawn, so they belong after the drawing they cut.
 */
#include "art/draw.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <numbers>
#include <stdexcept>

#include "art/paint.h"

namespace art {

namespace detail {

namespace {

double unit(std::uint8_t channel) { return channel / 255.0; }

}  // namespace

void set_source(cairo_t* cr, const Paint& paint) {
    if (const Rgb* c = std::get_if<Rgb>(&paint)) {
        cairo_set_source_rgb(cr, unit(c->r), unit(c->g), unit(c->b));
        return;
    }
    const auto& g = std::get<LinearGradient>(paint);
    // Cairo fixes a pattern to the user space in force when it becomes the source, so the
    // gradient's points use the same coordinates as the shape, including any translation or
    // rotation.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(g.from.x, g.from.y, g.to.x, g.to.y);
    for (const Stop& s : g.stops) {
        cairo_pattern_add_color_stop_rgb(pattern, s.offset, unit(s.colour.r), unit(s.colour.g), unit(s.colour.b));
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so only the one from its creation is
    // dropped here.
    cairo_pattern_destroy(pattern);
}

void rounded_rect_path(cairo_t* cr, Rect r, Corners c) {
    // Half the shorter side is the largest radius at which two neighbouring corners cannot
    // overlap: a 40 x 10 rectangle reduces a radius of 8 to 5. The sides must not be negative,
    // since clamp needs its lower bound to be no greater than its upper one.
    const double limit = std::min(r.w, r.h) / 2;
    auto fit = [limit](double radius) { return std::clamp(radius, 0.0, limit); };
    const double tl = fit(c.top_left), tr = fit(c.top_right), br = fit(c.bottom_right), bl = fit(c.bottom_left);
    const double pi = std::numbers::pi;
    // A new sub-path stops Cairo from drawing a line from the previous point to the first arc, and
    // it keeps earlier parts of the path, which trim_outside() relies on. The straight sides are
    // the lines Cairo adds between one arc and the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.w - tr, r.y + tr, tr, -pi / 2, 0);
    cairo_arc(cr, r.x + r.w - br, r.y + r.h - br, br, 0, pi / 2);
    cairo_arc(cr, r.x + bl, r.y + r.h - bl, bl, pi / 2, pi);
    cairo_arc(cr, r.x + tl, r.y + tl, tl, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void polygon_path(cairo_t* cr, std::span<const Point> points) {
    if (points.empty()) return;
    cairo_new_sub_path(cr);
    // With no current point, the first cairo_line_to() acts as a move, so the first point needs no
    // special case.
    for (const Point& p : points) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

}  // namespace detail

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

using detail::rounded_rect_path;
using detail::set_source;

void fill_rect(Canvas& canvas, Rect rect, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fill_rounded_rect(Canvas& canvas, Rect rect, Corners corners, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    rounded_rect_path(cr, rect, corners);
    set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

void stroke_rounded_rect(Canvas& canvas, Rect rect, Corners corners, double width, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    rounded_rect_path(cr, rect, corners);
    set_source(cr, paint);
    // Half the width falls on either side of the outline, so a border of 2 reaches 1 beyond the
    // rectangle.
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fill_area(Canvas& canvas, std::span<const Point> points, const Paint& paint) {
    if (points.empty()) return;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    detail::polygon_path(cr, points);
    set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

void line(Canvas& canvas, Point from, Point to, double width, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    set_source(cr, paint);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void arc(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width,
         const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    // An end angle below the start is raised by full turns: from 300 to 60 runs on to 420 and
    // covers 120 degrees.
    cairo_arc(cr, centre.x, centre.y, radius, radians(from_deg), radians(to_deg));
    set_source(cr, paint);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void trim_outside(Canvas& canvas, Rect rect, Corners corners, Rgb edge) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
    rounded_rect_path(cr, rect, corners);
    // Points inside both the canvas rectangle and the rounded one are crossed twice and count as
    // outside the fill, so only the surroundings are painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Anti-aliased first: the outline's pixels take their share of `edge`...
    set_source(cr, edge);
    // The path is preserved because the clearing pass below fills the same area again.
    cairo_fill_preserve(cr);
    // ...then without anti-aliasing, which samples each pixel at its centre,
    // the pixels outside are cleared.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
}

void keep_where_drawn(Canvas& canvas, const Canvas& shape) {
    if (canvas.width() != shape.width() || canvas.height() != shape.height()) {
        throw std::invalid_argument("keep_where_drawn: the shape's size differs from the canvas's");
    }
    cairo_surface_t* target = cairo_get_target(canvas.cr());
    cairo_surface_t* mask = cairo_get_target(shape.cr());
    // Pending drawing must reach the pixel memory before it is read or changed directly.
    cairo_surface_flush(target);
    cairo_surface_flush(mask);
    unsigned char* out = cairo_image_surface_get_data(target);
    const unsigned char* in = cairo_image_surface_get_data(mask);
    const int out_stride = cairo_image_surface_get_stride(target);
    const int in_stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < canvas.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(y) * out_stride);
        const auto* drawn = reinterpret_cast<const std::uint32_t*>(in + std::ptrdiff_t(y) * in_stride);
        for (int x = 0; x < canvas.width(); ++x) {
            // Even the faintest coverage in the shape keeps the canvas pixel unchanged; only an
            // alpha of exactly 0 clears it.
            if ((drawn[x] >> 24) == 0) row[x] = 0;  // premultiplied ARGB: alpha on top
        }
    }
    // Cairo has to be told that the pixels were changed behind its back, or later drawing could
    // use stale contents.
    cairo_surface_mark_dirty(target);
}

}  // namespace art
