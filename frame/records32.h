// The panel records as a 32-bit Windows module lays them out: every pointer
// a 4-byte address, doubles on 8-byte boundaries (the Windows rule at 32
// bits, and this machine's, so the same declarations give the same offsets
// here). The host reads a 32-bit module's records through these; the 32-bit
// build checks each offset against gauges.h's own records (records32.cpp).
#pragma once

#include <cstdint>

#include "frame/gauges.h"

namespace records32 {

using Addr = std::uint32_t;  // an address in the 32-bit module's memory

struct MODULE_VAR {
    UINT32 id;
    FLOAT64 var_value;
    FLOAT64 var_old;
    Addr var_ptr;
};

struct ELEMENT_HEADER {
    UINT32 element_type;
    UINT32 resource_id;
    PIXPOINT position;
    PIXPOINT ofs;
    Addr gauge_header;
    Addr next_element;
    Addr failure_systems;
    FLAGS32 image_flags;
    FLAGS32 aircraft_special_instrumentation;
};

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
};

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    Addr update_cb;
    Addr nonlinearity_table;
    UINT32 nonlinearity_count;
    FLOAT64 max_degrees_per_tick;
};

struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    Addr update_cb;
    Addr string;
    SINT32 max_string_length;
    PIXPOINT img_size;
    UINT32 fg_color;
    UINT32 bg_color;
    UINT32 hilite_color;
    char font_face[FONT_NAME_LENGTH];
    SINT32 font_weight;
    UINT32 char_set;
    UINT32 draw_text_flags;
    UINT32 font_flags;
};

struct ELEMENT_SLIDER {
    ELEMENT_HEADER header;
    MODULE_VAR source_var_x;
    FLOAT64 scale_x;
    Addr update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 scale_y;
    Addr update_y_cb;
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    Addr update_cb;
    UINT32 switch_type;
    UINT32 switch_count;
    FLOAT64 scale;
    FLOAT64 offset;
};

struct ELEMENT_MOVING_IMAGE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var_x;
    FLOAT64 min_x;
    FLOAT64 max_x;
    Addr update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 min_y;
    FLOAT64 max_y;
    Addr update_y_cb;
};

struct ELEMENT_SPRITE {
    ELEMENT_HEADER header;
    FLOAT64 texture_scale_x;
    FLOAT64 texture_scale_y;
    MODULE_VAR source_var_x;
    FLOAT64 scale_x;
    Addr update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 scale_y;
    Addr update_y_cb;
    MODULE_VAR source_var_0;
    FLOAT64 scale_0;
    Addr update_0_cb;
};

struct MOUSE_ARG {
    ID id;
    Addr value;
};

struct MOUSERECT {
    UINT32 rect_type;
    PIXBOX relative_box;
    SINT32 cursor;
    ID help_id;
    FLAGS32 mouse_flags;
    ID event_id;
    Addr mouse_function;
    Addr tooltip_text;
    Addr arg_list;
};

struct GAUGEHDR {
    UINT32 gauge_header_version;
    Addr gauge_name;
    Addr elements_list;
    Addr query_routine;
    Addr install_routine;
    Addr initialize_routine;
    Addr update_routine;
    Addr generate_routine;
    Addr draw_routine;
    Addr kill_routine;
    UINT32 reserved;
    UINT32 size_x_mm;
    UINT32 size_y_mm;
    FLOAT64 x_adjust;
    FLOAT64 y_adjust;
    Addr parameters;
    Addr mouse_rect;
    Addr gauge_callback;
    UINT32 user_data;
    UINT32 flags;
};

struct MODULE_LINKAGE {
    UINT32 module_id;
    Addr module_init;
    Addr module_deinit;
    UINT32 flags;
    UINT32 priority;
    UINT32 version;
    Addr gauge_header_ptr[2];
};

struct PANELS {
    Addr lookup_var;
    Addr trigger_key_event;
    Addr register_var_by_name;
    Addr initialize_var_by_name;
    Addr unregister_var_by_name;
};

struct IMPORT_ENTRY {
    UINT32 id;
    Addr ptr;
};

struct IMPORT_TABLE {
    IMPORT_ENTRY panels;
    IMPORT_ENTRY end;
};

}  // namespace records32
