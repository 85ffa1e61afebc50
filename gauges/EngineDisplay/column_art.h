// Art both engine displays carry: bar strips and windows, pointers, gear
// icons, and the spoiler and flap scales of the right-hand column, with the
// colours and lettering the whole display shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "art/canvas.h"
#include "art/image.h"
#include "art/module_art.h"
#include "art/text.h"
#include "gauges/EngineDisplay/bitmaps.h"

namespace engine_display_art {

inline constexpr art::Rgb white{240, 240, 240};
inline constexpr art::Rgb green{0, 214, 64};
inline constexpr art::Rgb amber{250, 196, 0};
inline constexpr art::Rgb red{236, 32, 24};
inline constexpr art::Rgb scale_grey{150, 156, 166};  // brackets and frames round the bars
inline constexpr art::Rgb dark{0, 0, 1};              // the unlit part of a bar: opaque, looks black

// Scale numerals.
inline const art::Font numerals{"DejaVu Sans Condensed", 11};

// Bars. A bar shows its strip's upper half at the range's minimum and its
// lower half at the maximum, so a white lower half rises from the bottom of
// the window as the value grows; the flap strip is the other way up.
void bar_strip(art::Canvas& c);       // dark upper half, white lower half
void flap_strip(art::Canvas& c);      // white upper half, dark lower half
void bar_window(art::Canvas& c);      // uniform (1, 1, 1): the strip shows everywhere

void pointer_right(art::Canvas& c);   // 14 x 13, tip at the right edge's middle
void pointer_left(art::Canvas& c);    // tip at the left edge's middle

void gear_down(art::Canvas& c);       // 67 x 27
void gear_transit(art::Canvas& c);
void gear_up(art::Canvas& c);

// The spoiler scale between the two spoiler bars and the flap scale right of
// the flap bar, drawn where the EICAS has them, moved `dx` pixels across.
void column_scales(art::Canvas& c, double dx);

// Pixel rows the bars of the column show through: the windows are 74 rows
// from y = 56. A pointer's middle row is the window's top row at one end of
// its travel and the bottom row at the other, so scale marks sit on rows.
inline constexpr double bar_top_row = 56.5;      // centre of the window's top row
inline constexpr double bar_bottom_row = 129.5;  // centre of its bottom row

// ---------------------------------------------------------------------------
// Bitmap rows

// The right-hand column's bitmaps: the spoiler and flap bars under the
// display's own ids, then the pointers and gear legends under the ids both
// displays share.
struct ColumnBars {
    std::uint32_t left_spoiler;
    std::uint32_t right_spoiler;
    std::uint32_t flap;
};
inline constexpr std::size_t column_rows = 18;

constexpr std::array<art::Bitmap, column_rows> column_bitmaps(ColumnBars bars) {
    using art::Depth;
    return {{
        {bars.left_spoiler, 8, 148, Depth::Palette8, bar_strip},
        {bars.left_spoiler + 1, 8, 74, Depth::Palette8, bar_window},
        {bars.right_spoiler, 8, 148, Depth::Palette8, bar_strip},
        {bars.right_spoiler + 1, 8, 74, Depth::Palette8, bar_window},
        {bars.flap, 8, 148, Depth::Palette8, flap_strip},
        {bars.flap + 1, 8, 74, Depth::Palette8, bar_window},
        {BMP_FLAP_POINTER, 14, 13, Depth::Palette8, pointer_right},
        {BMP_SPOILER_POINTER_LEFT, 14, 13, Depth::Palette8, pointer_right},
        {BMP_SPOILER_POINTER_RIGHT, 14, 13, Depth::Palette8, pointer_left},
        {BMP_NOSE_GEAR, 67, 27, Depth::Palette8, gear_down},
        {BMP_NOSE_GEAR + 1, 67, 27, Depth::Palette8, gear_transit},
        {BMP_NOSE_GEAR + 2, 67, 27, Depth::Palette8, gear_up},
        {BMP_LEFT_GEAR, 67, 27, Depth::Palette8, gear_down},
        {BMP_LEFT_GEAR + 1, 67, 27, Depth::Palette8, gear_transit},
        {BMP_LEFT_GEAR + 2, 67, 27, Depth::Palette8, gear_up},
        {BMP_RIGHT_GEAR, 67, 27, Depth::Palette8, gear_down},
        {BMP_RIGHT_GEAR + 1, 67, 27, Depth::Palette8, gear_transit},
        {BMP_RIGHT_GEAR + 2, 67, 27, Depth::Palette8, gear_up},
    }};
}

// A display's whole bitmap table: its own rows, then the column's.
template <std::size_t N>
constexpr std::array<art::Bitmap, N + column_rows> with_column(const art::Bitmap (&own)[N], ColumnBars bars) {
    std::array<art::Bitmap, N + column_rows> all{};
    const std::array<art::Bitmap, column_rows> column = column_bitmaps(bars);
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    for (std::size_t i = 0; i < column_rows; ++i) all[N + i] = column[i];
    return all;
}

}  // namespace engine_display_art
