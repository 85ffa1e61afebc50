// Torvane_BckupAirspeed: the Torvane's standby airspeed indicator. A round
// dial, 60 knots at the top and 700 at about eleven o'clock, spreads the
// approach and climb speeds over its right half and crowds the cruise speeds
// into the lower left. A green pointer, a red and a blue reference marker, a
// three-digit airspeed and the Mach number sit on it; the bezel around it
// is all that is left without power.
//
// Power here is any non-zero value of the truncated power token, unlike the
// glass display's exact 1.
#include <limits>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Torvane_BckupAirspeed/bitmaps.h"

namespace {

// Variable refresh table, in refresh order. Only three entries are read; the
// others are refreshed with them all the same.
frame::Refresh<PANEL_POWER, AIRSPEED, TOKEN_817, AUTOPILOT_AIRSPEED_HOLD, AUTOPILOT_SELECTED_AIRSPEED,
               MAXIMUM_AIRSPEED, MACH, AUTOPILOT_SELECTED_MACH, AUTOPILOT_MACH_HOLD, GROUND_SPEED>
    refresh;
MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& airspeed = refresh.get<AIRSPEED>();
const MODULE_VAR& mach = refresh.get<MACH>();

// Module state.
int power_flag;

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr double kMachUnit = 3.2 / 65536;  // token 64 counts 20480 per Mach
constexpr double kRedReference = 110;      // knots
constexpr double kBlueReference = 185;
constexpr double kPointerTop = 700;        // the scale's last mark
constexpr double kReadoutTop = 999;        // three digits

bool on() { return power_flag != 0; }

// Callbacks: everything but the bezel shows while the power flag is non-zero.

// The dial's own source value is always 0: its first image.
FLOAT64 FSAPI dial(PELEMENT_ICON e) {
    frame::show_if(e, on());
    return e->source_var.var_value;
}

FLOAT64 FSAPI red_marker(PELEMENT_NEEDLE e) {
    frame::show_if(e, on());
    return kRedReference;
}

FLOAT64 FSAPI blue_marker(PELEMENT_NEEDLE e) {
    frame::show_if(e, on());
    return kBlueReference;
}

// The needle takes the airspeed as it comes, only kept on the scale.
FLOAT64 FSAPI pointer(PELEMENT_NEEDLE e) {
    frame::show_if(e, on());
    return frame::clamp(airspeed.var_value, 0, kPointerTop);
}

FLOAT64 FSAPI airspeed_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, airspeed.var_value, 0, kReadoutTop, "%03.0f", on());
}

FLOAT64 FSAPI mach_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, kMachUnit * mach.var_value, 0, kNoLimit, "%04.2f", on());
}

FLOAT64 FSAPI mach_caption(PELEMENT_STRING e) { return frame::label(e, "M                   %1.0f", on()); }

// The airspeed scale all three needles turn on: 60 straight up, 200 straight
// down, 700 at about eleven o'clock; below 60 the needle barely moves.
constexpr NONLINEARITY airspeed_scale[] = {
    {{170, 47}, 0}, {{171, 47}, 60}, {{285, 106}, 100}, {{243, 289}, 160},
    {{162, 308}, 200}, {{74, 257}, 300}, {{119, 58}, 700},
};

// Element chain, in draw order. The texts' boxes all reach to x = 344.
constexpr PIXPOINT kPivot{171, 171};
constexpr SINT32 kBoxRight = 344;
constexpr PIXPOINT box(SINT32 x, SINT32 height) { return {kBoxRight - x, height}; }

ELEMENT_STATIC_IMAGE bezel = frame::static_image(BMP_BEZEL, {0, 0});
ELEMENT_ICON dial_face = frame::icon(BMP_DIAL, {0, 0}, 2, 0, dial);
ELEMENT_NEEDLE red_reference = frame::needle(BMP_RED_MARKER, kPivot, {0, 6}, 0, red_marker, airspeed_scale);
ELEMENT_NEEDLE blue_reference = frame::needle(BMP_BLUE_MARKER, kPivot, {0, 6}, 0, blue_marker, airspeed_scale);
ELEMENT_NEEDLE airspeed_pointer = frame::needle(BMP_POINTER, kPivot, {5, 15}, 0, pointer, airspeed_scale);
ELEMENT_STRING airspeed_text =
    frame::string({137, 147}, box(137, 66), {.color = 0x00FF00, .font = "Quartz"}, airspeed_readout);
ELEMENT_STRING mach_text = frame::string({265, 295}, box(265, 36), {.color = 0xFFFFFF, .font = "Quartz"}, mach_readout);
ELEMENT_STRING mach_label =
    frame::string({296, 267}, box(296, 36), {.color = 0xFF871C, .font = "Glass Gauge", .weight = 500}, mach_caption);

PELEMENT_HEADER const chain[] = {
    &bezel.header,           &dial_face.header,     &red_reference.header, &blue_reference.header,
    &airspeed_pointer.header, &airspeed_text.header, &mach_text.header,     &mach_label.header,
};

MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("Backup Airspeed"),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_BckupAirspeed",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .first_draw_reset = first_draw_reset,
};
