// Tapes: vertical strips of ticks, labels and coloured bands, for the strips
// of moving images (altitude and airspeed tapes, bar graphs, markers).
//
// On a tape a Scale (scale.h) maps values to y, in the strip's own pixels
// with y downwards: a value shown higher up has a smaller y. Give it as two
// (value, y) marks, e.g. Scale::linear({0, 7143}, {10, 7117.53}) for 25.47
// pixels per 10 units going up, or take strip_scale() from the moving
// image's settings.
//
// Marks land on whole rows, so they are crisp however fractional the spacing,
// and a mark never drifts by more than half a row from its exact place: a
// mark `rows` thick for a value covers the rows whose centres lie nearest its
// y, from mark_row(scale, value, rows) down. A band's edges are rounded to
// the nearest row boundary. Ticks and bands round their x edges to whole
// pixels too.
#pragma once

#include <string_view>

#include "art/canvas.h"
#include "art/draw.h"
#include "art/scale.h"
#include "art/text.h"

namespace art {

// The scale of a moving image's strip, as the host moves it: at `min_value`
// the strip's top edge is on the window's top edge, at `max_value` its bottom
// edge on the window's bottom edge, linearly in between. The value returned
// for v is the strip y that the window shows at `window_y` (in window pixels;
// e.g. half the window's height for its centre line) when the element's value
// is v. The two values may come in either order (a tape whose top shows the
// largest value has min_value > max_value).
Scale strip_scale(double min_value, double max_value, int strip_height, int window_height, double window_y);

// The top row of a mark `rows` thick for the value: the rows that straddle
// the value's y as evenly as whole rows can.
int mark_row(const Scale& scale, double value, int rows = 1);

// A horizontal tick `rows` thick for the value, from x_from to x_to.
void tape_tick(Canvas& canvas, const Scale& scale, double value, double x_from, double x_to, int rows,
               const Paint& paint);

// A tick at each value first, first + step, ... up to last. Throws
// std::invalid_argument for a step that is not positive or first > last.
void tape_ticks(Canvas& canvas, const Scale& scale, double first, double last, double step, double x_from, double x_to,
                int rows, const Paint& paint);

// Text vertically centred (by its ink) on the centre of the value's 1-row
// mark; horizontally its ink's left edge (HAlign::Left), centre or right edge
// (HAlign::Right) on x.
void tape_label(Canvas& canvas, const Scale& scale, double value, std::string_view text, double x, HAlign align,
                const Font& font, const Paint& paint);

// A label for each value first, first + step, ... up to last, its text the
// value printed with `format` (printf, one double).
void tape_labels(Canvas& canvas, const Scale& scale, double first, double last, double step, double x, HAlign align,
                 const Font& font, const Paint& paint, const char* format = "%.0f");

// The rows between two values' y (either order), each edge rounded to the
// nearest row boundary, filled from x_from to x_to: a coloured region of a
// tape or the lit part of a bar.
void tape_band(Canvas& canvas, const Scale& scale, double from_value, double to_value, double x_from, double x_to,
               const Paint& paint);

}  // namespace art
