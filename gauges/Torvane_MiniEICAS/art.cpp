// The art of Torvane_MiniEICAS: a transparent background, the overlay with
// the spoiler and flap scales of the EICAS's right-hand column moved 495 pixels
// left, and the column's strips, pointers and gear legends (column_art.h).
#include "art/draw.h"
#include "art/module_art.h"
#include "gauges/EngineDisplay/column_art.h"
#include "gauges/Torvane_MiniEICAS/bitmaps.h"

namespace {

using namespace engine_display_art;

void transparent(art::Canvas&) {}
void overlay(art::Canvas& c) { column_scales(c, -495); }

constexpr art::Bitmap own[] = {
    {BMP_BACKGROUND, 159, 338, art::Depth::Palette8, transparent},
    {BMP_OVERLAY, 6, 6, art::Depth::Palette8, transparent},
    {BMP_OVERLAY + 1, 159, 338, art::Depth::Palette8, overlay},
};
constexpr auto bitmaps = with_column(own, {BMP_LEFT_SPOILER_BAR, BMP_RIGHT_SPOILER_BAR, BMP_FLAP_BAR});

}  // namespace

extern const art::ModuleArt module_art{"Torvane_MiniEICAS", bitmaps};
