// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;                              // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID AIRSPEED = 61;                           // indicated airspeed, knots
inline constexpr MODULE_VAR_ID MAXIMUM_AIRSPEED = 63;                   // maximum operating speed, 128 per knot
inline constexpr MODULE_VAR_ID MACH = 64;                               // Mach number, 20480 per Mach (3.2 / 65536)
inline constexpr MODULE_VAR_ID AUTOPILOT_AIRSPEED_HOLD = 115;           // airspeed hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_AIRSPEED = 116;       // selected airspeed, knots
inline constexpr MODULE_VAR_ID AUTOPILOT_MACH_HOLD = 117;               // Mach hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_MACH = 118;           // selected Mach number
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;                       // panel power: 1.0 powered, 0.0 dark
inline constexpr MODULE_VAR_ID TOKEN_817 = 817;                         // refreshed only
inline constexpr MODULE_VAR_ID GROUND_SPEED = 832;                      // ground speed, metres per second
