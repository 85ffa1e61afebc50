// Bitmap resource ids of Ulmira_ThrottlePanel. Icons use N, N + 1, ... for
// their images; sliders use their one bitmap.
#pragma once

inline constexpr unsigned BMP_FACE = 0x2200;           // the pedestal face, 320 x 420

inline constexpr unsigned BMP_PARKING_BRAKE = 0x2000;  // 91 x 65: released, pulled
inline constexpr unsigned BMP_THROTTLE_LEFT = 0x1200;  // 83 x 97: the left throttle knob
inline constexpr unsigned BMP_THROTTLE_RIGHT = 0x1300; // 83 x 97: the right throttle knob
inline constexpr unsigned BMP_SPOILER_KNOB = 0x2300;   // 56 x 56
inline constexpr unsigned BMP_FLAP_KNOB = 0x2400;      // 44 x 26
inline constexpr unsigned BMP_GEAR_LEVER = 0x1600;     // 27 x 65: up, down
inline constexpr unsigned BMP_AILERON_TRIM = 0x1800;   // 62 x 41: centre, left, right
inline constexpr unsigned BMP_RUDDER_TRIM = 0x1900;    // 65 x 65: centre, left, right
inline constexpr unsigned BMP_ELEVATOR_TRIM = 0x2100;  // 34 x 44: centre, pushed down, pushed up
