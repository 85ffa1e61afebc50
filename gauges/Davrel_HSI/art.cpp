// The art of Davrel_HSI: a compass rose, lubber marks, heading marker, the
// bearing and course pointers, the deviation bar with the disc it shows
// through, and the marker-beacon lamps. Every needle picture points along its
// x axis (the needle's zero direction) and turns about its pivot pixel; the
// rose's marks are laid where the card's calibration puts them under the
// lubber line, so the heading read there is the heading.
#include <cmath>
#include <cstdio>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Davrel_HSI/bitmaps.h"

namespace {

using art::Point;
using art::pixel_centre;

constexpr art::Rgb white{255, 255, 255};
constexpr art::Rgb green{0, 255, 0};
constexpr art::Rgb magenta{255, 0, 255};
constexpr art::Rgb yellow{255, 236, 0};  // the "ADF" caption's colour
constexpr art::Rgb blue{0, 135, 255};    // the VOR 2 block's colour
constexpr art::Rgb outline{2, 2, 2};     // an opaque black edge that keeps symbols apart over the card

// Dial angles (dial.h): 0 up, 90 right. Needle pictures point right (90).
constexpr double kRight = 90;

void transparent(art::Canvas&) {}

// ---------------------------------------------------------------------------
// Compass rose, 238 x 236, turning about pixel (118, 116)

const Point rose_pivot = pixel_centre(118, 116);

// Where the host turns the card for a needle value: the gauge's calibration,
// 0 straight up and 359 one pixel to its left, about the gauge pivot.
art::Scale card_needle() {
    const art::Calibration points[] = {{0, pixel_centre(286, 51)}, {359, pixel_centre(285, 51)}};
    return art::needle_scale(pixel_centre(286, 166), points);
}

// The picture angle of compass bearing `bearing` (0 to 360): the card shows
// the needle value 360 - heading, so bearing b lies under the lubber line
// (straight up) when the heading is b. The picture's right is the card's
// zero direction, hence 90 minus where the needle points for that value.
double card_angle(const art::Scale& card, double bearing) { return kRight - card.at(360 - bearing); }

void compass_rose(art::Canvas& c) {
    const art::Scale card = card_needle();
    const art::TickStyle major{{102, 115}, 2.2, white};
    const art::TickStyle minor{{108, 115}, 1.6, white};
    for (int bearing = 0; bearing < 360; bearing += 5) {
        art::dial_tick(c, rose_pivot, card_angle(card, bearing), bearing % 10 == 0 ? major : minor);
    }
    const art::Font letters{"DejaVu Sans", 17, art::Weight::Bold};
    const art::Font numbers{"DejaVu Sans", 14, art::Weight::Bold};
    const char* const labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int k = 0; k < 12; ++k) {
        const bool cardinal = k % 3 == 0;
        art::dial_label(c, rose_pivot, cardinal ? 90 : 91, card_angle(card, 30.0 * k), labels[k],
                        cardinal ? letters : numbers, white, art::Turn::Radial);
    }
}

// ---------------------------------------------------------------------------
// Heading marker, 138 x 45, pivot (0, 22): a magenta block 115 to 136 pixels
// out with a V notch in its outer edge, into which the lubber triangle fits
// when the selected heading is the heading.

void heading_marker(art::Canvas& c) {
    const double y = 22.5, inner = 115.5, outer = 136.5, half = 14;
    const Point shape[] = {
        {inner, y - half}, {outer, y - half}, {outer, y - 8}, {123.5, y}, {outer, y + 8}, {outer, y + half},
        {inner, y + half},
    };
    art::fill_outlined(c, shape, magenta, 1, outline);
}

// ---------------------------------------------------------------------------
// Lubber marks, 289 x 282 at gauge (143, 26), so the card's pivot is pixel
// (143, 140): the lubber triangle and line at the top, pointing down at the
// card's edge, and short ticks every 45 degrees round it.

const Point lubber_pivot = pixel_centre(286 - 143, 166 - 26);

void lubber_marks(art::Canvas& c) {
    const Point tip = art::polar(lubber_pivot, 124, 0);
    art::fill_outlined(c, art::triangle(tip, 180, 12, 15), white, 1, outline);
    art::line(c, art::polar(lubber_pivot, 117, 0), tip, 2, white);
    const art::TickStyle tick{{118, 129}, 2.5, white};
    for (int angle = 45; angle < 360; angle += 45) art::dial_tick(c, lubber_pivot, angle, tick);
}

