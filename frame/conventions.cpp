#include "frame/conventions.h"

#include <cstdio>

namespace frame {

void format_text(PELEMENT_STRING element, const char* format, double value) {
    if (element->string == nullptr) return;
    // An exact -0.0 is written as 0: a level readout never shows "+-000".
    if (value == 0) value = 0.0;
    std::snprintf(element->string, STRING_BUFFER_CAPACITY, format, value);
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
