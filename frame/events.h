// Names of the simulator's key events that the gauges send (0x10000 + n), in
// the style of the panel system's own enumeration. The comment says what the
// event does and what its value carries when it carries one. Modules, the
// host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of id, one event per line.
#pragma once

#include "frame/gauges.h"

inline constexpr ID KEY_GEAR_TOGGLE = 0x10022;         // gear handle up or down, whichever it is not
inline constexpr ID KEY_ELEV_TRIM_DN = 0x10047;        // elevator trim one step nose down
inline constexpr ID KEY_ELEV_TRIM_UP = 0x1004f;        // elevator trim one step nose up
inline constexpr ID KEY_FLAPS_SET = 0x100a2;           // flap handle to the value, 0 up .. 16384 full
inline constexpr ID KEY_PARKING_BRAKES = 0x100d8;      // parking brake set or released, whichever it is not
inline constexpr ID KEY_SPOILERS_SET = 0x100fa;        // spoiler lever to the value, 0 retracted .. 16384 extended
inline constexpr ID KEY_THROTTLE1_SET = 0x1011c;       // engine 1 throttle lever to the value, below 0 reverse
inline constexpr ID KEY_THROTTLE2_SET = 0x1011d;       // engine 2 throttle lever to the value, below 0 reverse
inline constexpr ID KEY_HEADING_BUG_INC = 0x10157;  // selected heading +1 degree
inline constexpr ID KEY_AILERON_TRIM_LEFT = 0x102e4;   // aileron trim one step left wing down
inline constexpr ID KEY_AILERON_TRIM_RIGHT = 0x102e5;  // aileron trim one step right wing down
inline constexpr ID KEY_RUDDER_TRIM_LEFT = 0x102e6;    // rudder trim one step nose left
inline constexpr ID KEY_RUDDER_TRIM_RIGHT = 0x102e7;   // rudder trim one step nose right
