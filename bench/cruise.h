// The Torvane panel's cruise state, and the same moved a little each frame:
// what the benchmarks fly when they say "every gauge changing".
#pragma once

#include <cstdint>

#include "host/sim.h"
#include "host/token_values.h"

namespace bench {

inline host::TokenValues cruise_tokens() { return host::read_token_values(PANELS_DIR "/states/cruise.json"); }

// Every token of the cruise state that is not a switch (0 or 1) moved by up
// to 3 % at frame n: airspeed, altitude, heading, engines, fuel, targets; the
// switches stay, so power and modes hold and every powered gauge moves.
inline void vary_cruise(host::Sim& sim, const host::TokenValues& base, long n) {
    const double k = 1 + 0.003 * double(n % 11);
    for (const auto& [token, value] : base) {
        if (value != 0 && value != 1) sim.set(token, value * k);
    }
}

}  // namespace bench
