// The callbacks and state both engine displays are built from, over each
// module's own refresh table (engine_display.h).
#include "gauges/EngineDisplay/engine_display.h"

#include <algorithm>

namespace engine_display {

// ---------------------------------------------------------------------------
// State: one copy in each module that links this file.

int power_flag;
int flap_degrees;
int flap_detent;

const frame::Reset first_draw_reset[3] = {flap_degrees, flap_detent, power_flag};

MOUSERECT mouse[4] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("EICAS"),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

// ---------------------------------------------------------------------------
// Callbacks

double spoiler_degrees() { return at<RIGHT_SPOILER>() / 273; }

double flap_handle_degrees() { return at<FLAP_HANDLE>() / 409.6; }

FLOAT64 show(PELEMENT_STRING element, const Readout& readout) {
    const double shown = frame::clamp(frame::narrow(readout.value()), readout.limits.lower, readout.limits.upper);
    switch (readout.shown) {
        case Shown::while_powered: frame::power_gated(element); break;
        case Shown::at_or_above_zero: frame::show_if(element, frame::powered() && !(shown < 0)); break;
        case Shown::below_zero: frame::show_if(element, frame::powered() && shown < 0); break;
    }
    frame::format_text(element, readout.format, shown);
    return 0;
}

namespace {

// The pointer rests at the last whole ten degrees the handle has reached:
// 9.998 degrees is still detent 0; 40 and beyond is detent 40.
void select_flap_detent() {
    flap_degrees = frame::trunc_i32(flap_handle_degrees());
    flap_detent = std::clamp(flap_degrees / 10, 0, 4) * 10;
}

}  // namespace

FLOAT64 FSAPI flap_pointer_x(PELEMENT_SLIDER element) {
    select_flap_detent();
    frame::power_gated(element);
    return element->source_var_x.var_value;
}

FLOAT64 FSAPI flap_pointer_y(PELEMENT_SLIDER element) {
    select_flap_detent();
    frame::power_gated(element);
    return flap_detent;
}

// Gear up reads below 10 and down above 16374; a position that is not a
// number passes every test and keeps the starting index, DOWN.
FLOAT64 gear_image(PELEMENT_ICON element, double position) {
    double image = element->source_var.var_value;
    if (position < 10) image = 2;
    if (position > 9 && position < 16375) image = 1;
    if (position > 16374) image = 0;
    frame::power_gated(element);
    return image;
}

}  // namespace engine_display
