// Bitmap resource ids of Torvane_Utils. Each button legend is an icon of two
// 62 x 42 images: dark (pure black, so the face shows through) and lit green.
#pragma once

inline constexpr unsigned BMP_FACE = 0x2400;            // the panel face, 546 x 111
inline constexpr unsigned BMP_CAPTIONS = 0x2500;        // the backlit captions, 546 x 111; then a 3 x 2 blank
inline constexpr unsigned BMP_BRAKE_HELP_ON = 0x1300;   // dark, lit ON
inline constexpr unsigned BMP_NAV = 0x1400;             // lit NAV, dark: the other way round
inline constexpr unsigned BMP_GPS = 0x2000;             // dark, lit GPS
inline constexpr unsigned BMP_BARO_SET = 0x2100;        // dark, lit SET
inline constexpr unsigned BMP_CALLOUT_ON = 0x1900;      // dark, lit ON
inline constexpr unsigned BMP_ANNUN_TEST_CHK = 0x2200;  // dark, lit CHK
