#include "frame/conventions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace frame {

namespace {

// The last text each string wrote into each host buffer, with what it was
// formatted from. Most readouts show the same value frame after frame, and a
// copy of a few bytes costs a fraction of formatting them again. A slot is
// keyed by the element and the buffer together, since every instance of a
// gauge shares the element and has its own buffer; the text is copied (not
// left in the buffer) so that a buffer the host reuses for another instance
// still gets the bytes formatting would write. Slots are found by address:
// two strings that meet in one slot only format more often. A slot holds a
// whole buffer's text, since a label's caption runs to some two hundred
// spaces.
struct Remembered {
    const ELEMENT_STRING* element = nullptr;
    const char* buffer = nullptr;
    const char* format = nullptr;
    std::uint64_t value_bits = 0;
    std::size_t length = 0;  // without the terminating zero
    char text[STRING_BUFFER_CAPACITY] = {};
};

constexpr std::size_t kRememberedSlots = 128;
Remembered remembered[kRememberedSlots];

Remembered& slot_for(const ELEMENT_STRING* element, const char* buffer) {
    const auto e = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(element));
    const auto b = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffer));
    const std::uint64_t mixed = (e ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return remembered[(mixed >> 32) % kRememberedSlots];
}

}  // namespace

// An exact negative zero (a token of -0.0, or a product or quotient that
// underflowed from below) would print as "-0" or "+-000" in a cockpit
// readout; it is shown as zero. A negative value that only rounds to zero
// keeps its sign ("-00.0"), and a not-a-number passes unchanged.
//
// The format is the gauge's constant text and is known by its address.
void format_text(PELEMENT_STRING element, const char* format, double value) {
    char* const buffer = element->string;
    if (buffer == nullptr) return;
    if (value == 0) value = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);

    Remembered& slot = slot_for(element, buffer);
    if (slot.element == element && slot.buffer == buffer && slot.format == format && slot.value_bits == bits) {
        std::memcpy(buffer, slot.text, slot.length + 1);
        return;
    }
    const int written = std::snprintf(buffer, STRING_BUFFER_CAPACITY, format, value);
    if (written < 0) {
        slot.element = nullptr;  // not kept: formatted again next time
        return;
    }
    slot.element = element;
    slot.buffer = buffer;
    slot.format = format;
    slot.value_bits = bits;
    // A text cut at the buffer's end is kept as it was cut.
    slot.length = std::min(static_cast<std::size_t>(written), STRING_BUFFER_CAPACITY - 1);
    std::memcpy(slot.text, buffer, slot.length + 1);
}

FLOAT64 readout(PELEMENT_STRING element, double value, const char* format, bool visible) {
    const float shown = narrow(value);
    show_if(element, visible);
    format_text(element, format, shown);
    return 0;
}

FLOAT64 readout_clamped(PELEMENT_STRING element, double value, double lower, double upper, const char* format,
                        bool visible) {
    const double shown = clamp(narrow(value), lower, upper);
    show_if(element, visible);
    format_text(element, format, shown);
    return 0;
}

FLOAT64 readout_int(PELEMENT_STRING element, int value, const char* format, bool visible) {
    show_if(element, visible);
    format_text(element, format, value);
    return 0;
}

FLOAT64 label(PELEMENT_STRING element, const char* format, bool visible) {
    show_if(element, visible);
    format_text(element, format, element->source_var[0].var_value);
    return 0;
}

}  // namespace frame
