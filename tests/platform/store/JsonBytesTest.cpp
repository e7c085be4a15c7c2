#include "platform/store/JsonBytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using engine::JsonBytes;

std::string Nested(std::size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonBytes, ReadsWhatFitsBothCapsAndRefusesTheRestWithTheReason) {
    const struct {
        const char* what;
        std::string text;
        std::size_t maxDepth;
        const char* reason;  // empty: read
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
        EXPECT_LT(error.size(), 200u) << error;
    }
}

}  // namespace
