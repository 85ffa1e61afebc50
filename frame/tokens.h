// Names of the simulator's module variables (tokens) that the gauges read, in
// the style of the panel system's own enumeration. A token is a number of the
// host's module-variable list; the comment gives its unit or meaning. Modules,
// the host's model and tests use these names, never the bare numbers. A token
// whose content no gauge knows, only refreshed in some table, is named by its
// number (TOKEN_<n>); token 0 is the empty entry and has no name.
//
// Keep the list in increasing order of number, one token per line.
#pragma once

#include "frame/gauges.h"

inline constexpr MODULE_VAR_ID TICK18 = 1;                              // the simulator's tick counter, +1 per frame (18 a second)
inline constexpr MODULE_VAR_ID BRAKING_CONDITION = 60;                  // a two-valued condition the braking help needs at 1
inline constexpr MODULE_VAR_ID AIRSPEED = 61;                           // indicated airspeed, knots
inline constexpr MODULE_VAR_ID MAXIMUM_AIRSPEED = 63;                   // maximum operating speed, 128 per knot
inline constexpr MODULE_VAR_ID MACH = 64;                               // Mach number, 20480 per Mach (3.2 / 65536)
inline constexpr MODULE_VAR_ID STALL_WARNING = 67;                      // 1 while the stall warning sounds
inline constexpr MODULE_VAR_ID OVERSPEED_WARNING = 68;                  // 1 while the overspeed warning sounds
inline constexpr MODULE_VAR_ID ALTITUDE = 74;                           // indicated altitude, feet
inline constexpr MODULE_VAR_ID TOKEN_75 = 75;                           // refreshed only
inline constexpr MODULE_VAR_ID BAROMETRIC_SETTING = 76;                 // altimeter's barometric setting, as shown
inline constexpr MODULE_VAR_ID AUTOPILOT_ENGAGED = 103;                 // autopilot: 1 engaged, 0 disengaged
inline constexpr MODULE_VAR_ID AUTOPILOT_WING_LEVELER = 104;            // wing leveller: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_NAV_HOLD = 105;                // NAV hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_HEADING_HOLD = 106;            // heading hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_HEADING = 107;        // selected heading, degrees
inline constexpr MODULE_VAR_ID AUTOPILOT_ALTITUDE_HOLD = 108;           // altitude hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_ALTITUDE = 109;       // selected altitude, feet
inline constexpr MODULE_VAR_ID AUTOPILOT_APPROACH_HOLD = 112;           // approach hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_BACKCOURSE_HOLD = 113;         // back-course hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_YAW_DAMPER = 114;              // yaw damper: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_AIRSPEED_HOLD = 115;           // airspeed hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_AIRSPEED = 116;       // selected airspeed, knots
inline constexpr MODULE_VAR_ID AUTOPILOT_MACH_HOLD = 117;               // Mach hold: 1 on
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_MACH = 118;           // selected Mach number
inline constexpr MODULE_VAR_ID TOKEN_119 = 119;                         // refreshed only
inline constexpr MODULE_VAR_ID AUTOPILOT_SELECTED_VERTICAL_SPEED = 120; // selected vertical speed, feet per minute, signed
inline constexpr MODULE_VAR_ID TOKEN_123 = 123;                         // refreshed only
inline constexpr MODULE_VAR_ID ENGINE1_THROTTLE_LEVER = 128;            // engine 1 throttle lever, 0 to 16384 (below 0: reverse)
inline constexpr MODULE_VAR_ID ENGINE2_THROTTLE_LEVER = 163;            // engine 2 throttle lever, 0 to 16384 (below 0: reverse)
inline constexpr MODULE_VAR_ID TOKEN_275 = 275;                         // refreshed only
inline constexpr MODULE_VAR_ID FUEL_TANK_RIGHT = 303;                   // tank quantity shown low right, gallons
inline constexpr MODULE_VAR_ID FUEL_TANK_LEFT = 304;                    // tank quantity shown low left, gallons
inline constexpr MODULE_VAR_ID FUEL_TANK_MIDDLE = 305;                  // tank quantity shown high in the middle, gallons
inline constexpr MODULE_VAR_ID BRAKE_APPLICATION = 322;                 // wheel brake application (above 10: braking)
inline constexpr MODULE_VAR_ID PARKING_BRAKE = 323;                     // parking-brake position (above 100: set)
inline constexpr MODULE_VAR_ID SPOILER_LEVER = 325;                     // spoiler lever, 0 to 16384
inline constexpr MODULE_VAR_ID LEFT_SPOILER = 326;                      // left spoiler position, 0 to 16384
inline constexpr MODULE_VAR_ID RIGHT_SPOILER = 327;                     // right spoiler position, 0 to 16384 (273 per degree)
inline constexpr MODULE_VAR_ID FLAP_HANDLE = 328;                       // flap handle, 409.6 per degree (40 degrees at 16384)
inline constexpr MODULE_VAR_ID TOKEN_329 = 329;                         // refreshed only
inline constexpr MODULE_VAR_ID NOSE_GEAR_POSITION = 332;                // nose gear, 0 up to 16384 down
inline constexpr MODULE_VAR_ID LEFT_GEAR_POSITION = 333;                // left gear, 0 up to 16384 down
inline constexpr MODULE_VAR_ID RIGHT_GEAR_POSITION = 334;               // right gear, 0 up to 16384 down
inline constexpr MODULE_VAR_ID TOKEN_350 = 350;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_352 = 352;                         // refreshed only
inline constexpr MODULE_VAR_ID VACUUM_CONDITION = 378;                  // vacuum system: 1 faulty
inline constexpr MODULE_VAR_ID ELECTRICAL_CONDITION = 382;              // a two-valued electrical condition: 1 low volts
inline constexpr MODULE_VAR_ID VERTICAL_SPEED = 556;                    // vertical speed, feet per second, climb positive
inline constexpr MODULE_VAR_ID ENGINE1_OIL_TEMPERATURE = 561;           // engine 1 oil temperature, degrees Rankine
inline constexpr MODULE_VAR_ID ENGINE1_OIL_PRESSURE = 562;              // engine 1 oil pressure, pounds per square foot
inline constexpr MODULE_VAR_ID ENGINE1_STARTER = 563;                   // engine 1 starter: 1 running
inline constexpr MODULE_VAR_ID ENGINE1_FAILURE = 564;                   // engine 1 failed: 1
inline constexpr MODULE_VAR_ID ENGINE1_GENERATOR = 566;                 // engine 1 generator: 0 off
inline constexpr MODULE_VAR_ID ENGINE1_EGT = 567;                       // engine 1 exhaust gas temperature, degrees Rankine
inline constexpr MODULE_VAR_ID ENGINE2_OIL_TEMPERATURE = 571;           // engine 2 oil temperature, degrees Rankine
inline constexpr MODULE_VAR_ID ENGINE2_OIL_PRESSURE = 572;              // engine 2 oil pressure, pounds per square foot
inline constexpr MODULE_VAR_ID ENGINE2_STARTER = 573;                   // engine 2 starter: 1 running
inline constexpr MODULE_VAR_ID ENGINE2_FAILURE = 574;                   // engine 2 failed: 1
inline constexpr MODULE_VAR_ID ENGINE2_GENERATOR = 576;                 // engine 2 generator: 0 off
inline constexpr MODULE_VAR_ID ENGINE2_EGT = 577;                       // engine 2 exhaust gas temperature, degrees Rankine
inline constexpr MODULE_VAR_ID HEIGHT_ABOVE_GROUND = 614;               // height above the ground, metres
inline constexpr MODULE_VAR_ID TOKEN_624 = 624;                         // refreshed only
inline constexpr MODULE_VAR_ID ENGINE1_N1 = 626;                        // engine 1 N1, percent
inline constexpr MODULE_VAR_ID ENGINE1_N2 = 627;                        // engine 1 N2, percent
inline constexpr MODULE_VAR_ID ENGINE1_ITT = 631;                       // engine 1 interturbine temperature, degrees Rankine
inline constexpr MODULE_VAR_ID TOKEN_632 = 632;                         // refreshed only
inline constexpr MODULE_VAR_ID ENGINE1_FUEL_FLOW = 638;                 // engine 1 fuel flow, pounds per hour
inline constexpr MODULE_VAR_ID ENGINE1_REVERSER = 641;                  // engine 1 thrust reverser position (above 0.01: out)
inline constexpr MODULE_VAR_ID TOKEN_642 = 642;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_643 = 643;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_644 = 644;                         // refreshed only
inline constexpr MODULE_VAR_ID ENGINE2_N1 = 645;                        // engine 2 N1, percent
inline constexpr MODULE_VAR_ID ENGINE2_N2 = 646;                        // engine 2 N2, percent
inline constexpr MODULE_VAR_ID ENGINE2_ITT = 650;                       // engine 2 interturbine temperature, degrees Rankine
inline constexpr MODULE_VAR_ID ENGINE2_FUEL_FLOW = 657;                 // engine 2 fuel flow, pounds per hour
inline constexpr MODULE_VAR_ID ENGINE2_REVERSER = 660;                  // engine 2 thrust reverser position (above 0.01: out)
inline constexpr MODULE_VAR_ID ENGINE1_HYDRAULIC_PRESSURE = 732;        // engine 1 hydraulic pressure, pounds per square foot
inline constexpr MODULE_VAR_ID ENGINE2_HYDRAULIC_PRESSURE = 734;        // engine 2 hydraulic pressure, pounds per square foot
inline constexpr MODULE_VAR_ID TOKEN_750 = 750;                         // refreshed only
inline constexpr MODULE_VAR_ID ELECTRICAL_LOAD = 751;                   // electrical load (battery current), amperes, signed
inline constexpr MODULE_VAR_ID BATTERY_VOLTAGE = 752;                   // battery voltage, volts
inline constexpr MODULE_VAR_ID ENGINE1_GENERATOR_VOLTAGE = 761;         // engine 1 generator voltage, volts
inline constexpr MODULE_VAR_ID ENGINE1_GENERATOR_CURRENT = 762;         // engine 1 generator current, amperes
inline constexpr MODULE_VAR_ID ENGINE2_GENERATOR_VOLTAGE = 763;         // engine 2 generator voltage, volts
inline constexpr MODULE_VAR_ID ENGINE2_GENERATOR_CURRENT = 764;         // engine 2 generator current, amperes
inline constexpr MODULE_VAR_ID PANEL_POWER = 769;                       // panel power: 1.0 powered, 0.0 dark
inline constexpr MODULE_VAR_ID TOKEN_780 = 780;                         // refreshed only
inline constexpr MODULE_VAR_ID ELEVATOR_TRIM = 783;                     // elevator trim, radians
inline constexpr MODULE_VAR_ID AILERON_TRIM = 785;                      // aileron trim, radians
inline constexpr MODULE_VAR_ID RUDDER_TRIM = 787;                       // rudder trim, radians
inline constexpr MODULE_VAR_ID FUEL_ON_BOARD = 791;                     // total fuel on board, pounds
inline constexpr MODULE_VAR_ID FLIGHT_DIRECTOR_ACTIVE = 792;            // flight director: 1 on
inline constexpr MODULE_VAR_ID TOKEN_800 = 800;                         // refreshed only
inline constexpr MODULE_VAR_ID TOKEN_817 = 817;                         // refreshed only
inline constexpr MODULE_VAR_ID HYDRAULIC_CONDITION = 824;               // a hydraulic value (below 0.8: low)
inline constexpr MODULE_VAR_ID GROUND_SPEED = 832;                      // ground speed, metres per second
inline constexpr MODULE_VAR_ID VOR1_INPUT = 848;                        // VOR 1 source: 0 NAV, 1 GPS
inline constexpr MODULE_VAR_ID SELECTED_COURSE = 854;                   // selected course, degrees
inline constexpr MODULE_VAR_ID DOOR_OPEN = 868;                         // cabin door: 1 open
inline constexpr MODULE_VAR_ID ENGINE1_FIRE = 887;                      // engine 1 fire: 1
inline constexpr MODULE_VAR_ID ENGINE2_FIRE = 888;                      // engine 2 fire: 1
inline constexpr MODULE_VAR_ID TOKEN_903 = 903;                         // refreshed only; at 1 it lights the annunciator's spare caption
inline constexpr MODULE_VAR_ID FLAP_ANGLE = 907;                        // flap angle, degrees
