// Davrel_HSI: the Davrel's electronic horizontal situation indicator.
//
// On the right a compass card turns under a fixed lubber line, with the
// heading marker, a course pointer whose deviation bar moves only inside a
// disc, a yellow bearing pointer (ADF, or the GPS ground track) and a blue one
// (VOR 2), all about the gauge point (286, 166); three marker-beacon lamps sit
// above it. On the left, text: the heading-mode line, course and heading, and
// distance, speed and time blocks for the first navigation source and VOR 2.
//
// Token 848 says whether the GPS drives the VOR 1 input. The gauge keeps no
// mode of its own: it chooses its NAV or GPS elements afresh at every update,
// and a click only asks the simulator to switch. NAV mode is "848 is not 1"
// and GPS mode "848 is not 0", so a value other than 0 or 1 shows both.
#include <numbers>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/events.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Davrel_HSI/bitmaps.h"

namespace {

// Variable refresh table, in refresh order; entries nothing reads are still
// refreshed in their place.
frame::Refresh<TOKEN_86, PANEL_POWER, HEADING_DEGREES, SELECTED_COURSE, AUTOPILOT_SELECTED_HEADING,
               VOR1_DME_DISTANCE, VOR1_DME_SPEED, TOKEN_22, ADF_BEARING, TOKEN_50, VOR2_DME_DISTANCE,
               VOR2_DME_SPEED, VOR2_BEARING, NAV1_GLIDESLOPE_DEVIATION, NAV1_COURSE_DEVIATION, SECOND_SUPPLY,
               NAV1_GLIDESLOPE_AVAILABLE, VOR1_INPUT, ADF_AVAILABLE, NAV2_AVAILABLE, NAV1_AVAILABLE,
               GPS_DISTANCE_TO_GO, GROUND_SPEED, 0, TOKEN_834, GPS_GROUND_TRACK, GPS_CROSS_TRACK, MARKER_BEACON,
               AUTOPILOT_HEADING_HOLD>
    refresh;
const MODULE_VAR& power_source = refresh.get<PANEL_POWER>();
const MODULE_VAR& heading = refresh.get<HEADING_DEGREES>();
const MODULE_VAR& course = refresh.get<SELECTED_COURSE>();
const MODULE_VAR& selected_heading = refresh.get<AUTOPILOT_SELECTED_HEADING>();
const MODULE_VAR& vor1_distance = refresh.get<VOR1_DME_DISTANCE>();
const MODULE_VAR& vor1_speed = refresh.get<VOR1_DME_SPEED>();
const MODULE_VAR& adf_bearing = refresh.get<ADF_BEARING>();
const MODULE_VAR& vor2_distance = refresh.get<VOR2_DME_DISTANCE>();
const MODULE_VAR& vor2_speed = refresh.get<VOR2_DME_SPEED>();
const MODULE_VAR& vor2_bearing = refresh.get<VOR2_BEARING>();
const MODULE_VAR& nav1_deviation = refresh.get<NAV1_COURSE_DEVIATION>();
const MODULE_VAR& second_supply = refresh.get<SECOND_SUPPLY>();
const MODULE_VAR& vor1_input = refresh.get<VOR1_INPUT>();
const MODULE_VAR& adf_available = refresh.get<ADF_AVAILABLE>();
const MODULE_VAR& nav2_available = refresh.get<NAV2_AVAILABLE>();
const MODULE_VAR& nav1_available = refresh.get<NAV1_AVAILABLE>();
const MODULE_VAR& gps_distance = refresh.get<GPS_DISTANCE_TO_GO>();
const MODULE_VAR& gps_speed = refresh.get<GROUND_SPEED>();
const MODULE_VAR& gps_track = refresh.get<GPS_GROUND_TRACK>();
const MODULE_VAR& gps_cross_track = refresh.get<GPS_CROSS_TRACK>();
const MODULE_VAR& marker_beacon = refresh.get<MARKER_BEACON>();
const MODULE_VAR& heading_hold = refresh.get<AUTOPILOT_HEADING_HOLD>();

// Module state.
int power_flag;         // token 769 truncated
int second_power_flag;  // token 773 truncated
int vor1_dashes;        // 1: the VOR 1 block shows dashes for a NAV 1 receiver that hears nothing
int vor2_dashes;        // 1: the VOR 2 block shows dashes likewise

// Unit conversions of the GPS values.
constexpr double kNmPerMetre = 0.0005399568;
constexpr double kKnotsPerMetreSecond = 1.943844;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// The GPS cross-track limit, kept as the single-precision value it replaces.
constexpr double kCrossTrackLimit = static_cast<float>(3000);

// The power flag after the frame's truncation, then the second supply and the
// dash flags from both.
void derive() {
    second_power_flag = frame::trunc_i32(second_supply.var_value);
    vor1_dashes = power_flag == 1 && second_power_flag == 1 && nav1_available.var_value == 0.0 &&
                  vor1_input.var_value == 0.0;
    vor2_dashes = power_flag == 1 && second_power_flag == 1 && nav2_available.var_value == 0.0;
}

// Both supplies present (any non-zero value of each).
bool powered() { return power_flag != 0 && second_power_flag != 0; }
bool nav_mode() { return vor1_input.var_value != 1.0; }
bool gps_mode() { return vor1_input.var_value != 0.0; }

// ---------------------------------------------------------------------------
// Pointers. The differences from the heading are handed over unnormalised
// (-360 to 360); the host turns a needle on past its calibration's ends.

double heading_relative(double direction) { return direction - heading.var_value; }

// The card alone needs only the panel supply, so that with the second one off
// the pilot keeps a compass.
FLOAT64 FSAPI compass_card_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, power_flag != 0);
    return 360 - heading.var_value;
}

