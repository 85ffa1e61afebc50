// Torvane_Altimeter: the altitude and vertical-speed column of the Torvane's
// glass flight display. An altitude tape scrolls behind a green readout, a
// yellow ground bar rises into it close to the ground, and a magenta marker
// shows where the autopilot's selected altitude lies. Beside it a
// vertical-speed scale with climb and descent bars and a magenta marker for
// the selected vertical speed; readouts of both targets at the top, height
// above ground, barometric setting and vertical speed at the bottom.
//
// Two conditions of power run through the column: *powered* (the truncated
// flag is exactly 1) gates the tape, the markers, the vertical-speed figures
// and the OFF captions; *on* (any flag but 0) gates the altitude, ground and
// barometric indications and the bars. The targets and their markers show
// only while the autopilot holds altitude; otherwise both target fields read
// OFF.
//
// Height above ground and vertical speed are kept as whole feet and feet per
// minute, derived once per update, and shown as the integers they are.
#include <algorithm>
#include <limits>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Torvane_Altimeter/bitmaps.h"

namespace {

// Variable refresh table, in refresh order.
frame::Refresh<PANEL_POWER, ALTITUDE, AUTOPILOT_SELECTED_ALTITUDE, AUTOPILOT_ALTITUDE_HOLD, BAROMETRIC_SETTING,
               TOKEN_75, TOKEN_275, HEIGHT_ABOVE_GROUND, VERTICAL_SPEED, TOKEN_119,
               AUTOPILOT_SELECTED_VERTICAL_SPEED>
    refresh;
const MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& altitude = refresh.get<ALTITUDE>();                                  // feet
const MODULE_VAR& selected_altitude = refresh.get<AUTOPILOT_SELECTED_ALTITUDE>();      // feet
const MODULE_VAR& altitude_hold = refresh.get<AUTOPILOT_ALTITUDE_HOLD>();
const MODULE_VAR& barometric_setting = refresh.get<BAROMETRIC_SETTING>();
const MODULE_VAR& height_above_ground = refresh.get<HEIGHT_ABOVE_GROUND>();            // metres
const MODULE_VAR& vertical_speed = refresh.get<VERTICAL_SPEED>();                      // feet per second
const MODULE_VAR& selected_vertical_speed = refresh.get<AUTOPILOT_SELECTED_VERTICAL_SPEED>();  // feet per minute

// Module state.
int power_flag;     // token 769 truncated: 1 powered; any other non-zero value is merely on
int height_agl_ft;  // height above ground in whole feet, 5 feet below the sensor's
int vspeed_fpm;     // vertical speed in whole feet per minute

constexpr double kFeetPerMetre = 3.28084;
constexpr double kSensorOffsetFeet = -5.0;  // the ground reads -5 at rest, shown as 0

void derive() {
    height_agl_ft = frame::trunc_i32(kFeetPerMetre * height_above_ground.var_value + kSensorOffsetFeet);
    vspeed_fpm = frame::trunc_i32(60.0 * vertical_speed.var_value);
}

bool powered() { return frame::powered(); }
bool on() { return power_flag != 0; }
bool holding_altitude() { return altitude_hold.var_value == 1.0; }
// The target fields test the hold token against 0 rather than 1: a value
// that is neither shows the selected altitude's digits and no OFF.
bool hold_off() { return altitude_hold.var_value == 0.0; }

constexpr double kMaxReadout = 99999;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Callbacks

// The axis a tape, bar or marker does not move along: its own source value,
// shown as its moving axis is.
template <bool (*visible)()>
FLOAT64 FSAPI fixed_x(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, visible());
    return e->source_var_x.var_value;
}

template <bool (*visible)()>
FLOAT64 FSAPI fixed_x_slider(PELEMENT_SLIDER e) {
    frame::show_if(e, visible());
    return e->source_var_x.var_value;
}

// The tape moves only between 70160 and -1500; the wider clamp is the
// tape's labelled extent.
FLOAT64 FSAPI tape_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, powered());
    return frame::clamp(altitude.var_value, -2000, 70600);
}

// 0 puts the ground's top edge on the centre line, 460 at the window's bottom.
FLOAT64 FSAPI ground_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, on());
    return frame::clamp(height_agl_ft, 0, 460);
}

bool altitude_marker_visible() { return powered() && holding_altitude(); }

// 460 when the selected altitude is the altitude; pinned at the window's
// edges once it lies 460 feet or more away.
FLOAT64 FSAPI altitude_marker_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, altitude_marker_visible());
    return frame::clamp(altitude.var_value - selected_altitude.var_value + 460, 0, 920);
}

