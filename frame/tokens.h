// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;          // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID ALTITUDE = 74;       // indicated altitude, feet
inline constexpr MODULE_VAR_ID TOKEN_75 = 75;       // refreshed only
inline constexpr MODULE_VAR_ID BAROMETRIC_SETTING = 76;  // altimeter's barometric setting, as shown
inline constexpr MODULE_VAR_ID AUTOPILOT_ALTITUDE_HOLD = 108;           // altitude hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_ALTITUDE = 109;       // selected altitude, feet
inline constexpr MODULE_VAR_ID TOKEN_119 = 119;     // refreshed only
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_VERTICAL_SPEED = 120; // selected vertical speed, feet per minute, signed
inline constexpr MODULE_VAR_ID TOKEN_275 = 275;     // refreshed only
inline constexpr MODULE_VAR_ID VERTICAL_SPEED = 556;       // vertical speed, feet per second, climb positive
inline constexpr MODULE_VAR_ID HEIGHT_ABOVE_GROUND = 614;  // height above the ground, metres
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;   // panel power: 1.0 powered, 0.0 dark
