#include "host/sim.h"

#include <cmath>
#include <numbers>

#include "frame/events.h"
#include "frame/tokens.h"

namespace host {

double Sim::get_beyond(std::uint32_t token) const {
    const auto found = beyond_.find(token);
    return found == beyond_.end() ? 0.0 : found->second;
}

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
            {KEY_HEADING_BUG_INC, "selected heading (107) +1 degree, 359 wraps to 0",
             around_compass(AUTOPILOT_SELECTED_HEADING, +1)},
            {KEY_HEADING_BUG_DEC, "selected heading (107) -1 degree, 0 wraps to 359",
             around_compass(AUTOPILOT_SELECTED_HEADING, -1)},
            {KEY_COURSE_INC, "selected course (854) +1 degree, 359 wraps to 0", around_compass(SELECTED_COURSE, +1)},
            {KEY_COURSE_DEC, "selected course (854) -1 degree, 0 wraps to 359", around_compass(SELECTED_COURSE, -1)},
            {KEY_AP_ALTITUDE_INC, "selected altitude (109) +100 ft, up to 99900",
             within(AUTOPILOT_SELECTED_ALTITUDE, +100, 0, 99900)},
            {KEY_AP_ALTITUDE_DEC, "selected altitude (109) -100 ft, down to 0",
             within(AUTOPILOT_SELECTED_ALTITUDE, -100, 0, 99900)},
            {KEY_AP_VERTICAL_SPEED_INC, "selected vertical speed (120) +100 fpm, up to +9900",
             within(AUTOPILOT_SELECTED_VERTICAL_SPEED, +100, -9900, 9900)},
            {KEY_AP_VERTICAL_SPEED_DEC, "selected vertical speed (120) -100 fpm, down to -9900",
             within(AUTOPILOT_SELECTED_VERTICAL_SPEED, -100, -9900, 9900)},
            {KEY_AP_AIRSPEED_INC, "selected airspeed (116) +1 kt, up to 999",
             within(AUTOPILOT_SELECTED_AIRSPEED, +1, 0, 999)},
            {KEY_AP_AIRSPEED_DEC, "selected airspeed (116) -1 kt, down to 0",
             within(AUTOPILOT_SELECTED_AIRSPEED, -1, 0, 999)},
            {KEY_AP_MACH_INC, "selected Mach (118) +0.01, up to 0.99", within(AUTOPILOT_SELECTED_MACH, +0.01, 0, 0.99)},
            {KEY_AP_MACH_DEC, "selected Mach (118) -0.01, down to 0", within(AUTOPILOT_SELECTED_MACH, -0.01, 0, 0.99)},
            {KEY_FLIGHT_DIRECTOR, "flight director (792) toggles", toggle(FLIGHT_DIRECTOR_ACTIVE)},
            {KEY_AUTOPILOT_ON, "autopilot (103) engages", set_to(AUTOPILOT_ENGAGED, 1)},
            {KEY_AUTOPILOT_OFF, "autopilot (103) disengages", set_to(AUTOPILOT_ENGAGED, 0)},
            {KEY_AP_NAV_HOLD, "NAV hold (105) toggles", toggle(AUTOPILOT_NAV_HOLD)},
            {KEY_AP_HEADING_HOLD, "heading hold (106) toggles", toggle(AUTOPILOT_HEADING_HOLD)},
            {KEY_AP_APPROACH_HOLD, "approach hold (112) toggles", toggle(AUTOPILOT_APPROACH_HOLD)},
            {KEY_AP_BACKCOURSE_HOLD, "back-course hold (113) toggles", toggle(AUTOPILOT_BACKCOURSE_HOLD)},
            {KEY_AP_WING_LEVELER, "wing leveller (104) toggles", toggle(AUTOPILOT_WING_LEVELER)},
            {KEY_YAW_DAMPER, "yaw damper (114) toggles", toggle(AUTOPILOT_YAW_DAMPER)},
            {KEY_AP_ALTITUDE_HOLD, "altitude hold (108) toggles", toggle(AUTOPILOT_ALTITUDE_HOLD)},
            {KEY_AP_AIRSPEED_HOLD, "airspeed hold (115) toggles", toggle(AUTOPILOT_AIRSPEED_HOLD)},
            {KEY_AP_MACH_HOLD_OFF, "Mach hold (117) ends", set_to(AUTOPILOT_MACH_HOLD, 0)},
            {KEY_AP_MACH_HOLD, "Mach hold (117) toggles", toggle(AUTOPILOT_MACH_HOLD)},
            {KEY_AP_AIRSPEED_HOLD_OFF, "airspeed hold (115) ends", set_to(AUTOPILOT_AIRSPEED_HOLD, 0)},
        };
        rules.insert(rules.end(), std::begin(autopilot), std::end(autopilot));
    }

    // --- Utility switch panel and throttle levers -------------------------
    // The VOR 1 INPUT button (and the HSI's click area) swaps the source that
    // the NAV and GPS legends read. The spoiler and throttle events carry the
    // lever position itself, whether the braking help or a dragged lever sends
    // it; the throttle panel's knobs and the SPOILERS caption read it back.
    // BARO SET (KEY_BARO_SET) is recorded only: no gauge reads what it changes.
    {
        const auto lever = [](std::uint32_t token) {
            return [=](Sim& sim, std::int32_t value) { sim.set(token, value); };
        };
        const ModelRule levers[] = {
            {KEY_VOR1_INPUT_TOGGLE, "VOR 1 input (848) toggles between NAV (0) and GPS (1)",
             [](Sim& sim, std::int32_t) { sim.set(VOR1_INPUT, sim.get(VOR1_INPUT) == 1.0 ? 0.0 : 1.0); }},
            {KEY_SPOILER_LEVER, "spoiler lever (325) to the event's value", lever(SPOILER_LEVER)},
            {KEY_LEFT_THROTTLE, "left throttle lever (128) to the event's value", lever(ENGINE1_THROTTLE_LEVER)},
            {KEY_RIGHT_THROTTLE, "right throttle lever (163) to the event's value", lever(ENGINE2_THROTTLE_LEVER)},
        };
        rules.insert(rules.end(), std::begin(levers), std::end(levers));
    }

    // --- Throttle panel: flaps, gear, parking brake and trims ---------------
    // The flap detents send the handle position itself. The gear lever and
    // the parking-brake handle each send one event that moves the handle to
    // the other end of its travel. The trim controls send one step per click
    // and per frame while held: a tenth of a degree of trim (1.8 degrees a
    // second at 18 frames), within the +-20 degrees a trim tab travels here,
    // kept on whole tenths so that steps add up exactly; the tokens are in
    // radians.
    {
        const auto flaps = [](Sim& sim, std::int32_t value) {
            sim.set(FLAP_HANDLE, value < 0 ? 0.0 : value > 16384 ? 16384.0 : value);
        };
        // Down the other way when at or past half travel, so that any value
        // the simulator left goes to one end.
        const auto to_other_end = [](std::uint32_t token, double full) {
            return [=](Sim& sim, std::int32_t) { sim.set(token, sim.get(token) >= full / 2 ? 0.0 : full); };
        };
        const auto trim = [](std::uint32_t token, double tenths) {
            return [=](Sim& sim, std::int32_t) {
                constexpr double kTenthsPerRadian = 1800 / std::numbers::pi;
                constexpr double kLimit = 200;  // tenths of a degree
                double stepped = std::round(sim.get(token) * kTenthsPerRadian) + tenths;
                stepped = stepped > kLimit ? kLimit : stepped < -kLimit ? -kLimit : stepped;
                sim.set(token, stepped / kTenthsPerRadian);
            };
        };
        const ModelRule pedestal[] = {
            {KEY_FLAPS_SET, "flap handle (328) to the event's value, within 0 to 16384", flaps},
            {KEY_GEAR_TOGGLE, "gear handle (331) to the other end: down (16384) from below half travel, else up (0)",
             to_other_end(GEAR_HANDLE, 16384)},
            {KEY_PARKING_BRAKES, "parking brake (323) to the other end: set (32767) from below half travel, else "
                                 "released (0)",
             to_other_end(PARKING_BRAKE, 32767)},
            {KEY_AILERON_TRIM_LEFT, "aileron trim (785) 0.1 degree left, down to -20 degrees", trim(AILERON_TRIM, -1)},
            {KEY_AILERON_TRIM_RIGHT, "aileron trim (785) 0.1 degree right, up to +20 degrees", trim(AILERON_TRIM, +1)},
            {KEY_RUDDER_TRIM_LEFT, "rudder trim (787) 0.1 degree left, down to -20 degrees", trim(RUDDER_TRIM, -1)},
            {KEY_RUDDER_TRIM_RIGHT, "rudder trim (787) 0.1 degree right, up to +20 degrees", trim(RUDDER_TRIM, +1)},
            {KEY_ELEV_TRIM_DN, "elevator trim (783) 0.1 degree nose down, down to -20 degrees", trim(ELEVATOR_TRIM, -1)},
            {KEY_ELEV_TRIM_UP, "elevator trim (783) 0.1 degree nose up, up to +20 degrees", trim(ELEVATOR_TRIM, +1)},
        };
        rules.insert(rules.end(), std::begin(pedestal), std::end(pedestal));
    }

    return rules;
}

}  // namespace host