FLOAT64 FSAPI heading_marker_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, powered() && heading_hold.var_value != 0);
    return heading_relative(selected_heading.var_value);
}

// Marks while the power flag is exactly 1, the blank image otherwise; never hidden.
FLOAT64 FSAPI lubber_marks_cb(PELEMENT_ICON e) {
    frame::bright_only(e);
    return power_flag == 1 ? 0 : 1;
}

FLOAT64 FSAPI adf_pointer_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, powered() && adf_available.var_value != 0 && nav_mode());
    return adf_bearing.var_value;
}

FLOAT64 FSAPI gps_track_pointer_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, powered() && gps_mode());
    return heading_relative(gps_track.var_value * kDegreesPerRadian);
}

FLOAT64 FSAPI vor2_pointer_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, powered() && nav2_available.var_value != 0);
    return vor2_bearing.var_value;
}

FLOAT64 FSAPI course_pointer_cb(PELEMENT_NEEDLE e) {
    frame::show_if(e, powered());
    return heading_relative(course.var_value);
}

// ---------------------------------------------------------------------------
// Deviation bars: sprites whose bar lies along the course pointer (the -90
// turns the texture's horizontal bar onto it, with the rotation scale -1) and
// moves across the course line by the deviation. Every axis applies the same
// visibility rule; the x axis does not move.

bool vor_bar_visible() { return powered() && nav1_available.var_value != 0 && nav_mode(); }
bool gps_bar_visible() { return powered() && gps_mode(); }

double bar_rotation() { return course.var_value - heading.var_value - 90; }

FLOAT64 FSAPI vor_bar_x_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, vor_bar_visible());
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI vor_bar_y_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, vor_bar_visible());
    return nav1_deviation.var_value;
}

FLOAT64 FSAPI vor_bar_rotation_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, vor_bar_visible());
    return bar_rotation();
}

FLOAT64 FSAPI gps_bar_x_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, gps_bar_visible());
    return e->source_var_x.var_value;
}

FLOAT64 FSAPI gps_bar_y_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, gps_bar_visible());
    return frame::clamp(gps_cross_track.var_value, -kCrossTrackLimit, kCrossTrackLimit);
}