// Two readouts share the altitude's box: one for 0 and above, limited to
// five digits, and a wider one for negative altitudes, unlimited. A value
// that is not a number is not negative, so exactly one of them shows.
bool altitude_negative() { return altitude.var_value < 0; }

FLOAT64 FSAPI altitude_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, altitude.var_value, -kNoLimit, kMaxReadout, "%05.0f",
                                  on() && !altitude_negative());
}

FLOAT64 FSAPI negative_altitude_readout(PELEMENT_STRING e) {
    return frame::readout(e, altitude.var_value, "%05.0f", on() && altitude_negative());
}

FLOAT64 FSAPI selected_altitude_readout(PELEMENT_STRING e) {
    return frame::readout_clamped(e, selected_altitude.var_value, 0, kMaxReadout, "%05.0f", on() && !hold_off());
}

// The OFF captions: their value part lies beyond the box.
constexpr char kAltitudeOff[] = " OFF" "                                             " "%.0f";
static_assert(sizeof(kAltitudeOff) == 4 + 45 + 4 + 1, "OFF, 45 spaces and the hidden number");
constexpr char kVerticalSpeedOff[] = " OFF" "                              " "%00.0f";
static_assert(sizeof(kVerticalSpeedOff) == 4 + 30 + 6 + 1, "OFF, 30 spaces and the hidden number");

bool off_caption_visible() { return powered() && hold_off(); }

FLOAT64 FSAPI altitude_off(PELEMENT_STRING e) { return frame::label(e, kAltitudeOff, off_caption_visible()); }

FLOAT64 FSAPI height_readout(PELEMENT_STRING e) {
    return frame::readout_int(e, std::max(height_agl_ft, 0), "%05.0f", on());
}

FLOAT64 FSAPI barometric_readout(PELEMENT_STRING e) {
    return frame::readout(e, barometric_setting.var_value, "%05.2f", on());
}

// The scale's marks while powered; a blank image otherwise.
FLOAT64 FSAPI vs_scale(PELEMENT_ICON e) {
    frame::bright_only(e);
    return powered() ? 0 : 1;
}

// The climb bar for 0 and above, the descent bar for 0 and below: at 0 both
// show, both empty.
bool climb_visible() { return on() && vspeed_fpm >= 0; }
bool descent_visible() { return on() && vspeed_fpm <= 0; }

FLOAT64 FSAPI climb_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, climb_visible());
    return std::min(vspeed_fpm, 3000);
}

FLOAT64 FSAPI descent_y(PELEMENT_MOVING_IMAGE e) {
    frame::show_if(e, descent_visible());
    return std::max(vspeed_fpm, -3000);
}

// The selected vertical speed: a plus sign for 0 and climbs, the minus of
// the format for descents, each in its own element.
bool target_shown() { return powered() && holding_altitude(); }

FLOAT64 FSAPI selected_climb_readout(PELEMENT_STRING e) {
    return frame::readout(e, selected_vertical_speed.var_value, "+%04.0f",
                          target_shown() && selected_vertical_speed.var_value > 0);
}

FLOAT64 FSAPI selected_level_readout(PELEMENT_STRING e) {
    return frame::readout(e, selected_vertical_speed.var_value, "+%04.0f",
                          target_shown() && selected_vertical_speed.var_value == 0);
}

FLOAT64 FSAPI selected_descent_readout(PELEMENT_STRING e) {
    return frame::readout(e, selected_vertical_speed.var_value, "%05.0f",
                          target_shown() && selected_vertical_speed.var_value < 0);
}

FLOAT64 FSAPI vertical_speed_off(PELEMENT_STRING e) { return frame::label(e, kVerticalSpeedOff, off_caption_visible()); }

// The vertical speed in three places: signed climbs, a blank before an exact
// 0, and descents one place wider for the minus.
FLOAT64 FSAPI climb_readout(PELEMENT_STRING e) {
    return frame::readout_int(e, vspeed_fpm, "+%05.0f", powered() && vspeed_fpm > 0);
}

FLOAT64 FSAPI level_readout(PELEMENT_STRING e) {
    return frame::readout_int(e, vspeed_fpm, " %05.0f", powered() && vspeed_fpm == 0);
}

FLOAT64 FSAPI descent_readout(PELEMENT_STRING e) {
    return frame::readout_int(e, vspeed_fpm, "%06.0f", powered() && vspeed_fpm < 0);
}

FLOAT64 FSAPI vs_marker_y(PELEMENT_SLIDER e) {
    frame::show_if(e, target_shown());
    return frame::clamp(selected_vertical_speed.var_value, -3000, 3000);
}

// ---------------------------------------------------------------------------
// Element chain, in draw order.

