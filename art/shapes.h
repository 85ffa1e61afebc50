// Shapes beyond draw.h's: circles, outlined polygons, pointer triangles and
// arrows, rounded frames and hatching. Coordinates are draw.h's; directions
// are dial.h's, degrees clockwise from straight up (0 up, 90 right).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "art/canvas.h"
#include "art/draw.h"

namespace art {

// ---- Circles and discs ----------------------------------------------------

void fill_circle(Canvas& canvas, Point centre, double radius, const Paint& paint);

// A ring `width` wide centred on the radius.
void stroke_circle(Canvas& canvas, Point centre, double radius, double width, const Paint& paint);

// ---- Outlined polygons, triangles and arrows --------------------------------

// The polygon filled with `fill` and outlined with `outline`, the outline
// lying inside the polygon along every edge (mitred corners), so the shape
// covers exactly the polygon, outline and all: a 14 × 13 pointer stays
// 14 × 13. The polygon closes back to its first point; non-zero winding.
void fill_outlined(Canvas& canvas, std::span<const Point> points, const Paint& fill, double outline_width,
                   const Paint& outline);

// An isosceles triangle with its tip at `tip`, pointing in `direction`, its
// base `base` wide and `length` behind the tip. The points run tip, then the
// base's ends. triangle({14, 6.5}, 90, 14, 13) is a 14 × 13 pointer at the
// origin pointing right.
std::vector<Point> triangle(Point tip, double direction, double length, double base);

// An arrow from `tail` to the tip of its head at `tip`: a shaft `shaft_width`
// wide centred on the line, and a head `head_length` long and `head_width`
// across at its base. With head_length at least the arrow's length it is the
// head alone.
std::vector<Point> arrow(Point tail, Point tip, double shaft_width, double head_length, double head_width);

// ---- Rounded frames ----------------------------------------------------------

// A frame `width` wide lying just inside `outer`: its outer edge is `outer`
// with `corners`, its inner edge `outer.inset(width)` with
// `corners.inset(width)`. Optional lines `line_width` wide shade its outer
// and inner edges (a lit rim, a shadow round the opening); each paint may be
// a gradient for light falling from one side. What lies inside is left as it
// was.
struct FrameStyle {
    double width = 1;
    Paint body = Rgb{128, 128, 128};
    std::optional<Paint> outer_line;
    std::optional<Paint> inner_line;
    double line_width = 1;
};

void frame(Canvas& canvas, Rect outer, Corners corners, const FrameStyle& style);

// ---- Hatching -----------------------------------------------------------------

// Parallel stripes `stripe` wide with `gap` between them (both measured
// across the stripes), running in direction `angle`: 45 gives stripes like
// "/", 135 like "\". One stripe has an edge through `origin` and lies on
// that edge's right-hand side looking along `angle` (for 45, below and to the
// right of it). The gaps take `ground`, or keep what was there when it is
// empty. Only the area is painted.
struct Hatch {
    double stripe = 4;
    double gap = 4;
    double angle = 45;
    Paint paint = Rgb{255, 255, 255};
    std::optional<Paint> ground;
    Point origin;
};

void hatch(Canvas& canvas, Rect area, const Hatch& style);
// The area a polygon, closed back to its first point; non-zero winding.
void hatch(Canvas& canvas, std::span<const Point> area, const Hatch& style);

}  // namespace art
