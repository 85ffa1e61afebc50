/*
 * Turns token and event numbers into names, and token names back into numbers, over the tables
 * that token_table and event_table return. Lookups by number share one binary search, while
 * lookups by name walk the token table from its start. For a name that may be misspelt, the
 * nearest entry by edit distance can be worded as a tail for an error message.
 */
#include <algorithm>
#include <vector>

#include "host/names.h"

namespace host {

namespace {

// The table must ascend by number, or the binary search can miss an entry that is there.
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

std::optional<std::string_view> nearest_token_name(std::string_view name) {
    constexpr std::size_t kMostEdits = 2;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    std::optional<std::string_view> best;
    std::size_t best_edits = kMostEdits + 1;
    std::vector<std::size_t> row, next;
    for (const Name& n : token_table()) {
        const std::string_view t = n.name;
        // Each edit changes the length by one at most, so such an entry is more than two edits
        // away.
        if (t.size() > name.size() + kMostEdits || name.size() > t.size() + kMostEdits) continue;
        // Edits between the two, letters compared without regard to case.
        row.resize(t.size() + 1);
        next.resize(t.size() + 1);
        for (std::size_t j = 0; j <= t.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= name.size(); ++i) {
            next[0] = i;
            for (std::size_t j = 1; j <= t.size(); ++j) {
                const std::size_t change = row[j - 1] + (upper(name[i - 1]) == t[j - 1] ? 0 : 1);
                next[j] = std::min({change, row[j] + 1, next[j - 1] + 1});
            }
            std::swap(row, next);
        }
        // Starting from 3 admits distances 0 to 2, and the strict comparison keeps the earliest
        // entry among equals.
        if (row[t.size()] < best_edits) {
            best_edits = row[t.size()];
            best = t;
        }
    }
    return best;
}

std::string token_suggestion(std::string_view name) {
    const std::optional<std::string_view> meant = nearest_token_name(name);
    return meant ? "; did you mean " + std::string(*meant) + "?" : std::string();
}

std::optional<std::string_view> event_name(std::uint32_t event) { return find(event_table(), event); }

}  // namespace host
