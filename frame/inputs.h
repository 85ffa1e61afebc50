// A module's variable refresh table and its named inputs.
//
// The table lists its tokens in refresh order as template arguments:
//
//     frame::Refresh<AUTOPILOT_MACH_HOLD, PANEL_POWER, 0, AUTOPILOT_HEADING> refresh;
//     const MODULE_VAR& mach_hold = refresh.get<AUTOPILOT_MACH_HOLD>();
//
// A named input is found by the token it must hold, at compile time, so
// inserting, removing or moving an entry can never make a name read another
// token: a token that is missing from the table, or listed twice, does not
// compile. Entries that nothing reads (token 0, or a token only listed) are
// still refreshed, in their place: the host sees every lookup of every update
// in table order, and that order is part of what a gauge does.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "frame/gauges.h"

namespace frame {

template <MODULE_VAR_ID... Tokens>
struct Refresh {
    static constexpr std::size_t size = sizeof...(Tokens);
    static constexpr std::array<MODULE_VAR_ID, size> tokens{Tokens...};

    std::array<MODULE_VAR, size> vars{MODULE_VAR{.id = Tokens}...};

    // How often `token` appears in the table.
    static constexpr std::size_t count(MODULE_VAR_ID token) {
        std::size_t n = 0;
        for (const MODULE_VAR_ID t : tokens) n += t == token ? 1 : 0;
        return n;
    }

    // The position of `token`'s one entry.
    template <MODULE_VAR_ID token>
    static constexpr std::size_t index() {
        static_assert(token != 0, "token 0 is an empty entry: nothing reads it");
        static_assert(count(token) == 1, "a named input's token must appear exactly once in the refresh table");
        std::size_t i = 0;
        while (tokens[i] != token) ++i;
        return i;
    }

    // The entry that refreshes `token`.
    template <MODULE_VAR_ID token>
    constexpr MODULE_VAR& get() {
        return vars[index<token>()];
    }

    // The whole table, in refresh order, for the module declaration.
    constexpr std::span<MODULE_VAR> all() { return vars; }
};

}  // namespace frame
