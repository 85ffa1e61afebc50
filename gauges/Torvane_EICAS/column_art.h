// Art both engine displays carry: bar strips and windows, pointers, gear
// icons, and the spoiler and flap scales of the right-hand column, with the
// colours and lettering the whole display shares.
#pragma once

#include "art/canvas.h"
#include "art/image.h"
#include "art/text.h"

namespace eicas_art {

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

}  // namespace eicas_art
