// The host's two tables of input: the element kinds that evaluation, the
// trace and `describe` walk, and the token values a scenario or the command
// line sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "host/element_kinds.h"
#include "host/token_values.h"
#include "tests/harness.h"

namespace {

using ::testing::HasSubstr;

// Walks the element types as numbers and checks the row found for each one. The names gathered on
// the way serve twice: a repeated name fails inside the loop, and their count is compared with the
// table's size afterwards.
TEST(ElementKinds, EveryKindHasOneRowWhoseFieldsLieInItsRecord) {
    std::set<std::string> names;
    // The walk needs the types to be consecutive: a gap between the first and the last would have
    // no row and stop the test at the null check.
    for (UINT32 type = ELEMENT_TYPE_STATIC_IMAGE; type <= ELEMENT_TYPE_SPRITE; ++type) {
        const host::ElementKind* kind = host::find_element_kind(static_cast<ELEMENT_TYPE>(type));
        // ASSERT, not EXPECT, because the lines below dereference the row.
        ASSERT_NE(kind, nullptr) << type;
        EXPECT_EQ(kind->type, type);
        ASSERT_NE(kind->name, nullptr);
        EXPECT_TRUE(names.insert(kind->name).second) << kind->name << " names two kinds";
        EXPECT_LE(kind->axes.size(), host::kMaxAxes) << kind->name;

        // A set drops repeats, so a field listed twice makes it smaller than the list it was built
        // from.
        const std::set<host::Field> sources(kind->sources.begin(), kind->sources.end());
        EXPECT_EQ(sources.size(), kind->sources.size()) << kind->name << " refreshes a variable twice";
        for (const host::Field f : kind->sources) {
            // A field is a byte offset from the start of the element's record. It must lie past
            // the common header, and the whole variable, not just its first byte, must end within
            // the record.
            EXPECT_GE(f, sizeof(ELEMENT_HEADER)) << kind->name;
            EXPECT_LE(f + sizeof(MODULE_VAR), kind->record_size) << kind->name;
        }
        std::set<std::string> axis_names;
        std::set<host::Field> callbacks;
        for (const host::ElementAxis& axis : kind->axes) {
            EXPECT_TRUE(axis_names.insert(axis.name).second) << kind->name << " has two axes " << axis.name;
            // Axes may share a source, since only membership is checked here, but each needs a
            // callback field of its own, which the insert below checks.
            EXPECT_TRUE(sources.count(axis.source)) << kind->name << "." << axis.name << " reads no refreshed variable";
            EXPECT_TRUE(callbacks.insert(axis.callback).second) << kind->name << "." << axis.name;
            EXPECT_GE(axis.callback, sizeof(ELEMENT_HEADER)) << kind->name;
            // The same bound as for the sources, with the size of a function pointer in place of a
            // variable's.
            EXPECT_LE(axis.callback + sizeof(void (*)()), kind->record_size) << kind->name;
        }
        // What the trace and pictures rely on: a string writes text, lent
        // through a field of its own; moving images and sprites show
        // through a window.
        EXPECT_EQ(kind->text.has_value(), type == ELEMENT_TYPE_STRING) << kind->name;
        EXPECT_EQ(kind->bitmap, type != ELEMENT_TYPE_STRING) << kind->name;
        EXPECT_EQ(kind->window, type == ELEMENT_TYPE_MOVING_IMAGE || type == ELEMENT_TYPE_SPRITE) << kind->name;
        EXPECT_NE(kind->call, nullptr);
        EXPECT_NE(kind->describe, nullptr);
    }
    // The loop adds one name for each type, so a table with more rows than names holds one the
    // loop never reached.
    EXPECT_EQ(host::element_kinds().size(), names.size()) << "a row for a type the frame does not declare";
    // A type without a row gives null instead of some other kind's row.
    EXPECT_EQ(host::find_element_kind(static_cast<ELEMENT_TYPE>(0)), nullptr);
    EXPECT_EQ(host::find_element_kind(static_cast<ELEMENT_TYPE>(8)), nullptr);
}

TEST(ElementKinds, AnAxisWithoutACallbackHasNothingToCall) {
    ELEMENT_SPRITE sprite{};
    // The row is looked up by the type in the header, so this must be set before element_kind is
    // called.
    sprite.header.element_type = ELEMENT_TYPE_SPRITE;
    // The result depends on the sprite's own field, so 21 * 2 = 42 shows both that the y callback
    // ran and that it was given this record. The other callbacks stay null from the
    // value-initialisation above.
    sprite.update_y_cb = [](PELEMENT_SPRITE s) -> FLOAT64 { return s->scale_y * 2; };
    sprite.scale_y = 21;
    const host::ElementKind& kind = host::element_kind(sprite.header);
    // Stops here if the count differs, as axes 0 to 2 are indexed next.
    ASSERT_EQ(kind.axes.size(), 3u);
    EXPECT_EQ(kind.call(sprite.header, kind.axes[0].callback), std::nullopt);
    EXPECT_EQ(kind.call(sprite.header, kind.axes[1].callback), 42) << "the y axis calls update_y_cb";
    EXPECT_EQ(kind.call(sprite.header, kind.axes[2].callback), std::nullopt);
}

TEST(TokenValues, ReadsTokenEqualsValueAsTheScenariosRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The accepted forms: leading zeros stay decimal (0061 is 61), the token may be as large as 32
    // bits hold, non-finite words work bare or quoted, spaces around a number are ignored, and a
    // token's name stands for its number.
    const struct {
        const char* text;
        std::uint32_t token;
        double value;
    } good[] = {
        {"769=1", 769, 1},
        {"61=250.5", 61, 250.5},
        {"64=nan", 64, nan},
        {"66=-inf", 66, -inf},
        {"66=inf", 66, inf},
        {"0=-1e3", 0, -1000},
        {"4294967295=0", 4294967295u, 0},
        {"0061=2", 61, 2},
        {"61=\"nan\"", 61, nan},
        {"61= 7 ", 61, 7},
        {"PANEL_POWER=1", 769, 1},
        {"AIRSPEED=250.5", 61, 250.5},
    };
    for (const auto& c : good) {
        const host::TokenValue got = host::parse_token_setting(c.text);
        EXPECT_EQ(got.first, c.token) << c.text;
        // NaN compares unequal even to itself, so it needs a test of its own.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got.second)) << c.text;
        } else {
            EXPECT_EQ(got.second, c.value) << c.text;
        }
    }
}

