// A module's variable refresh table and its named inputs.
//
// The table lists its tokens in refresh order as template arguments:
//
//     frame::Refresh<AUTOPILOT_MACH_HOLD, PANEL_POWER, 0, AUTOPILOT_SELECTED_HEADING> refresh;
//     const MODULE_VAR& mach_hold = refresh.get<AUTOPILOT_MACH_HOLD>();
//
// and the module declaration takes `.refresh = refresh.all()`.
//
// A named input is found by the token it must hold, at compile time, so
// inserting, removing or moving an entry can never make a name read another
// token: a token that is missing from the table does not compile. A token
// the table lists more than once has no plain name; each of its entries is
// named with its occurrence, counted from 0 in table order
// (`refresh.get<TOKEN, 1>()` for the second), and an occurrence beyond the
// listed ones does not compile either.
//
// Entries that nothing reads (token 0, or a token only listed) stay in the
// table and are refreshed in their place: the host sees every lookup of every
// update in table order, and that order is part of what a gauge does.
//
// The table is static data initialised at compile time, like every record a
// module declares, so the frame may read it during static initialisation.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "frame/gauges.h"

namespace frame {

template <MODULE_VAR_ID... Tokens>
struct Refresh {
    static constexpr std::size_t size = sizeof...(Tokens);
    static constexpr std::array<MODULE_VAR_ID, size> tokens{Tokens...};

    // The occurrence argument's default: the token must appear exactly once.
    static constexpr std::size_t only = std::numeric_limits<std::size_t>::max();

    std::array<MODULE_VAR, size> vars{MODULE_VAR{.id = Tokens}...};

    // How often `token` appears in the table.
    static constexpr std::size_t count(MODULE_VAR_ID token) {
        std::size_t n = 0;
        for (const MODULE_VAR_ID t : tokens) n += t == token ? 1 : 0;
        return n;
    }

    // The position of `token`'s one entry, or of its entry number
    // `occurrence` (from 0) when the table lists it more than once.
    template <MODULE_VAR_ID token, std::size_t occurrence = only>
    static constexpr std::size_t index() {
        static_assert(token != 0, "token 0 is an empty entry: nothing reads it");
        static_assert(count(token) > 0, "a named input's token must be in the refresh table");
        if constexpr (occurrence == only) {
            static_assert(count(token) < 2,
                          "the refresh table lists this token more than once: name the entry with its occurrence, "
                          "get<TOKEN, n>()");
        } else {
            static_assert(count(token) > 1, "the refresh table lists this token once: name it with get<TOKEN>()");
            static_assert(occurrence < count(token), "the refresh table does not list this token that often");
        }
        std::size_t i = 0;
        for (std::size_t seen = 0;; ++i) {
            if (tokens[i] != token) continue;
            if (occurrence == only || seen == occurrence) break;
            ++seen;
        }
        return i;
    }

    // The entry that refreshes `token` (its `occurrence`-th when listed more than once).
    template <MODULE_VAR_ID token, std::size_t occurrence = only>
    constexpr MODULE_VAR& get() {
        return vars[index<token, occurrence>()];
    }

    // The whole table, in refresh order, for the module declaration.
    constexpr std::span<MODULE_VAR> all() { return vars; }
};

}  // namespace frame
