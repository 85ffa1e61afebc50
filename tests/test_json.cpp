// The trace's number and text forms, which panel designers' tools parse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/json.h"
#include "host/scenario.h"
#include "host/token_values.h"
#include "tests/harness.h"

namespace {

TEST(JsonOutput, NumbersReadBackAsTheSameDouble) {
    const double values[] = {0.0, 1.0, 0.1, 250.5, -500, 1e308, 5e-324, 2.2250738585072014e-308, 1.0 / 3,
                             123456789.123, 16777217, -0.0};
    for (const double v : values) {
        const std::string text = host::dump(host::Json(v));
        const double back = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(back, v) << text;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
}

TEST(JsonOutput, NumbersTakeTheShortestForm) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{1.0, "1"}, {0.1, "0.1"}, {250.5, "250.5"}, {1e308, "1e+308"}, {-0.0, "-0"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(host::dump(host::Json(c.v)), c.text);
}

TEST(JsonOutput, NonFiniteNumbersAreStrings) {
    EXPECT_EQ(host::dump(host::Json(std::numeric_limits<double>::quiet_NaN())), "\"nan\"");
    EXPECT_EQ(host::dump(host::Json(std::numeric_limits<double>::infinity())), "\"inf\"");
    EXPECT_EQ(host::dump(host::Json(-std::numeric_limits<double>::infinity())), "\"-inf\"");
    EXPECT_EQ(host::dump(host::number(std::numeric_limits<double>::quiet_NaN())), "\"nan\"");
}

TEST(JsonOutput, TextsAreDecodedFromWindows1252) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"120\xB0", "120\xC2\xB0"},          // degree sign
        {"\x80", "\xE2\x82\xAC"},             // euro sign
        {"\x81", "\xC2\x81"},                 // undefined: kept as its own code point
        {"\x9F", "\xC5\xB8"},                 // Y with diaeresis
        {"\xFF", "\xC3\xBF"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::cp1252_to_utf8(c.in), c.out);
}

TEST(JsonOutput, ControlCharactersAndQuotesAreEscaped) {
    EXPECT_EQ(host::dump(host::Json(std::string("a\"b\\c\n\x01"))), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ(host::dump(host::Json{{"b", 1}, {"a", true}}), "{\"b\":1,\"a\":true}") << "keys keep their order";
}

// The trace writes its records without building a Json; each writer must
// give what the tree gives, byte for byte, for the values that are easy to
// get wrong.
TEST(JsonOutput, DirectWritersGiveWhatTheTreeGives) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double numbers[] = {kNaN, -kNaN, kInf, -kInf, 0.0, -0.0, 1e308, std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max(), 5e-324, -5e-324,
                              std::numeric_limits<double>::min(), 0.1, 1.0 / 3, 16777217, -250.5, 1e21, 1e-7,
                              123456789012345678.0};
    for (const double v : numbers) {
        std::string out = "x";
        host::append_number(out, v);
        EXPECT_EQ(out, "x" + host::dump(host::number(v))) << v;
    }

    const long long integers[] = {0, -1, 1, std::numeric_limits<long long>::min(),
                                  std::numeric_limits<long long>::max()};
    for (const long long v : integers) {
        std::string out;
        host::append_integer(out, v);
        EXPECT_EQ(out, host::dump(host::Json(v)));
    }
    for (const unsigned long long v : {0ull, 4294967295ull, std::numeric_limits<unsigned long long>::max()}) {
        std::string out;
        host::append_unsigned(out, v);
        EXPECT_EQ(out, host::dump(host::Json(v)));
    }

    // Texts as the gauges write them (Windows-1252), with every control
    // character, the quote and backslash, DEL, the undefined bytes and a zero
    // inside; then every byte alone.
    std::vector<std::string> texts = {
        "",
        "plain 250.5",
        "a\"b\\c",
        "\n\r\t\b\f\x01\x1f\x7f",
        std::string("zero\0inside", 11),
        "120\xB0 \x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF",
        "mixed \x93quoted\x94\t\xE9t\xE9\\\"",
    };
    for (int b = 0; b < 256; ++b) texts.emplace_back(1, static_cast<char>(b));
    for (const std::string& text : texts) {
        std::string from_cp1252;
        host::append_cp1252_string(from_cp1252, text);
        EXPECT_EQ(from_cp1252, host::dump(host::Json(host::cp1252_to_utf8(text)))) << text;
        // The same converted text written as UTF-8.
        const std::string utf8 = host::cp1252_to_utf8(text);
        std::string from_utf8;
        host::append_string(from_utf8, utf8);
        EXPECT_EQ(from_utf8, host::dump(host::Json(utf8))) << text;
    }
}

