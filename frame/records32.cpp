// Compiled into the 32-bit modules only: every record the host reads through
// records32.h must lie where the module's own compiler puts it.
#include "frame/records32.h"

#include <cstddef>

#if defined(_WIN32) && !defined(_WIN64)

// `::R` is the record gauges.h declares, `records32::R` the host's fixed-width copy. A mismatch
// stops the 32-bit build, with the record's name in the message.
#define SAME_SIZE(R) static_assert(sizeof(::R) == sizeof(records32::R), #R " has another size at 32 bits")
// Equal sizes alone would not notice two fields of the same width changing places, so the fields
// are also compared by offset.
#define SAME_AT(R, f) static_assert(offsetof(::R, f) == offsetof(records32::R, f), #R "::" #f " lies elsewhere at 32 bits")

// Checked first because later records embed it. The 4-byte id is padded to 8, so var_value lies at
// 8, var_old at 16, var_ptr at 24, and tail padding rounds the size to 32. Packing to 4 bytes
// would give 24 and fail here.
SAME_SIZE(MODULE_VAR);
SAME_AT(MODULE_VAR, var_value);
SAME_AT(MODULE_VAR, var_old);
SAME_AT(MODULE_VAR, var_ptr);

SAME_SIZE(ELEMENT_HEADER);
SAME_AT(ELEMENT_HEADER, position);
SAME_AT(ELEMENT_HEADER, ofs);
SAME_AT(ELEMENT_HEADER, gauge_header);
SAME_AT(ELEMENT_HEADER, next_element);
SAME_AT(ELEMENT_HEADER, failure_systems);
SAME_AT(ELEMENT_HEADER, image_flags);
SAME_AT(ELEMENT_HEADER, aircraft_special_instrumentation);

// Holds nothing but the header, whose fields are checked above, so the size is enough.
SAME_SIZE(ELEMENT_STATIC_IMAGE);
SAME_SIZE(ELEMENT_NEEDLE);
SAME_AT(ELEMENT_NEEDLE, source_var);
SAME_AT(ELEMENT_NEEDLE, update_cb);
SAME_AT(ELEMENT_NEEDLE, nonlinearity_table);
SAME_AT(ELEMENT_NEEDLE, nonlinearity_count);
// Counted from source_var, the count lies at 40 and this double at 48, after 4 bytes of padding.
SAME_AT(ELEMENT_NEEDLE, max_degrees_per_tick);

SAME_SIZE(ELEMENT_STRING);
// Gives only the start of the three-element array; the spacing inside it follows from MODULE_VAR's
// size.
SAME_AT(ELEMENT_STRING, source_var);
SAME_AT(ELEMENT_STRING, update_cb);
SAME_AT(ELEMENT_STRING, string);
SAME_AT(ELEMENT_STRING, max_string_length);
SAME_AT(ELEMENT_STRING, img_size);
SAME_AT(ELEMENT_STRING, fg_color);
SAME_AT(ELEMENT_STRING, bg_color);
SAME_AT(ELEMENT_STRING, hilite_color);
SAME_AT(ELEMENT_STRING, font_face);
// Also fails if the two font_face arrays differ in length by enough to move this field.
SAME_AT(ELEMENT_STRING, font_weight);
SAME_AT(ELEMENT_STRING, char_set);
SAME_AT(ELEMENT_STRING, draw_text_flags);
SAME_AT(ELEMENT_STRING, font_flags);

SAME_SIZE(ELEMENT_SLIDER);
SAME_AT(ELEMENT_SLIDER, source_var_x);
SAME_AT(ELEMENT_SLIDER, scale_x);
SAME_AT(ELEMENT_SLIDER, update_x_cb);
SAME_AT(ELEMENT_SLIDER, source_var_y);
SAME_AT(ELEMENT_SLIDER, scale_y);
SAME_AT(ELEMENT_SLIDER, update_y_cb);

