// The annunciator's bitmaps. The captions are strings the host draws, so the
// base only gives the gauge its size and shows nothing; the power plate's
// second image is an opaque near-black sheet that blanks the whole field.
#include "art/draw.h"
#include "art/module_art.h"
#include "gauges/Mirelda_Annunciator/bitmaps.h"

namespace {

constexpr int width = 630;
constexpr int height = 186;

void nothing(art::Canvas&) {}

void dark_plate(art::Canvas& c) { art::fill_rect(c, {0, 0, width, height}, art::Rgb{5, 5, 5}); }

constexpr art::Bitmap bitmaps[] = {
    {BMP_PLATE, 4, 3, art::Depth::Palette8, nothing},
    {BMP_PLATE + 1, width, height, art::Depth::Palette8, dark_plate},
    {BMP_BASE, width, height, art::Depth::Palette8, nothing},
};

}  // namespace

extern const art::ModuleArt module_art{"Mirelda_Annunciator", bitmaps};
