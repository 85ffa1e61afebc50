// The module frame: what every gauge module is built from.
//
// A module declares its elements, mouse areas and refresh table as static data
// and ends with one `frame::module` declaration naming them. The frame owns
// everything the thirteen modules share: the exported Linkage and ImportTable,
// the gauge header, the gauge callback with its lifecycle (sound library
// binding, variable refresh, power flag, first-draw reset, shutdown), and the
// callback conventions in conventions.h.
#pragma once

#include <cstddef>
#include <span>

#include "frame/gauges.h"

namespace frame {

// How the module derives its power flag from PANEL_POWER (frame/tokens.h) at
// every update.
enum class PowerRule {
    None,       // the module has no power flag
    EqualsOne,  // 1 when the value equals 1.0, else 0
    Truncated,  // the value truncated toward zero (saturating)
};

struct Power {
    PowerRule rule = PowerRule::None;
    const MODULE_VAR* source = nullptr;  // the refresh-table entry of PANEL_POWER
    int* flag = nullptr;                 // the module's power flag
};

// One entry of the first-draw reset list: a module integer, or the storage a
// named panel variable is bound to (nothing is written while it is unbound).
struct Reset {
    constexpr Reset(int& value) : direct(&value) {}
    constexpr Reset(MODULE_VAR& named) : bound(&named) {}
    int* direct = nullptr;
    MODULE_VAR* bound = nullptr;
};

// Work a module adds to the frame's own handling of a service: called after
// the frame's steps for PRE_INSTALL, PRE_INITIALIZE and PRE_KILL.
using ServiceHook = void (*)(SINT32 service_id);

struct Module {
    const char* name = nullptr;                      // the gauge's and the module's name
    std::span<const PELEMENT_HEADER> chain = {};     // elements in draw order, root first
    MOUSERECT* mouse = nullptr;                      // the mouse rectangle list
    std::span<MODULE_VAR> refresh = {};              // the variable refresh table, in order (frame/inputs.h)
    Power power = {};
    void (*derive)() = nullptr;                      // further derived values, after the power flag
    std::span<const Reset> first_draw_reset = {};
    ServiceHook services = nullptr;
};

// Each module defines this, once, at the end of its source file, as
// `constinit const frame::Module frame::module = {...};`. The frame reads it
// while static objects are initialised (it links the element chain then), so
// it must be initialised at compile time: constinit makes any other
// initialiser a compile error.
extern constinit const Module module;

// The frame's own per-module state, exposed for the module's callbacks.
bool powered();  // the power flag is 1

}  // namespace frame

// The panel functions, fetched from ImportTable at the time of each call.
void lookup_var(PMODULE_VAR var);
void trigger_key_event(ID event_id, UINT32 value);
void register_var_by_name(void* storage, UINT32 type, const char* name);
void initialize_var_by_name(PMODULE_VAR var, const char* name);
void unregister_var_by_name(const char* name);
