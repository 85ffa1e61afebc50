// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;                              // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID NAV1_COURSE_DEVIATION = 40;              // NAV 1 course deviation, -127 to 127 full scale
inline constexpr MODULE_VAR_ID NAV1_GLIDESLOPE_DEVIATION = 41;          // NAV 1 glideslope deviation, -120 to 120 full scale
inline constexpr MODULE_VAR_ID NAV1_GLIDESLOPE_AVAILABLE = 44;          // glideslope received: non-zero
inline constexpr MODULE_VAR_ID NAV1_AVAILABLE = 49;                     // NAV 1 receiving: non-zero (may be negative)
inline constexpr MODULE_VAR_ID INCLINOMETER_BALL = 69;                  // inclinometer ball deflection, -127 to 127 full scale
inline constexpr MODULE_VAR_ID ATTITUDE_PITCH_DEGREES = 78;             // pitch angle, degrees, nose up positive
inline constexpr MODULE_VAR_ID ATTITUDE_BANK_DEGREES = 80;              // bank angle, degrees, left wing down positive
inline constexpr MODULE_VAR_ID HEADING_DEGREES = 84;                    // aircraft heading, degrees
inline constexpr MODULE_VAR_ID WIND_SPEED = 343;                        // wind speed, shown as it comes
inline constexpr MODULE_VAR_ID WIND_DIRECTION = 344;                    // wind direction, degrees: where the wind comes from
inline constexpr MODULE_VAR_ID ANGLE_OF_ATTACK = 349;                   // angle of attack, 32767 at none, 0 at full scale
inline constexpr MODULE_VAR_ID TOKEN_350 = 350;                         // refreshed only
inline constexpr MODULE_VAR_ID G_FORCE = 351;                           // g-load, 624 per g
inline constexpr MODULE_VAR_ID TOKEN_605 = 605;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_606 = 606;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_612 = 612;                         // refreshed only
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;                       // panel power: 1.0 powered, 0.0 dark
inline constexpr MODULE_VAR_ID SECOND_SUPPLY = 773;                     // second supply condition: non-zero on
inline constexpr MODULE_VAR_ID FLIGHT_DIRECTOR_ACTIVE = 792;            // flight director: 1 on
inline constexpr MODULE_VAR_ID FLIGHT_DIRECTOR_PITCH = 793;             // flight-director pitch command, positive up
inline constexpr MODULE_VAR_ID FLIGHT_DIRECTOR_BANK = 794;              // flight-director bank command
inline constexpr MODULE_VAR_ID TOKEN_800 = 800;                         // a value the g/AOA gauge shows signed, one decimal
inline constexpr MODULE_VAR_ID GPS_CROSS_TRACK = 837;                   // GPS cross-track deviation
inline constexpr MODULE_VAR_ID VOR1_INPUT = 848;                        // VOR 1 source: 0 NAV, 1 GPS
