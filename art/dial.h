// Dials: arcs, coloured bands, tick marks and labels laid round a centre.
//
// ANGLES on a dial are degrees clockwise from straight up: 0 is 12 o'clock,
// 90 is 3 o'clock, 180 is 6 o'clock, 270 is 9 o'clock. (draw.h's arc() keeps
// Cairo's own zero at 3 o'clock; the verbs here do not.) Any number names a
// direction, 450 the same as 90. Something drawn between two angles covers
// the numbers between them, turning clockwise from the smaller to the
// larger, so a band across 12 o'clock runs, say, from 300 to 420.
//
// A needle is calibrated by gauge pixels it points at for given values;
// needle_scale() turns those points into the angles of a Scale (scale.h), so
// that ticks, bands and labels drawn for a value sit where the host's needle
// will point for it. Pivots and calibration points are pixels: pass their
// centres (pixel_centre) so that a dial drawn about a pivot pixel is centred
// on that pixel.
#pragma once

#include <span>
#include <string_view>

#include "art/canvas.h"
#include "art/draw.h"
#include "art/scale.h"
#include "art/text.h"

namespace art {

// The centre of pixel (x, y), which covers [x, x + 1] × [y, y + 1].
constexpr Point pixel_centre(double x, double y) { return {x + 0.5, y + 0.5}; }

// The point at a distance and angle from the centre.
Point polar(Point centre, double radius, double angle);

// The angle from the centre to the point, in [0, 360).
double bearing(Point centre, Point p);

// A needle calibration point: the needle points at `point` for `value`.
struct Calibration {
    double value = 0;
    Point point;
};

// The angles a needle turning about `pivot` shows for each value, as the
// host turns it: from each calibration point to the next it turns clockwise
// (by more than 0 and at most 360 degrees), straight in value in between;
// past the ends the nearest segment continues. At least two points, values
// strictly increasing or decreasing; else std::invalid_argument.
Scale needle_scale(Point pivot, std::span<const Calibration> points);

// Radii, from the centre, of the inner and outer edges of something laid
// round a dial.
struct Ring {
    double inner = 0;
    double outer = 0;
};

// The part of the ring between two angles, filled, its ends cut along the
// radii: a coloured band of a scale. An inner radius of 0 gives a sector.
void dial_band(Canvas& canvas, Point centre, Ring ring, double from_angle, double to_angle, const Paint& paint);
// The same between the angles of two values on a scale.
void dial_band(Canvas& canvas, Point centre, const Scale& scale, Ring ring, double from_value, double to_value,
               const Paint& paint);

// An arc line `width` wide centred on the radius, with square-cut ends.
void dial_arc(Canvas& canvas, Point centre, double radius, double width, double from_angle, double to_angle,
              const Paint& paint);

// A tick mark: a straight bar along the radius from ring.inner to ring.outer,
// `width` across, centred on its angle, with square-cut ends.
struct TickStyle {
    Ring ring;
    double width = 1;
    Paint paint = Rgb{255, 255, 255};
};

void dial_tick(Canvas& canvas, Point centre, double angle, const TickStyle& style);

// `count` ticks evenly spaced from one angle to the other, both ends included
// (one tick for a count of 1, at from_angle).
void dial_ticks(Canvas& canvas, Point centre, double from_angle, double to_angle, int count, const TickStyle& style);

// A tick at each value first, first + step, ... up to last (included when the
// steps land on it), at the scale's angles. Major and minor ticks are two
// calls, minor first so that the major ticks lie on top. Throws
// std::invalid_argument for a step that is not positive or first > last.
void dial_ticks(Canvas& canvas, Point centre, const Scale& scale, double first, double last, double step,
                const TickStyle& style);

enum class Turn {
    Upright,  // the text reads level wherever it stands
    Radial,   // the text's top faces away from the centre, as on a compass card
};

// Text whose ink is centred on the point at `radius` and `angle`.
void dial_label(Canvas& canvas, Point centre, double radius, double angle, std::string_view text, const Font& font,
                const Paint& paint, Turn turn = Turn::Upright);

// A label for each value first, first + step, ... up to last, at the scale's
// angles, its text the value printed with `format` (printf, one double).
void dial_labels(Canvas& canvas, Point centre, const Scale& scale, double radius, double first, double last,
                 double step, const Font& font, const Paint& paint, const char* format = "%.0f",
                 Turn turn = Turn::Upright);

}  // namespace art
