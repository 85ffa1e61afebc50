#include "host/sim.h"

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

    // --- Utility switch panel and throttle levers -------------------------

    return rules;
}

}  // namespace host
