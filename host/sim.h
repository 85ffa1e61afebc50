// The simulator as the host stands in for it: token values, the key-event
// log, and a small table-driven model of what key events do to tokens.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

// Token values; a token never set reads 0.
class Sim {
public:
    double get(std::uint32_t token) const;
    void set(std::uint32_t token, double value);

private:
    std::unordered_map<std::uint32_t, double> values_;
};

struct KeyEvent {
    std::uint32_t id = 0;
    std::int32_t value = 0;  // the 32-bit value, read as signed
    std::string gauge;       // the gauge whose callback sent it
};

// What one key event does to the simulator's tokens.
struct ModelRule {
    std::uint32_t event;
    const char* meaning;  // for the table's readers and for messages
    std::function<void(Sim&, std::int32_t value)> apply;
};

// Applies the events it knows to the tokens; others are only recorded.
class Model {
public:
    Model();
    explicit Model(std::vector<ModelRule> rules);

    // True when the event was modelled.
    bool apply(Sim& sim, const KeyEvent& event) const;
    const ModelRule* find(std::uint32_t event) const;
    std::span<const ModelRule> rules() const { return rules_; }

private:
    std::vector<ModelRule> rules_;
    std::map<std::uint32_t, std::size_t> index_;
};

// The rules the gauges' events need, in one table (see sim.cpp).
std::vector<ModelRule> default_model_rules();

}  // namespace host