constexpr frame::StringStyle green{.color = 0x00FF00, .font = "Quartz", .weight = 500};
constexpr frame::StringStyle magenta{.color = 0xFF00FF, .font = "Quartz"};
constexpr frame::StringStyle yellow{.color = 0x00ECFF, .font = "Quartz"};
constexpr frame::StringStyle white{.color = 0xFFFFFF, .font = "Quartz"};

// The selected-vertical-speed marker moves 108.5 pixels up at +3000.
constexpr double kVsMarkerScale = -0.0361666666666667;

ELEMENT_STATIC_IMAGE face = frame::static_image(BMP_FACE, {0, 0});
ELEMENT_MOVING_IMAGE tape = frame::moving_image(BMP_ALTITUDE_TAPE, {0, 0}, {.update = fixed_x<powered>},
                                                {.min = 70160, .max = -1500, .update = tape_y});
ELEMENT_MOVING_IMAGE ground_bar = frame::moving_image(BMP_GROUND_BAR, {0, 38}, {.update = fixed_x<on>},
                                                      {.min = 460, .max = -460, .update = ground_y});
ELEMENT_MOVING_IMAGE altitude_marker =
    frame::moving_image(BMP_ALTITUDE_MARKER, {0, 38}, {.update = fixed_x<altitude_marker_visible>},
                        {.min = 920, .max = 0, .update = altitude_marker_y});
ELEMENT_STRING altitude_text = frame::string({30, 138}, {150, 50}, green, altitude_readout);
ELEMENT_STRING negative_altitude_text = frame::string({30, 138}, {222, 50}, green, negative_altitude_readout);
ELEMENT_STRING selected_altitude_text = frame::string({9, 6}, {243, 36}, magenta, selected_altitude_readout);
ELEMENT_STRING altitude_off_text = frame::string({9, 6}, {243, 36}, magenta, altitude_off);
ELEMENT_STRING height_text = frame::string({0, 275}, {180, 44}, yellow, height_readout);
ELEMENT_STRING barometric_text = frame::string({9, 303}, {171, 36}, white, barometric_readout);
ELEMENT_ICON vs_scale_icon = frame::icon(BMP_VS_SCALE, {120, 0}, 2, 0, vs_scale);
ELEMENT_MOVING_IMAGE climb_bar = frame::moving_image(BMP_CLIMB_BAR, {141, 45}, {.update = fixed_x<climb_visible>},
                                                     {.min = 0, .max = 3000, .update = climb_y});
ELEMENT_MOVING_IMAGE descent_bar = frame::moving_image(
    BMP_DESCENT_BAR, {141, 155}, {.update = fixed_x<descent_visible>}, {.min = -3000, .max = 0, .update = descent_y});
ELEMENT_STRING selected_climb_text = frame::string({106, 6}, {86, 36}, magenta, selected_climb_readout);
ELEMENT_STRING selected_level_text = frame::string({106, 6}, {86, 36}, magenta, selected_level_readout);
ELEMENT_STRING selected_descent_text = frame::string({106, 6}, {86, 36}, magenta, selected_descent_readout);
ELEMENT_STRING vertical_speed_off_text = frame::string({106, 6}, {86, 36}, magenta, vertical_speed_off);
ELEMENT_STRING climb_text = frame::string({100, 278}, {80, 36}, white, climb_readout);
ELEMENT_STRING level_text = frame::string({101, 278}, {79, 36}, white, level_readout);
ELEMENT_STRING descent_text = frame::string({101, 278}, {79, 36}, white, descent_readout);
ELEMENT_SLIDER vs_marker = frame::slider(BMP_VS_MARKER, {131, 152}, {.update = fixed_x_slider<target_shown>},
                                         {.scale = kVsMarkerScale, .update = vs_marker_y});

PELEMENT_HEADER const chain[] = {
    &face.header,
    &tape.header,
    &ground_bar.header,
    &altitude_marker.header,
    &altitude_text.header,
    &negative_altitude_text.header,
    &selected_altitude_text.header,
    &altitude_off_text.header,
    &height_text.header,
    &barometric_text.header,
    &vs_scale_icon.header,
    &climb_bar.header,
    &descent_bar.header,
    &selected_climb_text.header,
    &selected_level_text.header,
    &selected_descent_text.header,
    &vertical_speed_off_text.header,
    &climb_text.header,
    &level_text.header,
    &descent_text.header,
    &vs_marker.header,
};

// Mouse rectangle list: the tooltip only.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("Altimeter"),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag, height_agl_ft, vspeed_fpm};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_Altimeter",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .derive = derive,
    .first_draw_reset = first_draw_reset,
};
