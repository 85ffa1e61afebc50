// Bitmap resource ids of Torvane_Airspeed. A moving image's strip is N and
// its window N + 1; the readout frame is an icon of two images.
#pragma once

inline constexpr unsigned BMP_FACE = 0x100;           // the black face, 101 x 330
inline constexpr unsigned BMP_READOUT_FRAME = 0x1200; // 97 x 310; + 1: a blank 3 x 4 shown unpowered
inline constexpr unsigned BMP_TAPE = 0x1400;          // 66 x 7151, window 66 x 310
inline constexpr unsigned BMP_OVERSPEED = 0x1600;     // 66 x 474, window 66 x 236
inline constexpr unsigned BMP_SPEED_MARKER = 0x1800;  // 21 x 474, window 21 x 236
