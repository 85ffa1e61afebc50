// Bitmap resource ids of Davrel_G_AOA_Wind.
#pragma once

inline constexpr unsigned BMP_BACKGROUND = 0x1300;   // 214 x 310, pure black: only the gauge's size
inline constexpr unsigned BMP_DIAL_FACES = 0x1500;   // 214 x 310, the three dials; 0x1501 blank, 4 x 3
inline constexpr unsigned BMP_WIND_ARROW = 0x1800;   // 111 x 15, green, pivot at its centre
inline constexpr unsigned BMP_AOA_NEEDLE = 0x1900;   // 59 x 11, yellow, pivot at its left end
inline constexpr unsigned BMP_G_NEEDLE = 0x2000;     // 59 x 11, white, pivot at its left end
