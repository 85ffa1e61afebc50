// Torvane_Autopilot: the Torvane's autopilot mode-control panel. Twelve
// push-buttons whose captions light from the simulator's autopilot state,
// five target knobs that step while held, and magenta readouts of the
// selected course, heading, speed (IAS or Mach), altitude and vertical speed.
//
// The module keeps no state for the mode buttons: a click only sends key
// events, and the captions follow what the simulator makes of them. Its own
// state is which speed target the pilot last asked to see, and the OFF
// button's countdown: OFF sends nothing when clicked but arms a delay of
// twenty updates, after which the OFF caption's callback sends the whole
// disengage sequence at once.
#include <limits>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/events.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Torvane_Autopilot/bitmaps.h"

namespace {

// Variable refresh table, in refresh order, and the inputs read by name.
// TOKEN_123, AUTOPILOT_NAV_HOLD and the empty entry are refreshed only.
frame::Refresh<TOKEN_123,
               AUTOPILOT_MACH_HOLD,                // the speed knob's choice; hides the IAS target
               AUTOPILOT_AIRSPEED_HOLD,            // hides the Mach target
               AUTOPILOT_SELECTED_AIRSPEED,
               AUTOPILOT_SELECTED_MACH,
               FLIGHT_DIRECTOR_ACTIVE,             // decides the disengage sequence's first event
               AUTOPILOT_SELECTED_ALTITUDE,
               AUTOPILOT_SELECTED_VERTICAL_SPEED,  // signed
               AUTOPILOT_ENGAGED,                  // the AP button's choice
               AUTOPILOT_NAV_HOLD,
               PANEL_POWER,
               0,
               SELECTED_COURSE,
               AUTOPILOT_SELECTED_HEADING>
    refresh;
const MODULE_VAR& mach_hold = refresh.get<AUTOPILOT_MACH_HOLD>();
const MODULE_VAR& airspeed_hold = refresh.get<AUTOPILOT_AIRSPEED_HOLD>();
const MODULE_VAR& selected_airspeed = refresh.get<AUTOPILOT_SELECTED_AIRSPEED>();
const MODULE_VAR& selected_mach = refresh.get<AUTOPILOT_SELECTED_MACH>();
const MODULE_VAR& flight_director = refresh.get<FLIGHT_DIRECTOR_ACTIVE>();
const MODULE_VAR& selected_altitude = refresh.get<AUTOPILOT_SELECTED_ALTITUDE>();
const MODULE_VAR& selected_vertical_speed = refresh.get<AUTOPILOT_SELECTED_VERTICAL_SPEED>();
const MODULE_VAR& autopilot_engaged = refresh.get<AUTOPILOT_ENGAGED>();
const MODULE_VAR& selected_course = refresh.get<SELECTED_COURSE>();
const MODULE_VAR& selected_heading = refresh.get<AUTOPILOT_SELECTED_HEADING>();

// Module state.
int power_flag;
int mach_selected;  // 1 after a click on MCH, 0 after one on IAS: which speed target may show
int ap_off_armed;   // the OFF countdown runs; the OFF caption is lit meanwhile
int ap_off_count;   // updates of the OFF caption counted since arming, 0..20
int ap_off_firing;  // 1 only within the update that sends the disengage sequence

// The OFF button waits this many updates of its caption before it disengages.
constexpr int kOffDelay = 20;

// Callbacks.

bool is(const MODULE_VAR& var, double value) { return var.var_value == value; }

// Every caption but OFF: lit as its own source token says, shown while
// powered. VERT. SPEED reads no token, so it never lights.
FLOAT64 FSAPI caption_cb(PELEMENT_ICON e) {
    frame::power_gated(e);
    return e->source_var.var_value;
}

// What the OFF button sends once its delay has run out: the flight director
// off (only while it is on, since its event toggles), then the autopilot off
// and the events that end the other autopilot modes.
constexpr ID kDisengage[] = {
    KEY_AUTOPILOT_OFF,        KEY_AP_MODE_OFF_1011B, KEY_AP_MODE_OFF_10117, KEY_AP_MODE_OFF_10116,
    KEY_AP_MODE_OFF_1011A,    KEY_AP_MODE_OFF_10119, KEY_AP_MODE_OFF_10216,
    KEY_AP_AIRSPEED_HOLD_OFF,  // the MCH button's second event
    KEY_AP_MACH_HOLD_OFF,      // the IAS button's second event
    KEY_AP_MODE_OFF_10238,
};

void send_disengage_sequence() {
    if (is(flight_director, 1.0)) frame::send_key(KEY_FLIGHT_DIRECTOR);
    for (const ID event : kDisengage) frame::send_key(event);
}

// The OFF caption runs the countdown, so the delay is counted in updates
// whether or not the panel is powered. The caption shows the state from
// before this update: lit from the first update after arming up to and
// including the one that sends the sequence.
FLOAT64 FSAPI off_cb(PELEMENT_ICON e) {
    const int lit = ap_off_armed;
    frame::power_gated(e);
    if (ap_off_armed == 1) {
        if (ap_off_count < kOffDelay) ++ap_off_count;
        if (ap_off_count == kOffDelay) {
            ap_off_firing = 1;
            ap_off_armed = 0;
        } else {
            ap_off_firing = 0;
        }
    } else {
        ap_off_firing = 0;
    }
    if (ap_off_firing == 1) {
        send_disengage_sequence();
        ap_off_firing = 0;
        ap_off_armed = 0;
        ap_off_count = 0;
    }
    return lit;
}

FLOAT64 FSAPI course_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_course.var_value, "%03.0f", frame::powered());
}