FLOAT64 FSAPI gps_bar_rotation_cb(PELEMENT_SPRITE e) {
    frame::show_if(e, gps_bar_visible());
    return bar_rotation();
}

FLOAT64 FSAPI marker_lights_cb(PELEMENT_ICON e) {
    frame::show_if(e, powered());
    return marker_beacon.var_value;
}

// ---------------------------------------------------------------------------
// Readouts

// A readout limited to 0 ... upper after narrowing: a value above the upper
// bound (as written) becomes that bound's single-precision value, then a value
// below 0 becomes 0. A not-a-number passes both.
FLOAT64 limited(PELEMENT_STRING e, double value, double upper, const char* format, bool visible) {
    double shown = frame::narrow(value);
    if (shown > upper) shown = static_cast<float>(upper);
    if (shown < 0) shown = 0;
    return frame::readout(e, shown, format, visible);
}

double gps_distance_nm() { return gps_distance.var_value * kNmPerMetre; }
double gps_speed_knots() { return gps_speed.var_value * kKnotsPerMetreSecond; }

bool vor1_values_visible() { return powered() && nav_mode() && nav1_available.var_value != 0; }
bool vor2_values_visible() { return powered() && nav2_available.var_value != 0; }

FLOAT64 FSAPI heading_cb(PELEMENT_STRING e) { return frame::readout(e, heading.var_value, "%03.0f", powered()); }

FLOAT64 FSAPI course_cb(PELEMENT_STRING e) {
    return frame::readout(e, course.var_value, "CRS %03.0f", powered() && nav_mode());
}

FLOAT64 FSAPI desired_track_cb(PELEMENT_STRING e) {
    return frame::readout(e, course.var_value, "DTK %03.0f", powered() && gps_mode());
}

FLOAT64 FSAPI selected_heading_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_heading.var_value, "HDG %03.0f", powered() && heading_hold.var_value != 0);
}

FLOAT64 FSAPI vor1_distance_cb(PELEMENT_STRING e) {
    return limited(e, vor1_distance.var_value, 99.9, "%04.1f", vor1_values_visible());
}

FLOAT64 FSAPI gps_distance_cb(PELEMENT_STRING e) {
    return limited(e, gps_distance_nm(), 999.9, "%05.1f", powered() && gps_mode());
}

FLOAT64 FSAPI vor1_speed_cb(PELEMENT_STRING e) {
    return limited(e, vor1_speed.var_value, 999, "%03.0f", vor1_values_visible());
}

FLOAT64 FSAPI gps_speed_cb(PELEMENT_STRING e) {
    return limited(e, gps_speed_knots(), 999, "%03.0f", powered() && gps_mode());
}

// Minutes to the station; no time below a mile or a knot.
FLOAT64 FSAPI vor1_time_cb(PELEMENT_STRING e) {
    const double distance = vor1_distance.var_value, speed = vor1_speed.var_value;
    const double minutes = distance < 1 || speed < 1 ? 0 : distance * 60 / speed;
    return limited(e, minutes, 99, "%02.0f", vor1_values_visible());
}

// The VOR 2 and GPS times divide without a guard: a speed of 0 gives an
// infinity, which the limit turns into 99 or 999; 0 over 0 gives a
// not-a-number, which shows as the formatting writes it.
FLOAT64 FSAPI vor2_time_cb(PELEMENT_STRING e) {
    return limited(e, vor2_distance.var_value * 60 / vor2_speed.var_value, 99, "%02.0f", vor2_values_visible());
}

FLOAT64 FSAPI gps_time_cb(PELEMENT_STRING e) {
    return limited(e, (gps_distance_nm() * 60) / gps_speed_knots(), 999, "%03.0f", powered() && gps_mode());
}

FLOAT64 FSAPI vor2_distance_cb(PELEMENT_STRING e) {
    return limited(e, vor2_distance.var_value, 99.9, "%04.1f", vor2_values_visible());
}