// ---------------------------------------------------------------------------
// Bearing pointers. Both stay outside the deviation disc (radius 69), so the
// course pointer and its bar read clearly in the middle: a head from 74
// pixels out to the card's edge, a tail the same distance behind.

// The yellow double-line pointer, 232 x 25, pivot (115, 12): two lines that
// meet in a solid arrowhead, and a tail whose lines end in a crossbar.
void double_pointer(art::Canvas& c) {
    const double x0 = 115.5, y = 12.5, gap = 4;
    for (const double dy : {-gap, gap}) {
        art::line(c, {x0 + 74, y + dy}, {x0 + 100, y + dy}, 2, yellow);
        art::line(c, {x0 - 112, y + dy}, {x0 - 74, y + dy}, 2, yellow);
    }
    art::fill_area(c, art::triangle({x0 + 116, y}, kRight, 17, 15), yellow);
    art::line(c, {x0 - 112, y - gap - 1}, {x0 - 112, y + gap + 1}, 2, yellow);
}

// The blue single-line pointer, 222 x 27, pivot (110, 13): a line with an
// arrowhead and a ring on its head side, and a plain tail.
void single_pointer(art::Canvas& c) {
    const double x0 = 110.5, y = 13.5;
    art::line(c, {x0 + 74, y}, {x0 + 80, y}, 2, blue);
    art::stroke_circle(c, {x0 + 86, y}, 6, 2, blue);
    art::line(c, {x0 + 92, y}, {x0 + 97, y}, 2, blue);
    art::fill_area(c, art::triangle({x0 + 111, y}, kRight, 15, 13), blue);
    art::line(c, {x0 - 108, y}, {x0 - 74, y}, 2, blue);
}

// The green course pointer, 146 x 125, pivot (72, 62): an arrow whose head
// reaches the right edge and whose tail reaches the left, with a gap in the
// middle where the deviation bar moves, and four white deviation dots across
// it, 22 and 50 pixels either side of the pivot.
void course_pointer(art::Canvas& c) {
    const Point pivot = pixel_centre(72, 62);
    const Point head[] = {{pivot.x + 36, pivot.y - 2.5}, {pivot.x + 56, pivot.y - 2.5}, {pivot.x + 56, pivot.y - 9},
                          {pivot.x + 73.5, pivot.y},      {pivot.x + 56, pivot.y + 9},  {pivot.x + 56, pivot.y + 2.5},
                          {pivot.x + 36, pivot.y + 2.5}};
    art::fill_outlined(c, head, green, 1, outline);
    art::fill_outlined(c, std::vector<Point>{{pivot.x - 72.5, pivot.y - 2.5}, {pivot.x - 36, pivot.y - 2.5},
                                             {pivot.x - 36, pivot.y + 2.5}, {pivot.x - 72.5, pivot.y + 2.5}},
                       green, 1, outline);
    for (const double d : {-50.0, -22.0, 22.0, 50.0}) {
        art::fill_circle(c, {pivot.x, pivot.y + d}, 4, outline);
        art::fill_circle(c, {pivot.x, pivot.y + d}, 3, white);
    }
}

// ---------------------------------------------------------------------------
// Deviation bar, 416 x 416: a green bar 64 x 11 on the texture's horizontal
// centre line, centred on its centre. The host puts the texture's centre on
// the gauge point (286, 166); rows 203 to 213 put the bar's middle on the
// middle of that pixel row, where the course pointer turns.

void deviation_bar(art::Canvas& c) {
    const double middle = kTextureSize / 2.0;
    art::fill_rect(c, {middle - 32, middle - 5, 64, 11}, green);
}

