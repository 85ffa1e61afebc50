// Builders for the static records a module declares: one call per element or
// mouse area, so that a module's chain and mouse list read like its tables.
// Every builder is constexpr: the records are initialised as static data.
#pragma once

#include <span>

#include "frame/gauges.h"

namespace frame {

// Common first part of each element record. The three pointers start null because a static
// declaration has nothing to link to yet. The flags start at IMAGE_DECLARED, and show_if later
// changes only the hidden and bright bits. What `ofs` means depends on the caller: needle passes
// the bitmap's pivot point, sprite passes its centre.
constexpr ELEMENT_HEADER element_header(ELEMENT_TYPE type, ID bitmap, PIXPOINT position, PIXPOINT ofs = {0, 0}) {
    return ELEMENT_HEADER{
        .element_type = type,
        .resource_id = bitmap,
        .position = position,
        .ofs = ofs,
        .gauge_header = nullptr,
        .next_element = nullptr,
        .failure_systems = nullptr,
        .image_flags = IMAGE_DECLARED,
        .aircraft_special_instrumentation = 0,
    };
}

// Only the id is filled in here. Token 0 is the default that unused sources keep.
constexpr MODULE_VAR source(MODULE_VAR_ID token = 0) { return MODULE_VAR{.id = token}; }

constexpr ELEMENT_STATIC_IMAGE static_image(ID bitmap, PIXPOINT position) {
    return {element_header(ELEMENT_TYPE_STATIC_IMAGE, bitmap, position)};
}

// A needle turning about `pivot`; `ofs` is the needle bitmap's point that sits
// on the pivot.
constexpr ELEMENT_NEEDLE needle(ID bitmap, PIXPOINT pivot, PIXPOINT ofs, MODULE_VAR_ID token,
                                PNEEDLE_UPDATE_CALLBACK update, std::span<const NONLINEARITY> calibration) {
    // The record keeps a pointer into `calibration`, not a copy, so the table must have static
    // storage and outlive the element. Pointer and count come from the same span and cannot
    // disagree.
    return ELEMENT_NEEDLE{
        .header = element_header(ELEMENT_TYPE_NEEDLE, bitmap, pivot, ofs),
        .source_var = source(token),
        .update_cb = update,
        .nonlinearity_table = calibration.data(),
        .nonlinearity_count = static_cast<UINT32>(calibration.size()),
        .max_degrees_per_tick = 0,
    };
}

struct StringStyle {
    UINT32 color;             // 0xBBGGRR
    // Read only while string() runs, which copies the characters. It has no default and must not
    // be null.
    const char* font;         // "Quartz" or "Glass Gauge"
    SINT32 weight = 400;
    MODULE_VAR_ID tokens[3] = {0, 0, 0};
};

// The text buffer starts null with length 0, and format_text returns without writing while it is
// null, so a buffer has to be attached before any readout shows. The three sources follow the
// order of `style.tokens`, and label formats with the first.
constexpr ELEMENT_STRING string(PIXPOINT position, PIXPOINT box, StringStyle style, PSTRING_UPDATE_CALLBACK update) {
    ELEMENT_STRING element{
        .header = element_header(ELEMENT_TYPE_STRING, 0, position),
        .source_var = {source(style.tokens[0]), source(style.tokens[1]), source(style.tokens[2])},
        .update_cb = update,
        .string = nullptr,
        .max_string_length = 0,
        .img_size = box,
        .fg_color = style.color,
        .bg_color = 0x000000,
        .hilite_color = 0x000000,
        .font_face = {},
        .font_weight = style.weight,
        .char_set = 1,
        .draw_text_flags = 0,
        .font_flags = 0x4240,
    };
    // Copies at most FONT_NAME_LENGTH - 1 characters. The array was zeroed above, so the name
    // stays terminated without a separate write: "Quartz" fills places 0 to 5 and place 6 is still
    // zero. A longer name is cut.
    for (std::size_t i = 0; style.font[i] != '\0' && i + 1 < FONT_NAME_LENGTH; ++i) element.font_face[i] = style.font[i];
    return element;
}

// A default Axis has token 0, scale 0 and no callback, so a slider driven along one direction can
// pass {} for the other.
struct Axis {
    MODULE_VAR_ID token = 0;
    FLOAT64 scale = 0;
    PSLIDER_UPDATE_CALLBACK update = nullptr;
};

constexpr ELEMENT_SLIDER slider(ID bitmap, PIXPOINT position, Axis x, Axis y) {
    return ELEMENT_SLIDER{
        .header = element_header(ELEMENT_TYPE_SLIDER, bitmap, position),
        .source_var_x = source(x.token),
        .scale_x = x.scale,
        .update_x_cb = x.update,
        .source_var_y = source(y.token),
        .scale_y = y.scale,
        .update_y_cb = y.update,
    };
}

// Icon images are bitmaps first, first + 1, ... first + count - 1.
constexpr ELEMENT_ICON icon(ID first, PIXPOINT position, UINT32 count, MODULE_VAR_ID token,
                            PICON_UPDATE_CALLBACK update) {
    // With `first` 40 and `count` 3, the record covers bitmaps 40, 41 and 42, so those ids must be
    // consecutive.
    return ELEMENT_ICON{
        .header = element_header(ELEMENT_TYPE_ICON, first, position),
        .source_var = source(token),
        .update_cb = update,
        .switch_type = 3,
        .switch_count = count,
        .scale = 0,
        .offset = 0,
    };
}

struct Range {
    MODULE_VAR_ID token = 0;
    FLOAT64 min = 0;
    FLOAT64 max = 0;
    PMOVING_IMAGE_UPDATE_CALLBACK update = nullptr;
};

// The strip is `strip`, its window `strip + 1`; `position` is the window's
// top-left corner.
constexpr ELEMENT_MOVING_IMAGE moving_image(ID strip, PIXPOINT position, Range x, Range y) {
    // Only the strip's id is stored. The window's id is implied as the next one, so renumbering
    // either bitmap alone breaks the pair.
    return ELEMENT_MOVING_IMAGE{
        .header = element_header(ELEMENT_TYPE_MOVING_IMAGE, strip, position),
        .source_var_x = source(x.token),
        .min_x = x.min,
        .max_x = x.max,
        .update_x_cb = x.update,
        .source_var_y = source(y.token),
        .min_y = y.min,
        .max_y = y.max,
        .update_y_cb = y.update,
    };
}

// Same shape as Axis, but a separate type because the callback has the sprite's signature.
struct SpriteAxis {
    MODULE_VAR_ID token = 0;
    FLOAT64 scale = 0;
    PSPRITE_UPDATE_CALLBACK update = nullptr;
};

// The texture is `texture`, its window `texture + 1`; the texture's centre sits
// on `centre`.
constexpr ELEMENT_SPRITE sprite(ID texture, PIXPOINT centre, SpriteAxis x, SpriteAxis y, SpriteAxis rotation) {
    // Unlike the other builders, the position stays {0, 0} and the centre travels in the header's
    // `ofs`.
    return ELEMENT_SPRITE{
        .header = element_header(ELEMENT_TYPE_SPRITE, texture, {0, 0}, centre),
        .texture_scale_x = 1.0,
        .texture_scale_y = 1.0,
        .source_var_x = source(x.token),
        .scale_x = x.scale,
        .update_x_cb = x.update,
        .source_var_y = source(y.token),
        .scale_y = y.scale,
        .update_y_cb = y.update,
        .source_var_0 = source(rotation.token),
        .scale_0 = rotation.scale,
        .update_0_cb = rotation.update,
    };
}

// ---------------------------------------------------------------------------
// Mouse rectangle list

constexpr MOUSERECT mouse_parent() {
    // Opens a group that mouse_end_parent closes. Its own box is all zeros.
    return MOUSERECT{.rect_type = MOUSE_RECT_PARENT, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE};
}

// The pointer is stored, not the text, so pass a literal or other static string.
constexpr MOUSERECT mouse_tooltip(const char* text) {
    return MOUSERECT{.rect_type = MOUSE_RECT_USER, .relative_box = {0, 0, 0, 0}, .cursor = CURSOR_NONE,
                     .tooltip_text = text};
}

// `callback` has the signature of sends<event>, which fits a control that sends one key event.
constexpr MOUSERECT mouse_child(PIXBOX box, SINT32 cursor, FLAGS32 flags, PMOUSE_FUNCTION callback) {
    return MOUSERECT{.rect_type = MOUSE_RECT_CHILD, .relative_box = box, .cursor = cursor, .mouse_flags = flags,
                     .mouse_function = callback};
}

constexpr MOUSERECT mouse_end_parent() { return MOUSERECT{.rect_type = MOUSE_RECT_END_PARENT, .cursor = CURSOR_NONE}; }

// Must be the last entry, since no builder records how long the list is.
constexpr MOUSERECT mouse_end() { return MOUSERECT{.rect_type = MOUSE_RECT_EOL, .cursor = CURSOR_NONE}; }

}  // namespace frame
