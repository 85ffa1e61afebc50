// Torvane_MiniEICAS: the Torvane's narrow secondary engine display, 159 x 338.
// It repeats the right-hand column of Torvane_EICAS (spoilers, flaps, the
// elevator trim and the gear) with the callbacks both displays share
// (gauges/EngineDisplay/), run over this module's own refresh table and
// state. Everything but the background goes dark without panel power; no
// click areas, no key events.
#include <iterator>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/EngineDisplay/engine_display.h"
#include "gauges/Torvane_MiniEICAS/bitmaps.h"

using namespace engine_display;

namespace {

// ---------------------------------------------------------------------------
// Variable refresh table: the entries both engine displays refresh, in the
// same order, and none of its own. Only power, spoilers, flaps, elevator trim
// and gear are read here.

engine_display::Refresh<> refresh;
static_assert(decltype(refresh)::size == 53);

}  // namespace

// The shared callbacks read their inputs from it.
constinit const std::span<MODULE_VAR> engine_display::refresh_table = refresh.all();

namespace {

// ---------------------------------------------------------------------------
// Callbacks (the others are the shared ones)

// This overlay's images are the other way round from the EICAS's: image 0 is
// the unpowered 6 x 6 black square, image 1 the scales.
FLOAT64 FSAPI overlay(PELEMENT_ICON element) {
    frame::bright_only(element);
    return frame::powered() ? 1 : 0;
}

constexpr auto spoiler_flaps_caption = frame::caption<91>("SPOILER  FLAPS");
constexpr auto trim_caption = frame::caption<137>("TRIM");
constexpr auto elevator_caption = frame::caption<161>("ELEV.\xB0");  // 0xB0: the degree sign
constexpr auto gear_caption = frame::caption<108>("GEAR");

// ---------------------------------------------------------------------------
// Element chain, in draw order. The spoiler and flap block sits 495 pixels
// left of the EICAS's, the elevator trim 3 higher, the gear 70 higher.

constexpr SINT32 right_edge = 161;  // every string box ends here

constexpr ELEMENT_STRING value_at(PIXPOINT at, PSTRING_UPDATE_CALLBACK update, SINT32 weight = 400) {
    return value_text(at, right_edge, update, weight);
}
constexpr ELEMENT_STRING caption_at(PIXPOINT at, PSTRING_UPDATE_CALLBACK update) {
    return caption_text(at, right_edge, update);
}

ELEMENT_STATIC_IMAGE background = frame::static_image(BMP_BACKGROUND, {0, 0});
ELEMENT_ICON scales = frame::icon(BMP_OVERLAY, {0, 0}, 2, 0, overlay);
ELEMENT_STRING spoiler_readout_text = value_at({33, 25}, readout<spoiler_readout>);
ELEMENT_SLIDER spoiler_pointer_left = frame::slider(
    BMP_SPOILER_POINTER_LEFT, {2, 123}, {.update = fixed_x},
    {.scale = spoiler_pointer_scale, .update = bar<spoiler_lever_pointer>});
ELEMENT_MOVING_IMAGE left_spoiler_strip = frame::moving_image(
    BMP_LEFT_SPOILER_BAR, {17, 56}, {.update = fixed_x}, {.min = 0, .max = 16384, .update = bar<left_spoiler_bar>});
ELEMENT_SLIDER spoiler_pointer_right = frame::slider(
    BMP_SPOILER_POINTER_RIGHT, {76, 123}, {.update = fixed_x},
    {.scale = spoiler_pointer_scale, .update = bar<spoiler_lever_pointer>});
ELEMENT_MOVING_IMAGE right_spoiler_strip = frame::moving_image(
    BMP_RIGHT_SPOILER_BAR, {68, 56}, {.update = fixed_x}, {.min = 9, .max = 16384, .update = bar<right_spoiler_bar>});
ELEMENT_STRING flap_readout_text = value_at({112, 25}, readout<flap_readout>);
ELEMENT_SLIDER flap_pointer = frame::slider(BMP_FLAP_POINTER, {99, 50}, {.update = flap_pointer_x},
                                            {.scale = flap_pointer_scale, .update = flap_pointer_y});
ELEMENT_MOVING_IMAGE flap_strip = frame::moving_image(BMP_FLAP_BAR, {113, 56}, {.update = fixed_x},
                                                      {.min = 40, .max = 0, .update = bar<flap_bar>});
ELEMENT_STRING elevator_trim_plus_readout = value_at({95, 171}, readout<elevator_trim_plus>, 100);
ELEMENT_STRING elevator_trim_minus_readout = value_at({97, 171}, readout<elevator_trim_minus>);
ELEMENT_ICON left_gear_icon = frame::icon(BMP_LEFT_GEAR, {2, 271}, 3, 0, gear<LEFT_GEAR_POSITION>);
ELEMENT_ICON nose_gear_icon = frame::icon(BMP_NOSE_GEAR, {43, 237}, 3, 0, gear<NOSE_GEAR_POSITION>);
ELEMENT_ICON right_gear_icon = frame::icon(BMP_RIGHT_GEAR, {85, 271}, 3, 0, gear<RIGHT_GEAR_POSITION>);
ELEMENT_STRING spoiler_flaps_label = caption_at({2, 0}, label<spoiler_flaps_caption>);
ELEMENT_STRING trim_label = caption_at({56, 147}, label<trim_caption>);
ELEMENT_STRING elevator_label = caption_at({2, 173}, label<elevator_caption>);
ELEMENT_STRING gear_label = caption_at({54, 204}, label<gear_caption>);

PELEMENT_HEADER const chain[] = {
    &background.header,
    &scales.header,
    &spoiler_readout_text.header,
    &spoiler_pointer_left.header,
    &left_spoiler_strip.header,
    &spoiler_pointer_right.header,
    &right_spoiler_strip.header,
    &flap_readout_text.header,
    &flap_pointer.header,
    &flap_strip.header,
    &elevator_trim_plus_readout.header,
    &elevator_trim_minus_readout.header,
    &left_gear_icon.header,
    &nose_gear_icon.header,
    &right_gear_icon.header,
    &spoiler_flaps_label.header,
    &trim_label.header,
    &elevator_label.header,
    &gear_label.header,
};
static_assert(std::size(chain) == 19);

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Torvane_MiniEICAS",
    .chain = chain,
    .mouse = engine_display::mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::EqualsOne, &refresh.get<PANEL_POWER>(), &power_flag},
    .first_draw_reset = engine_display::first_draw_reset,
};
