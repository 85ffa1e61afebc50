/*
 * Turns token settings from JSON objects, TOKEN=VALUE text and files into pairs of a token number
 * and a double. The three readers share token_of for the token and token_value for the value, so a
 * number, a name or a word such as "nan" is judged alike in each. What they reject is thrown as a
 * HostError. Nothing is set here: the caller applies the pairs.
 */
#include "host/token_values.h"

#include <algorithm>
#include <limits>
#include <string>

#include "host/error.h"
#include "host/names.h"

namespace host {

namespace {

// A bad value is quoted up to this many characters, however much was given.
constexpr std::size_t kQuoted = 40;

std::string quoted(const Json& value) { return excerpt(dump(value), kQuoted); }

// A token by its number or by its name in frame/tokens.h.
std::uint32_t token_of(std::string_view key) {
    if (key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos) {
        if (const std::optional<std::uint32_t> named = token_number(key)) return *named;
        throw HostError("token \"" + excerpt(key, kQuoted) +
                        "\" is neither a decimal number nor a token's name (frame/tokens.h)" + token_suggestion(key));
    }
    // Leading zeros go first, so that only the digits that count are measured: "00769" becomes
    // "769", and "000" keeps its last "0".
    const std::string_view digits = key.substr(std::min(key.find_first_not_of('0'), key.size() - 1));
    // A 32-bit number has at most ten digits, so longer text is refused before stoull could
    // overflow. 4294967295 passes, 4294967296 does not.
    if (digits.size() > 10 || std::stoull(std::string(digits)) > std::numeric_limits<std::uint32_t>::max()) {
        throw HostError("token " + excerpt(key, kQuoted) +
                        " is out of range");
    }
    return static_cast<std::uint32_t>(std::stoull(std::string(digits)));
}

double token_value(std::uint32_t token, const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<double>::infinity();
        if (s == "-inf") return -std::numeric_limits<double>::infinity();
    }
    throw HostError("the value of token " + std::to_string(token) +
                    " must be a number or \"nan\", \"inf\", \"-inf\", not " + quoted(value));
}

}  // namespace

TokenValues parse_token_values(const Json& object) {
    if (!object.is_object()) throw HostError("must be a JSON object of \"TOKEN\": VALUE, not " + quoted(object));
    TokenValues values;
    for (const auto& [key, value] : object.items()) {
        const std::uint32_t token = token_of(key);
        // Pairs are appended without merging: the keys "769" and "0769" give two entries for one
        // token.
        values.emplace_back(token, token_value(token, value));
    }
    return values;
}

TokenValue parse_token_setting(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) {
        throw HostError("\"" + excerpt(text, kQuoted) +
                        "\" is not TOKEN=VALUE");
    }
    const std::uint32_t token = token_of(text.substr(0, eq));
    const std::string_view value_text = text.substr(eq + 1);
    Json value;
    try {
        // A bare nan is not JSON and falls to the catch, while 12.5 parses as a number; both then
        // go through token_value.
        value = parse_json(value_text);
    } catch (const HostError&) {
        // Not JSON: it can still be one of the words, and is quoted as text if not.
        value = std::string(value_text);
    }
    return {token, token_value(token, value)};
}

TokenValues read_token_values(const std::filesystem::path& file) {
    // Read outside the try, so the file's name is added below only to errors about the content.
    const Json document = read_json_file(file, "tokens file");
    try {
        return parse_token_values(document);
    } catch (const HostError& e) {
        throw HostError(file.string() + ": " + e.what());
    }
}

}  // namespace host
