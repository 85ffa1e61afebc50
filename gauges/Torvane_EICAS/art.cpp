// The art of Torvane_EICAS: a transparent background over which one overlay
// carries every fixed mark (dial arcs, bar scales and frames), the needles
// and lever markers that turn on the dials, and the bar strips, pointers and
// gear legends. Every mark is placed from the calibration, range or slider
// scale of the element that moves against it, so the needles and bars meet
// their marks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/tape.h"
#include "gauges/EngineDisplay/column_art.h"
#include "gauges/Torvane_EICAS/bitmaps.h"

namespace {

using namespace engine_display_art;
using art::Calibration;
using art::pixel_centre;

// ---------------------------------------------------------------------------
// Dials

// One dial: its pivot, the needle's calibration, and where the coloured
// bands change, in the needle's own units.
struct Dial {
    art::Point pivot;
    Calibration zero;
    Calibration top;
    double green_from, amber_from, red_from;
    double major_step, minor_step;
    double label_step, label_unit;  // numbers every label_step, printed divided by label_unit
    double label_last;
};

// The arc runs from the zero point at the lower right clockwise through the
// bottom and the left side to the top. Needles reach 56.5 pixels from the
// pivot and the lever markers start there, so the arc lies just inside.
constexpr art::Ring band{50, 55};
constexpr art::TickStyle major_tick{{43, 55}, 2, white};
constexpr art::TickStyle minor_tick{{46, 50}, 1.5, white};
constexpr double label_radius = 34;

// White dashes below the normal range, about 4 degrees each.
void dashes(art::Canvas& c, const Dial& d, const art::Scale& scale) {
    const double from = scale.at(0), to = scale.at(d.green_from);
    const int count = std::max(1, int(std::round((to - from) / 7)));
    const double step = (to - from) / count;
    for (int k = 0; k < count; ++k) {
        art::dial_band(c, d.pivot, {52, 55}, from + k * step + 1.5, from + (k + 1) * step - 1.5, white);
    }
}

void dial(art::Canvas& c, const Dial& d) {
    const Calibration points[] = {d.zero, d.top};
    const art::Scale scale = art::needle_scale(d.pivot, points);
    const double full = d.top.value;
    dashes(c, d, scale);
    art::dial_band(c, d.pivot, scale, band, d.green_from, d.amber_from, green);
    art::dial_band(c, d.pivot, scale, band, d.amber_from, d.red_from, amber);
    art::dial_band(c, d.pivot, scale, band, d.red_from, full, red);
    art::dial_ticks(c, d.pivot, scale, 0, full, d.minor_step, minor_tick);
    art::dial_ticks(c, d.pivot, scale, 0, full, d.major_step, major_tick);
    for (double v = d.label_step; v <= d.label_last + 1e-9; v += d.label_step) {
        char text[8];
        std::snprintf(text, sizeof text, "%.0f", v / d.label_unit);
        art::dial_label(c, d.pivot, label_radius, scale.at(v), text, numerals, white);
    }
}

// N1, percent: 0 at the lower right, 120 straight up; numbers 2 to 10 for
// 20 to 100 percent.
const Dial n1_dials[] = {
    {pixel_centre(74, 77), {0, pixel_centre(128, 101)}, {120, pixel_centre(74, 22)}, 20, 100, 105, 20, 10, 20, 10, 100},
    {pixel_centre(203, 77), {0, pixel_centre(257, 101)}, {120, pixel_centre(203, 21)}, 20, 100, 105, 20, 10, 20, 10, 100},
};

// ITT, degrees Celsius: 0 at the lower right, 1000 straight up; numbers 2 to
// 10 for 200 to 1000 degrees.
const Dial itt_dials[] = {
    {pixel_centre(73, 216), {0, pixel_centre(129, 242)}, {1000, pixel_centre(73, 164)}, 300, 740, 800, 200, 100, 200, 100, 1000},
    {pixel_centre(202, 216), {0, pixel_centre(257, 242)}, {1000, pixel_centre(202, 165)}, 300, 740, 800, 200, 100, 200, 100, 1000},
};

// ---------------------------------------------------------------------------
// Bar scales

// Fuel flow, 0 to 50000 pounds per hour, marked in thousands: the windows
// are 74 rows from y = 56 and the white rises from the bottom.
void fuel_flow_scale(art::Canvas& c) {
    const double bars[] = {349, 403};
    for (const double x : bars) art::stroke_rounded_rect(c, {x - 0.5, 55.5, 9, 75}, {}, 1, scale_grey);
    const art::Scale flow = art::Scale::linear({0, bar_bottom_row}, {50000, bar_top_row});
    const double left = bars[0] + 10, right = bars[1] - 2;
    for (const double v : {0.0, 25000.0, 50000.0}) {
        art::tape_tick(c, flow, v, left, left + 6, 2, white);
        art::tape_tick(c, flow, v, right - 6, right, 2, white);
    }
    art::tape_ticks(c, flow, 12500, 37500, 25000, left, left + 3, 1, scale_grey);
    art::tape_ticks(c, flow, 12500, 37500, 25000, right - 3, right, 1, scale_grey);
    for (const auto& [v, text] : {std::pair{0.0, "0"}, {25000.0, "25"}, {50000.0, "50"}}) {
        art::tape_label(c, flow, v, text, (left + right) / 2, art::HAlign::Centre, numerals, white);
    }
}

// Tanks, 0 to 1500 gallons on three bars side by side, 110 rows from
// y = 356, marked 0, 50 and 100 percent, between two fixed columns that are
// green down to a red low-fuel part.
void tank_scale(art::Canvas& c) {
    const art::Scale quantity = art::Scale::linear({0, 465.5}, {1500, 356.5});
    art::stroke_rounded_rect(c, {364.5, 355.5, 29, 111}, {}, 1, scale_grey);
    for (const double x : {358.0, 397.0}) {
        art::tape_band(c, quantity, 225, 1500, x, x + 3, green);
        art::tape_band(c, quantity, 0, 225, x, x + 3, red);
    }
    art::tape_ticks(c, quantity, 0, 1500, 750, 352, 357, 2, white);
    art::tape_ticks(c, quantity, 0, 1500, 375, 354, 357, 1, white);
    art::tape_label(c, quantity, 1500, "100", 350, art::HAlign::Right, numerals, white);
    art::tape_label(c, quantity, 750, "50", 350, art::HAlign::Right, numerals, white);
    art::tape_label(c, quantity, 0, "0", 350, art::HAlign::Right, numerals, white);
}

// ---------------------------------------------------------------------------
// Bitmaps

void transparent(art::Canvas&) {}

void overlay(art::Canvas& c) {
    for (const Dial& d : n1_dials) dial(c, d);
    for (const Dial& d : itt_dials) dial(c, d);
    fuel_flow_scale(c);
    tank_scale(c);
    column_scales(c, 0);
}

// A needle: a light-grey bar 5 rows thick from x = 14 to the right end,
// turning about (5, 5); its edges a shade darker so it reads as rounded.
void needle(art::Canvas& c) {
    art::fill_rect(c, {14, 3, 48, 5}, art::Rgb{176, 180, 186});
    art::fill_rect(c, {14, 4, 48, 3}, art::Rgb{222, 224, 228});
}

// A lever marker: a white triangle from x = 62 to 72, rows 1 to 9, its tip
// towards the pivot at (5, 5).
void marker(art::Canvas& c) { art::fill_area(c, art::triangle({62, 5.5}, 270, 11, 9), art::Rgb{255, 255, 255}); }

constexpr art::Bitmap own[] = {
    {BMP_BACKGROUND, 660, 484, art::Depth::Palette8, transparent},
    {BMP_OVERLAY, 660, 484, art::Depth::Palette8, overlay},
    {BMP_OVERLAY + 1, 6, 6, art::Depth::Palette8, transparent},
    {BMP_N1_NEEDLE_1, 62, 11, art::Depth::Palette8, needle},
    {BMP_N1_NEEDLE_2, 62, 11, art::Depth::Palette8, needle},
    {BMP_THROTTLE_MARKER_1, 74, 11, art::Depth::Palette8, marker},
    {BMP_THROTTLE_MARKER_2, 74, 11, art::Depth::Palette8, marker},
    {BMP_ITT_NEEDLE_1, 62, 11, art::Depth::Palette8, needle},
    {BMP_ITT_NEEDLE_2, 62, 11, art::Depth::Palette8, needle},
    {BMP_FUEL_FLOW_BAR_1, 8, 148, art::Depth::Palette8, bar_strip},
    {BMP_FUEL_FLOW_BAR_1 + 1, 8, 74, art::Depth::Palette8, bar_window},
    {BMP_FUEL_FLOW_BAR_2, 8, 148, art::Depth::Palette8, bar_strip},
    {BMP_FUEL_FLOW_BAR_2 + 1, 8, 74, art::Depth::Palette8, bar_window},
    {BMP_TANK_BAR_LEFT, 8, 220, art::Depth::Palette8, bar_strip},
    {BMP_TANK_BAR_LEFT + 1, 8, 110, art::Depth::Palette8, bar_window},
    {BMP_TANK_BAR_MIDDLE, 8, 220, art::Depth::Palette8, bar_strip},
    {BMP_TANK_BAR_MIDDLE + 1, 8, 110, art::Depth::Palette8, bar_window},
    {BMP_TANK_BAR_RIGHT, 8, 220, art::Depth::Palette8, bar_strip},
    {BMP_TANK_BAR_RIGHT + 1, 8, 110, art::Depth::Palette8, bar_window},
};
constexpr auto bitmaps = with_column(own, {BMP_LEFT_SPOILER_BAR, BMP_RIGHT_SPOILER_BAR, BMP_FLAP_BAR});

}  // namespace

extern const art::ModuleArt module_art{"Torvane_EICAS", bitmaps};
