#include "host/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

char* write_number(char* at, double value) {
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    };
    if (std::isnan(value)) return put("\"nan\"");
    if (std::isinf(value)) return put(value > 0 ? "\"inf\"" : "\"-inf\"");
    return std::to_chars(at, at + kMaxNumberChars, value).ptr;
}

char* write_integer(char* at, long long value) { return std::to_chars(at, at + kMaxNumberChars, value).ptr; }

char* write_unsigned(char* at, unsigned long long value) { return std::to_chars(at, at + kMaxNumberChars, value).ptr; }

namespace {

// Room for what `write` puts at the end of `out`, then the string cut to it.
template <class Write>
void append_written(std::string& out, std::size_t bound, Write write) {
    const std::size_t at = out.size();
    out.resize(at + bound);
    char* const end = write(out.data() + at);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void append_number(std::string& out, double value) {
    append_written(out, kMaxNumberChars, [value](char* at) { return write_number(at, value); });
}

void append_integer(std::string& out, long long value) {
    append_written(out, kMaxNumberChars, [value](char* at) { return write_integer(at, value); });
}

void append_unsigned(std::string& out, unsigned long long value) {
    append_written(out, kMaxNumberChars, [value](char* at) { return write_unsigned(at, value); });
}

namespace {

// Eight bytes at a time: true when none of them needs escaping (and, with
// `ascii`, none is 0x80 or above). Texts are mostly long runs of such bytes
// (a caption's spaces).
constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
constexpr std::uint64_t has_zero_byte(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

bool eight_plain(const char* p, bool ascii) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    // Bytes below 0x20 (the high bit set after taking 0x20 from a byte that
    // had it clear), quotes and backslashes; the high bit itself for ascii.
    const std::uint64_t control = (w - 0x20 * kOnes) & ~w & kHighs;
    const std::uint64_t quote = has_zero_byte(w ^ (std::uint64_t('"') * kOnes));
    const std::uint64_t backslash = has_zero_byte(w ^ (std::uint64_t('\\') * kOnes));
    return (control | quote | backslash | (ascii ? w & kHighs : 0)) == 0;
}

#if defined(__SSE2__)
// Sixteen bytes at a time where the processor has the instructions.
bool sixteen_plain(const char* p, bool ascii) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes of 0x80 and above are negative, so they count
    // as below 0x20 unless they are let through when not ascii.
    __m128i bad = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
    if (!ascii) bad = _mm_andnot_si128(_mm_cmplt_epi8(v, _mm_setzero_si128()), bad);
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    return _mm_movemask_epi8(bad) == 0;
}
#endif

// The end of the run of bytes from p that stand for themselves.
const char* plain_run(const char* p, const char* end, bool ascii) {
#if defined(__SSE2__)
    while (end - p >= 16 && sixteen_plain(p, ascii)) p += 16;
#endif
    while (end - p >= 8 && eight_plain(p, ascii)) p += 8;
    while (p < end && plain(static_cast<unsigned char>(*p)) && (!ascii || static_cast<unsigned char>(*p) < 0x80)) ++p;
    return p;
}

}  // namespace

namespace {

// A quoted, escaped JSON string: from Windows-1252 text (converted to UTF-8
// on the way) or from UTF-8 text (bytes of 0x80 and above as they are).
char* write_quoted(char* at, std::string_view text, bool from_cp1252) {
    static const char* hex = "0123456789abcdef";
    *at++ = '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        p = plain_run(p, end, from_cp1252);
        std::memcpy(at, run, static_cast<std::size_t>(p - run));
        at += p - run;
        if (p == end) break;
        const auto c = static_cast<unsigned char>(*p++);
        if (c >= 0x80) {  // only from Windows-1252: UTF-8 bytes are plain
            const char32_t u = c < 0xA0 ? kHigh[c - 0x80] : c;
            if (u < 0x800) {
                *at++ = char(0xC0 | (u >> 6));
                *at++ = char(0x80 | (u & 0x3F));
            } else {
                *at++ = char(0xE0 | (u >> 12));
                *at++ = char(0x80 | ((u >> 6) & 0x3F));
                *at++ = char(0x80 | (u & 0x3F));
            }
            continue;
        }
        *at++ = '\\';
        switch (c) {
            case '"': *at++ = '"'; break;
            case '\\': *at++ = '\\'; break;
            case '\n': *at++ = 'n'; break;
            case '\r': *at++ = 'r'; break;
            case '\t': *at++ = 't'; break;
            default:
                *at++ = 'u';
                *at++ = '0';
                *at++ = '0';
                *at++ = hex[c >> 4];
                *at++ = hex[c & 15];
        }
    }
    *at++ = '"';
    return at;
}

}  // namespace

char* write_cp1252_string(char* at, std::string_view text) { return write_quoted(at, text, true); }

char* write_string(char* at, std::string_view text) { return write_quoted(at, text, false); }

void append_string(std::string& out, std::string_view text) {
    append_written(out, string_bound(text.size()), [text](char* at) { return write_string(at, text); });
}

void append_cp1252_string(std::string& out, std::string_view text) {
    append_written(out, string_bound(text.size()), [text](char* at) { return write_cp1252_string(at, text); });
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
