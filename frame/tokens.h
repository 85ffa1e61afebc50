// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;          // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;   // panel power: 1.0 powered, 0.0 dark
