// Davrel_G_AOA_Wind: the Davrel's narrow gauge of three electronic dials. A
// g-meter at the top left (-6 to +10 g), an angle-of-attack dial at the right
// (.0 to 1.0) with a signed readout above it, and at the bottom a wind dial
// whose arrow shows where the wind comes from relative to the nose, with the
// wind's speed and direction as readouts inside it.
//
// The background is pure black, so transparent: it only fixes the gauge's
// size. The faces are an icon whose second image is blank, so an unpowered
// gauge shows nothing at all. The gauge has no mouse areas and sends nothing.
#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Davrel_G_AOA_Wind/bitmaps.h"

namespace {

// Variable refresh table, in refresh order.
frame::Refresh<WIND_DIRECTION, PANEL_POWER, WIND_SPEED, HEADING_DEGREES, TOKEN_800, TOKEN_350, ANGLE_OF_ATTACK,
               G_FORCE, TOKEN_605, TOKEN_606>
    refresh;
const MODULE_VAR& wind_direction = refresh.get<WIND_DIRECTION>();
const MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& wind_speed = refresh.get<WIND_SPEED>();
const MODULE_VAR& heading = refresh.get<HEADING_DEGREES>();
const MODULE_VAR& signed_value = refresh.get<TOKEN_800>();
const MODULE_VAR& angle_of_attack = refresh.get<ANGLE_OF_ATTACK>();
const MODULE_VAR& g_force = refresh.get<G_FORCE>();

// Module state.
int power_flag;  // token 769 truncated toward zero

// The angle-of-attack token runs from 32767 (the dial's .0) down to 0 (1.0).
constexpr double kAngleOfAttackFull = 32767;
constexpr double kGForceUnit = 624;  // token units per g
constexpr double kGLowest = -6;
constexpr double kGHighest = 10;

// Callbacks.

// The faces never hide: image 0 shows them, image 1 is blank.
FLOAT64 FSAPI dial_faces(PELEMENT_ICON e) {
    frame::bright_only(e);
    return power_flag != 0 ? 0.0 : 1.0;
}

FLOAT64 FSAPI wind_speed_readout(PELEMENT_STRING e) {
    return frame::readout(e, wind_speed.var_value, "%03.0f", power_flag != 0);
}

// Not wrapped: 359.6 reads 360.
FLOAT64 FSAPI wind_direction_readout(PELEMENT_STRING e) {
    return frame::readout(e, wind_direction.var_value, "%03.0f", power_flag != 0);
}

// Where the wind comes from, relative to the nose. Not brought into one turn:
// the difference spans -360 to +360, and the host turns the arrow through its
// calibration either way.
FLOAT64 FSAPI wind_arrow(PELEMENT_NEEDLE e) {
    frame::show_if(e, power_flag != 0);
    return wind_direction.var_value - heading.var_value;
}

// The signed readout is two elements in one box, one for each sign of the
// narrowed value, so that a value below zero keeps its minus sign in the
// place where a positive one has its plus. The positive one asks only for
// power; the negative one for the power flag to be exactly 1.
bool below_zero() { return frame::narrow(signed_value.var_value) < 0; }

FLOAT64 FSAPI signed_readout_positive(PELEMENT_STRING e) {
    return frame::readout(e, signed_value.var_value, "+%04.1f", power_flag != 0 && !below_zero());
}

FLOAT64 FSAPI signed_readout_negative(PELEMENT_STRING e) {
    return frame::readout(e, signed_value.var_value, "%05.1f", power_flag == 1 && below_zero());
}

// Unclamped: the host carries the needle on past its calibration points.
FLOAT64 FSAPI aoa_needle(PELEMENT_NEEDLE e) {
    frame::show_if(e, power_flag == 1);
    return (1 - angle_of_attack.var_value / kAngleOfAttackFull) * 100;
}

// The upper limit first, then the lower one.
FLOAT64 FSAPI g_needle(PELEMENT_NEEDLE e) {
    frame::show_if(e, power_flag == 1);
    return frame::clamp(g_force.var_value / kGForceUnit, kGLowest, kGHighest);
}

// Element chain, in draw order. Every string's box is 36 pixels high and
// reaches from its x to x = 216.
constexpr SINT32 kStringRight = 216;
constexpr PIXPOINT box_from(SINT32 x) { return {kStringRight - x, 36}; }
constexpr frame::StringStyle white{.color = 0xFFFFFF, .font = "Quartz"};
constexpr frame::StringStyle green{.color = 0x00FF00, .font = "Quartz"};

// The wind arrow makes one full clockwise turn from 0 (one pixel right of
// straight up) to 360 (straight up).
const NONLINEARITY wind_calibration[] = {
    {{91, 185}, 0},
    {{90, 185}, 360},
};
// .0 low on the arc, 1.0 at the top, about 149 degrees clockwise.
const NONLINEARITY aoa_calibration[] = {
    {{195, 194}, 0},
    {{194, 89}, 100},
};
// -6 straight below the pivot, 0 to its left, +10 up and to the right.
const NONLINEARITY g_calibration[] = {
    {{90, 153}, -6},
    {{35, 98}, 0},
    {{139, 70}, 10},
};

ELEMENT_STATIC_IMAGE background = frame::static_image(BMP_BACKGROUND, {0, 0});
ELEMENT_ICON faces = frame::icon(BMP_DIAL_FACES, {0, 0}, 2, 0, dial_faces);
ELEMENT_STRING wind_speed_text = frame::string({75, 214}, box_from(75), white, wind_speed_readout);
ELEMENT_STRING wind_direction_text = frame::string({75, 238}, box_from(75), green, wind_direction_readout);
ELEMENT_NEEDLE wind = frame::needle(BMP_WIND_ARROW, {90, 239}, {55, 7}, 0, wind_arrow, wind_calibration);
ELEMENT_STRING signed_positive = frame::string({108, 0}, box_from(108), white, signed_readout_positive);
ELEMENT_STRING signed_negative = frame::string({108, 0}, box_from(108), white, signed_readout_negative);
ELEMENT_NEEDLE aoa = frame::needle(BMP_AOA_NEEDLE, {209, 142}, {0, 5}, 0, aoa_needle, aoa_calibration);
ELEMENT_NEEDLE g = frame::needle(BMP_G_NEEDLE, {89, 97}, {0, 5}, 0, g_needle, g_calibration);

PELEMENT_HEADER const chain[] = {
    &background.header,      &faces.header,           &wind_speed_text.header,
    &wind_direction_text.header, &wind.header,        &signed_positive.header,
    &signed_negative.header, &aoa.header,             &g.header,
};

// Mouse rectangle list: no areas.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Davrel_G_AOA_Wind",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .first_draw_reset = first_draw_reset,
};