FLOAT64 FSAPI heading_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_heading.var_value, "%03.0f", frame::powered());
}

// The two speed targets share one place in the window; each gives way while
// the simulator holds the other kind of speed, so a conflict leaves it blank.
FLOAT64 FSAPI airspeed_cb(PELEMENT_STRING e) {
    const bool visible = frame::powered() && !is(mach_hold, 1.0) && mach_selected != 1;
    return frame::readout_clamped(e, selected_airspeed.var_value, 0, std::numeric_limits<double>::infinity(),
                                  "%03.0f", visible);
}

FLOAT64 FSAPI mach_cb(PELEMENT_STRING e) {
    const bool visible = frame::powered() && !is(airspeed_hold, 1.0) && mach_selected != 0;
    return frame::readout(e, selected_mach.var_value, "%04.2f", visible);
}

FLOAT64 FSAPI altitude_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_altitude.var_value, "%05.0f", frame::powered());
}

// The vertical speed takes two elements so that a climb carries its plus
// sign and a descent its minus in the same five places; both format at every
// update and only the one for the value's sign shows.
bool descending() { return selected_vertical_speed.var_value < 0; }

FLOAT64 FSAPI climb_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_vertical_speed.var_value, "+%04.0f", frame::powered() && !descending());
}

FLOAT64 FSAPI descent_cb(PELEMENT_STRING e) {
    return frame::readout(e, selected_vertical_speed.var_value, "%05.0f", frame::powered() && descending());
}

// Mouse callbacks. No area asks for power: the buttons act on the simulator
// whether or not the panel is lit.

// The speed knob steps whichever target the simulator holds, Mach or
// airspeed, whatever the readout shows.
SINT32 FSAPI speed_down(PIXPOINT*, FLAGS32) {
    frame::send_key(is(mach_hold, 1.0) ? KEY_AP_MACH_DEC : KEY_AP_AIRSPEED_DEC);
    return 0;
}

SINT32 FSAPI speed_up(PIXPOINT*, FLAGS32) {
    frame::send_key(is(mach_hold, 1.0) ? KEY_AP_MACH_INC : KEY_AP_AIRSPEED_INC);
    return 0;
}

SINT32 FSAPI mach_button(PIXPOINT*, FLAGS32) {
    frame::send_key(KEY_AP_MACH_HOLD);
    frame::send_key(KEY_AP_AIRSPEED_HOLD_OFF);  // the two speed holds never hold together
    mach_selected = 1;
    return 0;
}

SINT32 FSAPI airspeed_button(PIXPOINT*, FLAGS32) {
    frame::send_key(KEY_AP_AIRSPEED_HOLD);
    frame::send_key(KEY_AP_MACH_HOLD_OFF);
    mach_selected = 0;
    return 0;
}

