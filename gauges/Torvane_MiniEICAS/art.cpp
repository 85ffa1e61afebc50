// The art of Torvane_MiniEICAS: a transparent background, the overlay with
// the spoiler and flap scales of the EICAS's right-hand column moved 495 pixels
// left, and the strips, pointers and gear legends both displays share.
#include "art/draw.h"
#include "art/module_art.h"
#include "gauges/Torvane_EICAS/column_art.h"
#include "gauges/Torvane_MiniEICAS/bitmaps.h"

namespace {

using namespace eicas_art;

void transparent(art::Canvas&) {}
void overlay(art::Canvas& c) { column_scales(c, -495); }

const art::Bitmap bitmaps[] = {
    {BMP_BACKGROUND, 159, 338, art::Depth::Palette8, transparent},
    {BMP_OVERLAY, 6, 6, art::Depth::Palette8, transparent},
    {BMP_OVERLAY + 1, 159, 338, art::Depth::Palette8, overlay},
    {BMP_LEFT_SPOILER_BAR, 8, 148, art::Depth::Palette8, bar_strip},
    {BMP_LEFT_SPOILER_BAR + 1, 8, 74, art::Depth::Palette8, bar_window},
    {BMP_RIGHT_SPOILER_BAR, 8, 148, art::Depth::Palette8, bar_strip},
    {BMP_RIGHT_SPOILER_BAR + 1, 8, 74, art::Depth::Palette8, bar_window},
    {BMP_FLAP_BAR, 8, 148, art::Depth::Palette8, flap_strip},
    {BMP_FLAP_BAR + 1, 8, 74, art::Depth::Palette8, bar_window},
    {BMP_FLAP_POINTER, 14, 13, art::Depth::Palette8, pointer_right},
    {BMP_SPOILER_POINTER_LEFT, 14, 13, art::Depth::Palette8, pointer_right},
    {BMP_SPOILER_POINTER_RIGHT, 14, 13, art::Depth::Palette8, pointer_left},
    {BMP_NOSE_GEAR, 67, 27, art::Depth::Palette8, gear_down},
    {BMP_NOSE_GEAR + 1, 67, 27, art::Depth::Palette8, gear_transit},
    {BMP_NOSE_GEAR + 2, 67, 27, art::Depth::Palette8, gear_up},
    {BMP_LEFT_GEAR, 67, 27, art::Depth::Palette8, gear_down},
    {BMP_LEFT_GEAR + 1, 67, 27, art::Depth::Palette8, gear_transit},
    {BMP_LEFT_GEAR + 2, 67, 27, art::Depth::Palette8, gear_up},
    {BMP_RIGHT_GEAR, 67, 27, art::Depth::Palette8, gear_down},
    {BMP_RIGHT_GEAR + 1, 67, 27, art::Depth::Palette8, gear_transit},
    {BMP_RIGHT_GEAR + 2, 67, 27, art::Depth::Palette8, gear_up},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_MiniEICAS", bitmaps};
