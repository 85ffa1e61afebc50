// Names of the simulator's key events that the gauges send (0x10000 + n), in
// the style of the panel system's own enumeration. The comment says what the
// event does and what its value carries when it carries one (otherwise the
// gauges send 0). Modules, the host's model and tests use these names, never
// the bare numbers. The autopilot's disengage sequence ends modes that no
// gauge shows; those events are named by their number (KEY_AP_MODE_OFF_<id>).
//
// Keep the list in increasing order of id, one event per line.
#pragma once

#include "frame/gauges.h"

inline constexpr ID KEY_GEAR_TOGGLE = 0x10022;                          // gear handle up or down, whichever it is not
inline constexpr ID KEY_BARO_SET = 0x10030;                             // barometric setting to the current pressure
inline constexpr ID KEY_ELEV_TRIM_DN = 0x10047;                         // elevator trim one step nose down
inline constexpr ID KEY_ELEV_TRIM_UP = 0x1004f;                         // elevator trim one step nose up
inline constexpr ID KEY_COURSE_DEC = 0x1007e;                           // selected course -1 degree
inline constexpr ID KEY_COURSE_INC = 0x1007f;                           // selected course +1 degree
inline constexpr ID KEY_FLAPS_SET = 0x100a2;                            // flap handle to the value, 0 up .. 16384 full
inline constexpr ID KEY_AP_APPROACH_HOLD = 0x100bc;                     // approach hold on/off
inline constexpr ID KEY_AP_WING_LEVELER = 0x100bf;                      // wing leveller on/off
inline constexpr ID KEY_AP_BACKCOURSE_HOLD = 0x100c0;                   // back-course hold on/off
inline constexpr ID KEY_AP_NAV_HOLD = 0x100c1;                          // NAV hold on/off
inline constexpr ID KEY_PARKING_BRAKES = 0x100d8;                       // parking brake set or released, whichever it is not
inline constexpr ID KEY_SPOILER_LEVER = 0x100fa;                        // spoiler lever to the value, 0 to 16384
inline constexpr ID KEY_AUTOPILOT_OFF = 0x100ff;                        // autopilot disengages
inline constexpr ID KEY_AUTOPILOT_ON = 0x10100;                         // autopilot engages
inline constexpr ID KEY_YAW_DAMPER = 0x10101;                           // yaw damper on/off
inline constexpr ID KEY_AP_HEADING_HOLD = 0x10106;                      // heading hold on/off
inline constexpr ID KEY_AP_ALTITUDE_HOLD = 0x10107;                     // altitude hold on/off
inline constexpr ID KEY_AP_MODE_OFF_10116 = 0x10116;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AP_MODE_OFF_10117 = 0x10117;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AP_MODE_OFF_10119 = 0x10119;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AP_MODE_OFF_1011A = 0x1011a;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AP_MODE_OFF_1011B = 0x1011b;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_LEFT_THROTTLE = 0x1011c;                        // engine 1 throttle lever to the value, 0 to 16384 (below 0: reverse)
inline constexpr ID KEY_RIGHT_THROTTLE = 0x1011d;                       // engine 2 throttle lever to the value, 0 to 16384 (below 0: reverse)
inline constexpr ID KEY_HEADING_BUG_INC = 0x10157;                      // selected heading +1 degree
inline constexpr ID KEY_HEADING_BUG_DEC = 0x10158;                      // selected heading -1 degree
inline constexpr ID KEY_AP_AIRSPEED_HOLD = 0x10163;                     // airspeed hold on/off
inline constexpr ID KEY_AP_ALTITUDE_INC = 0x10164;                      // selected altitude +100 feet
inline constexpr ID KEY_AP_ALTITUDE_DEC = 0x10165;                      // selected altitude -100 feet
inline constexpr ID KEY_AP_VERTICAL_SPEED_INC = 0x10166;                // selected vertical speed +100 feet per minute
inline constexpr ID KEY_AP_VERTICAL_SPEED_DEC = 0x10167;                // selected vertical speed -100 feet per minute
inline constexpr ID KEY_AP_AIRSPEED_INC = 0x10168;                      // selected airspeed +1 knot
inline constexpr ID KEY_AP_AIRSPEED_DEC = 0x10169;                      // selected airspeed -1 knot
inline constexpr ID KEY_AP_MACH_HOLD = 0x1017b;                         // Mach hold on/off
inline constexpr ID KEY_AP_MACH_INC = 0x1017c;                          // selected Mach number +0.01
inline constexpr ID KEY_AP_MACH_DEC = 0x1017d;                          // selected Mach number -0.01
inline constexpr ID KEY_AP_MODE_OFF_10216 = 0x10216;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AP_AIRSPEED_HOLD_OFF = 0x1022e;                 // airspeed hold ends
inline constexpr ID KEY_AP_MACH_HOLD_OFF = 0x10231;                     // Mach hold ends
inline constexpr ID KEY_AP_MODE_OFF_10238 = 0x10238;                    // ends an autopilot mode (disengage sequence)
inline constexpr ID KEY_AILERON_TRIM_LEFT = 0x102e4;                    // aileron trim one step left wing down
inline constexpr ID KEY_AILERON_TRIM_RIGHT = 0x102e5;                   // aileron trim one step right wing down
inline constexpr ID KEY_RUDDER_TRIM_LEFT = 0x102e6;                     // rudder trim one step nose left
inline constexpr ID KEY_RUDDER_TRIM_RIGHT = 0x102e7;                    // rudder trim one step nose right
inline constexpr ID KEY_FLIGHT_DIRECTOR = 0x102f0;                      // flight director on/off
inline constexpr ID KEY_VOR1_INPUT_TOGGLE = 0x10347;                    // VOR 1 source between NAV and GPS