// Turns either outcome into one string, so that a table can compare it whole. An exception of
// another type is not caught and fails the test that called this.
std::string setting_error(const std::string& text) {
    try {
        host::parse_token_setting(text);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(TokenValues, RefusesBadSettingsNamingTheTokenOrValue) {
    const std::string value_error = "must be a number or \"nan\", \"inf\", \"-inf\", not ";
    // The text is split at the first equals sign, so 769=1=2 has the value 1=2. A value that is
    // JSON of the wrong kind is shown as it stands, such as [1] or true, while one that is not
    // JSON is shown in quotes. The cut counts the opening quote: one quote and 39 letters make 40
    // characters, the same as the 40 digits kept of a long token.
    const struct {
        std::string text;
        std::string error;
    } bad[] = {
        {"769", "\"769\" is not TOKEN=VALUE"},
        {"", "\"\" is not TOKEN=VALUE"},
        {"foo=1", "token \"foo\" is neither a decimal number nor a token's name (frame/tokens.h)"},
        {"panel_power=1",
         "token \"panel_power\" is neither a decimal number nor a token's name (frame/tokens.h); did you mean "
         "PANEL_POWER?"},
        {"AIRSPED=1",
         "token \"AIRSPED\" is neither a decimal number nor a token's name (frame/tokens.h); did you mean AIRSPEED?"},
        {"=1", "token \"\" is neither a decimal number nor a token's name (frame/tokens.h)"},
        {"-1=1", "token \"-1\" is neither a decimal number nor a token's name (frame/tokens.h)"},
        {"0x301=1", "token \"0x301\" is neither a decimal number nor a token's name (frame/tokens.h)"},
        {"4294967296=1", "token 4294967296 is out of range"},
        {"99999999999999999999999999=1", "token 99999999999999999999999999 is out of range"},
        {"769=abc", "the value of token 769 " + value_error + "\"abc\""},
        {"769=", "the value of token 769 " + value_error + "\"\""},
        {"769=[1]", "the value of token 769 " + value_error + "[1]"},
        {"769=true", "the value of token 769 " + value_error + "true"},
        {"769=\"fast\"", "the value of token 769 " + value_error + "\"fast\""},
        {"769=1=2", "the value of token 769 " + value_error + "\"1=2\""},
        // However long the input, the message quotes a bounded part of it.
        {"769=" + std::string(100, 'x'), "the value of token 769 " + value_error + "\"" + std::string(39, 'x') + "..."},
        {std::string(100, '7') + "=1", "token " + std::string(40, '7') + "... is out of range"},
    };
    for (const auto& c : bad) EXPECT_EQ(setting_error(c.text), c.error) << c.text;
}

// The counterpart of setting_error for a whole JSON object.
std::string values_error(const host::Json& object) {
    try {
        host::parse_token_values(object);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(TokenValues, ReadsAnObjectOfTokensInItsOrderAndRefusesAnythingElse) {
    const host::TokenValues values =
        host::parse_token_values(host::Json::parse(R"({"769": 1, "61": -2.5, "64": "inf", "ALTITUDE": 5000})"));
    // Guards the indexing below; the values are then expected in the order the object lists them,
    // not sorted by token.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], host::TokenValue(769, 1));
    EXPECT_EQ(values[1], host::TokenValue(61, -2.5));
    EXPECT_EQ(values[2], host::TokenValue(64, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(values[3], host::TokenValue(74, 5000)) << "a token by its name";
    // An object without tokens is valid and sets nothing.
    EXPECT_TRUE(host::parse_token_values(host::Json::object()).empty());

    EXPECT_EQ(values_error(host::Json::parse("[1]")), "must be a JSON object of \"TOKEN\": VALUE, not [1]");
    // One bad key refuses the whole object, even after a good entry.
    EXPECT_EQ(values_error(host::Json::parse(R"({"769": 1, "x1": 2})")),
              "token \"x1\" is neither a decimal number nor a token's name (frame/tokens.h)");
    EXPECT_EQ(values_error(host::Json::parse(R"({"769": null})")),
              "the value of token 769 must be a number or \"nan\", \"inf\", \"-inf\", not null");
}

// Content errors carry the file's path in front of the same text that parse_token_values gives; a
// file that cannot be opened has a message of its own.
TEST(TokenValues, FileErrorsNameTheFile) {
    harness::ModuleDir dir({}, harness::Sound::None);
    const auto error = [](const std::filesystem::path& file) {
        try {
            host::read_token_values(file);
        } catch (const host::HostError& e) {
            // The explicit std::string copies the message before the exception is gone, and gives
            // both returns the one type that the lambda's deduced result needs.
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    dir.write_file("good.json", R"({"769": 1, "626": 92.1})");
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    EXPECT_EQ(host::read_token_values(dir.path() / "good.json"), (host::TokenValues{{769, 1}, {626, 92.1}}));

    const std::string missing = (dir.path() / "missing.json").string();
    EXPECT_EQ(error(missing), "cannot read tokens file " + missing);
    dir.write_file("broken.json", R"({"769": )");
    // Only the start of the message is fixed here; the parser's own detail follows it.
    EXPECT_THAT(error(dir.path() / "broken.json"), HasSubstr((dir.path() / "broken.json").string() + ": not valid JSON: "));
    dir.write_file("token.json", R"({"769": 1, "seven": 2})");
    EXPECT_EQ(error(dir.path() / "token.json"),
              (dir.path() / "token.json").string() +
                  ": token \"seven\" is neither a decimal number nor a token's name (frame/tokens.h)");
    dir.write_file("list.json", "[769, 1]");
    // The file holds a space after the comma but the message has none: it quotes the parsed value
    // written out again, not the file's text.
    EXPECT_EQ(error(dir.path() / "list.json"),
              (dir.path() / "list.json").string() + ": must be a JSON object of \"TOKEN\": VALUE, not [769,1]");
}

}  // namespace
