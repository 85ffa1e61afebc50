// What the two engine displays, Torvane_EICAS and Torvane_MiniEICAS, are
// built from: their common refresh table, the state each display keeps, and
// the callbacks both use, written once as small row types (a value, its
// limits, its format, its visibility) and the callbacks that show a row.
//
// engine_display.cpp is compiled once and linked into both modules, as the
// frame is: each module file gets its own copy of the state defined there,
// so the two displays never share anything at run time. Each module defines
// its own refresh table (Refresh<...> below) and names it `refresh_table`.
#pragma once

#include <limits>
#include <span>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/gauges.h"
#include "frame/inputs.h"
#include "frame/tokens.h"

namespace engine_display {

// ---------------------------------------------------------------------------
// Refresh table

// The entries both displays refresh, in this order. Those that nothing reads
// (the TOKEN_<n> ones and the empty entry) are refreshed all the same.
using Common = frame::Refresh<ENGINE1_ITT, ENGINE2_ITT, ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, ENGINE1_EGT,
                              ENGINE2_EGT, ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE, FUEL_ON_BOARD, ENGINE1_FUEL_FLOW,
                              ENGINE2_FUEL_FLOW, AIRSPEED, FLAP_HANDLE, TOKEN_329, TOKEN_352, PANEL_POWER, 0, TOKEN_750,
                              ENGINE1_N1, ENGINE2_N1, ENGINE1_THROTTLE_LEVER, ENGINE2_THROTTLE_LEVER, ENGINE1_N2,
                              ENGINE2_N2, TOKEN_624, TOKEN_643, TOKEN_644, TOKEN_642, FUEL_TANK_LEFT, FUEL_TANK_MIDDLE,
                              FUEL_TANK_RIGHT, BATTERY_VOLTAGE, ELECTRICAL_LOAD, FLAP_ANGLE, LEFT_SPOILER, SPOILER_LEVER,
                              RIGHT_SPOILER, TOKEN_350, TOKEN_800, ELEVATOR_TRIM, RUDDER_TRIM, AILERON_TRIM,
                              NOSE_GEAR_POSITION, LEFT_GEAR_POSITION, RIGHT_GEAR_POSITION, ENGINE2_HYDRAULIC_PRESSURE,
                              ENGINE2_GENERATOR_CURRENT, ENGINE2_GENERATOR_VOLTAGE, ENGINE1_GENERATOR_VOLTAGE,
                              ENGINE1_HYDRAULIC_PRESSURE, ENGINE1_GENERATOR_CURRENT, GROUND_SPEED, TOKEN_903>;

template <class Table, MODULE_VAR_ID... Own>
struct Append;

template <MODULE_VAR_ID... Tokens, MODULE_VAR_ID... Own>
struct Append<frame::Refresh<Tokens...>, Own...> {
    static_assert(((frame::Refresh<Tokens...>::count(Own) == 0) && ...),
                  "a display's own entries follow the common ones and repeat none of them");
    using type = frame::Refresh<Tokens..., Own...>;
};

// A display's refresh table: the common entries, then its own. The shared
// callbacks find their inputs among the common entries, which lie at the
// same places in both tables.
template <MODULE_VAR_ID... Own>
using Refresh = typename Append<Common, Own...>::type;

// Defined by each display: its whole refresh table.
extern const std::span<MODULE_VAR> refresh_table;

// The state each display keeps, all on the first-draw reset list.
extern int power_flag;    // 1 when PANEL_POWER equals 1.0
extern int flap_degrees;  // the flap handle in whole degrees
extern int flap_detent;   // 0, 10, 20, 30 or 40: where the flap pointer sits
extern const frame::Reset first_draw_reset[3];

// Both displays' mouse rectangle list: a tooltip and no click areas.
extern MOUSERECT mouse[4];

// ---------------------------------------------------------------------------
// Values, as the rows below name them

template <MODULE_VAR_ID Token>
double at() {
    return refresh_table[Common::index<Token>()].var_value;
}

// Degrees Rankine to degrees Celsius, in this order of operations.
template <MODULE_VAR_ID Token>
double celsius() {
    return ((at<Token>() - 459.7) - 32) * 0.5556;
}

// Pounds per square foot to pounds per square inch.
template <MODULE_VAR_ID Token>
double psi() {
    return at<Token>() * 0.00694;
}

template <MODULE_VAR_ID Token>
double degrees_from_radians() {
    return at<Token>() * 57.29578;
}

// A lever's position, where a negative one counts as 0.
template <MODULE_VAR_ID Token>
double not_negative() {
    const double v = at<Token>();
    return v < 0 ? 0 : v;
}

double spoiler_degrees();      // right spoiler, 273 per degree
double flap_handle_degrees();  // 409.6 per degree

// ---------------------------------------------------------------------------
// Readouts

// Lower and upper limit of a shown value. A limited value becomes the limit
// in single precision, so limits such as 99.99 are written as floats: as no
// float lies between 99.99 and the float nearest it, a narrowed value passes
// the float exactly when it passes 99.99 itself.
struct Limits {
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
};
inline constexpr Limits unlimited{};

// When a readout is visible: while powered, or, for the two elements of a
// trim row, while powered and the value is at or above zero / below zero.
enum class Shown { while_powered, at_or_above_zero, below_zero };

struct Readout {
    double (*value)();
    Limits limits;
    const char* format;
    Shown shown = Shown::while_powered;
};

// Narrows the value, limits it (upper first; a not-a-number passes), sets the
// visibility, formats it and returns 0.
FLOAT64 show(PELEMENT_STRING element, const Readout& readout);

template <const Readout& R>
FLOAT64 FSAPI readout(PELEMENT_STRING element) {
    return show(element, R);
}

// A label string, its format built by frame::caption: the trailing number
// lands beyond the box and only the caption is seen.
template <const auto& Caption>
FLOAT64 FSAPI label(PELEMENT_STRING element) {
    return frame::label(element, Caption.data(), frame::powered());
}

// ---------------------------------------------------------------------------
// Needles, bars, pointers, icons

template <double (*Value)()>
FLOAT64 FSAPI needle(PELEMENT_NEEDLE element) {
    frame::power_gated(element);
    return Value();
}

// A bar or pointer position: the value limited in double precision, upper
// limit first, then lower.
struct Bar {
    double (*value)();
    double lower;
    double upper;
};

template <const Bar& B, class Element>
FLOAT64 FSAPI bar(Element* element) {
    frame::power_gated(element);
    return frame::clamp(B.value(), B.lower, B.upper);
}

// The axis a bar or pointer does not move along: its own source value.
template <class Element>
FLOAT64 FSAPI fixed_x(Element* element) {
    frame::power_gated(element);
    return element->source_var_x.var_value;
}

// The flap pointer: both axes select the detent from the handle; the y axis
// shows it.
FLOAT64 FSAPI flap_pointer_x(PELEMENT_SLIDER element);
FLOAT64 FSAPI flap_pointer_y(PELEMENT_SLIDER element);

// Gear icon index: 0 DOWN, 1 TRNST (in transit), 2 UP.
FLOAT64 gear_image(PELEMENT_ICON element, double position);

template <MODULE_VAR_ID Token>
FLOAT64 FSAPI gear(PELEMENT_ICON element) {
    return gear_image(element, at<Token>());
}

// ---------------------------------------------------------------------------
// The right-hand column both displays show

inline constexpr Readout spoiler_readout{spoiler_degrees, unlimited, "%02.0f"};
inline constexpr Readout flap_readout{flap_handle_degrees, unlimited, "%02.0f"};
inline constexpr Bar spoiler_lever_pointer{at<SPOILER_LEVER>, 0, 16384};
inline constexpr Bar left_spoiler_bar{at<LEFT_SPOILER>, 0, 16384};
inline constexpr Bar right_spoiler_bar{at<RIGHT_SPOILER>, 0, 16384};
inline constexpr Bar flap_bar{at<FLAP_ANGLE>, 0, 40};

// Pointers move vertically only: the spoiler pointers rise 73 pixels for a
// full lever, the flap pointer drops 73 pixels for detent 40.
inline constexpr double spoiler_pointer_scale = -0.00445556640625;
inline constexpr double flap_pointer_scale = 1.825;

// A trim row is two elements two pixels apart, one for values at or above
// zero and one for negative values; exactly one of them shows while powered.
// Elevator and rudder stop at ±99.99, the aileron at ±99.9.
inline constexpr Limits trim_limits{-99.99f, 99.99f};
inline constexpr Limits aileron_trim_limits{-99.9f, 99.9f};
inline constexpr Readout elevator_trim_plus{degrees_from_radians<ELEVATOR_TRIM>, trim_limits, "+%04.1f",
                                            Shown::at_or_above_zero};
inline constexpr Readout elevator_trim_minus{degrees_from_radians<ELEVATOR_TRIM>, trim_limits, "%05.1f",
                                             Shown::below_zero};

// ---------------------------------------------------------------------------
// String styles

// Every box reaches from its x to `right`, two pixels past the display's edge.
constexpr ELEMENT_STRING value_text(PIXPOINT at, SINT32 right, PSTRING_UPDATE_CALLBACK update, SINT32 weight = 400) {
    return frame::string(at, {right - at.x, 36}, {.color = 0xFFFFFF, .font = "Quartz", .weight = weight}, update);
}

constexpr ELEMENT_STRING caption_text(PIXPOINT at, SINT32 right, PSTRING_UPDATE_CALLBACK update) {
    return frame::string(at, {right - at.x, 32}, {.color = 0xFF871C, .font = "Glass Gauge"}, update);
}

}  // namespace engine_display
