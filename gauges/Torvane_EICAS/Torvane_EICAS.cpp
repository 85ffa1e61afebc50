// Torvane_EICAS: the engine-indicating display of the twin-engine Torvane, a
// dark 660 x 484 screen. N1 and ITT dials with their readouts at the top left,
// the engine table below them, fuel flow, endurance, range and tanks in the
// middle, spoilers, flaps, trims, gear and battery on the right. Engine 1 is
// always on the left. Everything but the background goes dark without panel
// power; it has no click areas (its mouse list is the shared tooltip) and
// sends nothing.
//
// The callbacks, state and refresh entries it shares with Torvane_MiniEICAS
// are in gauges/EngineDisplay/.
#include <cmath>
#include <iterator>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/EngineDisplay/engine_display.h"
#include "gauges/Torvane_EICAS/bitmaps.h"

using namespace engine_display;

namespace {

// ---------------------------------------------------------------------------
// Variable refresh table, in refresh order: the entries both engine displays
// refresh, then one of its own, refreshed only.

engine_display::Refresh<TOKEN_632> refresh;
// Pins the table size when compiling. Adding or dropping an entry, here or in the shared list,
// stops the build until this number is changed as well, so a change made for the other display
// cannot alter this one unnoticed.
static_assert(decltype(refresh)::size == 54);

}  // namespace

// The shared callbacks read their inputs from it.
constinit const std::span<MODULE_VAR> engine_display::refresh_table = refresh.all();

