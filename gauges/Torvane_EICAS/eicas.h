// What the two engine displays, Torvane_EICAS and Torvane_MiniEICAS, are
// built from: the positions in their common refresh table, the state each
// module keeps, and the callbacks both use, written once as small row types
// (a value, its limits, its format, its visibility) and the callbacks that
// show a row.
//
// eicas.cpp is compiled into both modules. Each module defines the refresh
// table and the state declared here in its own file; as every module is
// linked on its own with hidden symbols, each display keeps its own copies
// and the two never share anything at run time.
#pragma once

#include <array>
#include <cstddef>
#include <limits>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/gauges.h"

namespace eicas {

// ---------------------------------------------------------------------------
// Refresh table

// Positions in the refresh table, numbered from 1 as the table is written.
// Both displays refresh entries 1 to 53 in this order; the EICAS adds a 54th.
// Entries nobody reads are refreshed all the same and have no name here.
enum Entry : std::size_t {
    itt_1 = 1,             // token 631, degrees Rankine
    itt_2 = 2,             // 650
    oil_temperature_1 = 3, // 561, degrees Rankine
    oil_temperature_2 = 4, // 571
    egt_1 = 5,             // 567, degrees Rankine
    egt_2 = 6,             // 577
    oil_pressure_1 = 7,    // 562, pounds per square foot
    oil_pressure_2 = 8,    // 572
    fuel_on_board = 9,     // 791, pounds
    fuel_flow_1 = 10,      // 638, pounds per hour
    fuel_flow_2 = 11,      // 657
    flap_handle = 13,      // 328, 0 to 16384 for 0 to 40 degrees
    panel_power = 16,      // 769
    n1_1 = 19,             // 626, percent
    n1_2 = 20,             // 645
    throttle_1 = 21,       // 128, 0 to 16384
    throttle_2 = 22,       // 163
    n2_1 = 23,             // 627, percent
    n2_2 = 24,             // 646
    tank_left = 29,        // 304, gallons
    tank_middle = 30,      // 305
    tank_right = 31,       // 303
    battery_voltage = 32,  // 752, volts
    electrical_load = 33,  // 751, amperes
    flap_angle = 34,       // 907, degrees
    left_spoiler = 35,     // 326, 0 to 16384
    spoiler_lever = 36,    // 325, 0 to 16384
    right_spoiler = 37,    // 327, 0 to 16384, 273 per degree
    elevator_trim = 40,    // 783, radians
    rudder_trim = 41,      // 787
    aileron_trim = 42,     // 785
    nose_gear = 43,        // 332, 0 up to 16384 down
    left_gear = 44,        // 333
    right_gear = 45,       // 334
    hydraulic_pressure_2 = 46,  // 734, pounds per square foot
    generator_current_2 = 47,   // 764, amperes
    generator_voltage_2 = 48,   // 763, volts
    generator_voltage_1 = 49,   // 761
    hydraulic_pressure_1 = 50,  // 732
    generator_current_1 = 51,   // 762
    ground_speed = 52,          // 832, metres per second
};

// Defined by each module: its refresh table and its state (all on the
// first-draw reset list).
extern MODULE_VAR refresh[];
extern int power_flag;    // 1 when token 769 equals 1.0
extern int flap_degrees;  // the flap handle in whole degrees
extern int flap_detent;   // 0, 10, 20, 30 or 40: where the flap pointer sits

inline double value(Entry entry) { return refresh[entry - 1].var_value; }

// ---------------------------------------------------------------------------
// Values, as the rows below name them

template <Entry E>
double at() {
    return value(E);
}

// Degrees Rankine to degrees Celsius, in this order of operations.
template <Entry E>
double celsius() {
    return ((value(E) - 459.7) - 32) * 0.5556;
}

// Pounds per square foot to pounds per square inch.
template <Entry E>
double psi() {
    return value(E) * 0.00694;
}

template <Entry E>
double degrees_from_radians() {
    return value(E) * 57.29578;
}

// A lever's position, where a negative one counts as 0.
template <Entry E>
double not_negative() {
    const double v = value(E);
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

// A label string: the caption, `Spaces` spaces and "%.0f", so that the
// trailing number lands beyond the box and only the caption is seen.
template <std::size_t Spaces, std::size_t N>
constexpr std::array<char, N + Spaces + 4> caption(const char (&text)[N]) {
    std::array<char, N + Spaces + 4> format{};
    std::size_t i = 0;
    for (; i + 1 < N; ++i) format[i] = text[i];
    for (std::size_t s = 0; s < Spaces; ++s) format[i++] = ' ';
    for (const char c : {'%', '.', '0', 'f'}) format[i++] = c;
    return format;
}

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

template <Entry E>
FLOAT64 FSAPI gear(PELEMENT_ICON element) {
    return gear_image(element, value(E));
}

// ---------------------------------------------------------------------------
// The right-hand column both displays show

inline constexpr Readout spoiler_readout{spoiler_degrees, unlimited, "%02.0f"};
inline constexpr Readout flap_readout{flap_handle_degrees, unlimited, "%02.0f"};
inline constexpr Bar spoiler_lever_pointer{at<spoiler_lever>, 0, 16384};
inline constexpr Bar left_spoiler_bar{at<left_spoiler>, 0, 16384};
inline constexpr Bar right_spoiler_bar{at<right_spoiler>, 0, 16384};
inline constexpr Bar flap_bar{at<flap_angle>, 0, 40};

// Pointers move vertically only: the spoiler pointers rise 73 pixels for a
// full lever, the flap pointer drops 73 pixels for detent 40.
inline constexpr double spoiler_pointer_scale = -0.00445556640625;
inline constexpr double flap_pointer_scale = 1.825;

// A trim row is two elements two pixels apart, one for values at or above
// zero and one for negative values; exactly one of them shows while powered.
// Elevator and rudder stop at ±99.99, the aileron at ±99.9.
inline constexpr Limits trim_limits{-99.99f, 99.99f};
inline constexpr Limits aileron_trim_limits{-99.9f, 99.9f};
inline constexpr Readout elevator_trim_plus{degrees_from_radians<elevator_trim>, trim_limits, "+%04.1f",
                                            Shown::at_or_above_zero};
inline constexpr Readout elevator_trim_minus{degrees_from_radians<elevator_trim>, trim_limits, "%05.1f",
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

}  // namespace eicas
