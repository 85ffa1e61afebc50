// Reduces a true-colour image to the 8-bit palette the bitmaps are stored in.
#pragma once

#include "art/image.h"

namespace art {

// At most 256 colours, deterministic, and safe for transparency:
// - an image of at most 256 distinct colours comes out exact;
// - pure black stays pure black, and no other colour ever becomes pure black,
//   so quantizing neither opens nor closes a hole in the art;
// - likewise see_through (1, 1, 1) stays exact and no other colour ever
//   becomes it, so a window shows the strip exactly where it was drawn to;
// - otherwise the palette is found by median cut over the colours weighted by
//   their pixel counts, and each pixel takes the nearest palette colour. Dark
//   colours (no channel above 15) are cut apart from the rest first, so that
//   a near-black stays near-black however few pixels it has; a colour that
//   holds half the pixels of its box keeps its exact value, so flat areas
//   such as a near-black face stay as drawn.
PaletteImage quantize(const Image& image);

}  // namespace art