namespace {

// ---------------------------------------------------------------------------
// Callbacks

// a × b and a ÷ b, except that where both are zero, or one is zero and the
// other endless, the result is 0 rather than not a number: parked with the
// engines off (no fuel flow, no ground speed) a cockpit display reads zeros,
// never "-NAN". A not-a-number input still passes through.
double product(double a, double b) { return (a == 0 && std::isinf(b)) || (b == 0 && std::isinf(a)) ? 0 : a * b; }
// Only zero over zero is caught. Fuel on board with no flow, say 500 / 0, still gives infinity,
// which the readouts' upper limits and product() then deal with.
double quotient(double a, double b) { return a == 0 && b == 0 ? 0 : a / b; }

// Endurance: fuel on board over the total flow, in hours. The range rows use
// this quotient itself, not the limited endurance readout.
double endurance_hours() { return quotient(at<FUEL_ON_BOARD>(), at<ENGINE1_FUEL_FLOW>() + at<ENGINE2_FUEL_FLOW>()); }
// Metres per second times 3.6 gives km/h, and times the hours left gives kilometres: 200 m/s is
// 720 km/h, and with 2 hours of fuel the range is 1440 km. Standing still with fuel aboard and the
// engines off is zero times infinity, which product() turns into 0.
double range_km() { return product(3.6 * at<GROUND_SPEED>(), endurance_hours()); }
// Worked out afresh from the tokens with 0.5399568 nautical miles to the kilometre, so 1440 km
// reads as 00778. The limit on the kilometre readout does not carry over: this row can still climb
// when that one has stopped at 99999.
double range_nm() { return product(3.6 * at<GROUND_SPEED>() * 0.5399568, endurance_hours()); }

// Readouts: value, limits, format.
constexpr Readout n1_1_text{at<ENGINE1_N1>, {0, 110}, "%03.0f"};
// The digits stop at 110 although the N1 dial tables run to 120, so digits and needle need not
// agree at the top. The format pads to three digits: 7.6 gives 008.
constexpr Readout n1_2_text{at<ENGINE2_N1>, {0, 110}, "%03.0f"};
// The limit of 1100 lies above the end of the ITT dial tables, which is 1000. Three is only the
// least width, so 1050 prints with four digits.
constexpr Readout itt_1_text{celsius<ENGINE1_ITT>, {0, 1100}, "%03.0f"};
constexpr Readout itt_2_text{celsius<ENGINE2_ITT>, {0, 1100}, "%03.0f"};
constexpr Readout n2_1_text{at<ENGINE1_N2>, {0, 110}, "%03.0f"};
constexpr Readout n2_2_text{at<ENGINE2_N2>, {0, 110}, "%03.0f"};
// The limit of 999 keeps EGT at three digits; a displayed 999 therefore means 999 or more.
constexpr Readout egt_1_text{celsius<ENGINE1_EGT>, {0, 999}, "%03.0f"};
constexpr Readout egt_2_text{celsius<ENGINE2_EGT>, {0, 999}, "%03.0f"};
// Two digits are all this row has room for. Temperatures below zero read 00 and those above 99
// read 99.
constexpr Readout oil_temperature_1_text{celsius<ENGINE1_OIL_TEMPERATURE>, {0, 99}, "%02.0f"};
constexpr Readout oil_temperature_2_text{celsius<ENGINE2_OIL_TEMPERATURE>, {0, 99}, "%02.0f"};
constexpr Readout oil_pressure_1_text{psi<ENGINE1_OIL_PRESSURE>, {0, 99}, "%02.0f"};
constexpr Readout oil_pressure_2_text{psi<ENGINE2_OIL_PRESSURE>, {0, 99}, "%02.0f"};
// The width of four counts the decimal point, so 5.3 prints as 05.3 and 28 as 28.0. With no limits
// set, a value of 100 or more makes the text five characters long and a negative one keeps its
// sign.
constexpr Readout generator_voltage_1_text{at<ENGINE1_GENERATOR_VOLTAGE>, unlimited, "%04.1f"};
constexpr Readout generator_voltage_2_text{at<ENGINE2_GENERATOR_VOLTAGE>, unlimited, "%04.1f"};
constexpr Readout generator_current_1_text{at<ENGINE1_GENERATOR_CURRENT>, unlimited, "%04.1f"};
constexpr Readout generator_current_2_text{at<ENGINE2_GENERATOR_CURRENT>, unlimited, "%04.1f"};
// Padded with zeros to four digits, 950 giving 0950. A larger value widens the text, as nothing
// limits it.
constexpr Readout hydraulic_pressure_1_text{psi<ENGINE1_HYDRAULIC_PRESSURE>, unlimited, "%04.0f"};
constexpr Readout hydraulic_pressure_2_text{psi<ENGINE2_HYDRAULIC_PRESSURE>, unlimited, "%04.0f"};
// No zero in the format here: the padding is spaces, so 24.5 becomes a space and 24.5, unlike the
// zero-filled generator rows.
constexpr Readout battery_voltage_text{at<BATTERY_VOLTAGE>, unlimited, "%5.1f"};
constexpr Readout electrical_load_text{at<ELECTRICAL_LOAD>, unlimited, "%5.1f"};
// Twice the range of the flow bar. At 60000 the digits read 60000 while the bar already stands at
// its end of 50000.
constexpr Readout fuel_flow_1_text{at<ENGINE1_FUEL_FLOW>, {0, 99999}, "%05.0f"};
constexpr Readout fuel_flow_2_text{at<ENGINE2_FUEL_FLOW>, {0, 99999}, "%05.0f"};
// The decimals are hundredths of an hour, not minutes: two and a half hours read 02.50. The upper
// limit also catches the infinite quotient of fuel on board with no flow, which shows as 99.99.
constexpr Readout endurance_text{endurance_hours, {0, 99.99f}, "%05.2f"};
constexpr Readout range_km_text{range_km, {0, 99999}, "%05.0f"};
constexpr Readout range_nm_text{range_nm, {0, 99999}, "%05.0f"};
// The same 0 to 1500 as the tank bars, so here digits and bar reach their ends together.
constexpr Readout tank_left_text{at<FUEL_TANK_LEFT>, {0, 1500}, "%04.0f"};
constexpr Readout tank_middle_text{at<FUEL_TANK_MIDDLE>, {0, 1500}, "%04.0f"};
constexpr Readout tank_right_text{at<FUEL_TANK_RIGHT>, {0, 1500}, "%04.0f"};
// The plus sign is literal text in the format, so this readout suits only values at or above zero;
// the minus partner takes its sign from the number. Both come out five characters long: 2.5 gives
// +02.5 and -2.5 gives -02.5. Exactly zero belongs to the plus side, so the two conditions must
// stay complementary or both texts, or neither, would show.
constexpr Readout rudder_trim_plus{degrees_from_radians<RUDDER_TRIM>, trim_limits, "+%04.1f", Shown::at_or_above_zero};
constexpr Readout rudder_trim_minus{degrees_from_radians<RUDDER_TRIM>, trim_limits, "%05.1f", Shown::below_zero};
// Built like the rudder pair, but with limits of its own instead of trim_limits.
constexpr Readout aileron_trim_plus{degrees_from_radians<AILERON_TRIM>, aileron_trim_limits, "+%04.1f",
                                    Shown::at_or_above_zero};
constexpr Readout aileron_trim_minus{degrees_from_radians<AILERON_TRIM>, aileron_trim_limits, "%05.1f",
                                     Shown::below_zero};

// Bars: value and range of positions. The bars stop where their windows end;
// the readouts beside them go on.
constexpr Bar fuel_flow_1_bar{at<ENGINE1_FUEL_FLOW>, 0, 50000};
// The range given here is repeated as .min and .max on the strip that uses this bar.
constexpr Bar fuel_flow_2_bar{at<ENGINE2_FUEL_FLOW>, 0, 50000};
constexpr Bar tank_left_bar{at<FUEL_TANK_LEFT>, 0, 1500};
constexpr Bar tank_middle_bar{at<FUEL_TANK_MIDDLE>, 0, 1500};
constexpr Bar tank_right_bar{at<FUEL_TANK_RIGHT>, 0, 1500};

// Captions, each with the spaces that push its trailing number out of sight.
constexpr auto n1_caption = frame::caption<191>("N1");
constexpr auto itt_caption = frame::caption<165>("ITT");
constexpr auto n2_caption = frame::caption<183>("N2");
constexpr auto egt_caption = frame::caption<179>("EGT");
// The literal is split because a hex escape takes in every hex digit that follows it: written as
// one piece, the C would join the escape and make a value too large for a char.
constexpr auto oil_temperature_caption = frame::caption<176>("OIL \xB0" "C");  // 0xB0: the degree sign
constexpr auto oil_pressure_caption = frame::caption<165>("OIL PR");
constexpr auto generator_voltage_caption = frame::caption<164>("GEN VOLT");
constexpr auto generator_current_caption = frame::caption<123>("GEN AMPS");
constexpr auto hydraulic_pressure_caption = frame::caption<207>("HYDR. PR");
constexpr auto fuel_flow_caption = frame::caption<119>("FUEL PPH");
constexpr auto range_caption = frame::caption<161>("RANGE");
constexpr auto hours_caption = frame::caption<185>("HR");
constexpr auto km_caption = frame::caption<183>("KM");
constexpr auto nm_caption = frame::caption<139>("NM");
constexpr auto quantity_caption = frame::caption<139>("QUANT. GAL");
// One caption heads two columns, so the spaces between the words are part of the layout: they set
// FLAPS over the flap readout and bar.
constexpr auto spoiler_flaps_caption = frame::caption<90>("SPOILER  FLAPS");
constexpr auto trim_caption = frame::caption<77>("TRIM");
constexpr auto elevator_caption = frame::caption<83>("ELEV.\xB0");
constexpr auto rudder_caption = frame::caption<84>("RUDD.\xB0");
constexpr auto aileron_caption = frame::caption<89>("AILER.\xB0");
constexpr auto gear_caption = frame::caption<93>("GEAR");
constexpr auto battery_caption = frame::caption<85>("BATT V.");
constexpr auto load_caption = frame::caption<67>("LOAD A.");

// The overlay shows its art (image 0) while powered and a 6 x 6 black square
// (image 1) otherwise; it is never hidden.
FLOAT64 FSAPI overlay(PELEMENT_ICON element) {
    frame::bright_only(element);
    // The result is the number of the image to draw, so it must stay below the count of 2 that the
    // icon is declared with.
    return frame::powered() ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Element chain, in draw order

constexpr SINT32 right_edge = 662;  // every string box ends here

// The box width follows from the start: text at x 90 gets 572 pixels. Weight 400 is the normal
// weight, and a call passes another only where it must differ.
constexpr ELEMENT_STRING value_at(PIXPOINT at, PSTRING_UPDATE_CALLBACK update, SINT32 weight = 400) {
    return value_text(at, right_edge, update, weight);
}
// The shared right edge is where a caption's trailing number has to vanish. Moving a caption left
// widens its box, so the spaces in its text must be checked again; the N1 caption, from x 134, has
// 528 pixels to fill.
constexpr ELEMENT_STRING caption_at(PIXPOINT at, PSTRING_UPDATE_CALLBACK update) {
    return caption_text(at, right_edge, update);
}

// Dials: the value at which each needle points at a gauge pixel. Every
// needle bitmap turns about its own point (5, 5).
constexpr PIXPOINT needle_pivot{5, 5};
// The direction is that from the needle's position to the pixel. From (74, 77), the pixel (128,
// 101) lies 54 right and 24 down, about 24 degrees below the horizontal, and (74, 22) lies
// straight up. So zero points to the lower right and 120 to the top.
constexpr NONLINEARITY n1_1_dial[] = {{{128, 101}, 0}, {{74, 22}, 120}};
// The end pixel is one higher than in the first dial, yet it is still straight above the position
// (203, 77), so both dials point the same way at 120.
constexpr NONLINEARITY n1_2_dial[] = {{{257, 101}, 0}, {{203, 21}, 120}};
// Zero shares the N1 needle's zero pixel, but the full lever, 16384, points 34 left and 41 up from
// the position, some 40 degrees left of the top where N1 reads 120.
constexpr NONLINEARITY throttle_1_dial[] = {{{128, 101}, 0}, {{40, 36}, 16384}};
constexpr NONLINEARITY throttle_2_dial[] = {{{257, 101}, 0}, {{168, 36}, 16384}};
// Seen from (73, 216), zero lies 56 right and 26 down and 1000 straight up, nearly the same layout
// as the N1 dials.
constexpr NONLINEARITY itt_1_dial[] = {{{129, 242}, 0}, {{73, 164}, 1000}};
constexpr NONLINEARITY itt_2_dial[] = {{{257, 242}, 0}, {{202, 165}, 1000}};

ELEMENT_STATIC_IMAGE background = frame::static_image(BMP_BACKGROUND, {0, 0});
// Second in the chain, so the readouts, needles and strips that follow are drawn over its art.
ELEMENT_ICON scales = frame::icon(BMP_OVERLAY, {0, 0}, 2, 0, overlay);
// N1 and ITT dials.
ELEMENT_STRING n1_1_readout = value_at({90, 25}, readout<n1_1_text>);
ELEMENT_STRING n1_2_readout = value_at({218, 25}, readout<n1_2_text>);
// The bitmap's point (5, 5) is laid on the gauge pixel (74, 77). The dial table holds absolute
// gauge pixels, so moving the needle means moving both pixels of its table by the same amount.
ELEMENT_NEEDLE n1_1_needle = frame::needle(BMP_N1_NEEDLE_1, {74, 77}, needle_pivot, 0, needle<at<ENGINE1_N1>>, n1_1_dial);
ELEMENT_NEEDLE n1_2_needle = frame::needle(BMP_N1_NEEDLE_2, {203, 77}, needle_pivot, 0, needle<at<ENGINE2_N1>>, n1_2_dial);
// Turns about the same pixel as the N1 needle and comes after it in the chain, so it is drawn on
// top where the two cross.
ELEMENT_NEEDLE throttle_1_marker = frame::needle(BMP_THROTTLE_MARKER_1, {74, 77}, needle_pivot, 0,
                                                 needle<not_negative<ENGINE1_THROTTLE_LEVER>>, throttle_1_dial);
ELEMENT_NEEDLE throttle_2_marker = frame::needle(BMP_THROTTLE_MARKER_2, {203, 77}, needle_pivot, 0,
                                                 needle<not_negative<ENGINE2_THROTTLE_LEVER>>, throttle_2_dial);
ELEMENT_STRING itt_1_readout = value_at({90, 168}, readout<itt_1_text>);
ELEMENT_STRING itt_2_readout = value_at({216, 168}, readout<itt_2_text>);
ELEMENT_NEEDLE itt_1_needle = frame::needle(BMP_ITT_NEEDLE_1, {73, 216}, needle_pivot, 0, needle<celsius<ENGINE1_ITT>>,
                                            itt_1_dial);
ELEMENT_NEEDLE itt_2_needle = frame::needle(BMP_ITT_NEEDLE_2, {202, 216}, needle_pivot, 0, needle<celsius<ENGINE2_ITT>>,
                                            itt_2_dial);
// Engine table: engine 1 left of the captions, engine 2 right of them.
ELEMENT_STRING n2_1_readout = value_at({38, 299}, readout<n2_1_text>);
// Every engine 2 value in this table starts at x 220. The engine 1 starts shift with the length of
// the text, 38 for three digits, 50 for two and 27 or 29 for four characters, so that they end
// close to the captions.
ELEMENT_STRING n2_2_readout = value_at({220, 299}, readout<n2_2_text>);
ELEMENT_STRING egt_1_readout = value_at({38, 324}, readout<egt_1_text>);
ELEMENT_STRING egt_2_readout = value_at({220, 324}, readout<egt_2_text>);
ELEMENT_STRING oil_temperature_1_readout = value_at({50, 349}, readout<oil_temperature_1_text>);
ELEMENT_STRING oil_temperature_2_readout = value_at({220, 349}, readout<oil_temperature_2_text>);
ELEMENT_STRING oil_pressure_1_readout = value_at({50, 374}, readout<oil_pressure_1_text>);
ELEMENT_STRING oil_pressure_2_readout = value_at({220, 374}, readout<oil_pressure_2_text>);
ELEMENT_STRING generator_voltage_1_readout = value_at({27, 399}, readout<generator_voltage_1_text>);
ELEMENT_STRING generator_voltage_2_readout = value_at({220, 399}, readout<generator_voltage_2_text>);
ELEMENT_STRING generator_current_1_readout = value_at({27, 424}, readout<generator_current_1_text>);
ELEMENT_STRING generator_current_2_readout = value_at({220, 424}, readout<generator_current_2_text>);
ELEMENT_STRING hydraulic_pressure_1_readout = value_at({29, 449}, readout<hydraulic_pressure_1_text>);
ELEMENT_STRING hydraulic_pressure_2_readout = value_at({220, 449}, readout<hydraulic_pressure_2_text>);
// Fuel flow, endurance and range, tanks.
ELEMENT_STRING fuel_flow_1_readout = value_at({316, 25}, readout<fuel_flow_1_text>);
ELEMENT_STRING fuel_flow_2_readout = value_at({390, 25}, readout<fuel_flow_2_text>);
// The range stands in two places: in the Bar, which limits the value, and in .min and .max, which
// set the travel of the strip. Change them together, or the strip will no longer reach its end at
// the limit.
ELEMENT_MOVING_IMAGE fuel_flow_1_strip = frame::moving_image(
    BMP_FUEL_FLOW_BAR_1, {349, 56}, {.update = fixed_x}, {.min = 0, .max = 50000, .update = bar<fuel_flow_1_bar>});
ELEMENT_MOVING_IMAGE fuel_flow_2_strip = frame::moving_image(
    BMP_FUEL_FLOW_BAR_2, {403, 56}, {.update = fixed_x}, {.min = 0, .max = 50000, .update = bar<fuel_flow_2_bar>});
ELEMENT_STRING endurance_readout = value_at({369, 174}, readout<endurance_text>);
ELEMENT_STRING range_km_readout = value_at({369, 199}, readout<range_km_text>);
ELEMENT_STRING range_nm_readout = value_at({369, 224}, readout<range_nm_text>);
ELEMENT_STRING tank_left_readout = value_at({315, 324}, readout<tank_left_text>);
// Set one row of 25 pixels above its neighbours, whose starts are only 85 pixels apart, so that
// three four-digit numbers fit side by side.
ELEMENT_STRING tank_middle_readout = value_at({356, 299}, readout<tank_middle_text>);
ELEMENT_STRING tank_right_readout = value_at({400, 324}, readout<tank_right_text>);
ELEMENT_MOVING_IMAGE tank_left_strip = frame::moving_image(
    BMP_TANK_BAR_LEFT, {365, 356}, {.update = fixed_x}, {.min = 0, .max = 1500, .update = bar<tank_left_bar>});
ELEMENT_MOVING_IMAGE tank_middle_strip = frame::moving_image(
    BMP_TANK_BAR_MIDDLE, {375, 356}, {.update = fixed_x}, {.min = 0, .max = 1500, .update = bar<tank_middle_bar>});
ELEMENT_MOVING_IMAGE tank_right_strip = frame::moving_image(
    BMP_TANK_BAR_RIGHT, {385, 356}, {.update = fixed_x}, {.min = 0, .max = 1500, .update = bar<tank_right_bar>});
// Spoilers and flaps. The right spoiler bar's range starts at 9.
ELEMENT_STRING spoiler_readout_text = value_at({529, 25}, readout<spoiler_readout>);
// Both spoiler pointers use the same callback and scale, so they move as one, while the strips
// beside them each have a bar of their own.
ELEMENT_SLIDER spoiler_pointer_left = frame::slider(
    BMP_SPOILER_POINTER_LEFT, {497, 123}, {.update = fixed_x},
    {.scale = spoiler_pointer_scale, .update = bar<spoiler_lever_pointer>});
ELEMENT_MOVING_IMAGE left_spoiler_strip = frame::moving_image(
    BMP_LEFT_SPOILER_BAR, {512, 56}, {.update = fixed_x}, {.min = 0, .max = 16384, .update = bar<left_spoiler_bar>});
ELEMENT_SLIDER spoiler_pointer_right = frame::slider(
    BMP_SPOILER_POINTER_RIGHT, {571, 123}, {.update = fixed_x},
    {.scale = spoiler_pointer_scale, .update = bar<spoiler_lever_pointer>});
ELEMENT_MOVING_IMAGE right_spoiler_strip = frame::moving_image(
    BMP_RIGHT_SPOILER_BAR, {563, 56}, {.update = fixed_x}, {.min = 9, .max = 16384, .update = bar<right_spoiler_bar>});
ELEMENT_STRING flap_readout_text = value_at({607, 25}, readout<flap_readout>);
// Moves along both axes: x has a callback of its own here, where the spoiler pointers use fixed_x.
ELEMENT_SLIDER flap_pointer = frame::slider(BMP_FLAP_POINTER, {594, 50}, {.update = flap_pointer_x},
                                            {.scale = flap_pointer_scale, .update = flap_pointer_y});
// The range runs backwards, from 40 down to 0, so this strip travels the opposite way to the
// others for a rising value. At 10 it is three quarters of the way from .min to .max.
ELEMENT_MOVING_IMAGE flap_strip = frame::moving_image(BMP_FLAP_BAR, {608, 56}, {.update = fixed_x},
                                                      {.min = 40, .max = 0, .update = bar<flap_bar>});
// Trims: one element of each pair shows; the elevator's plus element is light.
ELEMENT_STRING elevator_trim_plus_readout = value_at({590, 174}, readout<elevator_trim_plus>, 100);
// Both elements of a pair stay in the chain and nearly overlap; the condition in each Readout
// decides which is seen. The minus texts start two pixels further right than the plus texts.
ELEMENT_STRING elevator_trim_minus_readout = value_at({592, 174}, readout<elevator_trim_minus>);
ELEMENT_STRING rudder_trim_plus_readout = value_at({590, 199}, readout<rudder_trim_plus>);
ELEMENT_STRING rudder_trim_minus_readout = value_at({592, 199}, readout<rudder_trim_minus>);
ELEMENT_STRING aileron_trim_plus_readout = value_at({590, 224}, readout<aileron_trim_plus>);
ELEMENT_STRING aileron_trim_minus_readout = value_at({592, 224}, readout<aileron_trim_minus>);
// Gear and battery.
ELEMENT_ICON left_gear_icon = frame::icon(BMP_LEFT_GEAR, {497, 341}, 3, 0, gear<LEFT_GEAR_POSITION>);
// Each leg has its own token, so the three icons can differ while the gear moves. With 3 images
// declared, gear must pick from 0 to 2.
ELEMENT_ICON nose_gear_icon = frame::icon(BMP_NOSE_GEAR, {538, 307}, 3, 0, gear<NOSE_GEAR_POSITION>);
ELEMENT_ICON right_gear_icon = frame::icon(BMP_RIGHT_GEAR, {580, 341}, 3, 0, gear<RIGHT_GEAR_POSITION>);
ELEMENT_STRING battery_voltage_readout = value_at({590, 424}, readout<battery_voltage_text>);
ELEMENT_STRING electrical_load_readout = value_at({590, 449}, readout<electrical_load_text>);
// Captions.
ELEMENT_STRING n1_label = caption_at({134, 0}, label<n1_caption>);
ELEMENT_STRING itt_label = caption_at({130, 143}, label<itt_caption>);
// Captions of the engine table share their y with the two readouts of the same row, from 299 in
// steps of 25. A row moves only if all three elements are changed.
ELEMENT_STRING n2_label = caption_at({134, 299}, label<n2_caption>);
ELEMENT_STRING egt_label = caption_at({130, 324}, label<egt_caption>);
ELEMENT_STRING oil_temperature_label = caption_at({118, 349}, label<oil_temperature_caption>);
ELEMENT_STRING oil_pressure_label = caption_at({116, 374}, label<oil_pressure_caption>);
ELEMENT_STRING generator_voltage_label = caption_at({102, 399}, label<generator_voltage_caption>);
ELEMENT_STRING generator_current_label = caption_at({100, 424}, label<generator_current_caption>);
ELEMENT_STRING hydraulic_pressure_label = caption_at({103, 449}, label<hydraulic_pressure_caption>);
ELEMENT_STRING fuel_flow_label = caption_at({335, 0}, label<fuel_flow_caption>);
ELEMENT_STRING range_label = caption_at({349, 149}, label<range_caption>);
// The HR, KM and NM captions stand level with the endurance and range readouts at 174, 199 and
// 224, under the RANGE heading at 149.
ELEMENT_STRING hours_label = caption_at({329, 174}, label<hours_caption>);
ELEMENT_STRING km_label = caption_at({329, 199}, label<km_caption>);
ELEMENT_STRING nm_label = caption_at({329, 224}, label<nm_caption>);
ELEMENT_STRING quantity_label = caption_at({324, 274}, label<quantity_caption>);
ELEMENT_STRING spoiler_flaps_label = caption_at({497, 0}, label<spoiler_flaps_caption>);
ELEMENT_STRING trim_label = caption_at({551, 149}, label<trim_caption>);
ELEMENT_STRING elevator_label = caption_at({497, 174}, label<elevator_caption>);
ELEMENT_STRING rudder_label = caption_at({497, 199}, label<rudder_caption>);
ELEMENT_STRING aileron_label = caption_at({497, 224}, label<aileron_caption>);
ELEMENT_STRING gear_label = caption_at({549, 274}, label<gear_caption>);
ELEMENT_STRING battery_label = caption_at({497, 424}, label<battery_caption>);
ELEMENT_STRING load_label = caption_at({497, 449}, label<load_caption>);

// The order here, not that of the declarations above, decides what covers what. The background has
// to come first, as anything listed before it would be painted over. An element that is declared
// but not listed is not drawn.
PELEMENT_HEADER const chain[] = {
    &background.header,
    &scales.header,
    &n1_1_readout.header,
    &n1_2_readout.header,
    &n1_1_needle.header,
    &n1_2_needle.header,
    &throttle_1_marker.header,
    &throttle_2_marker.header,
    &itt_1_readout.header,
    &itt_2_readout.header,
    &itt_1_needle.header,
    &itt_2_needle.header,
    &n2_1_readout.header,
    &n2_2_readout.header,
    &egt_1_readout.header,
    &egt_2_readout.header,
    &oil_temperature_1_readout.header,
    &oil_temperature_2_readout.header,
    &oil_pressure_1_readout.header,
    &oil_pressure_2_readout.header,
    &generator_voltage_1_readout.header,
    &generator_voltage_2_readout.header,
    &generator_current_1_readout.header,
    &generator_current_2_readout.header,
    &hydraulic_pressure_1_readout.header,
    &hydraulic_pressure_2_readout.header,
    &fuel_flow_1_readout.header,
    &fuel_flow_2_readout.header,
    &fuel_flow_1_strip.header,
    &fuel_flow_2_strip.header,
    &endurance_readout.header,
    &range_km_readout.header,
    &range_nm_readout.header,
    &tank_left_readout.header,
    &tank_middle_readout.header,
    &tank_right_readout.header,
    &tank_left_strip.header,
    &tank_middle_strip.header,
    &tank_right_strip.header,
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
    &rudder_trim_plus_readout.header,
    &rudder_trim_minus_readout.header,
    &aileron_trim_plus_readout.header,
    &aileron_trim_minus_readout.header,
    &left_gear_icon.header,
    &nose_gear_icon.header,
    &right_gear_icon.header,
    &battery_voltage_readout.header,
    &electrical_load_readout.header,
    &n1_label.header,
    &itt_label.header,
    &n2_label.header,
    &egt_label.header,
    &oil_temperature_label.header,
    &oil_pressure_label.header,
    &generator_voltage_label.header,
    &generator_current_label.header,
    &hydraulic_pressure_label.header,
    &fuel_flow_label.header,
    &range_label.header,
    &hours_label.header,
    &km_label.header,
    &nm_label.header,
    &quantity_label.header,
    &spoiler_flaps_label.header,
    &trim_label.header,
    &elevator_label.header,
    &rudder_label.header,
    &aileron_label.header,
    &gear_label.header,
    &battery_label.header,
    &load_label.header,
};
// Catches an element forgotten or added by mistake, but not a swapped order or one entry listed
// twice in place of another.
static_assert(std::size(chain) == 81);

}  // namespace

// constinit makes the compiler reject any initialiser that needs code at startup, so the record is
// complete before anything reads it. The table given to .refresh is the one refresh_table spans,
// so the shared callbacks read the very entries that are refreshed. The power rule points at the
// PANEL_POWER entry inside it, which must therefore stay in the table.
constinit const frame::Module frame::module = {
    .name = "Torvane_EICAS",
    .chain = chain,
    .mouse = engine_display::mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::EqualsOne, &refresh.get<PANEL_POWER>(), &power_flag},
    .first_draw_reset = engine_display::first_draw_reset,
};