FLOAT64 FSAPI vor2_speed_cb(PELEMENT_STRING e) {
    return limited(e, vor2_speed.var_value, 999, "%03.0f", vor2_values_visible());
}

// ---------------------------------------------------------------------------
// Labels: each caption with the spaces that push its trailing number out of
// the box, and its own conversion.

enum class When { Powered, PoweredNav, PoweredGps, HeadingOff, Vor1Dashes, Vor2Dashes };

bool holds(When when) {
    switch (when) {
        case When::Powered: return powered();
        case When::PoweredNav: return powered() && nav_mode();
        case When::PoweredGps: return powered() && gps_mode();
        // Heading hold off, with both supplies exactly 1.
        case When::HeadingOff:
            return power_flag == 1 && second_supply.var_value == 1.0 && heading_hold.var_value == 0.0;
        case When::Vor1Dashes: return vor1_dashes == 1;
        case When::Vor2Dashes: return vor2_dashes == 1;
    }
    return false;
}

template <const auto& Caption, When when>
FLOAT64 FSAPI label(PELEMENT_STRING e) {
    return frame::label(e, Caption.data(), holds(when));
}

using frame::caption;
constexpr auto hdg_off = caption<120>("HDG OFF", "%0.0f");
constexpr auto vor1_title = caption<94>("VOR", "%0.0f");
constexpr auto vor1_number = caption<143>("1");
constexpr auto gps_title = caption<104>("GPS");
constexpr auto vor1_nm = caption<108>("NM");
constexpr auto vor1_kt = caption<96>("KT");
constexpr auto vor1_min = caption<89>("MIN");
constexpr auto adf = caption<85>("ADF", "%0.0f");
constexpr auto gps_trk = caption<87>("GPS TRK");
constexpr auto vor2_title = caption<89>("VOR", "%00.0f");
constexpr auto vor2_number = caption<119>("2", "%0.0f");
constexpr auto vor2_nm = caption<106>("NM");
constexpr auto vor2_kt = caption<84>("KT");
constexpr auto vor2_min = caption<95>("MIN");
constexpr auto distance_dashes = caption<118>("--.-");  // both blocks share this one
constexpr auto vor1_speed_dashes = caption<109>("---");
constexpr auto vor1_time_dashes = caption<117>("--");
constexpr auto vor2_speed_dashes = caption<150>("---");
constexpr auto vor2_time_dashes = caption<104>("--");

// ---------------------------------------------------------------------------
// Element chain, in draw order.

// Every needle turns clockwise from straight above the centre through one full
// turn: 0 at (286, 51), the end value (359 or 360) one pixel to its left.
constexpr PIXPOINT kCentre{286, 166};
constexpr NONLINEARITY turn_359[] = {{{286, 51}, 0}, {{285, 51}, 359}};
constexpr NONLINEARITY turn_360[] = {{{286, 51}, 0}, {{285, 51}, 360}};

// Sprite scales: 60 pixels of travel for full deflection, and the rotation
// turned round so that a growing course turns the bar clockwise.
constexpr double kVorDeviationScale = -0.47244094488189;  // 60 pixels per 127 units
constexpr double kGpsDeviationScale = -0.02;              // 60 pixels per 3000 units
constexpr double kRotationScale = -1;

// Every string box is 36 pixels high and reaches from its x to x = 432.
constexpr SINT32 kTextRight = 432;
constexpr ELEMENT_STRING text(PIXPOINT at, UINT32 colour, PSTRING_UPDATE_CALLBACK update) {
    return frame::string(at, {kTextRight - at.x, 36}, {.color = colour, .font = "Quartz"}, update);
}
constexpr UINT32 white = 0xFFFFFF, green = 0x00FF00, magenta = 0xFF00FF, yellow = 0x00ECFF, blue = 0xFF8700;

