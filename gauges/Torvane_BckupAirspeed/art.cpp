// The art of Torvane_BckupAirspeed: the bezel, the dial with its non-linear
// airspeed scale, the two reference markers and the pointer.
//
// The dial is laid out from the needles' own calibration: every tick and
// number stands where the host turns a needle for that value, so the pointer
// meets the printed number.
#include <cstdio>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Torvane_BckupAirspeed/bitmaps.h"

namespace {

using art::Calibration;
using art::pixel_centre;

constexpr art::Rgb white{255, 255, 255};
constexpr art::Rgb grey{150, 156, 166};
constexpr art::Rgb pointer_green{40, 235, 70};
constexpr art::Rgb marker_red{235, 40, 40};
constexpr art::Rgb marker_blue{40, 120, 255};
constexpr art::Rgb inner_black{2, 2, 2};

// The needles' pivot and the airspeed calibration they share, in gauge
// pixels: 60 straight up, 200 straight down, 700 at about eleven o'clock.
const art::Point pivot = pixel_centre(171, 171);
const Calibration calibration[] = {
    {0, pixel_centre(170, 47)},   {60, pixel_centre(171, 47)},   {100, pixel_centre(285, 106)},
    {160, pixel_centre(243, 289)}, {200, pixel_centre(162, 308)}, {300, pixel_centre(74, 257)},
    {700, pixel_centre(119, 58)},
};

// Radii from the pivot. The pointer's tip reaches 128.5 and the markers lie
// from 118.5 to 144.5, over the ticks' ring.
constexpr double kTickOuter = 144;
constexpr art::TickStyle major_tick{{126, kTickOuter}, 3, white};
constexpr art::TickStyle medium_tick{{132, kTickOuter}, 2, white};
constexpr art::TickStyle minor_tick{{137, kTickOuter}, 1.5, white};
constexpr double kLabelRadius = 98;
constexpr double kDialRadius = 154;

// ---------------------------------------------------------------------------
// Bezel: a grey frame with rounded corners, lit from the top left, round an
// opaque near-black inside where the dial goes.

void bezel(art::Canvas& c) {
    const double w = c.width(), h = c.height();
    const art::Rect plate{0, 0, w, h};
    const art::Corners outer = art::Corners::all(9);
    const art::Rect inside{14, 14, w - 29, h - 31};
    art::fill_rect(c, plate, art::Rgb{26, 28, 32});
    art::fill_rounded_rect(c, plate.inset(1), outer.inset(1),
                           art::LinearGradient{{0, 0}, {w, h}, {{0, {118, 122, 130}}, {0.5, {84, 88, 96}}, {1, {50, 52, 58}}}});
    art::fill_rounded_rect(c, plate.inset(3), outer.inset(3), art::Rgb{92, 96, 104});
    art::fill_rounded_rect(c, inside.inset(-3), art::Corners::all(8),
                           art::LinearGradient{{0, 0}, {w, h}, {{0, {40, 42, 48}}, {0.5, {66, 70, 78}}, {1, {104, 108, 118}}}});
    art::fill_rounded_rect(c, inside.inset(-1), art::Corners::all(6), art::Rgb{16, 17, 20});
    art::fill_rounded_rect(c, inside, art::Corners::all(5), inner_black);
    art::trim_outside(c, plate, outer, art::Rgb{14, 15, 17});
}

// ---------------------------------------------------------------------------
// Dial

art::Scale airspeed_scale() { return art::needle_scale(pivot, calibration); }

void dial(art::Canvas& c) {
    const art::Scale scale = airspeed_scale();
    art::fill_circle(c, pivot, kDialRadius, art::Rgb{9, 10, 12});
    art::stroke_circle(c, pivot, kDialRadius - 1, 2, art::Rgb{64, 68, 76});

    // The scale's edge, then ticks: fine where the scale is open (every 5
    // knots up to 200, every 10 to 300), every 50 beyond; numbered ones long.
    art::dial_arc(c, pivot, kTickOuter - 0.75, 1.5, scale.at(60), scale.at(700), white);
    art::dial_ticks(c, pivot, scale, 60, 200, 5, minor_tick);
    art::dial_ticks(c, pivot, scale, 200, 300, 10, minor_tick);
    art::dial_ticks(c, pivot, scale, 60, 200, 10, medium_tick);
    art::dial_ticks(c, pivot, scale, 200, 700, 50, medium_tick);
    art::dial_ticks(c, pivot, scale, 60, 160, 20, major_tick);
    art::dial_ticks(c, pivot, scale, 200, 700, 100, major_tick);

    const art::Font numerals{"DejaVu Sans Condensed", 20, art::Weight::Bold};
    for (const double v : {60, 80, 100, 120, 140, 160, 200, 300, 400, 500, 600, 700}) {
        char text[8];
        std::snprintf(text, sizeof text, "%.0f", v);
        art::dial_label(c, pivot, kLabelRadius, scale.at(v), text, numerals, white);
    }

    const art::Font legend{"DejaVu Sans Condensed", 13, art::Weight::Bold};
    art::draw_text(c, "KNOTS", {pivot.x, 134}, legend, grey);

    // The window of the digital airspeed, round its three digits, which the
    // host draws in rows 161 to 197 and columns 140 to 194.
    const art::Rect window{132.5, 154.5, 70, 50};
    art::fill_rounded_rect(c, window, art::Corners::all(4), inner_black);
    art::stroke_rounded_rect(c, window, art::Corners::all(4), 1.5, art::Rgb{96, 102, 114});
}

void blank(art::Canvas&) {}

// ---------------------------------------------------------------------------
// Needles, each pointing along +x from its pivot point.

// A reference marker: a rounded bar from 118.5 to 144.5 pixels out, about
// the pivot row (6).
void marker(art::Canvas& c, art::Rgb colour) {
    art::fill_rounded_rect(c, {119, 3, 26, 7}, art::Corners::all(3.5), colour);
}
void red_marker(art::Canvas& c) { marker(c, marker_red); }
void blue_marker(art::Canvas& c) { marker(c, marker_blue); }

// The pointer, about (5, 15): a green arrow from x = 62 to its tip at
// x = 134, outlined in dark green so that it stands clear of the white ticks
// and numbers it crosses. Its shaft is slim, so that the number beneath
// still reads on both sides of it.
void pointer(art::Canvas& c) {
    const auto outline = art::arrow({62, 15.5}, {134, 15.5}, 7, 22, 19);
    art::fill_outlined(c, outline, pointer_green, 1.5, art::Rgb{0, 70, 20});
}

const art::Bitmap bitmaps[] = {
    {BMP_RED_MARKER, 147, 13, art::Depth::Palette8, red_marker},
    {BMP_DIAL, 342, 342, art::Depth::Rgb24, dial},
    {BMP_DIAL + 1, 10, 11, art::Depth::Palette8, blank},
    {BMP_BLUE_MARKER, 147, 13, art::Depth::Palette8, blue_marker},
    {BMP_BEZEL, 342, 345, art::Depth::Palette8, bezel},
    {BMP_POINTER, 136, 31, art::Depth::Palette8, pointer},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_BckupAirspeed", bitmaps};
