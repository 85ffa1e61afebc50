// The host's JSON output: one compact line per record, numbers in the
// shortest form that reads back as the same double, numbers that are not
// finite as the strings "nan", "inf" and "-inf".
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

using Json = nlohmann::ordered_json;

// A double as the output shows it: a number, or a string when not finite.
Json number(double value);

// One compact line of JSON (no trailing newline).
std::string dump(const Json& value);

// Text the gauges wrote is Windows-1252; the output is UTF-8.
std::string cp1252_to_utf8(std::string_view text);

// The shortest decimal form that reads back as the same double.
std::string shortest(double value);

}  // namespace host
