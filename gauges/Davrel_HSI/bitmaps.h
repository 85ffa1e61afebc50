// Bitmap resource ids of Davrel_HSI. Needle pictures point along their x axis
// (the needle's zero direction), so the compass rose is drawn with N to the
// right; everything turns about the gauge point (286, 166).
#pragma once

inline constexpr unsigned BMP_VOR_DEVIATION_BAR = 0x100;  // 416 x 416 texture; 0x101 its 430 x 310 window
inline constexpr unsigned BMP_GPS_DEVIATION_BAR = 0x1200; // the same texture; 0x1201 the same window
inline constexpr unsigned BMP_HEADING_MARKER = 0x1400;    // 138 x 45, pivot (0, 22)
inline constexpr unsigned BMP_LUBBER_MARKS = 0x1800;      // 289 x 282; 0x1801 a 4 x 4 blank
inline constexpr unsigned BMP_MARKER_LIGHTS = 0x2800;     // 97 x 39: dark, then O, M and I lit (0x2801 to 0x2803)
inline constexpr unsigned BMP_BACKGROUND = 0x3200;        // 430 x 310, all transparent
inline constexpr unsigned BMP_COMPASS_CARD = 0x3300;      // 238 x 236, pivot (118, 116)
inline constexpr unsigned BMP_ADF_POINTER = 0x3400;       // 232 x 25, pivot (115, 12): yellow double line
inline constexpr unsigned BMP_GPS_TRACK_POINTER = 0x3500; // the same picture
inline constexpr unsigned BMP_VOR2_POINTER = 0x3600;      // 222 x 27, pivot (110, 13): blue single line
inline constexpr unsigned BMP_COURSE_POINTER = 0x3700;    // 146 x 125, pivot (72, 62): green arrow and deviation dots

// The sizes and pivots that the art and the element chain share.
inline constexpr int kWindowWidth = 430, kWindowHeight = 310;
inline constexpr int kTextureSize = 416;
inline constexpr double kDiscCentreX = 285.5, kDiscCentreY = 164.5, kDiscRadius = 69;
