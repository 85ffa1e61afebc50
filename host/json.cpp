#include "host/json.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "host/error.h"

namespace host {

std::string shortest(double value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

Json number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves
// undefined keep their own value, as Windows' own conversion does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Bytes that stand for themselves inside a JSON string: everything but the
// control characters, the quote and the backslash.
constexpr bool plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

void put_escape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escaped, sizeof escaped);
        }
    }
}

void put_string(std::string& out, std::string_view s) { append_string(out, s); }

void put(std::string& out, const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += j.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: append_integer(out, j.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: append_unsigned(out, j.get<std::uint64_t>()); break;
        case Json::value_t::number_float: append_number(out, j.get<double>()); break;
        case Json::value_t::string: put_string(out, j.get_ref<const std::string&>()); break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : j) {
                if (!first) out += ',';
                first = false;
                put(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : j.items()) {
                if (!first) out += ',';
                first = false;
                put_string(out, key);
                out += ':';
                put(out, item);
            }
            out += '}';
            break;
        }
        default: out += "null"; break;
    }
}

}  // namespace

void append_number(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char buf[32];
        const auto result = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, result.ptr);
    }
}

void append_integer(std::string& out, long long value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

void append_unsigned(std::string& out, unsigned long long value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Runs of bytes that need nothing go out in one piece.
void append_string(std::string& out, std::string_view text) {
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && plain(static_cast<unsigned char>(*p))) ++p;
        out.append(run, p);
        if (p < end) put_escape(out, static_cast<unsigned char>(*p++));
    }
    out += '"';
}

void append_cp1252_string(std::string& out, std::string_view text) {
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && plain(static_cast<unsigned char>(*p)) && static_cast<unsigned char>(*p) < 0x80) ++p;
        out.append(run, p);
        if (p == end) break;
        const auto c = static_cast<unsigned char>(*p++);
        if (c < 0x80) {
            put_escape(out, c);
        } else {
            put_utf8(out, c < 0xA0 ? kHigh[c - 0x80] : c);
        }
    }
    out += '"';
}

std::string dump(const Json& value) {
    std::string out;
    put(out, value);
    return out;
}

namespace {

// Refuses a text nested deeper than kMaxJsonDepth before it is parsed: what
// reads, prints or frees a document walks it recursively, so its depth is
// bounded once, here.
void check_depth(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                throw HostError("not valid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

}  // namespace

Json parse_json(std::string_view text) {
    check_depth(text);
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Parse errors and numbers out of range alike. The parser quotes the
        // token it stopped at in '...', which may be most of the input.
        std::string message = e.what();
        const auto open = message.find('\'');
        const auto close = message.rfind('\'');
        if (open != std::string::npos && close > open) {
            message = message.substr(0, open + 1) + excerpt(std::string_view(message).substr(open + 1, close - open - 1)) +
                      message.substr(close);
        }
        throw HostError("not valid JSON: " + message);
    }
}

Json read_json_file(const std::filesystem::path& file, const std::string& what) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError("cannot read " + what + " " + file.string());
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxJsonFileBytes) {
            throw HostError(file.string() + ": longer than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB");
        }
    }
    if (in.bad()) throw HostError("cannot read " + what + " " + file.string());
    try {
        return parse_json(text);
    } catch (const HostError& e) {
        throw HostError(file.string() + ": " + e.what());
    }
}

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            put_utf8(out, kHigh[c - 0x80]);
        } else {
            put_utf8(out, c);
        }
    }
    return out;
}

}  // namespace host