// Engages or disengages by the state of the last update; a state that is
// neither 0 nor 1 sends nothing.
SINT32 FSAPI ap_button(PIXPOINT*, FLAGS32) {
    if (is(autopilot_engaged, 0.0)) frame::send_key(KEY_AUTOPILOT_ON);
    if (is(autopilot_engaged, 1.0)) frame::send_key(KEY_AUTOPILOT_OFF);
    return 0;
}

// Arms the countdown when it is idle, and stops it otherwise. A stop starts
// the count again from 0, so the button can arm the next time it is pressed.
// A second press before the first counted update finds the count still at 0
// and arms again.
SINT32 FSAPI off_button(PIXPOINT*, FLAGS32) {
    if (ap_off_firing == 0 && ap_off_count == 0) {
        ap_off_armed = 1;
    } else {
        ap_off_armed = 0;
    }
    ap_off_count = 0;
    return 0;
}

using frame::sends;

// Element chain, in draw order.
constexpr frame::StringStyle magenta{.color = 0xFF00FF, .font = "Quartz"};
constexpr SINT32 kReadoutRight = 772;  // every readout box reaches to here
constexpr PIXPOINT readout_box(SINT32 x) { return {kReadoutRight - x, 42}; }

ELEMENT_STATIC_IMAGE face = frame::static_image(BMP_FACE, {0, 0});
ELEMENT_ICON fd_caption = frame::icon(BMP_FD, {27, 8}, 2, FLIGHT_DIRECTOR_ACTIVE, caption_cb);
ELEMENT_ICON ap_caption = frame::icon(BMP_AP, {27, 57}, 2, AUTOPILOT_ENGAGED, caption_cb);
ELEMENT_ICON off_caption = frame::icon(BMP_OFF, {27, 113}, 2, 0, off_cb);
ELEMENT_ICON nav_caption = frame::icon(BMP_NAV, {121, 57}, 2, AUTOPILOT_NAV_HOLD, caption_cb);
ELEMENT_ICON hdg_caption = frame::icon(BMP_HDG, {196, 57}, 2, AUTOPILOT_HEADING_HOLD, caption_cb);
ELEMENT_ICON apr_caption = frame::icon(BMP_APR, {271, 8}, 2, AUTOPILOT_APPROACH_HOLD, caption_cb);
ELEMENT_ICON bc_caption = frame::icon(BMP_BC, {271, 57}, 2, AUTOPILOT_BACKCOURSE_HOLD, caption_cb);
ELEMENT_ICON lvl_caption = frame::icon(BMP_LVL, {346, 8}, 2, AUTOPILOT_WING_LEVELER, caption_cb);
ELEMENT_ICON yd_caption = frame::icon(BMP_YD, {346, 57}, 2, AUTOPILOT_YAW_DAMPER, caption_cb);
ELEMENT_ICON ias_caption = frame::icon(BMP_IAS, {421, 57}, 2, AUTOPILOT_AIRSPEED_HOLD, caption_cb);
ELEMENT_ICON mch_caption = frame::icon(BMP_MCH, {496, 57}, 2, AUTOPILOT_MACH_HOLD, caption_cb);
ELEMENT_ICON alt_caption = frame::icon(BMP_ALT, {571, 57}, 2, AUTOPILOT_ALTITUDE_HOLD, caption_cb);
ELEMENT_STRING course = frame::string({132, 14}, readout_box(132), magenta, course_cb);
ELEMENT_STRING heading = frame::string({206, 14}, readout_box(206), magenta, heading_cb);
ELEMENT_STRING airspeed = frame::string({470, 14}, readout_box(470), magenta, airspeed_cb);
ELEMENT_STRING mach = frame::string({465, 14}, readout_box(465), magenta, mach_cb);
ELEMENT_STRING altitude = frame::string({567, 14}, readout_box(567), magenta, altitude_cb);
ELEMENT_STRING climb = frame::string({665, 14}, readout_box(665), magenta, climb_cb);
ELEMENT_STRING descent = frame::string({665, 14}, readout_box(665), magenta, descent_cb);
ELEMENT_ICON vert_speed_caption = frame::icon(BMP_VERT_SPEED, {669, 57}, 2, 0, caption_cb);

