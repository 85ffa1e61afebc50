// Ulmira_ThrottlePanel: the Ulmira's centre pedestal. The spoiler lever, two
// throttle levers, the gear lever and the flap lever; the parking-brake
// handle; and the trim row with the aileron switch, the rudder knob and the
// elevator switch.
//
// The levers and handles show what the simulator says they are: dragging a
// lever only sends its new position, and the knob moves when the simulator
// answers. The trim controls are spring-loaded: a click deflects one and sends
// one trim step, and it springs back to centre ten ticks of the simulator's
// counter after the last click or repeat. Nothing on the pedestal depends on
// electrical power, and nothing on it is lit.
#include <cstdint>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/events.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Ulmira_ThrottlePanel/bitmaps.h"

namespace {

// Variable refresh table, in refresh order. The throttle and spoiler knobs
// read their own sources; the left throttle's token is also listed here.
frame::Refresh<PARKING_BRAKE, ENGINE1_THROTTLE_LEVER, TOKEN_329, LEFT_SPOILER, GEAR_HANDLE,
               TOKEN_903, FLAP_HANDLE, TICK18>
    refresh;
const MODULE_VAR& parking_brake = refresh.get<PARKING_BRAKE>();
const MODULE_VAR& gear_handle = refresh.get<GEAR_HANDLE>();
const MODULE_VAR& flap_handle = refresh.get<FLAP_HANDLE>();
const MODULE_VAR& tick = refresh.get<TICK18>();

// Module state: the three spring-loaded trim controls.
struct Trim {
    int state;  // the image shown: 0 centre, 1 left or down, 2 right or up
    int until;  // the tick count at which the control springs back to centre
};
Trim aileron_trim;
Trim rudder_trim;
Trim elevator_trim;

// A trim control stays deflected for this many ticks after a click or repeat.
constexpr double kTrimHold = 10;

// The levers' travel as their drags compute it.
constexpr std::int64_t kSpoilerPerPixel = 192;  // the spoiler area's top edge is 0
constexpr std::int64_t kSpoilerFull = 16384;
constexpr double kThrottleIdleRow = 131;        // the throttle areas' row of value 0
constexpr double kThrottlePerPixel = 125.06;    // upwards from idle
constexpr double kLeverFull = 16384;            // a lever's full travel

// ---------------------------------------------------------------------------
// Element callbacks. None of them touches the image flags: everything on the
// pedestal is always shown and never lit.

// The horizontal axis of every slider, which does not move.
FLOAT64 FSAPI own_x(PELEMENT_SLIDER e) { return e->source_var_x.var_value; }

// The throttle knobs follow their own lever tokens, reverse included.
FLOAT64 FSAPI throttle_y(PELEMENT_SLIDER e) { return e->source_var_y.var_value; }

// The spoiler knob stops at the ends of its slot.
FLOAT64 FSAPI spoiler_y(PELEMENT_SLIDER e) { return frame::clamp(e->source_var_y.var_value, 0, kLeverFull); }

FLOAT64 FSAPI flap_y(PELEMENT_SLIDER) { return flap_handle.var_value; }

FLOAT64 FSAPI parking_brake_cb(PELEMENT_ICON) { return parking_brake.var_value > 25000 ? 1 : 0; }

// Up below 20, down above 16300; in between the icon keeps its own source
// value, which is 0 (up), so the handle shows down only near full travel.
FLOAT64 FSAPI gear_cb(PELEMENT_ICON e) {
    double image = e->source_var.var_value;
    if (gear_handle.var_value < 20) image = 0;
    if (gear_handle.var_value > 16300) image = 1;
    return image;
}

template <const Trim& trim>
FLOAT64 FSAPI trim_image(PELEMENT_ICON) {
    return trim.state;
}

// ---------------------------------------------------------------------------
// Trim return checks, after every refresh: a control springs back at the
// update that sees the counter exactly at its return time. A counter that
// passes it unseen leaves the control deflected until its next click.

void spring_back(Trim& trim) {
    if (tick.var_value == trim.until) trim = {};
}

void trim_return_checks() {
    spring_back(rudder_trim);
    spring_back(aileron_trim);
    spring_back(elevator_trim);
}

// ---------------------------------------------------------------------------
// Mouse callbacks.

// A click or repeat on one part of a trim control: renew the return time,
// deflect the control that way and send one trim step. The sum is taken in
// double and saturated, so a counter near the 32-bit limit gives a defined
// return time.
template <Trim& trim, int state, ID event>
SINT32 FSAPI trim_click(PIXPOINT*, FLAGS32) {
    trim.until = frame::trunc_i32(tick.var_value + kTrimHold);
    trim.state = state;
    frame::send_key(event);
    return 0;
}

// The drags read only the pointer's row within the area, which lies anywhere
// while the button is held, far outside the area too; the arithmetic is wide
// so that no row overflows it.
SINT32 FSAPI spoiler_drag(PIXPOINT* point, FLAGS32) {
    std::int64_t value = std::int64_t{point->y} * kSpoilerPerPixel;
    if (value < 0) value = 0;
    if (value > kSpoilerFull) value = kSpoilerFull;
    frame::send_key(KEY_SPOILER_LEVER, static_cast<UINT32>(value));
    return 0;
}

// Not clamped: below the idle row the levers go into reverse, and a pointer
// beyond the area gives values beyond the lever's travel.
std::int32_t throttle_value(const PIXPOINT* point) {
    return frame::trunc_i32((kThrottleIdleRow - point->y) * kThrottlePerPixel);
}

template <ID event>
SINT32 FSAPI throttle_drag(PIXPOINT* point, FLAGS32) {
    frame::send_key(event, static_cast<UINT32>(throttle_value(point)));
    return 0;
}

// The strip between the levers moves both, left first.
SINT32 FSAPI both_throttles_drag(PIXPOINT* point, FLAGS32) {
    const std::int32_t value = throttle_value(point);
    frame::send_key(KEY_LEFT_THROTTLE, static_cast<UINT32>(value));
    frame::send_key(KEY_RIGHT_THROTTLE, static_cast<UINT32>(value));
    return 0;
}

template <UINT32 position>
SINT32 FSAPI flap_detent(PIXPOINT*, FLAGS32) {
    frame::send_key(KEY_FLAPS_SET, position);
    return 0;
}

using frame::sends;

// ---------------------------------------------------------------------------
// Element chain, in draw order. Sliders move only vertically.

ELEMENT_STATIC_IMAGE face = frame::static_image(BMP_FACE, {0, 0});
ELEMENT_ICON parking_brake_handle = frame::icon(BMP_PARKING_BRAKE, {3, 261}, 2, 0, parking_brake_cb);
ELEMENT_SLIDER left_throttle = frame::slider(BMP_THROTTLE_LEFT, {66, 156}, {.update = own_x},
                                             {ENGINE1_THROTTLE_LEVER, -0.006396484375, throttle_y});
ELEMENT_SLIDER right_throttle = frame::slider(BMP_THROTTLE_RIGHT, {160, 156}, {.update = own_x},
                                              {ENGINE2_THROTTLE_LEVER, -0.006396484375, throttle_y});
ELEMENT_SLIDER spoiler_knob = frame::slider(BMP_SPOILER_KNOB, {0, 22}, {.update = own_x},
                                            {SPOILER_LEVER, 0.0064697265625, spoiler_y});
ELEMENT_SLIDER flap_knob = frame::slider(BMP_FLAP_KNOB, {246, 152}, {.update = own_x}, {0, 0.0081787109375, flap_y});
ELEMENT_ICON gear_lever = frame::icon(BMP_GEAR_LEVER, {253, 14}, 2, 0, gear_cb);
ELEMENT_ICON aileron_switch = frame::icon(BMP_AILERON_TRIM, {50, 365}, 3, 0, trim_image<aileron_trim>);
ELEMENT_ICON rudder_knob = frame::icon(BMP_RUDDER_TRIM, {130, 350}, 3, 0, trim_image<rudder_trim>);
ELEMENT_ICON elevator_switch = frame::icon(BMP_ELEVATOR_TRIM, {225, 361}, 3, 0, trim_image<elevator_trim>);

PELEMENT_HEADER const chain[] = {
    &face.header,      &parking_brake_handle.header, &left_throttle.header,  &right_throttle.header,
    &spoiler_knob.header, &flap_knob.header,         &gear_lever.header,     &aileron_switch.header,
    &rudder_knob.header,  &elevator_switch.header,
};

// Mouse rectangle list. The parking-brake area comes first, so it takes the
// corner it shares with the left throttle's area.
constexpr FLAGS32 click = MOUSE_LEFTSINGLE;
constexpr FLAGS32 drag = MOUSE_LEFTDRAG;
constexpr FLAGS32 repeat = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;

MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_tooltip("Throttle Panel"),
    frame::mouse_child({9, 279, 76, 41}, CURSOR_HAND, click, sends<KEY_PARKING_BRAKES>),
    frame::mouse_child({3, 19, 51, 148}, CURSOR_HAND, drag, spoiler_drag),
    frame::mouse_child({68, 20, 67, 261}, CURSOR_HAND, drag, throttle_drag<KEY_LEFT_THROTTLE>),
    frame::mouse_child({174, 20, 67, 261}, CURSOR_HAND, drag, throttle_drag<KEY_RIGHT_THROTTLE>),
    frame::mouse_child({136, 20, 37, 261}, CURSOR_HAND, drag, both_throttles_drag),
    frame::mouse_child({242, 149, 72, 21}, CURSOR_HAND, click, flap_detent<0>),
    frame::mouse_child({249, 1, 35, 78}, CURSOR_HAND, click, sends<KEY_GEAR_TOGGLE>),
    frame::mouse_child({243, 183, 75, 24}, CURSOR_HAND, click, flap_detent<4096>),
    frame::mouse_child({252, 221, 65, 22}, CURSOR_HAND, click, flap_detent<8192>),
    frame::mouse_child({249, 257, 68, 22}, CURSOR_HAND, click, flap_detent<12288>),
    frame::mouse_child({243, 290, 72, 35}, CURSOR_HAND, click, flap_detent<16384>),
    frame::mouse_child({126, 348, 33, 66}, CURSOR_DOWNARROW, repeat, trim_click<rudder_trim, 1, KEY_RUDDER_TRIM_LEFT>),
    frame::mouse_child({163, 347, 30, 66}, CURSOR_UPARROW, repeat, trim_click<rudder_trim, 2, KEY_RUDDER_TRIM_RIGHT>),
    frame::mouse_child({47, 358, 32, 53}, CURSOR_DOWNARROW, repeat,
                       trim_click<aileron_trim, 1, KEY_AILERON_TRIM_LEFT>),
    frame::mouse_child({80, 364, 25, 44}, CURSOR_UPARROW, repeat, trim_click<aileron_trim, 2, KEY_AILERON_TRIM_RIGHT>),
    frame::mouse_child({217, 352, 48, 32}, CURSOR_UPARROW, repeat, trim_click<elevator_trim, 2, KEY_ELEV_TRIM_UP>),
    frame::mouse_child({215, 385, 53, 26}, CURSOR_DOWNARROW, repeat, trim_click<elevator_trim, 1, KEY_ELEV_TRIM_DN>),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

const frame::Reset first_draw_reset[] = {
    aileron_trim.state, aileron_trim.until, rudder_trim.state, rudder_trim.until, elevator_trim.state,
    elevator_trim.until,
};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Ulmira_ThrottlePanel",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .derive = trim_return_checks,
    .first_draw_reset = first_draw_reset,
};
