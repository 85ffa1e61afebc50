#include <algorithm>

#include "host/names.h"

namespace host {

namespace {

std::optional<std::string_view> find(std::span<const Name> table, std::uint32_t number) {
    const auto at = std::lower_bound(table.begin(), table.end(), number,
                                     [](const Name& n, std::uint32_t v) { return n.number < v; });
    if (at == table.end() || at->number != number) return std::nullopt;
    return at->name;
}

}  // namespace

std::optional<std::string_view> token_name(std::uint32_t token) { return find(token_table(), token); }

std::optional<std::uint32_t> token_number(std::string_view name) {
    for (const Name& n : token_table()) {
        if (n.name == name) return n.number;
    }
    return std::nullopt;
}

std::optional<std::string_view> event_name(std::uint32_t event) { return find(event_table(), event); }

}  // namespace host
