// Torvane_Airspeed: the airspeed column of the Torvane's glass flight
// display, the altimeter's left-hand companion. A tape scrolls behind a
// framed green readout of the airspeed; a red band comes down from above as
// the speed nears its limit; a magenta marker shows the autopilot's target.
// Below the tape sit the Mach number and a speed in knots; above it the
// selected airspeed or Mach, or OFF when the autopilot holds neither.
//
// The display lights only while the power flag is exactly 1. The readout
// frame is the one element that stays visible: unpowered it switches to a
// blank image instead.
#include <limits>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Torvane_Airspeed/bitmaps.h"

namespace {

// Variable refresh table, in refresh order.
frame::Refresh<AIRSPEED, PANEL_POWER, MACH, GROUND_SPEED, AUTOPILOT_SELECTED_AIRSPEED, AUTOPILOT_AIRSPEED_HOLD,
               AUTOPILOT_SELECTED_MACH, AUTOPILOT_MACH_HOLD, MAXIMUM_AIRSPEED>
    refresh;
const MODULE_VAR& airspeed = refresh.get<AIRSPEED>();
MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& mach = refresh.get<MACH>();
const MODULE_VAR& speed_mps = refresh.get<GROUND_SPEED>();
const MODULE_VAR& selected_airspeed = refresh.get<AUTOPILOT_SELECTED_AIRSPEED>();
const MODULE_VAR& airspeed_hold = refresh.get<AUTOPILOT_AIRSPEED_HOLD>();
const MODULE_VAR& selected_mach = refresh.get<AUTOPILOT_SELECTED_MACH>();
const MODULE_VAR& mach_hold = refresh.get<AUTOPILOT_MACH_HOLD>();
const MODULE_VAR& maximum_airspeed = refresh.get<MAXIMUM_AIRSPEED>();

// Module state.
int power_flag;

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr double kTapeTop = 2700;        // the tape's highest label
constexpr double kMarkerRange = 92;      // band and marker travel: 46 knots either side of the centre line
constexpr double kMarkerCentre = 46;
constexpr double kPerKnot128 = 0.0078125;  // token 63 counts 128 per knot
constexpr double kMachUnit = 3.2 / 65536;  // token 64 counts 20480 per Mach
constexpr double kKnotsPerMps = 1.943844;

bool is(const MODULE_VAR& var, double value) { return var.var_value == value; }

bool powered() { return frame::powered(); }
bool airspeed_hold_on() { return powered() && is(airspeed_hold, 1.0); }
bool mach_hold_on() { return powered() && is(mach_hold, 1.0); }

// Callbacks.

// The x axis of every moving image stands still: its own source value (token
// 0), with the same visibility as the moving axis.
FLOAT64 FSAPI fixed_x(PELEMENT_MOVING_IMAGE e) {
    frame::power_gated(e);
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI marker_x(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, airspeed_hold_on());
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI tape_y(PELEMENT_MOVING_IMAGE e) {
    frame::power_gated(e);
    return frame::clamp(airspeed.var_value, 0, kTapeTop);
}

// The band's hatched edge sits on the centre line when the airspeed equals
// the maximum speed, and rises as the margin to it grows.
FLOAT64 FSAPI overspeed_y(PELEMENT_MOVING_IMAGE e) {
    frame::power_gated(e);
    const double margin = airspeed.var_value - kPerKnot128 * maximum_airspeed.var_value;
    return frame::clamp(margin + kMarkerCentre, 0, kMarkerRange);
}

FLOAT64 FSAPI marker_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, airspeed_hold_on());
    return frame::clamp(airspeed.var_value - selected_airspeed.var_value + kMarkerCentre, 0, kMarkerRange);
}

// The frame stays in view and only swaps to its blank image without power.
FLOAT64 FSAPI frame_icon(PELEMENT_ICON e) {
    frame::bright_only(e);
    return powered() ? 0 : 1;
}

FLOAT64 FSAPI airspeed_readout(PELEMENT_STRING e) {
    return frame::readout(e, airspeed.var_value, "%04.0f", powered());
}

FLOAT64 FSAPI mach_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, kMachUnit * mach.var_value, 0, kNoLimit, "%04.2f", powered());
}

FLOAT64 FSAPI knots_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, kKnotsPerMps * speed_mps.var_value, 0, kNoLimit, "%03.0f", powered());
}

// The top window: the selected airspeed, the selected Mach, or OFF when both
// holds are exactly 0. Both holds on draws both targets over each other; a
// hold at any other value leaves the window empty.
FLOAT64 FSAPI selected_airspeed_readout(PELEMENT_STRING e) {
    return frame::readout(e, selected_airspeed.var_value, "%03.0f", airspeed_hold_on());
}

FLOAT64 FSAPI selected_mach_readout(PELEMENT_STRING e) {
    return frame::readout(e, selected_mach.var_value, "%04.2f", mach_hold_on());
}

FLOAT64 FSAPI off_label(PELEMENT_STRING e) {
    return frame::label(e, "OFF            %0.0f", powered() && is(mach_hold, 0.0) && is(airspeed_hold, 0.0));
}

// Element chain, in draw order. The tape's range runs from its top end to 8
// knots below its 0 mark; band and marker move 238 pixels over their 92.
constexpr frame::StringStyle green{.color = 0x00FF00, .font = "Quartz"};
constexpr frame::StringStyle white{.color = 0xFFFFFF, .font = "Quartz"};
constexpr frame::StringStyle magenta{.color = 0xFF00FF, .font = "Quartz"};

ELEMENT_STATIC_IMAGE face = frame::static_image(BMP_FACE, {0, 0});
ELEMENT_MOVING_IMAGE tape =
    frame::moving_image(BMP_TAPE, {34, 0}, {.update = fixed_x}, {.min = 2678, .max = -8, .update = tape_y});
ELEMENT_MOVING_IMAGE overspeed =
    frame::moving_image(BMP_OVERSPEED, {34, 38}, {.update = fixed_x}, {.min = 92, .max = 0, .update = overspeed_y});
ELEMENT_MOVING_IMAGE speed_marker =
    frame::moving_image(BMP_SPEED_MARKER, {80, 39}, {.update = marker_x}, {.min = 92, .max = 0, .update = marker_y});
ELEMENT_ICON readout_frame = frame::icon(BMP_READOUT_FRAME, {1, 0}, 2, 0, frame_icon);
ELEMENT_STRING airspeed_text = frame::string({5, 138}, {98, 50}, green, airspeed_readout);
ELEMENT_STRING mach_text = frame::string({40, 275}, {63, 44}, green, mach_readout);
ELEMENT_STRING knots_text = frame::string({50, 303}, {53, 36}, white, knots_readout);
ELEMENT_STRING selected_airspeed_text = frame::string({51, 6}, {52, 36}, magenta, selected_airspeed_readout);
ELEMENT_STRING selected_mach_text = frame::string({46, 6}, {57, 36}, magenta, selected_mach_readout);
ELEMENT_STRING off_text = frame::string({50, 6}, {53, 36}, magenta, off_label);

PELEMENT_HEADER const chain[] = {
    &face.header,          &tape.header,      &overspeed.header,  &speed_marker.header,
    &readout_frame.header, &airspeed_text.header, &mach_text.header, &knots_text.header,
    &selected_airspeed_text.header, &selected_mach_text.header, &off_text.header,
};

MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("Airspeed"),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_Airspeed",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .first_draw_reset = first_draw_reset,
};
