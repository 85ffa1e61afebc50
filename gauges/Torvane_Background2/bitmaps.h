// Bitmap resource ids of Torvane_Background2.
#pragma once

inline constexpr unsigned BMP_PLATE = 0x1500;  // the bezel plate, 342 x 345
