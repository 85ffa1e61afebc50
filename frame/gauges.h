// The panel system's records and panel functions as a gauge module sees them.
//
// Modules and the host both build against this one header: the host owns and
// draws the records, the module declares them as static data and fills them
// through its callbacks. Names follow the panel system's own (MODULE_VAR,
// GAUGEHDR, lookup_var, IMAGE_HIDDEN...), so a gauge author can read a module
// next to the panel system's documentation.
#pragma once

#include <cstddef>
#include <cstdint>

// Every callback the host makes and every panel function a module calls uses
// the panel system's calling convention: stdcall on 32-bit Windows, the
// platform default everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define FSAPI __stdcall
#else
#define FSAPI
#endif

using SINT32 = std::int32_t;
using UINT32 = std::uint32_t;
using FLOAT64 = double;
using FLAGS32 = std::uint32_t;
using ID = std::uint32_t;
using MODULE_VAR_ID = std::uint32_t;

struct PIXPOINT {
    SINT32 x;
    SINT32 y;
};

struct PIXBOX {
    SINT32 x;
    SINT32 y;
    SINT32 w;
    SINT32 h;
};

// ---------------------------------------------------------------------------
// Module variables

// A module variable: one simulator token and its value as the last refresh saw
// it. Named panel variables use the pointer field instead.
struct MODULE_VAR {
    MODULE_VAR_ID id;        // token, 0 for none
    FLOAT64 var_value = 0;   // written by lookup_var
    FLOAT64 var_old = 0;     // the value before the last refresh
    void* var_ptr = nullptr; // storage bound by initialize_var_by_name, else null
};
using PMODULE_VAR = MODULE_VAR*;

// Type code of a 32-bit integer named panel variable.
inline constexpr UINT32 TYPE_BOOL32 = 0x13;

// ---------------------------------------------------------------------------
// Panel services: the ids the host passes to a gauge callback.

enum PANEL_SERVICE : SINT32 {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
};

// ---------------------------------------------------------------------------
// Elements

enum ELEMENT_TYPE : UINT32 {
    ELEMENT_TYPE_STATIC_IMAGE = 1,
    ELEMENT_TYPE_NEEDLE = 2,
    ELEMENT_TYPE_STRING = 3,
    ELEMENT_TYPE_SLIDER = 4,
    ELEMENT_TYPE_ICON = 5,
    ELEMENT_TYPE_MOVING_IMAGE = 6,
    ELEMENT_TYPE_SPRITE = 7,
};

// Image flags. A callback may change only IMAGE_HIDDEN and IMAGE_USE_BRIGHT.
inline constexpr FLAGS32 IMAGE_USE_TRANSPARENCY = 0x00000001;
inline constexpr FLAGS32 IMAGE_USE_ERASE = 0x00000002;
inline constexpr FLAGS32 IMAGE_USE_BRIGHT = 0x00000004;
inline constexpr FLAGS32 IMAGE_BILINEAR_COLOR = 0x00000080;
inline constexpr FLAGS32 IMAGE_HIDDEN = 0x40000000;

// What every element declares: transparency, erase and bilinear colour.
inline constexpr FLAGS32 IMAGE_DECLARED = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_BILINEAR_COLOR;

struct GAUGEHDR;
struct FAILURE_RECORD {
    SINT32 key;    // 0 ends the list
    SINT32 action;
};

struct ELEMENT_HEADER {
    ELEMENT_TYPE element_type;
    ID resource_id;                     // bitmap N; 0 for strings
    PIXPOINT position;                  // gauge pixels from the top-left corner
    PIXPOINT ofs;                       // kind-specific (needle pivot point, sprite texture centre)
    GAUGEHDR* gauge_header;             // filled in when the module is loaded
    ELEMENT_HEADER* next_element;       // successor in draw order, null for the last
    const FAILURE_RECORD* failure_systems;
    FLAGS32 image_flags;
    FLAGS32 aircraft_special_instrumentation;
};
using PELEMENT_HEADER = ELEMENT_HEADER*;

struct NONLINEARITY {
    PIXPOINT pt;    // the gauge pixel the needle points at ...
    FLOAT64 value;  // ... when it shows this value
};

