// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;          // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID ENGINE1_THROTTLE_LEVER_POS = 128;  // engine 1 throttle lever: 0 idle, 16384 full, below 0 reverse
inline constexpr MODULE_VAR_ID ENGINE2_THROTTLE_LEVER_POS = 163;  // engine 2 throttle lever, as engine 1's
inline constexpr MODULE_VAR_ID PARKING_BRAKE_POS = 323;   // parking-brake handle: 0 released, 32767 set
inline constexpr MODULE_VAR_ID SPOILERS_HANDLE_POS = 325; // spoiler lever: 0 retracted, 16384 fully extended
inline constexpr MODULE_VAR_ID SPOILERS_LEFT_POS = 326;   // left spoiler: 0 retracted, 16384 fully extended
inline constexpr MODULE_VAR_ID FLAPS_HANDLE_POS = 328;    // flap handle: 0 up, 16384 full (40 degrees)
inline constexpr MODULE_VAR_ID FLAPS_LEFT_POS = 329;      // left flap position: 0 up, 16384 full
inline constexpr MODULE_VAR_ID GEAR_HANDLE_POS = 331;     // gear handle: 0 up, 16384 down
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;   // panel power: 1.0 powered, 0.0 dark
inline constexpr MODULE_VAR_ID ELEVATOR_TRIM = 783;       // elevator trim, radians, positive nose up
inline constexpr MODULE_VAR_ID AILERON_TRIM = 785;        // aileron trim, radians, positive right wing down
inline constexpr MODULE_VAR_ID RUDDER_TRIM = 787;         // rudder trim, radians, positive nose right
inline constexpr MODULE_VAR_ID ANNUNCIATOR_DASHES_FLAG = 903;  // 0/1: lights the annunciator's --- caption
