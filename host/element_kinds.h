// The element kinds the host knows, described once: each kind's name, the
// source variables it refreshes, its axes (the values its callbacks give each
// frame, and the trace's name for each), whether it writes text, and what
// `describe` shows of its own records. Evaluation (host.cpp), the trace and
// `describe` walk this table; only drawing (render/) keeps code per kind. A
// new behaviour of a kind is a change to its row in element_kinds.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "frame/gauges.h"
#include "host/json.h"

namespace host {

// A field of an element record: its byte offset from the record's start (the
// header is every record's first member).
using Field = std::size_t;

template <class T>
T& field(ELEMENT_HEADER& element, Field at) {
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&element) + at);
}
template <class T>
const T& field(const ELEMENT_HEADER& element, Field at) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&element) + at);
}

// One value an element shows each frame: its callback's result or, for an
// element without that callback, its source variable's value.
struct ElementAxis {
    const char* name;  // the trace's key for it: "value", "x", "y" or "rotation"
    Field source;      // a MODULE_VAR
    Field callback;    // the kind's update callback
};

struct ElementKind {
    ELEMENT_TYPE type;
    const char* name;                 // `describe`'s "kind"
    std::size_t record_size;          // sizeof the kind's record
    std::span<const Field> sources;   // every MODULE_VAR refreshed before each axis's callback, in order
    std::span<const ElementAxis> axes;  // evaluated, kept (ElementState) and traced in this order
    // Where a string element takes the host's text buffer for its callback
    // to write into; the trace shows the text before the axes.
    std::optional<Field> text;
    bool bitmap;  // `describe`: the header's resource id names a bitmap (all but strings)
    bool window;  // `describe`: bitmap id + 1 is the window the element shows through
    // Calls the update callback stored at `callback`, typed for the kind;
    // empty when the element declares none.
    std::optional<double> (*call)(ELEMENT_HEADER& element, Field callback);
    // Adds what `describe` shows of the kind's own fields (after the common ones).
    void (*describe)(const ELEMENT_HEADER& element, Json& out);
};

// Every kind, in ELEMENT_TYPE order.
std::span<const ElementKind> element_kinds();

// The kind of a type; null for a type the host does not know.
const ElementKind* find_element_kind(ELEMENT_TYPE type);

// The kind of an element of a loaded module (its kind was checked at load).
const ElementKind& element_kind(const ELEMENT_HEADER& element);

}  // namespace host
