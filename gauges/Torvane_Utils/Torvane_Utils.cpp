// Torvane_Utils: the Torvane panel's strip of five push-buttons.
//
// BRAKE HELP arms a control that, on a fast braking roll, raises the spoilers
// and pulls both throttles below idle, and lets them go once when the roll
// ends. VOR 1 INPUT swaps the VOR 1 source between NAV and GPS; BARO SET sends
// the barometric setting and lights for a moment. CALL OUT and ANNUN. TEST are
// switches other gauges read: this module owns their storage and publishes it
// as the named panel variables "callout" and "testbutton" (the annunciator's
// lamp test) for as long as it is loaded.
#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/events.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Torvane_Utils/bitmaps.h"

namespace {

// Variable refresh table, in refresh order, and the inputs read by name.
frame::Refresh<VOR1_INPUT, BRAKING_CONDITION, BRAKE_APPLICATION, GROUND_SPEED, PANEL_POWER> refresh;
const MODULE_VAR& vor1_input = refresh.get<VOR1_INPUT>();         // 0 NAV, 1 GPS
const MODULE_VAR& brake_gate = refresh.get<BRAKING_CONDITION>();  // a two-valued condition that must be 1
const MODULE_VAR& brakes = refresh.get<BRAKE_APPLICATION>();
const MODULE_VAR& ground_speed = refresh.get<GROUND_SPEED>();  // metres per second

// Event values.
constexpr UINT32 SPOILERS_EXTENDED = 16384;
constexpr UINT32 THROTTLE_BELOW_IDLE = static_cast<UINT32>(-4096);

// The SET light goes dark after this many powered calls.
constexpr int BARO_SET_CALLS = 10;

// Module state.
int brake_help_armed;
int brake_help_sent;
int brake_help_active;
SINT32 testbutton;  // storage of the named variable "testbutton"
SINT32 callout;     // storage of the named variable "callout"
int power_flag;
int baro_set_lit;
int baro_set_count;

// Callbacks.

void send_levers(UINT32 spoilers, UINT32 throttles) {
    frame::send_key(KEY_SPOILER_LEVER, spoilers);
    frame::send_key(KEY_LEFT_THROTTLE, throttles);
    frame::send_key(KEY_RIGHT_THROTTLE, throttles);
}

// The braking help holds the levers at every update while the roll lasts
// (the throttle panel may move them meanwhile) and hands them back once, only
// if it took them. Power plays no part: only the lights need it.
void derive() {
    brake_help_active = brake_help_armed == 1 && brake_gate.var_value == 1.0 && brakes.var_value > 10.0 &&
                        ground_speed.var_value > 5.0;
    if (brake_help_active == 1) {
        send_levers(SPOILERS_EXTENDED, THROTTLE_BELOW_IDLE);
        brake_help_sent = 1;
    } else if (brake_help_sent == 1) {
        send_levers(0, 0);
        brake_help_sent = 0;
    }
}

void services(SINT32 service_id) {
    if (service_id == PANEL_SERVICE_PRE_INSTALL) {
        register_var_by_name(&testbutton, TYPE_BOOL32, "testbutton");
        register_var_by_name(&callout, TYPE_BOOL32, "callout");
    } else if (service_id == PANEL_SERVICE_PRE_KILL) {
        unregister_var_by_name("testbutton");
        unregister_var_by_name("callout");
    }
}

// A legend or caption light: shown while powered, showing `image`.
FLOAT64 powered_light(PELEMENT_ICON e, double image) {
    frame::power_gated(e);
    return image;
}

FLOAT64 FSAPI captions_cb(PELEMENT_ICON e) { return powered_light(e, e->source_var.var_value); }
FLOAT64 FSAPI brake_help_cb(PELEMENT_ICON e) { return powered_light(e, brake_help_armed); }
// NAV and GPS share it: NAV's lit image comes first, GPS's second.
FLOAT64 FSAPI vor1_input_cb(PELEMENT_ICON e) { return powered_light(e, vor1_input.var_value); }
FLOAT64 FSAPI callout_cb(PELEMENT_ICON e) { return powered_light(e, callout); }
FLOAT64 FSAPI testbutton_cb(PELEMENT_ICON e) { return powered_light(e, testbutton); }

// The SET light counts its own powered calls; without power the count waits.
FLOAT64 FSAPI baro_set_cb(PELEMENT_ICON e) {
    int image = 0;
    if (baro_set_lit == 1 && power_flag == 1) {
        ++baro_set_count;
        image = 1;
    }
    if (baro_set_count > BARO_SET_CALLS) {
        baro_set_lit = 0;
        baro_set_count = 0;
        image = 0;
    }
    frame::bright_only(e);
    return image;
}

// A second click while lit sends again but leaves the count running.
SINT32 FSAPI baro_set_click(PIXPOINT*, FLAGS32) {
    frame::send_key(KEY_BARO_SET);
    baro_set_lit = 1;
    return 0;
}

// BRAKE HELP, ANNUN. TEST and CALL OUT flip their switch, and do nothing else.
template <int& value>
SINT32 FSAPI toggles(PIXPOINT*, FLAGS32) {
    value = value == 0 ? 1 : 0;
    return 0;
}

// Element chain, in draw order.
ELEMENT_STATIC_IMAGE face = frame::static_image(BMP_FACE, {0, 0});
ELEMENT_ICON captions = frame::icon(BMP_CAPTIONS, {0, 0}, 2, 0, captions_cb);
ELEMENT_ICON brake_help_on = frame::icon(BMP_BRAKE_HELP_ON, {27, 56}, 2, 0, brake_help_cb);
ELEMENT_ICON nav = frame::icon(BMP_NAV, {120, 56}, 2, 0, vor1_input_cb);
ELEMENT_ICON gps = frame::icon(BMP_GPS, {196, 56}, 2, 0, vor1_input_cb);
ELEMENT_ICON baro_set = frame::icon(BMP_BARO_SET, {290, 56}, 2, 0, baro_set_cb);
ELEMENT_ICON callout_on = frame::icon(BMP_CALLOUT_ON, {364, 56}, 2, 0, callout_cb);
ELEMENT_ICON annun_test_chk = frame::icon(BMP_ANNUN_TEST_CHK, {458, 56}, 2, 0, testbutton_cb);

PELEMENT_HEADER const chain[] = {
    &face.header, &captions.header,   &brake_help_on.header, &nav.header,
    &gps.header,  &baro_set.header,   &callout_on.header,    &annun_test_chk.header,
};

// Mouse rectangle list: VOR 1 INPUT (one area over NAV and GPS), BARO SET,
// BRAKE HELP, ANNUN. TEST and CALL OUT.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_child({120, 54, 135, 43}, CURSOR_HAND, MOUSE_LEFTSINGLE, frame::sends<KEY_VOR1_INPUT_TOGGLE>),
    frame::mouse_child({289, 54, 61, 42}, CURSOR_HAND, MOUSE_LEFTSINGLE, baro_set_click),
    frame::mouse_child({26, 56, 61, 40}, CURSOR_HAND, MOUSE_LEFTSINGLE, toggles<brake_help_armed>),
    frame::mouse_child({457, 55, 63, 42}, CURSOR_HAND, MOUSE_LEFTSINGLE, toggles<testbutton>),
    frame::mouse_child({363, 55, 62, 41}, CURSOR_NORMAL, MOUSE_LEFTSINGLE, toggles<callout>),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {
    brake_help_armed, brake_help_sent, brake_help_active, testbutton,
    callout,          power_flag,      baro_set_lit,      baro_set_count,
};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_Utils",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &refresh.get<PANEL_POWER>(), &power_flag},
    .derive = derive,
    .first_draw_reset = first_draw_reset,
    .services = services,
};
