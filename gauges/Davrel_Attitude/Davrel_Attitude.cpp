// Davrel_Attitude: the Davrel's electronic attitude indicator. An attitude
// sphere (sky, ground, horizon and pitch ladder) pitches and rolls behind the
// fixed aircraft symbol and bank scale; over it a bank pointer, the magenta
// flight-director command bars, an inclinometer ball below the sphere, and
// two deviation scales with green diamonds: lateral along the bottom (NAV 1
// localizer or GPS cross-track) and glideslope at the right.
//
// The background is pure black, so transparent: it only fixes the gauge's
// size. Every picture comes from the elements, and what shows follows the
// panel power (token 769, truncated), the second supply (token 773) and which
// navigation source drives the VOR 1 input (token 848). The gauge has no
// mouse areas and sends nothing.
#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Davrel_Attitude/bitmaps.h"

namespace {

// Variable refresh table, in refresh order.
frame::Refresh<ATTITUDE_BANK_DEGREES, ATTITUDE_PITCH_DEGREES, TOKEN_612, FLIGHT_DIRECTOR_PITCH, FLIGHT_DIRECTOR_BANK,
               PANEL_POWER, 0, ANGLE_OF_ATTACK, FLIGHT_DIRECTOR_ACTIVE, INCLINOMETER_BALL, SECOND_SUPPLY,
               NAV1_AVAILABLE, VOR1_INPUT, NAV1_GLIDESLOPE_AVAILABLE, NAV1_GLIDESLOPE_DEVIATION, NAV1_COURSE_DEVIATION,
               GPS_CROSS_TRACK>
    refresh;
const MODULE_VAR& bank = refresh.get<ATTITUDE_BANK_DEGREES>();
const MODULE_VAR& pitch = refresh.get<ATTITUDE_PITCH_DEGREES>();
const MODULE_VAR& fd_pitch = refresh.get<FLIGHT_DIRECTOR_PITCH>();
const MODULE_VAR& fd_bank = refresh.get<FLIGHT_DIRECTOR_BANK>();
const MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& flight_director = refresh.get<FLIGHT_DIRECTOR_ACTIVE>();
const MODULE_VAR& ball = refresh.get<INCLINOMETER_BALL>();
const MODULE_VAR& second_supply = refresh.get<SECOND_SUPPLY>();
const MODULE_VAR& nav1_available = refresh.get<NAV1_AVAILABLE>();
const MODULE_VAR& vor1_input = refresh.get<VOR1_INPUT>();
const MODULE_VAR& glideslope_available = refresh.get<NAV1_GLIDESLOPE_AVAILABLE>();
const MODULE_VAR& glideslope_deviation = refresh.get<NAV1_GLIDESLOPE_DEVIATION>();
const MODULE_VAR& course_deviation = refresh.get<NAV1_COURSE_DEVIATION>();
const MODULE_VAR& cross_track = refresh.get<GPS_CROSS_TRACK>();

// Module state.
int power_flag;          // token 769 truncated toward zero
int lateral_scale_flag;  // 1 while a lateral deviation source exists: NAV 1 receiving, or the GPS driving VOR 1

// Every update, after the refresh. NAV 1 counts only when its token is above
// 0 here, while the localizer diamond below takes any non-zero value.
void derive() { lateral_scale_flag = nav1_available.var_value > 0.0 || vor1_input.var_value == 1.0 ? 1 : 0; }

// Token 848 is 0 for the NAV receiver and 1 for the GPS; any other value
// counts as both modes at once.
bool nav_mode() { return vor1_input.var_value != 1.0; }
bool gps_mode() { return vor1_input.var_value != 0.0; }

// Both supplies: the panel's (truncated) and the second one, taken as it
// comes, so that 0.5 is on.
bool lit() { return power_flag != 0 && second_supply.var_value != 0.0; }

// Limits of the bank pointer and of the GPS deviation the diamond shows.
constexpr double kBankStop = 60;
constexpr double kCrossTrackLimit = 3000;

// Callbacks. A slider's or sprite's axis that does not move returns its own
// source value (token 0: always 0) under the same visibility rule.

FLOAT64 FSAPI ball_x(PELEMENT_SLIDER e) {
    frame::show_if(e, power_flag == 1);
    return ball.var_value;
}

FLOAT64 FSAPI ball_y(PELEMENT_SLIDER e) {
    frame::show_if(e, power_flag == 1);
    return e->source_var_y.var_value;
}

// The sphere turns the opposite way to the command bars: its rotation scale
// is -1, theirs +1.
FLOAT64 FSAPI sphere_x(PELEMENT_SPRITE e) {
    frame::show_if(e, power_flag != 0);
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI sphere_y(PELEMENT_SPRITE e) {
    frame::show_if(e, power_flag != 0);
    return pitch.var_value;
}

FLOAT64 FSAPI sphere_rotation(PELEMENT_SPRITE e) {
    frame::show_if(e, power_flag != 0);
    return bank.var_value;
}

bool command_bars_shown() { return power_flag != 0 && flight_director.var_value != 0.0; }

FLOAT64 FSAPI command_bars_x(PELEMENT_SPRITE e) {
    frame::show_if(e, command_bars_shown());
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI command_bars_y(PELEMENT_SPRITE e) {
    frame::show_if(e, command_bars_shown());
    return fd_pitch.var_value;
}

FLOAT64 FSAPI command_bars_rotation(PELEMENT_SPRITE e) {
    frame::show_if(e, command_bars_shown());
    return fd_bank.var_value;
}

// The pointer stops at the scale's ends while the sphere keeps turning.
FLOAT64 FSAPI bank_pointer(PELEMENT_NEEDLE e) {
    frame::show_if(e, power_flag != 0);
    return frame::clamp(bank.var_value, -kBankStop, kBankStop);
}

// The scales never hide: image 0 is the scale, image 1 blank.
FLOAT64 FSAPI lateral_scale(PELEMENT_ICON e) {
    frame::bright_only(e);
    return lit() && lateral_scale_flag != 0 ? 0.0 : 1.0;
}

FLOAT64 FSAPI glideslope_scale(PELEMENT_ICON e) {
    frame::bright_only(e);
    return lit() && nav1_available.var_value != 0.0 && glideslope_available.var_value != 0.0 && nav_mode() ? 0.0 : 1.0;
}

// The glideslope diamond asks nothing of NAV 1 itself, only of the glideslope.
bool glideslope_diamond_shown() { return lit() && glideslope_available.var_value != 0.0 && nav_mode(); }

FLOAT64 FSAPI glideslope_diamond_x(PELEMENT_SLIDER e) {
    frame::show_if(e, glideslope_diamond_shown());
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI glideslope_diamond_y(PELEMENT_SLIDER e) {
    frame::show_if(e, glideslope_diamond_shown());
    return glideslope_deviation.var_value;
}

bool localizer_diamond_shown() { return lit() && nav1_available.var_value != 0.0 && nav_mode(); }

FLOAT64 FSAPI localizer_diamond_x(PELEMENT_SLIDER e) {
    frame::show_if(e, localizer_diamond_shown());
    return course_deviation.var_value;
}

FLOAT64 FSAPI localizer_diamond_y(PELEMENT_SLIDER e) {
    frame::show_if(e, localizer_diamond_shown());
    return e->source_var_y.var_value;
}

bool gps_diamond_shown() { return lit() && gps_mode(); }

FLOAT64 FSAPI gps_diamond_x(PELEMENT_SLIDER e) {
    frame::show_if(e, gps_diamond_shown());
    return frame::clamp(cross_track.var_value, -kCrossTrackLimit, kCrossTrackLimit);
}

FLOAT64 FSAPI gps_diamond_y(PELEMENT_SLIDER e) {
    frame::show_if(e, gps_diamond_shown());
    return e->source_var_y.var_value;
}

// Element chain, in draw order. The sphere and the command bars turn about
// the sphere's centre point (175, 153); the bank pointer about (174, 154).
constexpr PIXPOINT kSphereCentre{175, 153};

const NONLINEARITY bank_calibration[] = {
    {{66, 91}, -60},   // 60 degrees left of straight up
    {{174, 27}, 0},    // straight up
    {{284, 91}, 60},   // 60 degrees right
};

ELEMENT_STATIC_IMAGE background = frame::static_image(BMP_BACKGROUND, {0, 0});
// 52 pixels per 127 units of ball deflection.
ELEMENT_SLIDER inclinometer = frame::slider(BMP_BALL, {164, 310}, {.scale = 0.409448818897638, .update = ball_x},
                                            {.scale = 0, .update = ball_y});
// 5.2 pixels per degree of pitch, the scale the ladder is drawn at.
ELEMENT_SPRITE sphere = frame::sprite(BMP_SPHERE, kSphereCentre, {.scale = 0, .update = sphere_x},
                                      {.scale = 5.2, .update = sphere_y}, {.scale = -1, .update = sphere_rotation});
// -10/9 pixel per unit: a positive pitch command moves the bars up.
ELEMENT_SPRITE command_bars = frame::sprite(BMP_COMMAND_BARS, kSphereCentre, {.scale = 0, .update = command_bars_x},
                                            {.scale = -1.11111111111111, .update = command_bars_y},
                                            {.scale = 1, .update = command_bars_rotation});
ELEMENT_NEEDLE bank_pointer_needle =
    frame::needle(BMP_BANK_POINTER, {174, 154}, {6, 12}, 0, bank_pointer, bank_calibration);
ELEMENT_ICON lateral_scale_icon = frame::icon(BMP_LATERAL_SCALE, {100, 276}, 2, 0, lateral_scale);
ELEMENT_ICON glideslope_scale_icon = frame::icon(BMP_GLIDESLOPE_SCALE, {315, 81}, 2, 0, glideslope_scale);
// 64 pixels per 120 units of glideslope deviation.
ELEMENT_SLIDER glideslope_diamond =
    frame::slider(BMP_GLIDESLOPE_DIAMOND, {316, 147}, {.scale = 0, .update = glideslope_diamond_x},
                  {.scale = 0.533333333333333, .update = glideslope_diamond_y});
// 64.5 pixels per 127 units of course deviation, and per 3000 of cross-track.
ELEMENT_SLIDER localizer_diamond =
    frame::slider(BMP_LOCALIZER_DIAMOND, {166, 277}, {.scale = 0.507874015748031, .update = localizer_diamond_x},
                  {.scale = 0, .update = localizer_diamond_y});
ELEMENT_SLIDER gps_diamond = frame::slider(BMP_GPS_DIAMOND, {166, 277}, {.scale = 0.0215, .update = gps_diamond_x},
                                           {.scale = 0, .update = gps_diamond_y});

PELEMENT_HEADER const chain[] = {
    &background.header,         &inclinometer.header,          &sphere.header,
    &command_bars.header,       &bank_pointer_needle.header,   &lateral_scale_icon.header,
    &glideslope_scale_icon.header, &glideslope_diamond.header, &localizer_diamond.header,
    &gps_diamond.header,
};

// Mouse rectangle list: no areas.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag, lateral_scale_flag};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Davrel_Attitude",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .derive = derive,
    .first_draw_reset = first_draw_reset,
};
