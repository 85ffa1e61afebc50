// The drawing verbs of the art toolkit: plain shapes painted on a Canvas,
// each with a solid colour or a linear gradient. Coordinates are Cairo's:
// x to the right, y downwards, pixel (x, y) covering [x, x + 1] × [y, y + 1],
// so edges on whole numbers are crisp and curves are anti-aliased. Every verb
// leaves the canvas's Cairo state as it found it.
//
// More verbs, one header each: shapes.h (circles, outlined polygons,
// pointers, arrows, frames, hatching), dial.h (arcs, bands, ticks and labels
// round a centre), tape.h (ticks, labels and bands on moving strips), text.h
// (text in the DejaVu faces) and scale.h (value to angle or row).
#pragma once

#include <span>
#include <variant>
#include <vector>

#include "art/canvas.h"
#include "art/image.h"

namespace art {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    // The rectangle moved in by d on every side (out for a negative d).
    constexpr Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

// Corner radii of a rounded rectangle; 0 is a square corner.
struct Corners {
    double top_left = 0;
    double top_right = 0;
    double bottom_right = 0;
    double bottom_left = 0;

    static constexpr Corners all(double r) { return {r, r, r, r}; }
    // The radii of the outline d further in, so that nested outlines keep a
    // constant distance around the corners (never below 0).
    constexpr Corners inset(double d) const {
        auto less = [d](double r) { return r > d ? r - d : 0.0; };
        return {less(top_left), less(top_right), less(bottom_right), less(bottom_left)};
    }
};

struct Stop {
    double offset = 0;  // 0 at the gradient's start point, 1 at its end point
    Rgb colour;
};

// Colour varies along the line from `from` to `to` and is constant across it;
// beyond the ends it keeps the end colours.
struct LinearGradient {
    Point from;
    Point to;
    std::vector<Stop> stops;
};

using Paint = std::variant<Rgb, LinearGradient>;

void fill_rect(Canvas& canvas, Rect rect, const Paint& paint);

// Radii larger than half the rectangle's side are reduced to fit.
void fill_rounded_rect(Canvas& canvas, Rect rect, Corners corners, const Paint& paint);

// A line of the given width centred on the outline.
void stroke_rounded_rect(Canvas& canvas, Rect rect, Corners corners, double width, const Paint& paint);

// The polygon through the points, closed back to the first (non-zero winding).
void fill_area(Canvas& canvas, std::span<const Point> points, const Paint& paint);

// A straight line with square-cut (butt) ends.
void line(Canvas& canvas, Point from, Point to, double width, const Paint& paint);

// A circular arc with butt ends, from angle `from_deg` to `to_deg` in degrees,
// measured as Cairo does: 0 towards +x, increasing clockwise on the screen.
void arc(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width,
         const Paint& paint);

// Makes everything outside a rounded rectangle transparent while keeping its
// edge smooth. A transparent pixel can only be all or nothing, so a pixel goes
// (pure black) when its centre lies outside the outline; a pixel on the
// outline with its centre inside is shaded towards `edge` by how much of it
// lies outside. With a non-black `edge` no pixel inside turns pure black, so
// exactly the pixels whose centres lie outside become transparent.
void trim_outside(Canvas& canvas, Rect rect, Corners corners, Rgb edge);

// Makes transparent every pixel of `canvas` that `shape` leaves undrawn, and
// keeps the others whole. Lettering drawn on its ground and kept where the
// letters alone have ink has edges blended into that ground, where lettering
// on nothing would have edges blended into black. Throws
// std::invalid_argument when the sizes differ.
void keep_where_drawn(Canvas& canvas, const Canvas& shape);

}  // namespace art
