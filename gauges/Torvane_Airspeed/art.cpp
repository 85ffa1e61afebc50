// The art of Torvane_Airspeed: the black face; the airspeed tape and its
// window; the overspeed band and the selected-airspeed marker with theirs;
// the frame round the airspeed readout.
//
// One line across the column is what the pilot reads: the tape's window
// centre, 155 rows down. The tape is laid out from its element's range so
// that the airspeed sits there; the band's and the marker's windows centre
// their strips' middles a row and two rows lower, which is as close as
// their places allow, and the readout frame's pointer tip lies between.
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/tape.h"
#include "art/text.h"
#include "gauges/Torvane_Airspeed/bitmaps.h"

namespace {

constexpr art::Rgb face_black{2, 2, 2};     // opaque: the display's glass
constexpr art::Rgb tape_blue{22, 34, 74};
constexpr art::Rgb white{255, 255, 255};
constexpr art::Rgb red{228, 30, 30};
constexpr art::Rgb magenta{255, 40, 255};
constexpr art::Rgb frame_blue{60, 130, 255};
constexpr art::Rgb edge_grey{84, 90, 104};  // the tape's upper and lower edges

// Gauge rows. The tape window is at the gauge's top, so its rows are gauge rows.
constexpr double kReadingLine = 155;
constexpr double kTapeTop = 44;      // first row of tape below the top readouts
constexpr double kTapeBottom = 273;  // first row below the tape, above the Mach readout
// The readout's box, in gauge pixels: round the green digits, which stand
// in rows 149 to 177 from x = 5 on.
constexpr art::Rect kReadoutBox{2, 141, 84, 45};
constexpr double kPointerTip = 93;   // gauge x of the frame pointer's tip

// The gauge x of the tape window's left edge (and the band's).
constexpr double kTapeX = 34;

// ---------------------------------------------------------------------------
// Face

void face(art::Canvas& c) { art::fill_rect(c, {0, 0, double(c.width()), double(c.height())}, face_black); }

// ---------------------------------------------------------------------------
// Tape: 2678 knots at the window's top edge down to -8 at its bottom edge, as
// the element's range moves the 7151-row strip through the 310-row window;
// 25.47 rows per 10 knots.

art::Scale tape_scale() { return art::strip_scale(2678, -8, 7151, 310, kReadingLine); }

void tape(art::Canvas& c) {
    const art::Scale scale = tape_scale();
    const double w = c.width();
    art::fill_rect(c, {0, 0, w, double(c.height())}, tape_blue);
    // The low-speed band along the right edge, under the ticks.
    art::tape_band(c, scale, 0, 88, w - 6, w, red);
    art::tape_ticks(c, scale, 10, 2690, 20, w - 9, w, 2, white);
    art::tape_ticks(c, scale, 0, 2700, 20, w - 14, w, 2, white);
    const art::Font numerals{"DejaVu Sans Condensed", 15, art::Weight::Bold};
    art::tape_labels(c, scale, 0, 2700, 20, w - 17, art::HAlign::Right, numerals, white);
}

// The tape shows between the top readouts and the bottom ones, and not
// behind the airspeed readout, where the frame's box stands.
void tape_window(art::Canvas& c) {
    const double w = c.width();
    art::fill_rect(c, {0, 0, w, double(c.height())}, face_black);
    art::fill_rect(c, {0, kTapeTop, w, kTapeBottom - kTapeTop}, art::see_through);
    const double box_right = kReadoutBox.x + kReadoutBox.w - kTapeX;
    art::fill_rect(c, {0, kReadoutBox.y, box_right, kReadoutBox.h}, face_black);
    art::fill_rect(c, {0, kTapeTop - 1, w, 1}, edge_grey);
    art::fill_rect(c, {0, kTapeBottom, w, 1}, edge_grey);
}

// ---------------------------------------------------------------------------
// Overspeed band and selected-airspeed marker: 474-row strips whose middle
// row boundary (237) is the value's line, seen through 236-row windows over
// 92 knots: 238 rows, 2.59 per knot.

constexpr double kStripMiddle = 237;

// A red bar down the right edge from the top of the strip to its middle,
// where a hatched block ends it with a solid edge: everything above the
// maximum speed is red.
void overspeed(art::Canvas& c) {
    const double w = c.width();
    art::fill_rect(c, {w - 5, 0, 5, kStripMiddle}, red);
    art::Hatch stripes;
    stripes.stripe = 2;
    stripes.gap = 2.5;
    stripes.paint = red;
    art::hatch(c, art::Rect{w - 16, kStripMiddle - 12, 11, 10}, stripes);
    art::fill_rect(c, {w - 16, kStripMiddle - 2, 16, 2}, red);
}

// The windows of band and marker let their strips show over the tape's
// visible rows only; `top` is the window's gauge row.
void strip_window(art::Canvas& c, double top) {
    art::fill_rect(c, {0, kTapeTop - top, double(c.width()), kTapeBottom - kTapeTop}, art::see_through);
}

void overspeed_window(art::Canvas& c) { strip_window(c, 38); }
void marker_window(art::Canvas& c) { strip_window(c, 39); }

// A magenta bug at the right edge, notched towards the tape so that the
// notch's point marks the selected airspeed.
void speed_marker(art::Canvas& c) {
    const double right = c.width(), m = kStripMiddle;
    const art::Point bug[] = {{right, m - 11}, {right - 11, m - 11}, {right - 11, m - 5}, {right - 5, m},
                              {right - 11, m + 5}, {right - 11, m + 11}, {right, m + 11}};
    art::fill_outlined(c, bug, art::Rgb{90, 10, 90}, 2, magenta);
}

// ---------------------------------------------------------------------------
// Readout frame (drawn at gauge x = 1): a blue box with an opaque inside
// over the tape, and a white pointer from its right side to the reading line.

void readout_frame(art::Canvas& c) {
    const art::Rect box{kReadoutBox.x - 1, kReadoutBox.y, kReadoutBox.w, kReadoutBox.h};
    art::fill_rounded_rect(c, box, art::Corners::all(3), face_black);
    art::stroke_rounded_rect(c, box.inset(1), art::Corners::all(2), 2, frame_blue);
    const double right = box.x + box.w;
    const art::Point pointer[] = {{right - 2, kReadingLine - 6}, {kPointerTip - 1, kReadingLine},
                                  {right - 2, kReadingLine + 6}};
    art::fill_area(c, pointer, white);
}

void blank(art::Canvas&) {}

const art::Bitmap bitmaps[] = {
    {BMP_FACE, 101, 330, art::Depth::Palette8, face},
    {BMP_READOUT_FRAME, 97, 310, art::Depth::Palette8, readout_frame},
    {BMP_READOUT_FRAME + 1, 3, 4, art::Depth::Palette8, blank},
    {BMP_TAPE, 66, 7151, art::Depth::Palette8, tape},
    {BMP_TAPE + 1, 66, 310, art::Depth::Palette8, tape_window},
    {BMP_OVERSPEED, 66, 474, art::Depth::Palette8, overspeed},
    {BMP_OVERSPEED + 1, 66, 236, art::Depth::Palette8, overspeed_window},
    {BMP_SPEED_MARKER, 21, 474, art::Depth::Palette8, speed_marker},
    {BMP_SPEED_MARKER + 1, 21, 236, art::Depth::Palette8, marker_window},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_Airspeed", bitmaps};
