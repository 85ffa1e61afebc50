// The trace's number and text forms, which panel designers' tools parse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/json.h"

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

}  // namespace