struct ELEMENT_NEEDLE;
struct ELEMENT_STRING;
struct ELEMENT_SLIDER;
struct ELEMENT_ICON;
struct ELEMENT_MOVING_IMAGE;
struct ELEMENT_SPRITE;
using PELEMENT_NEEDLE = ELEMENT_NEEDLE*;
using PELEMENT_STRING = ELEMENT_STRING*;
using PELEMENT_SLIDER = ELEMENT_SLIDER*;
using PELEMENT_ICON = ELEMENT_ICON*;
using PELEMENT_MOVING_IMAGE = ELEMENT_MOVING_IMAGE*;
using PELEMENT_SPRITE = ELEMENT_SPRITE*;

using PNEEDLE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_NEEDLE);
using PSTRING_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_STRING);
using PSLIDER_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_SLIDER);
using PICON_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_ICON);
using PMOVING_IMAGE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_MOVING_IMAGE);
using PSPRITE_UPDATE_CALLBACK = FLOAT64(FSAPI*)(PELEMENT_SPRITE);

struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
};

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    PNEEDLE_UPDATE_CALLBACK update_cb;
    const NONLINEARITY* nonlinearity_table;  // increasing order of value
    UINT32 nonlinearity_count;
    FLOAT64 max_degrees_per_tick;            // 0: no turn-rate limit
};

// The host's text buffer for one string element holds this many bytes,
// terminating zero included. The longest text a gauge writes has 216
// characters; callbacks format with a bounded call against this capacity.
inline constexpr std::size_t STRING_BUFFER_CAPACITY = 256;

inline constexpr std::size_t FONT_NAME_LENGTH = 32;

struct ELEMENT_STRING {
    ELEMENT_HEADER header;
    MODULE_VAR source_var[3];
    PSTRING_UPDATE_CALLBACK update_cb;
    char* string;                    // the host's buffer of STRING_BUFFER_CAPACITY bytes
    SINT32 max_string_length;        // declared 0
    PIXPOINT img_size;               // the box: width, height
    UINT32 fg_color;                 // 0xBBGGRR
    UINT32 bg_color;
    UINT32 hilite_color;
    char font_face[FONT_NAME_LENGTH];
    SINT32 font_weight;
    UINT32 char_set;
    UINT32 draw_text_flags;          // declared 0
    UINT32 font_flags;               // declared 0x4240
};

struct ELEMENT_SLIDER {
    ELEMENT_HEADER header;
    MODULE_VAR source_var_x;
    FLOAT64 scale_x;
    PSLIDER_UPDATE_CALLBACK update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 scale_y;
    PSLIDER_UPDATE_CALLBACK update_y_cb;
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    PICON_UPDATE_CALLBACK update_cb;
    UINT32 switch_type;   // declared 3
    UINT32 switch_count;  // images N, N+1, ...
    FLOAT64 scale;        // declared 0
    FLOAT64 offset;       // declared 0
};

struct ELEMENT_MOVING_IMAGE {
    ELEMENT_HEADER header;  // resource_id: the strip N; its window is N+1
    MODULE_VAR source_var_x;
    FLOAT64 min_x;
    FLOAT64 max_x;
    PMOVING_IMAGE_UPDATE_CALLBACK update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 min_y;
    FLOAT64 max_y;
    PMOVING_IMAGE_UPDATE_CALLBACK update_y_cb;
};

struct ELEMENT_SPRITE {
    ELEMENT_HEADER header;  // resource_id: the texture N; its window is N+1
    FLOAT64 texture_scale_x;
    FLOAT64 texture_scale_y;
    MODULE_VAR source_var_x;
    FLOAT64 scale_x;
    PSPRITE_UPDATE_CALLBACK update_x_cb;
    MODULE_VAR source_var_y;
    FLOAT64 scale_y;
    PSPRITE_UPDATE_CALLBACK update_y_cb;
    MODULE_VAR source_var_0;  // rotation
    FLOAT64 scale_0;
    PSPRITE_UPDATE_CALLBACK update_0_cb;
};

// ---------------------------------------------------------------------------
// Mouse

enum MOUSE_RECT_TYPE : UINT32 {
    MOUSE_RECT_EOL = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_PARENT = 3,
    MOUSE_RECT_USER = 4,
};

