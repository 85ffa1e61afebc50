// Internal to the toolkit: the Cairo steps the verbs share. Art files use
// the verbs, not these.
#pragma once

#include <cairo.h>

#include "art/draw.h"

namespace art::detail {

// Sets the paint as the Cairo source. The caller holds a cairo_save.
void set_source(cairo_t* cr, const Paint& paint);

// Adds a closed rounded rectangle to the path; radii larger than half the
// rectangle's side are reduced to fit.
void rounded_rect_path(cairo_t* cr, Rect r, Corners c);

// Adds the closed polygon to the path.
void polygon_path(cairo_t* cr, std::span<const Point> points);

}  // namespace art::detail
