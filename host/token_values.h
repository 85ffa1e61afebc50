// Token values to set in the simulator before gauges run, read one way
// wherever they come from: a scenario's "set" step, `panelhost render --set
// TOKEN=VALUE` and `--tokens FILE`. A token is a decimal number or its name
// in frame/tokens.h (PANEL_POWER for 769); a value a number or one of "nan",
// "inf", "-inf". Errors name the bad token or value;
// the caller says where it was (a step, an option, a file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "host/json.h"

namespace host {

using TokenValue = std::pair<std::uint32_t, double>;
using TokenValues = std::vector<TokenValue>;

// A JSON object of "TOKEN": VALUE, in its order.
TokenValues parse_token_values(const Json& object);

// TOKEN=VALUE as the command line writes it; the value is read as JSON.
TokenValue parse_token_setting(std::string_view text);

// A file holding one JSON object of "TOKEN": VALUE; errors begin with the
// file's name.
TokenValues read_token_values(const std::filesystem::path& file);

}  // namespace host