inline constexpr FLAGS32 MOUSE_NONE = 0;
inline constexpr FLAGS32 MOUSE_LEFTSINGLE = 0x20000000;
inline constexpr FLAGS32 MOUSE_DOWN_REPEAT = 0x00200000;
inline constexpr FLAGS32 MOUSE_LEFTDRAG = 0x00800000;

enum CURSOR_TYPE : SINT32 {
    CURSOR_NONE = -1,
    CURSOR_NORMAL = 0,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_HAND = 5,
};

using PMOUSE_FUNCTION = SINT32(FSAPI*)(PIXPOINT* relative_point, FLAGS32 mouse_flags);

struct MOUSE_ARG {
    ID id;  // 0 ends the list
    void* value;
};

struct MOUSERECT {
    MOUSE_RECT_TYPE rect_type = MOUSE_RECT_EOL;
    PIXBOX relative_box = {0, 0, 0, 0};
    SINT32 cursor = 0;
    ID help_id = 0;
    FLAGS32 mouse_flags = 0;
    ID event_id = 0;
    PMOUSE_FUNCTION mouse_function = nullptr;  // child areas
    const char* tooltip_text = nullptr;        // the user (tooltip) entry
    const MOUSE_ARG* arg_list = nullptr;
};
using PMOUSERECT = MOUSERECT*;

// ---------------------------------------------------------------------------
// Gauge header and the module's exported records

using PGAUGE_CALLBACK = void(FSAPI*)(GAUGEHDR* gauge, SINT32 service_id, UINT32 extra_data);
using PGAUGE_ROUTINE = void(FSAPI*)(GAUGEHDR* gauge);
using PMODULE_ROUTINE = void(FSAPI*)();

struct GAUGEHDR {
    UINT32 gauge_header_version = 0;    // 800
    const char* gauge_name = nullptr;
    PELEMENT_HEADER elements_list = nullptr;  // the root of the element chain
    PGAUGE_ROUTINE query_routine = nullptr;
    PGAUGE_ROUTINE install_routine = nullptr;
    PGAUGE_ROUTINE initialize_routine = nullptr;
    PGAUGE_ROUTINE update_routine = nullptr;
    PGAUGE_ROUTINE generate_routine = nullptr;
    PGAUGE_ROUTINE draw_routine = nullptr;
    PGAUGE_ROUTINE kill_routine = nullptr;
    UINT32 reserved = 0;
    UINT32 size_x_mm = 0;
    UINT32 size_y_mm = 0;
    FLOAT64 x_adjust = 0;
    FLOAT64 y_adjust = 0;
    const char* parameters = nullptr;
    PMOUSERECT mouse_rect = nullptr;
    PGAUGE_CALLBACK gauge_callback = nullptr;
    UINT32 user_data = 0;
    UINT32 flags = 0;
};
using PGAUGEHDR = GAUGEHDR*;

inline constexpr UINT32 GAUGE_HEADER_VERSION = 800;
inline constexpr UINT32 MODULE_LINKAGE_ID = 0x13;
inline constexpr UINT32 MODULE_LINKAGE_VERSION = 0x800;

struct MODULE_LINKAGE {
    UINT32 module_id;
    PMODULE_ROUTINE module_init;
    PMODULE_ROUTINE module_deinit;
    UINT32 flags;
    UINT32 priority;
    UINT32 version;
    PGAUGEHDR gauge_header_ptr[2];  // the module's one gauge, then null
};

// The panel functions a module may call. The host writes the address of its
// table into the module's ImportTable before any other call.
struct PANELS {
    void(FSAPI* lookup_var)(PMODULE_VAR var);
    void(FSAPI* trigger_key_event)(ID event_id, UINT32 value);
    void(FSAPI* register_var_by_name)(void* storage, UINT32 type, const char* name);
    void(FSAPI* initialize_var_by_name)(PMODULE_VAR var, const char* name);
    void(FSAPI* unregister_var_by_name)(const char* name);
};

inline constexpr UINT32 IMPORT_PANELS_ID = 0x0F;

struct IMPORT_ENTRY {
    UINT32 id;
    void* ptr;
};

struct IMPORT_TABLE {
    IMPORT_ENTRY panels;  // (0x0F, the host's PANELS table)
    IMPORT_ENTRY end;     // (0, null)
};

// The first key event id; every event is KEY_EVENT_BASE + n.
inline constexpr ID KEY_EVENT_BASE = 0x10000;
