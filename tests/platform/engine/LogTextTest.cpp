/*
 * Checks the two ways outside text gets into a log line: Escaped, which spells out whatever could
 * break or disguise the line, and Short, which also cuts it.
 */
#include "platform/engine/LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::LogText;

TEST(LogText, OutsideTextCannotBreakOrForgeALine) {
    struct Case {
        std::string text;
        std::string logged;
    };
    // A backslash is doubled so that a typed \n cannot pass for an escaped line break. Bytes that
    // form no valid UTF-8 are written one by one.
    const Case cases[] = {
        {"New song: Play it", "New song: Play it"},
        {"one\nerror: [Save] the save is lost", "one\\nerror: [Save] the save is lost"},
        {"cr\r\ttab", "cr\\r\\ttab"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\\nb", "a\\\\nb"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe6\x96\xb0\xe6\x9b\xb2 \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe6\x96\xb0\xe6\x9b\xb2 \xf0\x9f\x8e\xb5"},
        {"next\xc2\x85line", "next\\u{85}line"},
        {"csi\xc2\x9b" "2J", "csi\\u{9b}2J"},
        {"a\xe2\x80\xa8z", "a\\u{2028}z"},
        {"left\xe2\x80\xaethgir", "left\\u{202e}thgir"},
        {"bad\xff\xc0\xaf", "bad\\xff\\xc0\\xaf"},
        {"cut\xe6\x96", "cut\\xe6\\x96"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(LogText::Escaped(c.text), c.logged) << c.logged;
}

TEST(LogText, ShortKeepsTheStartAndSaysItWasCut) {
    EXPECT_EQ(LogText::Short("abc", 3), "abc");
    EXPECT_EQ(LogText::Short("abcd\n", 4), "abcd...");
    // The limit counts bytes before escaping: 2 keeps "a" and the newline, which then print as
    // three characters.
    EXPECT_EQ(LogText::Short("a\nbcd", 2), "a\\n...");
}

}  // namespace
