// The simulator as the host stands in for it: token values, the key-event
// log, and a small table-driven model of what key events do to tokens.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

// Token values; a token never set reads 0.
//
// The simulator's own tokens are small numbers (under a thousand), read
// hundreds of times a frame: they live in a flat table indexed by number, so
// a look-up is one load and no allocation. A number beyond it (a scenario may
// set any 32-bit token) goes to a map beside it.
class Sim {
public:
    // Tokens below this are kept in the flat table.
    static constexpr std::uint32_t kFlatTokens = 4096;

    double get(std::uint32_t token) const {
        return token < kFlatTokens ? flat_[token] : get_beyond(token);
    }
    void set(std::uint32_t token, double value) {
        if (token < kFlatTokens) {
            flat_[token] = value;
        } else {
            beyond_[token] = value;
        }
    }

private:
    double get_beyond(std::uint32_t token) const;

    std::array<double, kFlatTokens> flat_{};
    std::unordered_map<std::uint32_t, double> beyond_;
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
