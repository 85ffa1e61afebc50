// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;                              // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID ADF_AVAILABLE = 20;                      // ADF receiving: non-zero
inline constexpr MODULE_VAR_ID TOKEN_22 = 22;                           // refreshed only
inline constexpr MODULE_VAR_ID VOR1_DME_DISTANCE = 31;                  // VOR 1 DME distance, nautical miles
inline constexpr MODULE_VAR_ID VOR1_DME_SPEED = 32;                     // VOR 1 DME speed, knots
inline constexpr MODULE_VAR_ID VOR2_DME_DISTANCE = 35;                  // VOR 2 DME distance, nautical miles
inline constexpr MODULE_VAR_ID VOR2_DME_SPEED = 36;                     // VOR 2 DME speed, knots
inline constexpr MODULE_VAR_ID ADF_BEARING = 39;                        // ADF bearing, degrees clockwise from the nose
inline constexpr MODULE_VAR_ID NAV1_COURSE_DEVIATION = 40;              // NAV 1 course deviation, -127 to 127 full scale
inline constexpr MODULE_VAR_ID NAV1_GLIDESLOPE_DEVIATION = 41;          // NAV 1 glideslope deviation, -120 to 120 full scale
inline constexpr MODULE_VAR_ID NAV1_GLIDESLOPE_AVAILABLE = 44;          // glideslope received: non-zero
inline constexpr MODULE_VAR_ID NAV1_AVAILABLE = 49;                     // NAV 1 receiving: non-zero (may be negative)
inline constexpr MODULE_VAR_ID TOKEN_50 = 50;                           // refreshed only
inline constexpr MODULE_VAR_ID NAV2_AVAILABLE = 58;                     // NAV 2 receiving: non-zero
inline constexpr MODULE_VAR_ID VOR2_BEARING = 59;                       // VOR 2 bearing, degrees clockwise from the nose
inline constexpr MODULE_VAR_ID HEADING_DEGREES = 84;                    // aircraft heading, degrees
inline constexpr MODULE_VAR_ID TOKEN_86 = 86;                           // refreshed only
inline constexpr MODULE_VAR_ID AUTOPILOT_HEADING_HOLD = 106;            // heading hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_HEADING = 107;        // selected heading, degrees
inline constexpr MODULE_VAR_ID MARKER_BEACON = 354;                     // marker beacon received: 0 none, 1 outer, 2 middle, 3 inner
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;                       // panel power: 1.0 powered, 0.0 dark
inline constexpr MODULE_VAR_ID SECOND_SUPPLY = 773;                     // second supply condition: non-zero on
inline constexpr MODULE_VAR_ID GROUND_SPEED = 832;                      // ground speed, metres per second
inline constexpr MODULE_VAR_ID TOKEN_834 = 834;                         // refreshed only
inline constexpr MODULE_VAR_ID GPS_DISTANCE_TO_GO = 835;                // GPS distance to the next waypoint, metres
inline constexpr MODULE_VAR_ID GPS_GROUND_TRACK = 836;                  // GPS ground track, radians
inline constexpr MODULE_VAR_ID GPS_CROSS_TRACK = 837;                   // GPS cross-track deviation
inline constexpr MODULE_VAR_ID VOR1_INPUT = 848;                        // VOR 1 source: 0 NAV, 1 GPS
inline constexpr MODULE_VAR_ID SELECTED_COURSE = 854;                   // selected course, degrees
