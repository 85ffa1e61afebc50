// Bitmap resource ids of Torvane_BckupAirspeed.
#pragma once

inline constexpr unsigned BMP_BEZEL = 0x2300;        // the bezel, 342 x 345
inline constexpr unsigned BMP_DIAL = 0x1800;         // the dial, 342 x 342, 24-bit; + 1: a blank 10 x 11, never shown
inline constexpr unsigned BMP_RED_MARKER = 0x1700;   // 147 x 13, turning about (0, 6)
inline constexpr unsigned BMP_BLUE_MARKER = 0x1900;  // 147 x 13, turning about (0, 6)
inline constexpr unsigned BMP_POINTER = 0x2400;      // 136 x 31, turning about (5, 15)
