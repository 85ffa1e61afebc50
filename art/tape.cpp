/*
 * Places ticks, labels and bands on a vertical strip by turning values into whole pixel rows
 * through a Scale. Ticks and labels share mark_row, so they round alike, while bands round their
 * two edges themselves. The plural functions take their values from detail::steps and call the
 * single-mark versions for each.
 */
#include "art/tape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "art/steps.h"

namespace art {

namespace {

// Marks are whole pixels in both directions; their x edges are rounded as
// their rows are, so that no tick has a blurred end.
Rect rows_rect(double top, double bottom, double x_from, double x_to) {
    // Sorting the two ends lets callers give them in either order without a negative width.
    const double left = std::round(std::min(x_from, x_to)), right = std::round(std::max(x_from, x_to));
    return {left, top, right - left, bottom - top};
}

}  // namespace

Scale strip_scale(double min_value, double max_value, int strip_height, int window_height, double window_y) {
    if (strip_height < window_height) throw std::invalid_argument("a strip must be at least as tall as its window");
    // With a strip of 500, a window of 100 and window_y 50, the values map to y 50 up to 450.
    const double travel = strip_height - window_height;
    return Scale::linear({min_value, window_y}, {max_value, window_y + travel});
}

int mark_row(const Scale& scale, double value, int rows) {
    if (rows < 1) throw std::invalid_argument("a mark is at least one row thick");
    // For y 10.3, one row gives 10, two give 9 and three give 9. std::floor, unlike a bare cast,
    // also rounds downwards for marks above the strip's top, where y is negative.
    return int(std::floor(scale.at(value) - rows / 2.0 + 0.5));
}

void tape_tick(Canvas& canvas, const Scale& scale, double value, double x_from, double x_to, int rows,
               const Paint& paint) {
    const int top = mark_row(scale, value, rows);
    fill_rect(canvas, rows_rect(top, top + rows, x_from, x_to), paint);
}

void tape_ticks(Canvas& canvas, const Scale& scale, double first, double last, double step, double x_from, double x_to,
                int rows, const Paint& paint) {
    for (double v : detail::steps(first, last, step)) tape_tick(canvas, scale, v, x_from, x_to, rows, paint);
}

void tape_label(Canvas& canvas, const Scale& scale, double value, std::string_view text, double x, HAlign align,
                const Font& font, const Paint& paint) {
    // Adding 0.5 moves from the row's top edge to its centre, which is also the centre of a tick
    // with an odd number of rows.
    draw_text(canvas, text, {x, mark_row(scale, value) + 0.5}, font, paint, {align, VAlign::Middle});
}

void tape_labels(Canvas& canvas, const Scale& scale, double first, double last, double step, double x, HAlign align,
                 const Font& font, const Paint& paint, const char* format) {
    for (double v : detail::steps(first, last, step)) {
        char text[64];
        // Text beyond 63 characters is cut off.
        std::snprintf(text, sizeof text, format, v);
        tape_label(canvas, scale, v, text, x, align, font, paint);
    }
}

void tape_band(Canvas& canvas, const Scale& scale, double from_value, double to_value, double x_from, double x_to,
               const Paint& paint) {
    // Bands that share a value round it to the same row edge, so they meet without gap or overlap.
    const double a = std::round(scale.at(from_value)), b = std::round(scale.at(to_value));
    fill_rect(canvas, rows_rect(std::min(a, b), std::max(a, b), x_from, x_to), paint);
}

}  // namespace art
