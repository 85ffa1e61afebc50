// Bitmap resource ids of Torvane_Altimeter. A moving image's strip is N and
// its window N + 1; the vertical-speed scale is an icon of two images.
#pragma once

inline constexpr unsigned BMP_ALTITUDE_TAPE = 0x100;     // 75 x 18342; window 114 x 310
inline constexpr unsigned BMP_GROUND_BAR = 0x1200;       // 75 x 474; window 75 x 236
inline constexpr unsigned BMP_ALTITUDE_MARKER = 0x1400;  // 21 x 474; window 21 x 236
inline constexpr unsigned BMP_VS_SCALE = 0x1600;         // 32 x 275; then a blank 3 x 3 image
inline constexpr unsigned BMP_CLIMB_BAR = 0x1800;        // 6 x 220; window 6 x 110
inline constexpr unsigned BMP_DESCENT_BAR = 0x2000;      // 6 x 220; window 6 x 110
inline constexpr unsigned BMP_VS_MARKER = 0x2200;        // 21 x 8
inline constexpr unsigned BMP_FACE = 0x2500;             // 178 x 330
