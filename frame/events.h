// Names of the simulator's key events that the gauges send (0x10000 + n), in
// the style of the panel system's own enumeration. The comment says what the
// event does and what its value carries when it carries one. Modules, the
// host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of id, one event per line.
#pragma once

#include "frame/gauges.h"

inline constexpr ID KEY_HEADING_BUG_INC = 0x10157;  // selected heading +1 degree
inline constexpr ID KEY_VOR1_INPUT_TOGGLE = 0x10347;       // VOR 1 source between NAV and GPS