ELEMENT_STATIC_IMAGE background = frame::static_image(BMP_BACKGROUND, {0, 0});
ELEMENT_NEEDLE compass_card = frame::needle(BMP_COMPASS_CARD, kCentre, {118, 116}, 0, compass_card_cb, turn_359);
ELEMENT_NEEDLE heading_marker = frame::needle(BMP_HEADING_MARKER, kCentre, {0, 22}, 0, heading_marker_cb, turn_359);
ELEMENT_ICON lubber_marks = frame::icon(BMP_LUBBER_MARKS, {143, 26}, 2, 0, lubber_marks_cb);
ELEMENT_NEEDLE adf_pointer = frame::needle(BMP_ADF_POINTER, kCentre, {115, 12}, 0, adf_pointer_cb, turn_360);
ELEMENT_NEEDLE gps_track_pointer =
    frame::needle(BMP_GPS_TRACK_POINTER, kCentre, {115, 12}, 0, gps_track_pointer_cb, turn_360);
ELEMENT_NEEDLE vor2_pointer = frame::needle(BMP_VOR2_POINTER, kCentre, {110, 13}, 0, vor2_pointer_cb, turn_359);
ELEMENT_STRING heading_text = text({268, 0}, white, heading_cb);
ELEMENT_NEEDLE course_pointer = frame::needle(BMP_COURSE_POINTER, kCentre, {72, 62}, 0, course_pointer_cb, turn_359);
ELEMENT_STRING course_text = text({142, 0}, green, course_cb);
ELEMENT_STRING desired_track_text = text({142, 0}, green, desired_track_cb);
ELEMENT_SPRITE vor_bar = frame::sprite(BMP_VOR_DEVIATION_BAR, kCentre, {0, 0, vor_bar_x_cb},
                                       {0, kVorDeviationScale, vor_bar_y_cb},
                                       {0, kRotationScale, vor_bar_rotation_cb});
ELEMENT_SPRITE gps_bar = frame::sprite(BMP_GPS_DEVIATION_BAR, kCentre, {0, 0, gps_bar_x_cb},
                                       {0, kGpsDeviationScale, gps_bar_y_cb},
                                       {0, kRotationScale, gps_bar_rotation_cb});
ELEMENT_STRING selected_heading_text = text({15, 0}, magenta, selected_heading_cb);
ELEMENT_STRING hdg_off_label = text({15, 0}, magenta, label<hdg_off, When::HeadingOff>);
ELEMENT_STRING vor1_title_label = text({15, 40}, green, label<vor1_title, When::PoweredNav>);
ELEMENT_STRING vor1_number_label = text({66, 40}, green, label<vor1_number, When::PoweredNav>);
ELEMENT_STRING gps_title_label = text({15, 40}, green, label<gps_title, When::PoweredGps>);
ELEMENT_STRING vor1_nm_label = text({15, 65}, green, label<vor1_nm, When::Powered>);
ELEMENT_STRING vor1_distance_text = text({66, 65}, green, vor1_distance_cb);
ELEMENT_STRING gps_distance_text = text({66, 65}, green, gps_distance_cb);
ELEMENT_STRING vor1_kt_label = text({15, 90}, green, label<vor1_kt, When::Powered>);
ELEMENT_STRING vor1_speed_text = text({66, 90}, green, vor1_speed_cb);
ELEMENT_STRING gps_speed_text = text({66, 90}, green, gps_speed_cb);
ELEMENT_STRING vor1_min_label = text({15, 115}, green, label<vor1_min, When::Powered>);
ELEMENT_STRING vor1_time_text = text({66, 115}, green, vor1_time_cb);
ELEMENT_STRING gps_time_text = text({66, 115}, green, gps_time_cb);
ELEMENT_STRING adf_label = text({15, 155}, yellow, label<adf, When::PoweredNav>);
ELEMENT_STRING gps_trk_label = text({15, 155}, yellow, label<gps_trk, When::PoweredGps>);
ELEMENT_STRING vor2_title_label = text({15, 195}, blue, label<vor2_title, When::Powered>);
ELEMENT_STRING vor2_number_label = text({66, 195}, blue, label<vor2_number, When::Powered>);
ELEMENT_STRING vor2_nm_label = text({15, 220}, blue, label<vor2_nm, When::Powered>);
ELEMENT_STRING vor2_distance_text = text({66, 220}, blue, vor2_distance_cb);
ELEMENT_STRING vor2_kt_label = text({15, 245}, blue, label<vor2_kt, When::Powered>);
ELEMENT_STRING vor2_speed_text = text({66, 245}, blue, vor2_speed_cb);
ELEMENT_STRING vor2_min_label = text({15, 270}, blue, label<vor2_min, When::Powered>);
ELEMENT_STRING vor2_time_text = text({66, 270}, blue, vor2_time_cb);
ELEMENT_ICON marker_lights = frame::icon(BMP_MARKER_LIGHTS, {326, 4}, 4, 0, marker_lights_cb);
ELEMENT_STRING vor1_distance_dashes = text({66, 65}, green, label<distance_dashes, When::Vor1Dashes>);
ELEMENT_STRING vor1_speed_dashes_text = text({66, 90}, green, label<vor1_speed_dashes, When::Vor1Dashes>);
ELEMENT_STRING vor1_time_dashes_text = text({66, 115}, green, label<vor1_time_dashes, When::Vor1Dashes>);
// Three pixels left of the other values' column.
ELEMENT_STRING vor2_distance_dashes = text({63, 220}, blue, label<distance_dashes, When::Vor2Dashes>);
ELEMENT_STRING vor2_speed_dashes_text = text({66, 245}, blue, label<vor2_speed_dashes, When::Vor2Dashes>);
ELEMENT_STRING vor2_time_dashes_text = text({66, 270}, blue, label<vor2_time_dashes, When::Vor2Dashes>);

