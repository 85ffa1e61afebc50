// Bitmap resource ids of Mirelda_Annunciator. The captions are strings the
// host draws; the bitmaps only give the panel its size and its power plate.
#pragma once

inline constexpr unsigned BMP_BASE = 0x1400;   // 630 x 186, wholly transparent
inline constexpr unsigned BMP_PLATE = 0x1100;  // 4 x 3 transparent; then 630 x 186 opaque near-black
