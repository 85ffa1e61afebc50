// The conventions every element and mouse callback follows: visibility,
// readouts, labels, fixed axes, key events and the numeric rules under them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "frame/frame.h"
#include "frame/gauges.h"

namespace frame {

// ---------------------------------------------------------------------------
// Numbers

// Single precision, as every shown number is narrowed before it is clamped
// and formatted. Within the float range this is the plain conversion (round
// to nearest); a not-a-number keeps its sign; beyond the range C++ leaves the conversion undefined, so the IEEE
// result is spelled out: the largest float up to half a unit past it, then
// infinity.
inline float narrow(double value) {
    if (std::isnan(value)) return std::copysign(std::numeric_limits<float>::quiet_NaN(), static_cast<float>(std::signbit(value) ? -1 : 1));
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kOverflow = kMax + 0x1p103;  // half a unit in the last place above the largest float
    if (value > kMax) return value < kOverflow ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    if (value < -kMax) return value > -kOverflow ? -std::numeric_limits<float>::max() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Truncation toward zero into 32 bits. C++ leaves the plain conversion
// undefined outside the range; here a value beyond it gives the nearest limit
// and a value that is not a number gives 0.
constexpr std::int32_t trunc_i32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Upper bound first, then lower; a value that is not a number passes both.
constexpr double clamp(double value, double lower, double upper) {
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    return value;
}

// ---------------------------------------------------------------------------
// Visibility

template <class Element>
inline ELEMENT_HEADER& header(Element* element) {
    return element->header;
}

// The visibility rule: shown when the condition holds, and lit either way.
template <class Element>
inline void show_if(Element* element, bool condition) {
    FLAGS32& flags = header(element).image_flags;
    if (condition) {
        flags &= ~IMAGE_HIDDEN;
    } else {
        flags |= IMAGE_HIDDEN;
    }
    flags |= IMAGE_USE_BRIGHT;
}

// The power-gated rule: shown while the module's power flag is 1.
template <class Element>
inline void power_gated(Element* element) {
    show_if(element, powered());
}

// The bright-only rule: lit, visibility untouched.
template <class Element>
inline void bright_only(Element* element) {
    header(element).image_flags |= IMAGE_USE_BRIGHT;
}

// ---------------------------------------------------------------------------
// Texts

// Formats one double into the element's text buffer, bounded by its capacity;
// an exact -0.0 is formatted as 0.0. Every readout and label below formats
// through it. The format is constant text (a literal or a constant array),
// known by its address: when an element's buffer is given the same value with
// the same format as last time, the text it wrote then is copied back instead
// of being formatted anew (the same bytes).
void format_text(PELEMENT_STRING element, const char* format, double value);

// A readout: narrows the value, applies the visibility rule, formats the
// widened narrowed value and returns 0.
FLOAT64 readout(PELEMENT_STRING element, double value, const char* format, bool visible);

// A readout limited to [lower, upper] after narrowing (upper bound first).
FLOAT64 readout_clamped(PELEMENT_STRING element, double value, double lower, double upper,
                        const char* format, bool visible);

// A readout of a module integer, formatted without narrowing.
FLOAT64 readout_int(PELEMENT_STRING element, int value, const char* format, bool visible);

// A label string: the caption with its trailing spaces and "%.0f", formatted
// with the element's own first source value, so only the caption shows.
FLOAT64 label(PELEMENT_STRING element, const char* format, bool visible);

// A label's format built at compile time: the caption, `Spaces` spaces and the
// conversion of its trailing number ("%.0f" unless the gauge writes another,
// such as "%0.0f"), so that a count of spaces reads as a number in the source.
template <std::size_t Spaces, std::size_t N, std::size_t M = 5>
constexpr std::array<char, N + Spaces + M - 1> caption(const char (&text)[N], const char (&conversion)[M] = "%.0f") {
    std::array<char, N + Spaces + M - 1> format{};
    std::size_t i = 0;
    for (std::size_t k = 0; k + 1 < N; ++k) format[i++] = text[k];
    for (std::size_t k = 0; k < Spaces; ++k) format[i++] = ' ';
    for (std::size_t k = 0; k + 1 < M; ++k) format[i++] = conversion[k];
    return format;
}

// ---------------------------------------------------------------------------
// Key events

// Sends one key event; the value is 0 unless the gauge gives another.
inline void send_key(ID event_id, UINT32 value = 0) { trigger_key_event(event_id, value); }

// A mouse callback for a control that sends one event with the value 0.
template <ID event>
SINT32 FSAPI sends(PIXPOINT*, FLAGS32) {
    send_key(event);
    return 0;
}

}  // namespace frame
