// Bitmap resource ids of Davrel_Attitude. A sprite's window is its texture's
// id + 1, and an icon's blank image its scale's id + 1.
#pragma once

inline constexpr unsigned BMP_BACKGROUND = 0x100;          // 350 x 315, pure black: only the gauge's size
inline constexpr unsigned BMP_COMMAND_BARS = 0x1200;       // 186 x 345 texture; window 0x1201, 350 x 310
inline constexpr unsigned BMP_BALL = 0x1400;               // 28 x 28, the inclinometer ball
inline constexpr unsigned BMP_LATERAL_SCALE = 0x1500;      // 152 x 26; 0x1501 blank, 3 x 3
inline constexpr unsigned BMP_SPHERE = 0x1600;             // 499 x 1497 texture; window 0x1601, 350 x 333
inline constexpr unsigned BMP_BANK_POINTER = 0x2000;       // 127 x 24
inline constexpr unsigned BMP_GLIDESLOPE_SCALE = 0x2300;   // 26 x 152; 0x2301 blank, 3 x 3
inline constexpr unsigned BMP_GLIDESLOPE_DIAMOND = 0x2400; // 26 x 21
inline constexpr unsigned BMP_LOCALIZER_DIAMOND = 0x2500;  // 21 x 26
inline constexpr unsigned BMP_GPS_DIAMOND = 0x2600;        // 21 x 26