PELEMENT_HEADER const chain[] = {
    &face.header,        &fd_caption.header,  &ap_caption.header,  &off_caption.header, &nav_caption.header,
    &hdg_caption.header, &apr_caption.header, &bc_caption.header,  &lvl_caption.header, &yd_caption.header,
    &ias_caption.header, &mch_caption.header, &alt_caption.header, &course.header,      &heading.header,
    &airspeed.header,    &mach.header,        &altitude.header,    &climb.header,       &descent.header,
    &vert_speed_caption.header,
};

// Mouse rectangle list. Knob halves repeat while held: the left half steps
// down, the right half up. V/S: the vertical speed.
constexpr FLAGS32 click = MOUSE_LEFTSINGLE;
constexpr FLAGS32 repeat = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;

MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("Autopilot"),
    frame::mouse_child({25, 7, 62, 43}, CURSOR_HAND, click, sends<KEY_FLIGHT_DIRECTOR>),                // FD
    frame::mouse_child({494, 57, 62, 41}, CURSOR_HAND, click, mach_button),                             // MCH
    frame::mouse_child({456, 103, 30, 58}, CURSOR_DOWNARROW, repeat, speed_down),                       // speed knob
    frame::mouse_child({487, 105, 29, 55}, CURSOR_UPARROW, repeat, speed_up),
    frame::mouse_child({420, 57, 61, 43}, CURSOR_HAND, click, airspeed_button),                         // IAS
    frame::mouse_child({569, 56, 62, 44}, CURSOR_HAND, click, sends<KEY_AP_ALTITUDE_HOLD>),             // ALT
    frame::mouse_child({569, 104, 31, 56}, CURSOR_DOWNARROW, repeat, sends<KEY_AP_ALTITUDE_DEC>),       // altitude knob
    frame::mouse_child({601, 106, 26, 53}, CURSOR_UPARROW, repeat, sends<KEY_AP_ALTITUDE_INC>),
    frame::mouse_child({674, 102, 28, 59}, CURSOR_DOWNARROW, repeat, sends<KEY_AP_VERTICAL_SPEED_DEC>),  // V/S knob
    frame::mouse_child({704, 105, 26, 53}, CURSOR_UPARROW, repeat, sends<KEY_AP_VERTICAL_SPEED_INC>),
    frame::mouse_child({25, 56, 62, 42}, CURSOR_HAND, click, ap_button),                                // AP
    frame::mouse_child({196, 106, 30, 53}, CURSOR_DOWNARROW, repeat, sends<KEY_HEADING_BUG_DEC>),       // heading knob
    frame::mouse_child({225, 105, 26, 55}, CURSOR_UPARROW, repeat, sends<KEY_HEADING_BUG_INC>),
    frame::mouse_child({195, 56, 61, 44}, CURSOR_HAND, click, sends<KEY_AP_HEADING_HOLD>),              // HDG
    frame::mouse_child({123, 105, 28, 56}, CURSOR_DOWNARROW, repeat, sends<KEY_COURSE_DEC>),            // course knob
    frame::mouse_child({152, 104, 25, 56}, CURSOR_UPARROW, repeat, sends<KEY_COURSE_INC>),
    frame::mouse_child({120, 57, 60, 43}, CURSOR_HAND, click, sends<KEY_AP_NAV_HOLD>),                  // NAV
    frame::mouse_child({269, 8, 62, 42}, CURSOR_HAND, click, sends<KEY_AP_APPROACH_HOLD>),              // APR
    frame::mouse_child({269, 56, 63, 43}, CURSOR_HAND, click, sends<KEY_AP_BACKCOURSE_HOLD>),           // B/C
    frame::mouse_child({344, 7, 62, 42}, CURSOR_HAND, click, sends<KEY_AP_WING_LEVELER>),               // LVL
    frame::mouse_child({344, 56, 63, 43}, CURSOR_HAND, click, sends<KEY_YAW_DAMPER>),                   // Y/D
    frame::mouse_child({26, 113, 60, 41}, CURSOR_HAND, click, off_button),                              // OFF
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {power_flag, mach_selected, ap_off_armed, ap_off_count, ap_off_firing};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_Autopilot",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::EqualsOne, &refresh.get<PANEL_POWER>(), &power_flag},
    .first_draw_reset = first_draw_reset,
};
