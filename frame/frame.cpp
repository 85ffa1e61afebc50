/*
 * Runs one gauge module's life from static initialisation to shutdown. While static objects
 * initialise, the binder turns the module's constant declaration into a linked element chain and a
 * filled-in header, which the host reaches through Linkage. After that the host drives everything
 * through the gauge callback: each update refreshes the variables, then derives the power flag and
 * further values from them. Calls back to the host go through ImportTable, so none may be made
 * before the host has filled it in.
 */
#include "frame/frame.h"

#include "frame/conventions.h"
#include "frame/sound.h"

// The module's two exports. Everything else in a module stays private to it.
#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
MODULE_EXPORT extern IMPORT_TABLE ImportTable;
MODULE_EXPORT extern MODULE_LINKAGE Linkage;
}

namespace {

void FSAPI module_init() {}
void FSAPI module_deinit() {}
void FSAPI gauge_callback(GAUGEHDR* gauge, SINT32 service_id, UINT32 extra_data);

// Filled in from the module's declaration when the module is loaded, before
// the host can read Linkage.
GAUGEHDR gauge_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .size_x_mm = 100,
    .gauge_callback = gauge_callback,
};

int first_draw_done = 0;

// Links the chain in draw order and makes the header name the module's parts.
struct Binder {
    Binder() {
        const auto& chain = frame::module.chain;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            chain[i]->gauge_header = &gauge_header;
            // Chain order becomes link order: with three elements, 0 points to 1, 1 to 2, and 2
            // gets null, which ends the list.
            chain[i]->next_element = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        }
        gauge_header.gauge_name = frame::module.name;
        gauge_header.elements_list = chain.empty() ? nullptr : chain[0];
        gauge_header.mouse_rect = frame::module.mouse;
    }
} binder;

PANELS* panels() { return static_cast<PANELS*>(ImportTable.panels.ptr); }

// Reads the value the refresh loop has just stored, so it must run after it. A value of 1.5 gives
// 0 under EqualsOne but 1 under Truncated.
void derive_power() {
    const frame::Power& power = frame::module.power;
    if (power.rule == frame::PowerRule::None) return;
    const double value = power.source->var_value;
    *power.flag = power.rule == frame::PowerRule::EqualsOne ? (value == 1.0 ? 1 : 0) : frame::trunc_i32(value);
}

void first_draw_reset() {
    for (const frame::Reset& entry : frame::module.first_draw_reset) {
        if (entry.direct != nullptr) *entry.direct = 0;
        // The bound storage is written as a 32-bit integer, so a variable listed here must be
        // bound to one.
        if (entry.bound != nullptr && entry.bound->var_ptr != nullptr) *static_cast<SINT32*>(entry.bound->var_ptr) = 0;
    }
}

void extra_service(SINT32 service_id) {
    if (frame::module.services != nullptr) frame::module.services(service_id);
}

void FSAPI gauge_callback(GAUGEHDR*, SINT32 service_id, UINT32) {
    switch (service_id) {
        case PANEL_SERVICE_PRE_INSTALL:
            extra_service(service_id);
            break;
        case PANEL_SERVICE_PRE_INITIALIZE:
            frame::sound::initialize();
            extra_service(service_id);
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            frame::sound::rebind();
            for (MODULE_VAR& var : frame::module.refresh) lookup_var(&var);
            derive_power();
            if (frame::module.derive != nullptr) frame::module.derive();
            break;
        case PANEL_SERVICE_PRE_DRAW:
            // The flag is never cleared, so later draws leave the listed values alone for as long
            // as the module stays loaded.
            if (first_draw_done == 0) {
                first_draw_done = 1;
                first_draw_reset();
            }
            break;
        case PANEL_SERVICE_PRE_KILL:
            frame::sound::rebind();
            frame::sound::shutdown();
            extra_service(service_id);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" {

MODULE_EXPORT IMPORT_TABLE ImportTable = {{IMPORT_PANELS_ID, nullptr}, {0, nullptr}};

MODULE_EXPORT MODULE_LINKAGE Linkage = {
    MODULE_LINKAGE_ID, module_init, module_deinit, 0, 0, MODULE_LINKAGE_VERSION, {&gauge_header, nullptr},
};

}

namespace frame {

// False without a flag, and also for a truncated value other than 1: 2.0 stores 2, which does not
// count as powered.
bool powered() {
    const Power& power = module.power;
    return power.flag != nullptr && *power.flag == 1;
}

}  // namespace frame

void lookup_var(PMODULE_VAR var) { panels()->lookup_var(var); }
void trigger_key_event(ID event_id, UINT32 value) { panels()->trigger_key_event(event_id, value); }
void register_var_by_name(void* storage, UINT32 type, const char* name) {
    panels()->register_var_by_name(storage, type, name);
}
void initialize_var_by_name(PMODULE_VAR var, const char* name) { panels()->initialize_var_by_name(var, name); }
void unregister_var_by_name(const char* name) { panels()->unregister_var_by_name(name); }
