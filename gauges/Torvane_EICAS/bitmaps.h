// Bitmap resource ids of Torvane_EICAS. A moving image's window is its strip's
// id + 1; an icon's images follow its first id. The pointers and gear legends
// have the ids both engine displays share.
#pragma once

#include "gauges/EngineDisplay/bitmaps.h"

inline constexpr unsigned BMP_BACKGROUND = 0x3800;      // 660 x 484, all transparent
inline constexpr unsigned BMP_OVERLAY = 0x4900;         // 660 x 484 scales; + 1: the unpowered 6 x 6 square
inline constexpr unsigned BMP_N1_NEEDLE_1 = 0x6100;     // 62 x 11, turning about (5, 5)
inline constexpr unsigned BMP_N1_NEEDLE_2 = 0x1400;
inline constexpr unsigned BMP_THROTTLE_MARKER_1 = 0x1600;  // 74 x 11
inline constexpr unsigned BMP_THROTTLE_MARKER_2 = 0x1700;
inline constexpr unsigned BMP_ITT_NEEDLE_1 = 0x1800;    // 62 x 11
inline constexpr unsigned BMP_ITT_NEEDLE_2 = 0x1900;
inline constexpr unsigned BMP_FUEL_FLOW_BAR_1 = 0x4200;   // 8 x 148 strip, 8 x 74 window
inline constexpr unsigned BMP_FUEL_FLOW_BAR_2 = 0x2800;
inline constexpr unsigned BMP_LEFT_SPOILER_BAR = 0x1200;
inline constexpr unsigned BMP_RIGHT_SPOILER_BAR = 0x2600;
inline constexpr unsigned BMP_FLAP_BAR = 0x2400;          // white above, dark below
inline constexpr unsigned BMP_TANK_BAR_LEFT = 0x3600;     // 8 x 220 strip, 8 x 110 window
inline constexpr unsigned BMP_TANK_BAR_MIDDLE = 0x2000;
inline constexpr unsigned BMP_TANK_BAR_RIGHT = 0x2200;
