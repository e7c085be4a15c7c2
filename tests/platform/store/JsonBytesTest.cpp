/*
 * Compares JsonBytes::Parse with the general nlohmann parser. The first test covers what Parse
 * adds, a cap on bytes and one on nesting depth, each with its own reason for refusal. The second
 * feeds both parsers the same texts and expects the same values, or the same complaint where a
 * text is broken. Failure shows as a discarded value plus an error text, not as an exception.
 */
#include "platform/store/JsonBytes.h"
#include "platform/store/JsonKinds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using engine::JsonBytes;

// Nested(2, "1") gives "[[1]]". With nothing inside, the innermost array is empty and still counts
// as a level.
std::string Nested(std::size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonBytes, ReadsWhatFitsBothCapsAndRefusesTheRestWithTheReason) {
    // Objects and arrays count alike, so {"a":[{"b":[]}]} is 4 deep. Whichever trouble comes first
    // in the text is reported: "[x" breaks at column 2 before the depth matters, while 100 open
    // brackets pass a cap of 8 long before the text runs out.
    const struct {
        const char* what;
        std::string text;
        std::size_t maxDepth;
        const char* reason;  // empty: read
        // Only the last two cases set their own cap: 998 spaces and "{}" make exactly 1000 bytes
        // and are read, and one more space makes 1001 and is refused.
        std::size_t maxBytes = 1 << 20;
    } cases[] = {
        {"at the depth cap", Nested(4, "1"), 4, ""},
        {"objects and arrays together at the cap", R"({"a":[{"b":[]}]})", 4, ""},
        {"one past the depth cap", Nested(5, "1"), 4, "nested more than 4 deep"},
        {"one past the cap, nothing inside", Nested(5), 4, "nested more than 4 deep"},
        {"brackets inside a text do not nest", R"(["[[[[[[{{{{\"[[[["])", 2, ""},
        {"an escaped backslash ends its text", R"(["\\", [[[1]]]])", 3, "nested more than 3 deep"},
        {"broken before it gets deep", "[x" + std::string(10, '['), 4, "not JSON: parse error at line 1, column 2"},
        {"deep and cut short", std::string(100, '['), 8, "nested more than 8 deep"},
        {"deep past the stack", Nested(200000), JsonBytes::DefaultMaxDepth, "nested more than 64 deep"},
        {"cut short", R"({"a": [1, 2)", 8, "not JSON: parse error at line 1, column 12"},
        {"empty", "", 8, "not JSON: "},
        {"a long broken token is not quoted whole", "\"" + std::string(100000, 'x'), 8, "not JSON: "},
        {"at the size cap", std::string(1000 - 2, ' ') + "{}", 8, "", 1000},
        {"past the size cap", std::string(1000 - 1, ' ') + "{}", 8, "larger than 1000 bytes", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const nlohmann::json value = JsonBytes::Parse(c.text, c.maxBytes, &error, c.maxDepth);
        if (*c.reason == '\0') {
            EXPECT_FALSE(value.is_discarded()) << error;
            EXPECT_EQ(value, nlohmann::json::parse(c.text));
            continue;
        }
        EXPECT_TRUE(value.is_discarded());
        EXPECT_TRUE(error.starts_with(c.reason)) << error;
        // The 100000-character token must not be copied into the message, which would otherwise
        // flood the log.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST(JsonBytes, ReadsEveryTextAsTheGeneralParserDoes) {
    // The numbers sit at the edges where a parser changes type: the largest unsigned and the
    // smallest signed 64-bit integer, a negative zero, and 1e-400, which is too small for a
    // double. Other texts hold escapes, a surrogate pair, a repeated key and a leading byte order
    // mark.
    const std::string texts[] = {
        R"({"a": 1, "b": -2, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e5, "h": 2E-3, "i": 6.02e+23})",
        R"([18446744073709551615, 999999999999999999, 1000000000000000000, -9223372036854775808, 1e-400, 0.1])",
        R"({"s": "q\"b\\s\/n\nt\tf\fr\rb\b", "u": "\u00e9\ud83c\udfb5", "": "", "t": true, "n": null, "x": false})",
        "{\"utf8\": \"Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x8E\xB5\x7F\"}",
        R"({"a": 1, "a": 2, "b": {"a": [], "b": {}}})",
        "\xEF\xBB\xBF{\"bom\": 1}",
        " \r\n\t[ 1 ,2\t,[ [ ] ] , { } ]\n",
        "\"top\"", "12", "-7", "3.25", "true", "null",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        const nlohmann::json value = JsonBytes::Parse(text, 1 << 20, &error);
        ASSERT_FALSE(value.is_discarded()) << error;
        // Plain equality of nlohmann values takes 1 and 1.0 as equal, so a number read as the
        // wrong type would slip through it.
        EXPECT_TRUE(engine::SameKinds(value, nlohmann::json::parse(text)));
    }
    // Refused with the general parser's own reasons.
    for (const std::string text : {"{\"a\": 01}", "[1.]", "[-]", "{\"a\": \"\xC0\xAF\"}", "[\"\xED\xA0\x80\"]",
                                   "[\"a\nb\"]", "[truex]", "[1e400]", "{\"a\" 1}", "[1,]", "{} {}", "[\"\\x\"]"}) {
        // Among these are a leading zero, an overlong UTF-8 sequence (C0 AF), an encoded surrogate
        // (ED A0 80), a raw line break in a string and 1e400, which overflows a double.
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_TRUE(JsonBytes::Parse(text, 1 << 20, &error).is_discarded());
        try {
            const nlohmann::json read = nlohmann::json::parse(text);
            ADD_FAILURE() << "the general parser reads it as " << read.dump();
        } catch (const nlohmann::json::exception& e) {
            // An ASSERT, because the substr below throws if the text is shorter than the prefix.
            ASSERT_TRUE(error.starts_with("not JSON: ")) << error;
            // "not JSON: " is 10 characters long, so the general parser's reason starts at 10. Its
            // first 40 characters are looked for anywhere in the exception's text, which puts an
            // identifier in front of the reason.
            EXPECT_NE(std::string(e.what()).find(error.substr(10, 40)), std::string::npos) << error;
        }
    }
}

}  // namespace