SAME_SIZE(ELEMENT_ICON);
SAME_AT(ELEMENT_ICON, source_var);
SAME_AT(ELEMENT_ICON, update_cb);
SAME_AT(ELEMENT_ICON, switch_type);
SAME_AT(ELEMENT_ICON, switch_count);
SAME_AT(ELEMENT_ICON, scale);
SAME_AT(ELEMENT_ICON, offset);

SAME_SIZE(ELEMENT_MOVING_IMAGE);
SAME_AT(ELEMENT_MOVING_IMAGE, source_var_x);
SAME_AT(ELEMENT_MOVING_IMAGE, min_x);
SAME_AT(ELEMENT_MOVING_IMAGE, max_x);
SAME_AT(ELEMENT_MOVING_IMAGE, update_x_cb);
SAME_AT(ELEMENT_MOVING_IMAGE, source_var_y);
SAME_AT(ELEMENT_MOVING_IMAGE, min_y);
SAME_AT(ELEMENT_MOVING_IMAGE, max_y);
SAME_AT(ELEMENT_MOVING_IMAGE, update_y_cb);

SAME_SIZE(ELEMENT_SPRITE);
SAME_AT(ELEMENT_SPRITE, texture_scale_x);
SAME_AT(ELEMENT_SPRITE, texture_scale_y);
SAME_AT(ELEMENT_SPRITE, source_var_x);
SAME_AT(ELEMENT_SPRITE, scale_x);
SAME_AT(ELEMENT_SPRITE, update_x_cb);
SAME_AT(ELEMENT_SPRITE, source_var_y);
SAME_AT(ELEMENT_SPRITE, scale_y);
SAME_AT(ELEMENT_SPRITE, update_y_cb);
SAME_AT(ELEMENT_SPRITE, source_var_0);
SAME_AT(ELEMENT_SPRITE, scale_0);
SAME_AT(ELEMENT_SPRITE, update_0_cb);

SAME_SIZE(MOUSE_ARG);
SAME_SIZE(MOUSERECT);
SAME_AT(MOUSERECT, relative_box);
SAME_AT(MOUSERECT, cursor);
SAME_AT(MOUSERECT, help_id);
SAME_AT(MOUSERECT, mouse_flags);
SAME_AT(MOUSERECT, event_id);
SAME_AT(MOUSERECT, mouse_function);
SAME_AT(MOUSERECT, tooltip_text);
SAME_AT(MOUSERECT, arg_list);

SAME_SIZE(GAUGEHDR);
SAME_AT(GAUGEHDR, gauge_name);
SAME_AT(GAUGEHDR, elements_list);
// With elements_list at 8 and this at 36, exactly 24 bytes remain for the six routine pointers
// between them.
SAME_AT(GAUGEHDR, kill_routine);
SAME_AT(GAUGEHDR, reserved);
SAME_AT(GAUGEHDR, size_x_mm);
SAME_AT(GAUGEHDR, size_y_mm);
// size_y_mm ends at 52, so 8-byte alignment puts this double at 56.
SAME_AT(GAUGEHDR, x_adjust);
SAME_AT(GAUGEHDR, y_adjust);
SAME_AT(GAUGEHDR, parameters);
SAME_AT(GAUGEHDR, mouse_rect);
SAME_AT(GAUGEHDR, gauge_callback);
SAME_AT(GAUGEHDR, user_data);
SAME_AT(GAUGEHDR, flags);

// The size also covers the length of the closing pointer array: 24 bytes before it and two 4-byte
// addresses make 32.
SAME_SIZE(MODULE_LINKAGE);
SAME_AT(MODULE_LINKAGE, module_init);
SAME_AT(MODULE_LINKAGE, flags);
SAME_AT(MODULE_LINKAGE, version);
SAME_AT(MODULE_LINKAGE, gauge_header_ptr);

SAME_SIZE(PANELS);
SAME_SIZE(IMPORT_TABLE);
// One entry is a 4-byte id and a 4-byte address, so the end entry starts at 8.
SAME_AT(IMPORT_TABLE, end);

#endif
