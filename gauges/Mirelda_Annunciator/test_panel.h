// What the annunciator's tests share: the panel's captions as its layout
// gives them, and a host with the annunciator (and, for the lamp test, the
// utility panel) loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "tests/harness.h"

namespace annunciator {

struct Caption {
    const char* text;
    int x, y;
    std::uint32_t colour;  // 0xBBGGRR
    int spaces;
};

constexpr std::uint32_t kRed = 0x0000FF, kAmber = 0x00ECFF, kGreen = 0x00FF00, kGrey = 0xC0C0C0;

// In draw order: caption k is element k + 1.
constexpr std::array<Caption, 28> kCaptions = {{
    {"FIRE ENG 1", 0, 0, kRed, 162},        {"FIRE ENG 2", 156, 0, kRed, 152},
    {"FAILURE 1", 0, 25, kRed, 171},        {"FAILURE 2", 156, 25, kRed, 152},
    {"OIL TEMP 1", 0, 50, kRed, 162},       {"OIL TEMP 2", 156, 50, kRed, 156},
    {"OIL PRESS 1", 0, 75, kRed, 174},      {"OIL PRESS 2", 156, 75, kRed, 144},
    {"GEN 1 OFF", 0, 100, kAmber, 156},     {"GEN 2 OFF", 156, 100, kAmber, 176},
    {"ENG 1 OFF", 0, 125, kAmber, 185},     {"ENG 2 OFF", 156, 125, kAmber, 176},
    {"START ENG 1", 0, 150, kGreen, 168},   {"START ENG 2", 156, 150, kGreen, 142},
    {"REVERSER 1", 312, 50, kAmber, 137},   {"REVERSER 2", 468, 50, kAmber, 68},
    {"VOLTS", 468, 0, kAmber, 145},         {"AMPS", 468, 25, kAmber, 116},
    {"HYDRAULICS", 468, 75, kAmber, 127},   {"VACUUM", 312, 75, kAmber, 120},
    {"SPOILERS", 312, 100, kAmber, 125},    {"---", 468, 100, kGrey, 134},
    {"BRAKES", 312, 125, kAmber, 128},      {"PARK.BRAKE", 468, 125, kAmber, 88},
    {"FUEL LOW", 312, 0, 0x00EEFF, 95},     {"DOOR OPEN", 312, 25, kAmber, 169},
    {"STALL", 312, 150, kRed, 144},         {"OVERSPEED", 468, 150, kRed, 107},
}};

// Draw indices.
constexpr std::size_t kAmps = 18;
constexpr std::size_t kPlate = 29;

struct Panel {
    // Loads `gauges` in order; both modules are at hand to load later.
    explicit Panel(const std::vector<std::string>& gauges = {"Mirelda_Annunciator"})
        : dir({"Mirelda_Annunciator", "Torvane_Utils"}), host(dir.path()) {
        host.set_observer(&recorder);
        host.load(gauges);
        annunciator = host.find("Mirelda_Annunciator");
        utils = host.find("Torvane_Utils");
        host.sim().set(PANEL_POWER, 1);
    }

    // A powered aircraft in good order: every caption's own condition is false.
    void quiet() {
        const std::pair<std::uint32_t, double> normal[] = {
            {PANEL_POWER, 1},
            {ENGINE1_GENERATOR, 1},
            {ENGINE2_GENERATOR, 1},
            {ENGINE1_N1, 100},
            {ENGINE2_N1, 100},
            {BATTERY_VOLTAGE, 28},
            {HYDRAULIC_CONDITION, 1},
            {ENGINE2_HYDRAULIC_PRESSURE, 3000},
            {FUEL_TANK_RIGHT, 100},
            {FUEL_TANK_LEFT, 100},
            {FUEL_TANK_MIDDLE, 100},
            {ENGINE1_OIL_TEMPERATURE, 564},
            {ENGINE2_OIL_TEMPERATURE, 564},  // 40.2 C
            {ENGINE1_OIL_PRESSURE, 5764},
            {ENGINE2_OIL_PRESSURE, 5764},  // 40.0 psi
        };
        for (const auto& [token, value] : normal) host.sim().set(token, value);
    }

    // The captions drawn after the last frame, in draw order.
    std::vector<std::string> lit() const {
        std::vector<std::string> shown;
        for (std::size_t k = 0; k < kCaptions.size(); ++k) {
            if (!annunciator->element(k + 1).hidden()) shown.push_back(kCaptions[k].text);
        }
        return shown;
    }
    std::vector<std::string> all() const {
        std::vector<std::string> every;
        for (const Caption& c : kCaptions) every.push_back(c.text);
        return every;
    }
    std::string text(std::size_t draw_index) const { return harness::text_of(*annunciator, draw_index); }

    void click_check() { host.mouse(*utils, host::MouseKind::Click, {470, 70}); }

    harness::ModuleDir dir;
    host::Host host;
    harness::Recorder recorder;
    host::Gauge* annunciator = nullptr;
    host::Gauge* utils = nullptr;
};

}  // namespace annunciator
