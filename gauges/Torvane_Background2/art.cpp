// The bezel plate of Torvane_Background2: a dark blue-grey metal frame around
// an opaque near-black face that other displays are placed on. Light falls
// from the top left: the frame's outer bevel is lit there and shaded at the
// bottom right, and the face sits in a recess whose walls do the opposite.
#include "art/draw.h"
#include "art/module_art.h"
#include "gauges/Torvane_Background2/bitmaps.h"

namespace {

constexpr int width = 342;
constexpr int height = 345;

constexpr art::Rect plate{0, 0, width, height};
// Pixels 14..326 across and 14..327 down: the frame is 14 wide at the left
// and top, 15 at the right and 17 at the bottom.
constexpr art::Rect face{14, 14, 313, 314};

// The outer corners are rounder where the frame is wider. These radii leave
// 8 + 12 + 17 + 12 = 49 pixel centres outside the outline, the only
// transparent pixels of the plate.
constexpr art::Corners outer{6.5, 7.5, 9.0, 7.75};
// The frame rounds off the face's corners a little.
constexpr art::Corners inner = art::Corners::all(5);

constexpr art::Rgb rim{26, 28, 32};         // the plate's dark outer edge
constexpr art::Rgb edge{14, 15, 17};        // what the rounded corners fade into
constexpr art::Rgb body{54, 58, 65};        // the flat of the frame
constexpr art::Rgb lip{14, 15, 18};         // the shadow line round the opening
constexpr art::Rgb face_colour{2, 2, 2};    // opaque: hides what lies beneath

art::LinearGradient diagonal(art::Rgb top_left, art::Rgb middle, art::Rgb bottom_right) {
    return {{0, 0}, {width, height}, {{0, top_left}, {0.5, middle}, {1, bottom_right}}};
}

void draw_plate(art::Canvas& c) {
    art::fill_rect(c, plate, rim);
    // A 2-pixel outer bevel, lit at the top left.
    art::fill_rounded_rect(c, plate.inset(1), outer.inset(1),
                           diagonal({96, 102, 113}, {60, 64, 72}, {34, 37, 42}));
    art::fill_rounded_rect(c, plate.inset(3), outer.inset(3), body);
    // The recess: its walls are in shadow at the top left and lit at the
    // bottom right, so the face reads as set into the frame.
    art::fill_rounded_rect(c, face.inset(-3), inner.inset(-3),
                           diagonal({30, 33, 38}, {50, 54, 61}, {80, 86, 96}));
    art::fill_rounded_rect(c, face.inset(-1), inner.inset(-1), lip);
    art::fill_rounded_rect(c, face, inner, face_colour);
    art::trim_outside(c, plate, outer, edge);
}

constexpr art::Bitmap bitmaps[] = {
    {BMP_PLATE, width, height, art::Depth::Palette8, draw_plate},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_Background2", bitmaps};
