// Torvane_Background2: the bezel plate of the Torvane panel, a dark frame
// around an opaque near-black face that other displays are placed on. It has
// no moving parts, texts or click areas, reads nothing and ignores power.
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "gauges/Torvane_Background2/bitmaps.h"

namespace {

// Variable refresh table: empty, as nothing here changes.
frame::Refresh<> refresh;

// Element chain, in draw order.
ELEMENT_STATIC_IMAGE plate = frame::static_image(BMP_PLATE, {0, 0});

PELEMENT_HEADER const chain[] = {&plate.header};

MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_Background2",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
};
