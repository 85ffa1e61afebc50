// Bitmap resource ids of Torvane_Autopilot. Every caption is an icon of two
// images: N shows it unlit (grey), N + 1 lit (green).
#pragma once

inline constexpr unsigned BMP_FACE = 0x4800;          // the panel face, 770 x 169

inline constexpr unsigned BMP_MCH = 0x1500;           // captions, 62 x 42 each
inline constexpr unsigned BMP_IAS = 0x1800;
inline constexpr unsigned BMP_ALT = 0x2000;
inline constexpr unsigned BMP_HDG = 0x2300;
inline constexpr unsigned BMP_FD = 0x2400;
inline constexpr unsigned BMP_APR = 0x2800;
inline constexpr unsigned BMP_LVL = 0x3000;
inline constexpr unsigned BMP_AP = 0x3200;
inline constexpr unsigned BMP_BC = 0x3300;
inline constexpr unsigned BMP_NAV = 0x3400;
inline constexpr unsigned BMP_YD = 0x3500;
inline constexpr unsigned BMP_OFF = 0x3900;
inline constexpr unsigned BMP_VERT_SPEED = 0x4300;    // 63 x 42; it never lights, so both images are unlit