std::string nested(std::size_t depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// Every way the host reads JSON (a scenario, a token file, a token on the
// command line) meets the same limits and says so in one short line that
// names where the text came from.
TEST(JsonInput, EveryReaderRefusesDeepNestingHugeNumbersAndQuotesLittle) {
    harness::ModuleDir dir({});
    const std::string megabyte(1 << 20, 'k');
    const struct {
        std::string name;
        std::string value;  // a JSON value, placed where each reader takes one
        const char* message;
    } cases[] = {
        {"deep", nested(100000), "nested deeper than 64 levels"},
        {"just too deep", nested(host::kMaxJsonDepth), "nested deeper than 64 levels"},  // inside the outer object
        {"deep objects", std::string(5000, '{') + std::string(5000, '}'), "nested deeper than 64 levels"},
        {"number beyond a double", "1e400", "number overflow"},
        {"a megabyte of digits beyond a double", "1" + std::string(1 << 20, '0'), "number overflow"},
        {"a megabyte of a bad string", "\"" + megabyte + "\x01\"", "not valid JSON"},
        {"a megabyte of a bad word", megabyte, "not valid JSON"},
    };
    using Reader = std::function<void(const std::string& value)>;
    const std::pair<const char*, Reader> readers[] = {
        {"scenario.json",
         [&](const std::string& v) {
             dir.write_file("scenario.json", R"({"gauges": [], "steps": [{"set": {"61": )" + v + "}}]}");
             host::read_scenario(dir.path() / "scenario.json", dir.path());
         }},
        {"tokens.json",
         [&](const std::string& v) {
             dir.write_file("tokens.json", R"({"61": )" + v + "}");
             host::read_token_values(dir.path() / "tokens.json");
         }},
        {"", [](const std::string& v) { host::parse_token_setting("61=" + v); }},
    };
    for (const auto& [file, read] : readers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (*file ? std::string(" in ") + file : " on the command line"));
            std::string message;
            try {
                read(c.value);
            } catch (const host::HostError& e) {
                message = e.what();
            }
            ASSERT_FALSE(message.empty()) << "accepted";
            EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
            EXPECT_EQ(message.find('\n'), std::string::npos);
            if (*file) {
                EXPECT_NE(message.find(file), std::string::npos) << message;
                EXPECT_NE(message.find(c.message), std::string::npos) << message;
            }
        }
    }
    // Nesting up to the limit is read: the outer object is one level.
    EXPECT_NO_THROW(host::parse_json(nested(host::kMaxJsonDepth - 1)));
    EXPECT_NO_THROW(host::parse_json("[\"" + std::string(1000, '[') + "\"]")) << "brackets in a string are text";
}

TEST(JsonInput, ErrorsQuoteAtMostAShortExcerpt) {
    EXPECT_EQ(host::excerpt("short"), "short");
    EXPECT_EQ(host::excerpt(std::string(host::kMaxQuoted, 'a')), std::string(host::kMaxQuoted, 'a'));
    EXPECT_EQ(host::excerpt(std::string(1 << 20, 'a')), std::string(host::kMaxQuoted, 'a') + "...");
}

}  // namespace
