/*
 * Draws circles, outlined polygons, frames and stripes through Cairo, and computes the corner
 * points of triangles and arrows. The point builders draw nothing; their lists can go straight to
 * fill_outlined or the polygon hatch. The public drawing functions wrap their work in cairo_save
 * and cairo_restore, so no source, clip or fill rule outlasts a call. The current path is not part
 * of that saved state, which is why shapes begin with cairo_new_path.
 */
#include "art/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "art/paint.h"

namespace art {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The unit vector of a direction clockwise from straight up (y downwards).
Point unit(double direction) {
    const double a = radians(direction);
    // With y growing downwards, 0 gives (0, -1) and 90 gives (1, 0).
    return {std::sin(a), -std::cos(a)};
}

// `d` must be a unit vector for `k` to count pixels; a negative `k` steps backwards.
Point along(Point p, Point d, double k) { return {p.x + d.x * k, p.y + d.y * k}; }

// Fills the even-odd region between two closed outlines.
void fill_between(cairo_t* cr, Rect outer, Corners outer_corners, Rect inner, Corners inner_corners,
                  const Paint& paint) {
    cairo_new_path(cr);
    detail::rounded_rect_path(cr, outer, outer_corners);
    // A frame too thick to leave an opening has no inner outline, and the whole outer shape is
    // filled.
    if (inner.w > 0 && inner.h > 0) detail::rounded_rect_path(cr, inner, inner_corners);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    detail::set_source(cr, paint);
    cairo_fill(cr);
}

// Paints the stripes over the current clip, whose extent is `box`.
void stripes(cairo_t* cr, Rect box, const Hatch& style) {
    const double period = style.stripe + style.gap;
    // The negated tests also reject NaN. A period of zero would keep the loop below from ever
    // getting past the box.
    if (!(style.stripe > 0) || !(period > 0)) return;
    const Point d = unit(style.angle);       // along the stripes
    const Point n = unit(style.angle + 90);  // across them, to the stripe side of an edge
    // How far the box reaches from the origin across and along the stripes.
    double s_lo = std::numeric_limits<double>::max(), s_hi = -s_lo, t_lo = s_lo, t_hi = -s_lo;
    // Both projections are linear, so their extremes over the box lie at its corners.
    for (Point c : {Point{box.x, box.y}, Point{box.x + box.w, box.y}, Point{box.x, box.y + box.h},
                    Point{box.x + box.w, box.y + box.h}}) {
        const double dx = c.x - style.origin.x, dy = c.y - style.origin.y;
        const double s = dx * n.x + dy * n.y, t = dx * d.x + dy * d.y;
        s_lo = std::min(s_lo, s), s_hi = std::max(s_hi, s), t_lo = std::min(t_lo, t), t_hi = std::max(t_hi, t);
    }
    cairo_new_path(cr);
    // Edges sit at whole multiples of the period from the origin, so the pattern keeps its phase
    // whatever the area. Rounding down takes in a stripe that begins before the box: with stripe
    // 4, gap 4 and s_lo -6, k starts at -1 and that stripe spans -8 to -4.
    for (double k = std::floor(s_lo / period); k * period <= s_hi; ++k) {
        const Point edge = along(style.origin, n, k * period);
        // The extra pixel at both ends keeps the stripes' antialiased ends outside the box.
        const Point a = along(edge, d, t_lo - 1), b = along(edge, d, t_hi + 1);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        const Point c = along(b, n, style.stripe), e = along(a, n, style.stripe);
        cairo_line_to(cr, c.x, c.y);
        cairo_line_to(cr, e.x, e.y);
        cairo_close_path(cr);
    }
    detail::set_source(cr, style.paint);
    cairo_fill(cr);
}

void hatch_clipped(cairo_t* cr, Rect box, const Hatch& style) {
    // cairo_paint covers the whole clip, so the caller must have clipped to the area first; the
    // ground goes down before the stripes or it would hide them.
    if (style.ground) {
        detail::set_source(cr, *style.ground);
        cairo_paint(cr);
    }
    stripes(cr, box, style);
}

}  // namespace

