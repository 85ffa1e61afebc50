// The art of Torvane_Altimeter: a glass display column on a near-black face.
//
// Every scale is fixed by the element that moves over it:
// - The altitude tape moves from 70160 (its top on the window's top) to -1500
//   (its bottom on the window's bottom), 18032 pixels of travel for 71660
//   feet: 25.16 pixels per 100 feet. The altitude at the window's centre line
//   (y = 155) is the one shown.
// - The ground bar and the selected-altitude marker move behind windows 236
//   rows high at y = 38, whose centre line (y = 156) is the tape's, give or
//   take the half row of an even window.
// - The climb and descent bars grow 110 pixels from the zero line (y = 155)
//   at 3000 feet per minute; the selected vertical speed's marker 108.5.
//
// The tape and both strips over it show through one opening: the column
// from y = 38 to 274, less a band round the altitude readout, which a thin
// blue frame outlines with a pointer into the tape at the centre line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/draw.h"
#include "art/module_art.h"
#include "art/shapes.h"
#include "art/tape.h"
#include "art/text.h"
#include "gauges/Torvane_Altimeter/bitmaps.h"

namespace {

// Colours.
constexpr art::Rgb kFace{3, 3, 4};
constexpr art::Rgb kSeeThrough = art::see_through;
constexpr art::Rgb kSky{34, 64, 128};      // the tape above 0 feet
constexpr art::Rgb kEarth{104, 66, 34};    // and below
constexpr art::Rgb kMarks{240, 240, 240};
constexpr art::Rgb kFrameBlue{64, 144, 255};
constexpr art::Rgb kGroundYellow{255, 214, 0};
constexpr art::Rgb kMagenta{255, 0, 255};
constexpr art::Rgb kTrack{44, 46, 52};
constexpr art::Rgb kScaleGrey{200, 202, 206};
constexpr art::Rgb kBarWhite{255, 255, 255};

// ---------------------------------------------------------------------------
// The opening of the column, in gauge pixels.

constexpr double kColumnTop = 38;
constexpr double kColumnBottom = 274;
constexpr double kTapeWidth = 75;
constexpr double kCentreLine = 155;  // the tape window's centre line

// The band round the altitude readout (box at (30, 138), 50 high; its digits
// stand centred in the box) and its pointer, whose tip lies on the centre
// line just right of the selected-altitude marker's column (21 wide).
constexpr double kBandLeft = 27;
constexpr double kBandRight = 113;
constexpr double kBandTop = 141;
constexpr double kBandBottom = 186;
constexpr double kPointerTip = 19;
constexpr double kPointerHalf = 7;

std::vector<art::Point> band_outline(double dy) {
    return {
        {kBandLeft, kBandTop - dy},
        {kBandRight, kBandTop - dy},
        {kBandRight, kBandBottom - dy},
        {kBandLeft, kBandBottom - dy},
        {kBandLeft, kCentreLine + kPointerHalf - dy},
        {kPointerTip, kCentreLine - dy},
        {kBandLeft, kCentreLine - kPointerHalf - dy},
    };
}

// A window whose top-left corner lies `top` pixels down the gauge: the strip
// shows through the column, never through the readout's band.
void column_window(art::Canvas& c, double top) {
    const double w = c.width();
    art::fill_rect(c, {0, kColumnTop - top, w, kColumnBottom - kColumnTop}, kSeeThrough);
    art::fill_area(c, band_outline(top), art::transparent);
}

// ---------------------------------------------------------------------------
// The altitude tape, 75 x 18342.

constexpr int kTapeHeight = 18342;
constexpr double kTapeTop = 70600;     // labelled extent
constexpr double kTapeBottom = -2000;

art::Scale tape_scale() { return art::strip_scale(70160, -1500, kTapeHeight, 310, kCentreLine); }

void altitude_tape(art::Canvas& c) {
    const art::Scale s = tape_scale();
    const double zero = std::round(s.at(0));
    art::fill_rect(c, {0, 0, kTapeWidth, zero}, kSky);
    art::fill_rect(c, {0, zero, kTapeWidth, kTapeHeight - zero}, kEarth);

    // A tick every 100 feet, longer at each label.
    art::tape_ticks(c, s, kTapeBottom + 100, kTapeTop - 100, 200, 0, 7, 2, kMarks);
    art::tape_ticks(c, s, kTapeBottom, kTapeTop, 200, 0, 12, 2, kMarks);

    // Labels every 200 feet: thousands large, hundreds smaller, right-aligned.
    const art::Font large{"DejaVu Sans Condensed", 15, art::Weight::Bold};
    const art::Font small{"DejaVu Sans Condensed", 11.5, art::Weight::Bold};
    constexpr double right = 71;
    for (double v = kTapeBottom; v <= kTapeTop; v += 200) {
        const int feet = int(v);
        const int thousands = feet / 1000;
        const int hundreds = std::abs(feet % 1000);
        char head[16];
        char tail[8];
        if (thousands != 0) {
            std::snprintf(head, sizeof head, "%d", thousands);
            std::snprintf(tail, sizeof tail, "%03d", hundreds);
        } else {
            std::snprintf(head, sizeof head, "%s", feet < 0 ? "-" : "");
            std::snprintf(tail, sizeof tail, "%d", hundreds);
        }
        // Both parts on one baseline, so they read as one number, and the
        // whole figure centred on its mark.
        constexpr art::Align on_baseline{art::HAlign::Right, art::VAlign::Baseline};
        const art::Rect tail_ink = art::text_box(small, tail, {right, 0}, on_baseline);
        double top = tail_ink.y;
        if (head[0] != '\0') top = std::min(top, art::text_box(large, head, {0, 0}, on_baseline).y);
        const double baseline = art::mark_row(s, v) + 0.5 - top / 2;
        art::draw_text(c, tail, {right, baseline}, small, kMarks, on_baseline);
        if (head[0] != '\0') art::draw_text(c, head, {tail_ink.x - 1, baseline}, large, kMarks, on_baseline);
    }
}

// Its window, 114 x 310 at (0, 0), carries the frame of the readout's band.
void altitude_window(art::Canvas& c) {
    column_window(c, 0);
    const std::vector<art::Point> band = band_outline(0);
    art::fill_outlined(c, band, art::Rgb{2, 2, 3}, 2, kFrameBlue);
}

// ---------------------------------------------------------------------------
// The ground bar, 75 x 474: clear above row 237, hatched yellow from there.

constexpr int kGroundTop = 237;

void ground_bar(art::Canvas& c) {
    const art::Rect ground{0, double(kGroundTop), kTapeWidth, 474.0 - kGroundTop};
    art::hatch(c, ground, {.stripe = 3, .gap = 5, .angle = 135, .paint = kGroundYellow,
                           .ground = art::Rgb{40, 30, 4}, .origin = {0, double(kGroundTop)}});
    art::fill_rect(c, {0, double(kGroundTop), kTapeWidth, 2}, kGroundYellow);
}

void ground_window(art::Canvas& c) { column_window(c, 38); }

// ---------------------------------------------------------------------------
// The selected-altitude marker, 21 x 474: a notched block centred on the
// strip's middle (y = 237), its notch facing the readout.

void altitude_marker(art::Canvas& c) {
    const double m = 237;
    const art::Point bug[] = {{2, m - 9}, {16, m - 9}, {16, m - 4}, {11, m}, {16, m + 4}, {16, m + 9}, {2, m + 9}};
    art::fill_area(c, bug, kMagenta);
}

void marker_window(art::Canvas& c) { column_window(c, 38); }

// ---------------------------------------------------------------------------
// The vertical-speed scale, 32 x 275 at (120, 0): a dark track behind the
// bars (x 141 to 146 on the gauge), a tick every 500 feet per minute and a
// figure at each thousand, on the bars' own scale.

constexpr double kScaleX = 120;
constexpr double kBarX = 141 - kScaleX;

void vs_scale(art::Canvas& c) {
    const art::Scale s = art::Scale::linear({0, kCentreLine}, {3000, kCentreLine - 110});
    art::fill_rect(c, {kBarX - 1, kCentreLine - 110 - 1, 8, 222}, kTrack);
    art::tape_ticks(c, s, -2500, 2500, 1000, kBarX - 6, kBarX - 2, 1, kScaleGrey);
    art::tape_ticks(c, s, -3000, 3000, 1000, kBarX - 9, kBarX - 2, 2, kScaleGrey);
    art::tape_tick(c, s, 0, kBarX - 12, kBarX + 8, 2, kMarks);
    const art::Font figures{"DejaVu Sans Condensed", 11, art::Weight::Bold};
    for (const int k : {1, 2, 3}) {
        const std::string figure = std::to_string(k);
        art::tape_label(c, s, 1000.0 * k, figure, kBarX - 12, art::HAlign::Right, figures, kScaleGrey);
        art::tape_label(c, s, -1000.0 * k, figure, kBarX - 12, art::HAlign::Right, figures, kScaleGrey);
    }
}

void blank(art::Canvas&) {}

// ---------------------------------------------------------------------------
// The climb and descent bars, 6 x 220 each behind a 6 x 110 window: clear
// where the bar is empty, white where it is lit.

void climb_bar(art::Canvas& c) { art::fill_rect(c, {0, 110, 6, 110}, kBarWhite); }
void descent_bar(art::Canvas& c) { art::fill_rect(c, {0, 0, 6, 110}, kBarWhite); }
void bar_window(art::Canvas& c) { art::fill_rect(c, {0, 0, 6, 110}, kSeeThrough); }

// ---------------------------------------------------------------------------
// The selected vertical speed's marker, 21 x 8 at (131, 152): a magenta bar
// centred on its row 3, the zero line's row at rest.

void vs_marker(art::Canvas& c) { art::fill_rect(c, {0, 1, 21, 4}, kMagenta); }

// ---------------------------------------------------------------------------
// The face, 178 x 330.

void face(art::Canvas& c) { art::fill_rect(c, {0, 0, 178, 330}, kFace); }

const art::Bitmap bitmaps[] = {
    {BMP_ALTITUDE_TAPE, 75, kTapeHeight, art::Depth::Palette8, altitude_tape},
    {BMP_ALTITUDE_TAPE + 1, 114, 310, art::Depth::Palette8, altitude_window},
    {BMP_GROUND_BAR, 75, 474, art::Depth::Palette8, ground_bar},
    {BMP_GROUND_BAR + 1, 75, 236, art::Depth::Palette8, ground_window},
    {BMP_ALTITUDE_MARKER, 21, 474, art::Depth::Palette8, altitude_marker},
    {BMP_ALTITUDE_MARKER + 1, 21, 236, art::Depth::Palette8, marker_window},
    {BMP_VS_SCALE, 32, 275, art::Depth::Palette8, vs_scale},
    {BMP_VS_SCALE + 1, 3, 3, art::Depth::Palette8, blank},
    {BMP_CLIMB_BAR, 6, 220, art::Depth::Palette8, climb_bar},
    {BMP_CLIMB_BAR + 1, 6, 110, art::Depth::Palette8, bar_window},
    {BMP_DESCENT_BAR, 6, 220, art::Depth::Palette8, descent_bar},
    {BMP_DESCENT_BAR + 1, 6, 110, art::Depth::Palette8, bar_window},
    {BMP_VS_MARKER, 21, 8, art::Depth::Palette8, vs_marker},
    {BMP_FACE, 178, 330, art::Depth::Palette8, face},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_Altimeter", bitmaps};
