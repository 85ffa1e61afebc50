// The project's names of tokens and key events (frame/tokens.h,
// frame/events.h), for people reading and writing numbers: the page shows
// them, and token values may be set by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct Name {
    std::uint32_t number;
    std::string_view name;
};

// Both in increasing order of number, as the headers keep them.
std::span<const Name> token_table();
std::span<const Name> event_table();

std::optional<std::string_view> token_name(std::uint32_t token);
std::optional<std::uint32_t> token_number(std::string_view name);
// The token name a misspelt one most likely meant (the same letters in
// another case, or one within two edits), for errors to suggest.
std::optional<std::string_view> nearest_token_name(std::string_view name);
// "; did you mean NAME?" for that name, or nothing: the end of an error.
std::string token_suggestion(std::string_view name);
std::optional<std::string_view> event_name(std::uint32_t event);

}  // namespace host
