// Mirelda_Annunciator: the Mirelda's annunciator panel, 28 warning, caution
// and advisory captions in four columns of seven rows. A caption lights while
// its own condition holds, or while the lamp test is on; without power an
// opaque plate covers the panel. The lamp-test switch is the utility panel's
// ANNUN. TEST button, reached through the named panel variable "testbutton".
#include <array>
#include <cstddef>

#include "frame/conventions.h"
#include "frame/elements.h"
#include "frame/frame.h"
#include "frame/inputs.h"
#include "frame/tokens.h"
#include "gauges/Mirelda_Annunciator/bitmaps.h"

namespace {

// Variable refresh table, in refresh order, and the inputs read by name.
// The empty entry and TOKEN_780 are refreshed only.
frame::Refresh<PANEL_POWER, ENGINE1_FIRE, ENGINE2_FIRE, BRAKE_APPLICATION, ENGINE1_FAILURE, ENGINE2_FAILURE,
               ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, 0, ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE,
               ENGINE2_GENERATOR, ENGINE1_GENERATOR, ENGINE1_N1, ENGINE2_N1, ENGINE1_STARTER, ENGINE2_STARTER,
               ENGINE1_REVERSER, ENGINE2_REVERSER, STALL_WARNING, OVERSPEED_WARNING, ELECTRICAL_CONDITION,
               BATTERY_VOLTAGE, ELECTRICAL_LOAD, HYDRAULIC_CONDITION, VACUUM_CONDITION, SPOILER_LEVER, TOKEN_780,
               PARKING_BRAKE, FUEL_TANK_LEFT, FUEL_TANK_MIDDLE, FUEL_TANK_RIGHT, DOOR_OPEN, TOKEN_903,
               ENGINE2_HYDRAULIC_PRESSURE>
    refresh;
const MODULE_VAR& fire_1 = refresh.get<ENGINE1_FIRE>();
const MODULE_VAR& fire_2 = refresh.get<ENGINE2_FIRE>();
const MODULE_VAR& brakes = refresh.get<BRAKE_APPLICATION>();
const MODULE_VAR& failure_1 = refresh.get<ENGINE1_FAILURE>();
const MODULE_VAR& failure_2 = refresh.get<ENGINE2_FAILURE>();
const MODULE_VAR& oil_temp_1 = refresh.get<ENGINE1_OIL_TEMPERATURE>();  // degrees Rankine
const MODULE_VAR& oil_temp_2 = refresh.get<ENGINE2_OIL_TEMPERATURE>();
const MODULE_VAR& oil_press_1 = refresh.get<ENGINE1_OIL_PRESSURE>();  // pounds per square foot
const MODULE_VAR& oil_press_2 = refresh.get<ENGINE2_OIL_PRESSURE>();
const MODULE_VAR& generator_2 = refresh.get<ENGINE2_GENERATOR>();
const MODULE_VAR& generator_1 = refresh.get<ENGINE1_GENERATOR>();
const MODULE_VAR& running_1 = refresh.get<ENGINE1_N1>();
const MODULE_VAR& running_2 = refresh.get<ENGINE2_N1>();
const MODULE_VAR& starter_1 = refresh.get<ENGINE1_STARTER>();
const MODULE_VAR& starter_2 = refresh.get<ENGINE2_STARTER>();
const MODULE_VAR& reverser_1 = refresh.get<ENGINE1_REVERSER>();
const MODULE_VAR& reverser_2 = refresh.get<ENGINE2_REVERSER>();
const MODULE_VAR& stall_warning = refresh.get<STALL_WARNING>();
const MODULE_VAR& overspeed_warning = refresh.get<OVERSPEED_WARNING>();
const MODULE_VAR& volts_flag = refresh.get<ELECTRICAL_CONDITION>();  // two-valued
const MODULE_VAR& volts = refresh.get<BATTERY_VOLTAGE>();
const MODULE_VAR& amps = refresh.get<ELECTRICAL_LOAD>();
const MODULE_VAR& hydraulic_1 = refresh.get<HYDRAULIC_CONDITION>();
const MODULE_VAR& vacuum = refresh.get<VACUUM_CONDITION>();
const MODULE_VAR& spoilers = refresh.get<SPOILER_LEVER>();
const MODULE_VAR& parking_brake = refresh.get<PARKING_BRAKE>();
const MODULE_VAR& fuel_a = refresh.get<FUEL_TANK_LEFT>();
const MODULE_VAR& fuel_b = refresh.get<FUEL_TANK_MIDDLE>();
const MODULE_VAR& fuel_c = refresh.get<FUEL_TANK_RIGHT>();
const MODULE_VAR& door = refresh.get<DOOR_OPEN>();
const MODULE_VAR& spare = refresh.get<TOKEN_903>();  // lights the "---" caption
const MODULE_VAR& hydraulic_2 = refresh.get<ENGINE2_HYDRAULIC_PRESSURE>();

// Caption colours, 0xBBGGRR.
constexpr UINT32 RED = 0x0000FF;
constexpr UINT32 AMBER = 0x00ECFF;
constexpr UINT32 FUEL_AMBER = 0x00EEFF;  // FUEL LOW's own shade
constexpr UINT32 GREEN = 0x00FF00;
constexpr UINT32 GREY = 0xC0C0C0;

// AMPS lights once the current has been below -1 for this many calls.
constexpr int AMPS_CALLS = 20;

// Module state.
int power_flag;
int lamp_test;
int amps_count;
MODULE_VAR testbutton;  // bound to the utility panel's "testbutton" at PRE_INITIALIZE

// A caption as a template argument, so that each caption's callback is built
// with its own text.
template <std::size_t N>
struct Caption {
    char text[N];
    constexpr Caption(const char (&caption)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = caption[i];
    }
};

// A caption's format: the caption, spaces that push the number after them
// beyond the box, and "%.0f".
template <Caption caption, std::size_t spaces>
constexpr auto label_format = frame::caption<spaces>(caption.text);

// Callbacks.

// The lamp-test switch lives in the utility panel's module. The host empties
// the binding when that module withdraws the name (it may be unloaded next),
// so an empty binding means no switch: the lamp test stays off.
void derive() {
    const auto* storage = static_cast<const SINT32*>(testbutton.var_ptr);
    lamp_test = storage != nullptr ? *storage : 0;
    if (power_flag == 0) lamp_test = 0;
}

void services(SINT32 service_id) {
    if (service_id == PANEL_SERVICE_PRE_INITIALIZE) initialize_var_by_name(&testbutton, "testbutton");
}

// Oil temperature in degrees Celsius from degrees Rankine, and oil pressure
// in pounds per square inch from pounds per square foot, with the constants
// the panel's limits were set against.
double celsius(const MODULE_VAR& rankine) { return (rankine.var_value - 459.7 - 32) * 0.5556; }
double psi(const MODULE_VAR& psf) { return psf.var_value * 0.00694; }

bool is_one(const MODULE_VAR& v) { return v.var_value == 1.0; }
bool oil_temp_abnormal(const MODULE_VAR& v) { return celsius(v) < 20 || celsius(v) > 60; }
bool oil_press_abnormal(const MODULE_VAR& v) { return psi(v) < 20 || psi(v) > 66; }

// Each caption's own condition.
bool engine_1_fire() { return is_one(fire_1); }
bool engine_2_fire() { return is_one(fire_2); }
bool engine_1_failed() { return is_one(failure_1); }
bool engine_2_failed() { return is_one(failure_2); }
bool oil_temp_1_abnormal() { return oil_temp_abnormal(oil_temp_1); }
bool oil_temp_2_abnormal() { return oil_temp_abnormal(oil_temp_2); }
bool oil_press_1_abnormal() { return oil_press_abnormal(oil_press_1); }
bool oil_press_2_abnormal() { return oil_press_abnormal(oil_press_2); }
bool generator_1_off() { return generator_1.var_value == 0.0; }
bool generator_2_off() { return generator_2.var_value == 0.0; }
bool engine_1_off() { return running_1.var_value < 15; }
bool engine_2_off() { return running_2.var_value < 15; }
bool starter_1_on() { return is_one(starter_1); }
bool starter_2_on() { return is_one(starter_2); }
bool reverser_1_out() { return reverser_1.var_value > 0.01; }
bool reverser_2_out() { return reverser_2.var_value > 0.01; }
bool volts_low() { return is_one(volts_flag) || volts.var_value < 22; }
bool hydraulics_low() { return hydraulic_1.var_value < 0.8 || hydraulic_2.var_value < 1000; }
bool vacuum_fault() { return is_one(vacuum); }
bool spoilers_out() { return spoilers.var_value > 100; }
bool spare_on() { return is_one(spare); }
bool brakes_on() { return brakes.var_value > 10; }
bool parking_brake_set() { return parking_brake.var_value > 100; }
bool fuel_low() { return fuel_a.var_value < 50 || fuel_b.var_value < 50 || fuel_c.var_value < 50; }
bool door_open() { return is_one(door); }
bool stall() { return is_one(stall_warning); }
bool overspeed() { return is_one(overspeed_warning); }

FLOAT64 show_caption(PELEMENT_STRING e, const char* format, bool condition, double value) {
    frame::show_if(e, condition || lamp_test == 1);
    frame::format_text(e, format, value);
    return 0;
}

template <Caption caption, std::size_t spaces, bool (*condition)()>
FLOAT64 FSAPI caption_cb(PELEMENT_STRING e) {
    const double own = frame::narrow(e->source_var[0].var_value);
    return show_caption(e, label_format<caption, spaces>.data(), condition(), own);
}

// AMPS lights after AMPS_CALLS calls in a row with the current below -1 and
// goes out at the first call above -1; exactly -1 neither counts nor clears.
FLOAT64 FSAPI amps_cb(PELEMENT_STRING e) {
    const double current = amps.var_value;
    if (current < -1) {
        ++amps_count;
    } else if (current > -1) {
        amps_count = 0;
    }
    if (lamp_test == 1) amps_count = AMPS_CALLS;
    const int lit = amps_count > AMPS_CALLS - 1 ? 1 : 0;
    if (lit == 1) {
        // A lit count stays at its top, so it cannot run on.
        if (current > -1) amps_count = 0;
        if (current < -1) amps_count = AMPS_CALLS;
    }
    return show_caption(e, label_format<"AMPS", 116>.data(), lit == 1, lit);
}

// The plate's blank image while powered, its opaque one without power.
FLOAT64 FSAPI plate_cb(PELEMENT_ICON) { return power_flag != 0 ? 0 : 1; }

// Element chain, in draw order. Every caption's box reaches to x = 632.
constexpr ELEMENT_STRING caption(PIXPOINT at, UINT32 colour, PSTRING_UPDATE_CALLBACK update) {
    return frame::string(at, {632 - at.x, 32}, {.color = colour, .font = "Glass Gauge"}, update);
}

ELEMENT_STATIC_IMAGE base = frame::static_image(BMP_BASE, {0, 0});
ELEMENT_STRING fire_eng_1_caption = caption({0, 0}, RED, caption_cb<"FIRE ENG 1", 162, engine_1_fire>);
ELEMENT_STRING fire_eng_2_caption = caption({156, 0}, RED, caption_cb<"FIRE ENG 2", 152, engine_2_fire>);
ELEMENT_STRING failure_1_caption = caption({0, 25}, RED, caption_cb<"FAILURE 1", 171, engine_1_failed>);
ELEMENT_STRING failure_2_caption = caption({156, 25}, RED, caption_cb<"FAILURE 2", 152, engine_2_failed>);
ELEMENT_STRING oil_temp_1_caption = caption({0, 50}, RED, caption_cb<"OIL TEMP 1", 162, oil_temp_1_abnormal>);
ELEMENT_STRING oil_temp_2_caption = caption({156, 50}, RED, caption_cb<"OIL TEMP 2", 156, oil_temp_2_abnormal>);
ELEMENT_STRING oil_press_1_caption = caption({0, 75}, RED, caption_cb<"OIL PRESS 1", 174, oil_press_1_abnormal>);
ELEMENT_STRING oil_press_2_caption = caption({156, 75}, RED, caption_cb<"OIL PRESS 2", 144, oil_press_2_abnormal>);
ELEMENT_STRING gen_1_off_caption = caption({0, 100}, AMBER, caption_cb<"GEN 1 OFF", 156, generator_1_off>);
ELEMENT_STRING gen_2_off_caption = caption({156, 100}, AMBER, caption_cb<"GEN 2 OFF", 176, generator_2_off>);
ELEMENT_STRING eng_1_off_caption = caption({0, 125}, AMBER, caption_cb<"ENG 1 OFF", 185, engine_1_off>);
ELEMENT_STRING eng_2_off_caption = caption({156, 125}, AMBER, caption_cb<"ENG 2 OFF", 176, engine_2_off>);
ELEMENT_STRING start_eng_1_caption = caption({0, 150}, GREEN, caption_cb<"START ENG 1", 168, starter_1_on>);
ELEMENT_STRING start_eng_2_caption = caption({156, 150}, GREEN, caption_cb<"START ENG 2", 142, starter_2_on>);
ELEMENT_STRING reverser_1_caption = caption({312, 50}, AMBER, caption_cb<"REVERSER 1", 137, reverser_1_out>);
ELEMENT_STRING reverser_2_caption = caption({468, 50}, AMBER, caption_cb<"REVERSER 2", 68, reverser_2_out>);
ELEMENT_STRING volts_caption = caption({468, 0}, AMBER, caption_cb<"VOLTS", 145, volts_low>);
ELEMENT_STRING amps_caption = caption({468, 25}, AMBER, amps_cb);
ELEMENT_STRING hydraulics_caption = caption({468, 75}, AMBER, caption_cb<"HYDRAULICS", 127, hydraulics_low>);
ELEMENT_STRING vacuum_caption = caption({312, 75}, AMBER, caption_cb<"VACUUM", 120, vacuum_fault>);
ELEMENT_STRING spoilers_caption = caption({312, 100}, AMBER, caption_cb<"SPOILERS", 125, spoilers_out>);
ELEMENT_STRING spare_caption = caption({468, 100}, GREY, caption_cb<"---", 134, spare_on>);
ELEMENT_STRING brakes_caption = caption({312, 125}, AMBER, caption_cb<"BRAKES", 128, brakes_on>);
ELEMENT_STRING park_brake_caption = caption({468, 125}, AMBER, caption_cb<"PARK.BRAKE", 88, parking_brake_set>);
ELEMENT_STRING fuel_low_caption = caption({312, 0}, FUEL_AMBER, caption_cb<"FUEL LOW", 95, fuel_low>);
ELEMENT_STRING door_open_caption = caption({312, 25}, AMBER, caption_cb<"DOOR OPEN", 169, door_open>);
ELEMENT_STRING stall_caption = caption({312, 150}, RED, caption_cb<"STALL", 144, stall>);
ELEMENT_STRING overspeed_caption = caption({468, 150}, RED, caption_cb<"OVERSPEED", 107, overspeed>);
ELEMENT_ICON plate = frame::icon(BMP_PLATE, {0, 0}, 2, 0, plate_cb);

PELEMENT_HEADER const chain[] = {
    &base.header,
    &fire_eng_1_caption.header, &fire_eng_2_caption.header, &failure_1_caption.header, &failure_2_caption.header,
    &oil_temp_1_caption.header, &oil_temp_2_caption.header, &oil_press_1_caption.header, &oil_press_2_caption.header,
    &gen_1_off_caption.header, &gen_2_off_caption.header, &eng_1_off_caption.header, &eng_2_off_caption.header,
    &start_eng_1_caption.header, &start_eng_2_caption.header, &reverser_1_caption.header, &reverser_2_caption.header,
    &volts_caption.header, &amps_caption.header, &hydraulics_caption.header, &vacuum_caption.header,
    &spoilers_caption.header, &spare_caption.header, &brakes_caption.header, &park_brake_caption.header,
    &fuel_low_caption.header, &door_open_caption.header, &stall_caption.header, &overspeed_caption.header,
    &plate.header,
};

// Mouse rectangle list: nothing to click.
MOUSERECT mouse[] = {
    frame::mouse_parent(),
    frame::mouse_end_parent(),
    frame::mouse_end(),
};

// The last entry writes 0 into the utility panel's switch, when bound.
const frame::Reset first_draw_reset[] = {power_flag, lamp_test, amps_count, testbutton};

}  // namespace

constinit const frame::Module frame::module = {
    .name = "Mirelda_Annunciator",
    .chain = chain,
    .mouse = mouse,
    .refresh = refresh.all(),
    .power = {frame::PowerRule::Truncated, &refresh.get<PANEL_POWER>(), &power_flag},
    .derive = derive,
    .first_draw_reset = first_draw_reset,
    .services = services,
};