PELEMENT_HEADER const chain[] = {
    &background.header,           &compass_card.header,        &heading_marker.header,
    &lubber_marks.header,         &adf_pointer.header,         &gps_track_pointer.header,
    &vor2_pointer.header,         &heading_text.header,        &course_pointer.header,
    &course_text.header,          &desired_track_text.header,  &vor_bar.header,
    &gps_bar.header,              &selected_heading_text.header, &hdg_off_label.header,
    &vor1_title_label.header,     &vor1_number_label.header,   &gps_title_label.header,
    &vor1_nm_label.header,        &vor1_distance_text.header,  &gps_distance_text.header,
    &vor1_kt_label.header,        &vor1_speed_text.header,     &gps_speed_text.header,
    &vor1_min_label.header,       &vor1_time_text.header,      &gps_time_text.header,
    &adf_label.header,            &gps_trk_label.header,       &vor2_title_label.header,
    &vor2_number_label.header,    &vor2_nm_label.header,       &vor2_distance_text.header,
    &vor2_kt_label.header,        &vor2_speed_text.header,     &vor2_min_label.header,
    &vor2_time_text.header,       &marker_lights.header,       &vor1_distance_dashes.header,
    &vor1_speed_dashes_text.header, &vor1_time_dashes_text.header, &vor2_distance_dashes.header,
    &vor2_speed_dashes_text.header, &vor2_time_dashes_text.header,
};

// Mouse rectangle list. The one area lies below the background, where the
// panel's NAV/GPS legend is; a click asks the simulator to switch the VOR 1
// input, powered or not, and the gauge follows at its next update.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("HSI"),
    frame::mouse_child({189, 407, 36, 34}, CURSOR_HAND, MOUSE_LEFTSINGLE, frame::sends<KEY_VOR1_INPUT_TOGGLE>),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag, second_power_flag, vor1_dashes, vor2_dashes};

}  // namespace

// Constant-initialized, so the frame finds it complete whatever the order of
// static initialization.
constinit const frame::Module frame::module = {
    .name = "Davrel_HSI",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &power_source, &power_flag},
    .derive = derive,
    .first_draw_reset = first_draw_reset,
};
