#include "host/sim.h"

#include <cmath>

namespace host {

double Sim::get(std::uint32_t token) const {
    const auto found = values_.find(token);
    return found == values_.end() ? 0.0 : found->second;
}

void Sim::set(std::uint32_t token, double value) { values_[token] = value; }

Model::Model() : Model(default_model_rules()) {}

Model::Model(std::vector<ModelRule> rules) : rules_(std::move(rules)) {
    for (std::size_t i = 0; i < rules_.size(); ++i) index_.emplace(rules_[i].event, i);
}

const ModelRule* Model::find(std::uint32_t event) const {
    const auto found = index_.find(event);
    return found == index_.end() ? nullptr : &rules_[found->second];
}

bool Model::apply(Sim& sim, const KeyEvent& event) const {
    const ModelRule* rule = find(event.id);
    if (rule == nullptr) return false;
    rule->apply(sim, event.value);
    return true;
}

// The simulator model: one row per key event the gauges send whose effect on
// the tokens they read matters to a panel designer. Events not listed are
// recorded only. Rows are grouped by the panel whose controls send them.
std::vector<ModelRule> default_model_rules() {
    std::vector<ModelRule> rules;
    // --- Autopilot panel: targets and modes -------------------------------
    // Knobs step the targets the panel's readouts show: heading and course in
    // whole degrees round the compass, the others within the range their
    // readouts can show. Mode buttons toggle the 0/1 token that lights their
    // caption; the AP button has an event for each way. The MCH and IAS
    // buttons each send a second event that ends the other speed hold, so the
    // two never hold together, and the OFF button's disengage sequence sends
    // both, ending either (its other mode events are recorded only).
    {
        const auto around_compass = [](std::uint32_t token, double degrees) {
            return [=](Sim& sim, std::int32_t) {
                const double turned = std::fmod(sim.get(token) + degrees, 360.0);
                sim.set(token, turned < 0 ? turned + 360.0 : turned);
            };
        };
        // Kept on whole hundredths, so that Mach steps add up exactly.
        const auto within = [](std::uint32_t token, double step, double lower, double upper) {
            return [=](Sim& sim, std::int32_t) {
                const double stepped = std::round((sim.get(token) + step) * 100) / 100;
                sim.set(token, stepped > upper ? upper : stepped < lower ? lower : stepped);
            };
        };
        const auto toggle = [](std::uint32_t token) {
            return [=](Sim& sim, std::int32_t) { sim.set(token, sim.get(token) == 1.0 ? 0.0 : 1.0); };
        };
        const auto set_to = [](std::uint32_t token, double value) {
            return [=](Sim& sim, std::int32_t) { sim.set(token, value); };
        };
        const ModelRule autopilot[] = {
            {0x10157, "selected heading (107) +1 degree, 359 wraps to 0", around_compass(107, +1)},
            {0x10158, "selected heading (107) -1 degree, 0 wraps to 359", around_compass(107, -1)},
            {0x1007f, "selected course (854) +1 degree, 359 wraps to 0", around_compass(854, +1)},
            {0x1007e, "selected course (854) -1 degree, 0 wraps to 359", around_compass(854, -1)},
            {0x10164, "selected altitude (109) +100 ft, up to 99900", within(109, +100, 0, 99900)},
            {0x10165, "selected altitude (109) -100 ft, down to 0", within(109, -100, 0, 99900)},
            {0x10166, "selected vertical speed (120) +100 fpm, up to +9900", within(120, +100, -9900, 9900)},
            {0x10167, "selected vertical speed (120) -100 fpm, down to -9900", within(120, -100, -9900, 9900)},
            {0x10168, "selected airspeed (116) +1 kt, up to 999", within(116, +1, 0, 999)},
            {0x10169, "selected airspeed (116) -1 kt, down to 0", within(116, -1, 0, 999)},
            {0x1017c, "selected Mach (118) +0.01, up to 0.99", within(118, +0.01, 0, 0.99)},
            {0x1017d, "selected Mach (118) -0.01, down to 0", within(118, -0.01, 0, 0.99)},
            {0x102f0, "flight director (792) toggles", toggle(792)},
            {0x10100, "autopilot (103) engages", set_to(103, 1)},
            {0x100ff, "autopilot (103) disengages", set_to(103, 0)},
            {0x100c1, "NAV hold (105) toggles", toggle(105)},
            {0x10106, "heading hold (106) toggles", toggle(106)},
            {0x100bc, "approach hold (112) toggles", toggle(112)},
            {0x100c0, "back-course hold (113) toggles", toggle(113)},
            {0x100bf, "wing leveller (104) toggles", toggle(104)},
            {0x10101, "yaw damper (114) toggles", toggle(114)},
            {0x10107, "altitude hold (108) toggles", toggle(108)},
            {0x10163, "airspeed hold (115) toggles", toggle(115)},
            {0x10231, "Mach hold (117) ends", set_to(117, 0)},
            {0x1017b, "Mach hold (117) toggles", toggle(117)},
            {0x1022e, "airspeed hold (115) ends", set_to(115, 0)},
        };
        rules.insert(rules.end(), std::begin(autopilot), std::end(autopilot));
    }

    // --- Utility switch panel and throttle levers -------------------------
    // The VOR 1 INPUT button (and the HSI's click area) swaps the source that
    // the NAV and GPS legends read. The spoiler and throttle events carry the
    // lever position itself, whether the braking help or a dragged lever sends
    // it; the throttle panel's knobs and the SPOILERS caption read it back.
    // BARO SET's 0x10030 is recorded only: no gauge reads what it changes.
    {
        const auto lever = [](std::uint32_t token) {
            return [=](Sim& sim, std::int32_t value) { sim.set(token, value); };
        };
        const ModelRule levers[] = {
            {0x10347, "VOR 1 input (848) toggles between NAV (0) and GPS (1)",
             [](Sim& sim, std::int32_t) { sim.set(848, sim.get(848) == 1.0 ? 0.0 : 1.0); }},
            {0x100fa, "spoiler lever (325) to the event's value", lever(325)},
            {0x1011c, "left throttle lever (128) to the event's value", lever(128)},
            {0x1011d, "right throttle lever (163) to the event's value", lever(163)},
        };
        rules.insert(rules.end(), std::begin(levers), std::end(levers));
    }

    return rules;
}

}  // namespace host
