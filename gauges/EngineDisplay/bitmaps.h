// Bitmap resource ids both engine displays carry, drawn alike (column_art.h).
// An icon's images follow its first id. Each display's own ids are in its
// folder's bitmaps.h.
#pragma once

inline constexpr unsigned BMP_FLAP_POINTER = 0x3200;           // 14 x 13, pointing right
inline constexpr unsigned BMP_SPOILER_POINTER_LEFT = 0x3400;   // pointing right, at the left bar
inline constexpr unsigned BMP_SPOILER_POINTER_RIGHT = 0x3500;  // pointing left, at the right bar
inline constexpr unsigned BMP_NOSE_GEAR = 0x6400;              // 67 x 27: DOWN, TRNST, UP
inline constexpr unsigned BMP_LEFT_GEAR = 0x6500;
inline constexpr unsigned BMP_RIGHT_GEAR = 0x6600;
