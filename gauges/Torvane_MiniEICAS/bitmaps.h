// Bitmap resource ids of Torvane_MiniEICAS. A moving image's window is its
// strip's id + 1; an icon's images follow its first id. The pointers and gear
// legends have the ids both engine displays share.
#pragma once

#include "gauges/EngineDisplay/bitmaps.h"

inline constexpr unsigned BMP_BACKGROUND = 0x1200;       // 159 x 338, all transparent
inline constexpr unsigned BMP_OVERLAY = 0x1300;          // the unpowered 6 x 6 square; + 1: the 159 x 338 scales
inline constexpr unsigned BMP_LEFT_SPOILER_BAR = 0x100;  // 8 x 148 strip, 8 x 74 window
inline constexpr unsigned BMP_RIGHT_SPOILER_BAR = 0x1700;
inline constexpr unsigned BMP_FLAP_BAR = 0x1400;         // white above, dark below
