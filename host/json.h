// The host's JSON. Output: one compact line per record, numbers in the
// shortest form that reads back as the same double, numbers that are not
// finite as the strings "nan", "inf" and "-inf". Input: every JSON text the
// host reads (scenarios, token files, token values on the command line)
// passes through parse_json, so a limit on what it accepts is set there once.
#pragma once

#include <cstddef>
#include <filesystem>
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

// The deepest nesting of arrays and objects the host reads.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Reads a JSON text; throws HostError "not valid JSON: ..." (the caller
// says what was read), also for a number out of a double's range and for a
// text nested deeper than kMaxJsonDepth.
Json parse_json(std::string_view text);

// The longest JSON file the host reads.
inline constexpr std::size_t kMaxJsonFileBytes = 16u << 20;

// Reads the JSON document of a file; the errors name it: "cannot read
// <what> FILE", "FILE: not valid JSON: ...".
Json read_json_file(const std::filesystem::path& file, const std::string& what);

// The shortest decimal form that reads back as the same double.
std::string shortest(double value);

// Writers that append a value's JSON text to `out` exactly as dump() prints
// it, without building a Json first (the trace prints a record per gauge and
// frame this way).

// A double as number() and dump() show it.
void append_number(std::string& out, double value);
// An integer.
void append_integer(std::string& out, long long value);
void append_unsigned(std::string& out, unsigned long long value);
// A string of UTF-8 text, quoted and escaped.
void append_string(std::string& out, std::string_view text);
// A string of Windows-1252 text (what the gauges write), as UTF-8, quoted
// and escaped: the same as append_string(out, cp1252_to_utf8(text)).
void append_cp1252_string(std::string& out, std::string_view text);

// The same writers into memory the caller has made room for; each returns
// the end of what it wrote. A number takes at most kMaxNumberChars, a text
// at most string_bound of its length.
inline constexpr std::size_t kMaxNumberChars = 32;
constexpr std::size_t string_bound(std::size_t length) { return 6 * length + 2; }
char* write_number(char* at, double value);
char* write_integer(char* at, long long value);
char* write_unsigned(char* at, unsigned long long value);
char* write_string(char* at, std::string_view text);
char* write_cp1252_string(char* at, std::string_view text);

}  // namespace host