void fill_circle(Canvas& canvas, Point centre, double radius, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    detail::set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

void stroke_circle(Canvas& canvas, Point centre, double radius, double width, const Paint& paint) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    // Closing joins the arc's ends; an open path would be stroked with a cap at each.
    cairo_close_path(cr);
    detail::set_source(cr, paint);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fill_outlined(Canvas& canvas, std::span<const Point> points, const Paint& fill, double outline_width,
                   const Paint& outline) {
    if (points.empty()) return;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    detail::polygon_path(cr, points);
    if (!(outline_width > 0)) {
        detail::set_source(cr, fill);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    // The whole polygon in the outline's colour, then the fill over all of it
    // but a band along the edges: a stroke twice the outline's width, whose
    // inner half is the outline. So the outer edge blends with what lies
    // beneath and the inner edge with the fill, each only once.
    detail::set_source(cr, outline);
    cairo_fill_preserve(cr);
    // The group confines the erasing to the fill: DEST_OUT straight on the canvas would also
    // remove the outline colour and what lies beneath. Popping the group brings back the operator
    // in force before it, so the final paint composites normally.
    cairo_push_group(cr);
    detail::set_source(cr, fill);
    cairo_fill_preserve(cr);
    // DEST_OUT with the opaque fill as source erases under the stroke
    // (Cairo 1.16 paints a CLEAR stroke instead of erasing).
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_line_width(cr, 2 * outline_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // A limit of 20 keeps corners pointed down to about 5.7 degrees, where Cairo's default of 10
    // would already bevel those below about 11.5.
    cairo_set_miter_limit(cr, 20);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

std::vector<Point> triangle(Point tip, double direction, double length, double base) {
    const Point d = unit(direction), across = unit(direction + 90);
    const Point back = along(tip, d, -length);
    // For tip (14, 6.5), direction 90, length 14 and base 13, `back` is (0, 6.5) and `across` is
    // (0, 1), which gives (14, 6.5), (0, 0), (0, 13).
    return {tip, along(back, across, -base / 2), along(back, across, base / 2)};
}

std::vector<Point> arrow(Point tail, Point tip, double shaft_width, double head_length, double head_width) {
    const double length = std::hypot(tip.x - tail.x, tip.y - tail.y);
    // Coinciding ends have no direction to divide out; the empty list makes fill_outlined and the
    // polygon hatch draw nothing.
    if (length <= 0) return {};
    const Point d{(tip.x - tail.x) / length, (tip.y - tail.y) / length};
    const Point across{-d.y, d.x};
    // The head keeps its full length, so its base may lie behind the tail: a head of 12 on an
    // arrow of 10 starts 2 behind it.
    if (head_length >= length) {
        const Point back = along(tip, d, -head_length);
        return {tip, along(back, across, head_width / 2), along(back, across, -head_width / 2)};
    }
    const Point neck = along(tip, d, -head_length);
    // The points run round the outline in order. From (0, 0) to (20, 0) with shaft 4 and head 8 by
    // 10: (0, -2), (12, -2), (12, -5), (20, 0), (12, 5), (12, 2), (0, 2).
    return {
        along(tail, across, -shaft_width / 2), along(neck, across, -shaft_width / 2),
        along(neck, across, -head_width / 2),  tip,
        along(neck, across, head_width / 2),   along(neck, across, shaft_width / 2),
        along(tail, across, shaft_width / 2),
    };
}

void frame(Canvas& canvas, Rect outer, Corners corners, const FrameStyle& style) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    fill_between(cr, outer, corners, outer.inset(style.width), corners.inset(style.width), style.body);
    // Capped so that neither line spills out of the frame. With width 3 and lines of 1, the outer
    // line covers depths 0 to 1 and the inner one 2 to 3.
    const double line = std::min(style.line_width, style.width);
    if (style.outer_line) {
        fill_between(cr, outer, corners, outer.inset(line), corners.inset(line), *style.outer_line);
    }
    if (style.inner_line) {
        const double from = style.width - line;
        fill_between(cr, outer.inset(from), corners.inset(from), outer.inset(style.width), corners.inset(style.width),
                     *style.inner_line);
    }
    cairo_restore(cr);
}

void hatch(Canvas& canvas, Rect area, const Hatch& style) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x, area.y, area.w, area.h);
    cairo_clip(cr);
    hatch_clipped(cr, area, style);
    cairo_restore(cr);
}

void hatch(Canvas& canvas, std::span<const Point> area, const Hatch& style) {
    if (area.empty()) return;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    detail::polygon_path(cr, area);
    cairo_clip(cr);
    // The bounding box only decides which stripes are generated; the clip cuts them to the
    // polygon.
    double x0 = area[0].x, y0 = area[0].y, x1 = x0, y1 = y0;
    for (const Point& p : area) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    hatch_clipped(cr, {x0, y0, x1 - x0, y1 - y0}, style);
    cairo_restore(cr);
}

}  // namespace art
