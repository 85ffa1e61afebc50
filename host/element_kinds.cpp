/*
 * Holds the table that tells the rest of the host how to treat each element kind. Every row ties
 * an element type to byte offsets of its variables and callbacks, a typed caller and a describe
 * function, so generic code can work on a bare header. Offsets are checked against the record
 * types at compile time; after that, a row is only valid for elements of its own type. The table
 * is constant, and the lookups at the end hand out references into it.
 */
#include "host/element_kinds.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "host/host.h"

namespace host {

namespace {

// The offset of a member of an element record, checked to be of type T, so
// that a row cannot name a callback of another kind or a field that is not a
// variable.
template <class T, class Member>
consteval Field checked_field(Field at) {
    static_assert(std::is_same_v<T, Member>, "the field is not of the type the table takes it for");
    return at;
}
// For source_var[0] the decltype is a reference, so it is stripped before the comparison with T; a
// plain member already gives its declared type.
#define KIND_FIELD(T, E, member) \
    checked_field<T, std::remove_cvref_t<decltype(std::declval<E&>().member)>>(offsetof(E, member))
#define KIND_SOURCE(E, member) KIND_FIELD(MODULE_VAR, E, member)
// The parameter type E* is part of the match, so a callback taking another kind's record does not
// compile in this row.
#define KIND_CALLBACK(E, member) KIND_FIELD(FLOAT64(FSAPI*)(E*), E, member)

// Each instantiation fixes the callback signature for one record type, which lets every row share
// the same function pointer type. The pointer is read from the record at each call, and the offset
// must come from a row for E. A null callback gives an empty result, which evaluation replaces
// with the axis's source value.
template <class E>
std::optional<double> call_update(ELEMENT_HEADER& element, Field callback) {
    using Callback = FLOAT64(FSAPI*)(E*);
    const Callback update = field<Callback>(element, callback);
    if (update == nullptr) return std::nullopt;
    return update(reinterpret_cast<E*>(&element));
}

// Fills the call slot of a kind without axes, so the pointer in a row is never null.
std::optional<double> call_nothing(ELEMENT_HEADER&, Field) { return std::nullopt; }

Json point(PIXPOINT p) { return Json::array({p.x, p.y}); }

// The cast is unchecked: the caller must already know the element's type. The describe functions
// get this from being reached through the row for their kind.
template <class E>
const E& as(const ELEMENT_HEADER& element) {
    return reinterpret_cast<const E&>(element);
}

// ---------------------------------------------------------------------------
// The rows, one block per kind.

void describe_nothing(const ELEMENT_HEADER&, Json&) {}

// The rows keep spans onto these arrays, so the arrays need static storage that lasts as long as
// the table.
constexpr Field kNeedleSources[] = {KIND_SOURCE(ELEMENT_NEEDLE, source_var)};
constexpr ElementAxis kNeedleAxes[] = {
    {"value", KIND_SOURCE(ELEMENT_NEEDLE, source_var), KIND_CALLBACK(ELEMENT_NEEDLE, update_cb)},
};
void describe_needle(const ELEMENT_HEADER& element, Json& j) {
    const auto& n = as<ELEMENT_NEEDLE>(element);
    Json cal = Json::array();
    // A null table gives an empty list whatever the count says. An entry with value 50 at point
    // (12, 30) becomes [50, 12, 30].
    for (UINT32 k = 0; k < n.nonlinearity_count && n.nonlinearity_table != nullptr; ++k) {
        const NONLINEARITY& p = n.nonlinearity_table[k];
        cal.push_back(Json::array({number(p.value), p.pt.x, p.pt.y}));
    }
    j["calibration"] = cal;
}

// A string refreshes all three of its variables; its callback reads them
// and writes the text. Without a callback it shows the first one's value.
constexpr Field kStringSources[] = {
    KIND_SOURCE(ELEMENT_STRING, source_var[0]),
    KIND_SOURCE(ELEMENT_STRING, source_var[1]),
    KIND_SOURCE(ELEMENT_STRING, source_var[2]),
};
constexpr ElementAxis kStringAxes[] = {
    {"value", KIND_SOURCE(ELEMENT_STRING, source_var[0]), KIND_CALLBACK(ELEMENT_STRING, update_cb)},
};
void describe_string(const ELEMENT_HEADER& element, Json& j) {
    const auto& s = as<ELEMENT_STRING>(element);
    j["box"] = point(s.img_size);
    j["color"] = s.fg_color;
    j["bg_color"] = s.bg_color;
    j["hl_color"] = s.hilite_color;
    // The length is capped at FONT_NAME_LENGTH, so a name that fills the field without a
    // terminator is not read past its end.
    j["font"] = cp1252_to_utf8(std::string(s.font_face, strnlen(s.font_face, FONT_NAME_LENGTH)));
    j["weight"] = s.font_weight;
    j["charset"] = s.char_set;
}

constexpr Field kSliderSources[] = {KIND_SOURCE(ELEMENT_SLIDER, source_var_x), KIND_SOURCE(ELEMENT_SLIDER, source_var_y)};
// Evaluation refreshes both sources before each axis. If a variable goes from 3 to 5, x's callback
// sees old 3 and new 5; y's then sees 5 for both, unless something changed it in between.
constexpr ElementAxis kSliderAxes[] = {
    {"x", KIND_SOURCE(ELEMENT_SLIDER, source_var_x), KIND_CALLBACK(ELEMENT_SLIDER, update_x_cb)},
    {"y", KIND_SOURCE(ELEMENT_SLIDER, source_var_y), KIND_CALLBACK(ELEMENT_SLIDER, update_y_cb)},
};
void describe_slider(const ELEMENT_HEADER& element, Json& j) {
    const auto& s = as<ELEMENT_SLIDER>(element);
    j["scale"] = Json::array({number(s.scale_x), number(s.scale_y)});
}

constexpr Field kIconSources[] = {KIND_SOURCE(ELEMENT_ICON, source_var)};
constexpr ElementAxis kIconAxes[] = {
    {"value", KIND_SOURCE(ELEMENT_ICON, source_var), KIND_CALLBACK(ELEMENT_ICON, update_cb)},
};
void describe_icon(const ELEMENT_HEADER& element, Json& j) { j["images"] = as<ELEMENT_ICON>(element).switch_count; }

constexpr Field kMovingSources[] = {KIND_SOURCE(ELEMENT_MOVING_IMAGE, source_var_x),
                                    KIND_SOURCE(ELEMENT_MOVING_IMAGE, source_var_y)};
constexpr ElementAxis kMovingAxes[] = {
    {"x", KIND_SOURCE(ELEMENT_MOVING_IMAGE, source_var_x), KIND_CALLBACK(ELEMENT_MOVING_IMAGE, update_x_cb)},
    {"y", KIND_SOURCE(ELEMENT_MOVING_IMAGE, source_var_y), KIND_CALLBACK(ELEMENT_MOVING_IMAGE, update_y_cb)},
};
// Each range is written minimum first, then maximum.
void describe_moving_image(const ELEMENT_HEADER& element, Json& j) {
    const auto& m = as<ELEMENT_MOVING_IMAGE>(element);
    j["range_x"] = Json::array({number(m.min_x), number(m.max_x)});
    j["range_y"] = Json::array({number(m.min_y), number(m.max_y)});
}

constexpr Field kSpriteSources[] = {KIND_SOURCE(ELEMENT_SPRITE, source_var_x), KIND_SOURCE(ELEMENT_SPRITE, source_var_y),
                                    KIND_SOURCE(ELEMENT_SPRITE, source_var_0)};
// The position here is the index of the value in ElementState: x is 0, y is 1 and rotation is 2.
// The "scale" list below uses the same order.
constexpr ElementAxis kSpriteAxes[] = {
    {"x", KIND_SOURCE(ELEMENT_SPRITE, source_var_x), KIND_CALLBACK(ELEMENT_SPRITE, update_x_cb)},
    {"y", KIND_SOURCE(ELEMENT_SPRITE, source_var_y), KIND_CALLBACK(ELEMENT_SPRITE, update_y_cb)},
    {"rotation", KIND_SOURCE(ELEMENT_SPRITE, source_var_0), KIND_CALLBACK(ELEMENT_SPRITE, update_0_cb)},
};
void describe_sprite(const ELEMENT_HEADER& element, Json& j) {
    const auto& s = as<ELEMENT_SPRITE>(element);
    j["scale"] = Json::array({number(s.scale_x), number(s.scale_y), number(s.scale_0)});
}

#undef KIND_CALLBACK
#undef KIND_SOURCE
#undef KIND_FIELD

// Lookup goes by the type field, not by position, but the first row must stay the static image
// because element_kind falls back to it. The two flags shape the JSON: a sprite with resource id
// 100 is described with bitmap 100 and window 101, a needle with bitmap only.
constexpr ElementKind kKinds[] = {
    {.type = ELEMENT_TYPE_STATIC_IMAGE, .name = "static_image", .record_size = sizeof(ELEMENT_STATIC_IMAGE),
     .sources = {}, .axes = {}, .text = std::nullopt, .bitmap = true, .window = false,
     .call = call_nothing, .describe = describe_nothing},
    {.type = ELEMENT_TYPE_NEEDLE, .name = "needle", .record_size = sizeof(ELEMENT_NEEDLE),
     .sources = kNeedleSources, .axes = kNeedleAxes, .text = std::nullopt, .bitmap = true, .window = false,
     .call = call_update<ELEMENT_NEEDLE>, .describe = describe_needle},
    {.type = ELEMENT_TYPE_STRING, .name = "string", .record_size = sizeof(ELEMENT_STRING),
     .sources = kStringSources, .axes = kStringAxes, .text = offsetof(ELEMENT_STRING, string), .bitmap = false,
     .window = false, .call = call_update<ELEMENT_STRING>, .describe = describe_string},
    {.type = ELEMENT_TYPE_SLIDER, .name = "slider", .record_size = sizeof(ELEMENT_SLIDER),
     .sources = kSliderSources, .axes = kSliderAxes, .text = std::nullopt, .bitmap = true, .window = false,
     .call = call_update<ELEMENT_SLIDER>, .describe = describe_slider},
    {.type = ELEMENT_TYPE_ICON, .name = "icon", .record_size = sizeof(ELEMENT_ICON),
     .sources = kIconSources, .axes = kIconAxes, .text = std::nullopt, .bitmap = true, .window = false,
     .call = call_update<ELEMENT_ICON>, .describe = describe_icon},
    {.type = ELEMENT_TYPE_MOVING_IMAGE, .name = "moving_image", .record_size = sizeof(ELEMENT_MOVING_IMAGE),
     .sources = kMovingSources, .axes = kMovingAxes, .text = std::nullopt, .bitmap = true, .window = true,
     .call = call_update<ELEMENT_MOVING_IMAGE>, .describe = describe_moving_image},
    {.type = ELEMENT_TYPE_SPRITE, .name = "sprite", .record_size = sizeof(ELEMENT_SPRITE),
     .sources = kSpriteSources, .axes = kSpriteAxes, .text = std::nullopt, .bitmap = true, .window = true,
     .call = call_update<ELEMENT_SPRITE>, .describe = describe_sprite},
};

// The string row takes this offset with a bare offsetof, outside the checked macros, so its type
// is checked here. Evaluation stores a char* at that offset.
static_assert(std::is_same_v<decltype(ELEMENT_STRING::string), char*>, "the text field holds the host's buffer");
// Evaluation writes state.values[a] for each axis without a bounds check, so a row with too many
// axes has to fail the build. The sprite has the most at present, three.
static_assert(
    [] {
        for (const ElementKind& kind : kKinds) {
            if (kind.axes.size() > kMaxAxes) return false;
        }
        return true;
    }(),
    "ElementState keeps at most kMaxAxes values");

}  // namespace

// The span refers to static storage, so it and pointers to its rows stay valid while the program
// runs; Gauge keeps such pointers per element.
std::span<const ElementKind> element_kinds() { return kKinds; }

// Scans the rows in order and returns the first match. Null is a normal answer that callers must
// handle.
const ElementKind* find_element_kind(ELEMENT_TYPE type) {
    for (const ElementKind& kind : kKinds) {
        if (kind.type == type) return &kind;
    }
    return nullptr;
}

// Always yields a usable row. The fallback has no axes, sources or text field, so evaluating an
// element through it calls no callback and refreshes no variable.
const ElementKind& element_kind(const ELEMENT_HEADER& element) {
    const ElementKind* kind = find_element_kind(element.element_type);
    // Modules with an unknown kind are refused when they load.
    return kind != nullptr ? *kind : kKinds[0];
}

}  // namespace host
