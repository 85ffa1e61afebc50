/*
 * Turns dial angles and scale values into shapes and text placed round a centre. The verbs that
 * take values first map them to angles through a Scale and then call the verbs that take angles,
 * so the geometry is kept in one place. needle_scale() builds such a Scale from points on the
 * gauge. Dial angles are converted to Cairo's only at the point of drawing, by cairo_angle() for
 * arcs and by polar() for positions.
 */
#include "art/dial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "art/paint.h"
#include "art/steps.h"

namespace art {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Cairo measures from 3 o'clock, a quarter turn after straight up.
double cairo_angle(double dial_angle) { return radians(dial_angle - 90); }

}  // namespace

// With the centre at (0, 0) and a radius of 10, an angle of 90 gives sin 1 and cos 0, hence the
// point (10, 0) to the right.
Point polar(Point centre, double radius, double angle) {
    const double a = radians(angle);
    // Up is -y on the screen.
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// The arguments of atan2 are swapped from the usual order so that zero lies straight up and angles
// grow clockwise. A point 10 pixels to the left gives -90, which becomes 270.
double bearing(Point centre, Point p) {
    const double deg = std::atan2(p.x - centre.x, centre.y - p.y) * 180.0 / std::numbers::pi;
    return deg < 0 ? deg + 360 : deg;
}

Scale needle_scale(Point pivot, std::span<const Calibration> points) {
    if (points.size() < 2) throw std::invalid_argument("a needle needs at least two calibration points");
    std::vector<Scale::Mark> marks;
    double angle = bearing(pivot, points[0].point);
    marks.push_back({points[0].value, angle});
    // The angles accumulate instead of wrapping, so the Scale never sees a jump at 12 o'clock.
    // Bearings of 300 and then 60 give fmod(60 - 300 + 720, 360) = 120, and the second mark is
    // stored as 420.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The clockwise turn from the last direction, in (0, 360].
        double turn = std::fmod(bearing(pivot, points[i].point) - std::fmod(angle, 360.0) + 720.0, 360.0);
        // Two successive points in the same direction mean one full turn, not a standstill.
        if (turn <= 0) turn += 360;
        angle += turn;
        marks.push_back({points[i].value, angle});
    }
    return Scale::through(std::move(marks));
}

void dial_band(Canvas& canvas, Point centre, Ring ring, double from_angle, double to_angle, const Paint& paint) {
    // cairo_arc() adds full turns to an end angle that is below its start, so 90 and 0 left
    // unsorted would fill 270 degrees instead of 90.
    const double lo = std::min(from_angle, to_angle), hi = std::max(from_angle, to_angle);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, ring.outer, cairo_angle(lo), cairo_angle(hi));
    if (ring.inner > 0) {
        // Running the inner edge backwards makes Cairo join the two arcs with a straight radial
        // cut at hi; closing the path makes the cut at lo.
        cairo_arc_negative(cr, centre.x, centre.y, ring.inner, cairo_angle(hi), cairo_angle(lo));
    } else {
        cairo_line_to(cr, centre.x, centre.y);
    }
    cairo_close_path(cr);
    detail::set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

void dial_band(Canvas& canvas, Point centre, const Scale& scale, Ring ring, double from_value, double to_value,
               const Paint& paint) {
    dial_band(canvas, centre, ring, scale.at(from_value), scale.at(to_value), paint);
}

void dial_arc(Canvas& canvas, Point centre, double radius, double width, double from_angle, double to_angle,
              const Paint& paint) {
    // A radius of 50 and a width of 4 give a ring from 48 to 52. Filling a ring makes the ends
    // follow the radii.
    dial_band(canvas, centre, {radius - width / 2, radius + width / 2}, from_angle, to_angle, paint);
}

void dial_tick(Canvas& canvas, Point centre, double angle, const TickStyle& style) {
    const Point a = polar(centre, style.ring.inner, angle), b = polar(centre, style.ring.outer, angle);
    line(canvas, a, b, style.width, style.paint);
}

void dial_ticks(Canvas& canvas, Point centre, double from_angle, double to_angle, int count, const TickStyle& style) {
    for (int i = 0; i < count; ++i) {
        // A count of 1 is handled apart because count - 1 would divide by zero. Five ticks from 0
        // to 180 stand at 0, 45, 90, 135 and 180.
        const double angle = count == 1 ? from_angle : from_angle + (to_angle - from_angle) * i / (count - 1);
        dial_tick(canvas, centre, angle, style);
    }
}

void dial_ticks(Canvas& canvas, Point centre, const Scale& scale, double first, double last, double step,
                const TickStyle& style) {
    for (double v : detail::steps(first, last, step)) dial_tick(canvas, centre, scale.at(v), style);
}

void dial_label(Canvas& canvas, Point centre, double radius, double angle, std::string_view text, const Font& font,
                const Paint& paint, Turn turn) {
    const Point at = polar(centre, radius, angle);
    if (turn == Turn::Upright) {
        draw_text(canvas, text, at, font, paint, {HAlign::Centre, VAlign::Middle});
        return;
    }
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The origin moves to the label's point before the rotation, so the text turns about its own
    // centre and the point itself stays put.
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, radians(angle));
    draw_text(canvas, text, {0, 0}, font, paint, {HAlign::Centre, VAlign::Middle});
    cairo_restore(cr);
}

void dial_labels(Canvas& canvas, Point centre, const Scale& scale, double radius, double first, double last,
                 double step, const Font& font, const Paint& paint, const char* format, Turn turn) {
    for (double v : detail::steps(first, last, step)) {
        char text[64];
        // snprintf() cuts a label off after 63 characters instead of overrunning the buffer.
        std::snprintf(text, sizeof text, format, v);
        dial_label(canvas, centre, radius, scale.at(v), text, font, paint, turn);
    }
}

}  // namespace art