// The window, 430 x 310: a disc of radius 69 about (285.5, 164.5) in the
// see-through colour, pixel by pixel (a pixel is in when its centre is), so
// that no edge pixel takes another colour.
void deviation_window(art::Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_set_source_rgb(cr, art::see_through.r / 255.0, art::see_through.g / 255.0, art::see_through.b / 255.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int y = 0; y < kWindowHeight; ++y) {
        const double dy = y + 0.5 - kDiscCentreY;
        if (std::abs(dy) > kDiscRadius) continue;
        const double half = std::sqrt(kDiscRadius * kDiscRadius - dy * dy);
        // Pixel centres x + 0.5 within [centre - half, centre + half].
        const int from = int(std::ceil(kDiscCentreX - half - 0.5));
        const int to = int(std::floor(kDiscCentreX + half - 0.5));
        cairo_rectangle(cr, from, y, to - from + 1, 1);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Marker-beacon lamps, 97 x 39: blue, yellow and white side by side. Image 0
// has all three dark; images 1 to 3 light one each with its letter.

struct Lamp {
    const char* letter;
    art::Rgb lit;
    art::Rgb dark;
};
constexpr Lamp lamps[] = {
    {"O", {40, 120, 255}, {14, 24, 46}},
    {"M", {255, 210, 0}, {44, 38, 10}},
    {"I", {245, 245, 245}, {40, 40, 42}},
};

void marker_lamps(art::Canvas& c, int lit) {
    const art::Font font{"DejaVu Sans", 20, art::Weight::Bold};
    for (int k = 0; k < 3; ++k) {
        const art::Rect box{1.0 + 32 * k, 1, 31, 37};
        const bool on = k + 1 == lit;
        art::fill_rounded_rect(c, box, art::Corners::all(4), art::Rgb{70, 72, 78});
        art::fill_rounded_rect(c, box.inset(2), art::Corners::all(3), on ? lamps[k].lit : lamps[k].dark);
        const art::Rgb ink = on ? art::Rgb{5, 5, 5} : art::Rgb{80, 82, 88};
        art::draw_text(c, lamps[k].letter, {box.x + box.w / 2, box.y + box.h / 2}, font, ink);
    }
}

void lamps_dark(art::Canvas& c) { marker_lamps(c, 0); }
void lamp_outer(art::Canvas& c) { marker_lamps(c, 1); }
void lamp_middle(art::Canvas& c) { marker_lamps(c, 2); }
void lamp_inner(art::Canvas& c) { marker_lamps(c, 3); }

const art::Bitmap bitmaps[] = {
    {BMP_VOR_DEVIATION_BAR, kTextureSize, kTextureSize, art::Depth::Palette8, deviation_bar},
    {BMP_VOR_DEVIATION_BAR + 1, kWindowWidth, kWindowHeight, art::Depth::Palette8, deviation_window},
    {BMP_GPS_DEVIATION_BAR, kTextureSize, kTextureSize, art::Depth::Palette8, deviation_bar},
    {BMP_GPS_DEVIATION_BAR + 1, kWindowWidth, kWindowHeight, art::Depth::Palette8, deviation_window},
    {BMP_HEADING_MARKER, 138, 45, art::Depth::Palette8, heading_marker},
    {BMP_LUBBER_MARKS, 289, 282, art::Depth::Palette8, lubber_marks},
    {BMP_LUBBER_MARKS + 1, 4, 4, art::Depth::Palette8, transparent},
    {BMP_MARKER_LIGHTS, 97, 39, art::Depth::Palette8, lamps_dark},
    {BMP_MARKER_LIGHTS + 1, 97, 39, art::Depth::Palette8, lamp_outer},
    {BMP_MARKER_LIGHTS + 2, 97, 39, art::Depth::Palette8, lamp_middle},
    {BMP_MARKER_LIGHTS + 3, 97, 39, art::Depth::Palette8, lamp_inner},
    {BMP_BACKGROUND, kWindowWidth, kWindowHeight, art::Depth::Palette8, transparent},
    {BMP_COMPASS_CARD, 238, 236, art::Depth::Palette8, compass_rose},
    {BMP_ADF_POINTER, 232, 25, art::Depth::Palette8, double_pointer},
    {BMP_GPS_TRACK_POINTER, 232, 25, art::Depth::Palette8, double_pointer},
    {BMP_VOR2_POINTER, 222, 27, art::Depth::Palette8, single_pointer},
    {BMP_COURSE_POINTER, 146, 125, art::Depth::Palette8, course_pointer},
};

}  // namespace

extern const art::ModuleArt module_art{"Davrel_HSI", bitmaps};
