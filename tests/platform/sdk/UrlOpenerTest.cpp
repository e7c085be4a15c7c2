/*
 * Checks which addresses may be opened, how an address reaches the opener program, and how text is
 * escaped for use in a URL. Open returns whether it took the address and gives an error text if
 * not; the addresses it took appear both in a list in memory and in a record file.
 */
#include "DeviceSdkTest.h"

#include "platform/sdk/JsonLines.h"
#include "platform/sdk/UrlEscape.h"
#include "platform/sdk/UrlOpener.h"

#include <nlohmann/json.hpp>

namespace {

using UrlOpenerTest = DeviceSdkTest;

TEST_F(UrlOpenerTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The scheme is matched without regard to case, and a line break refuses even a web address.
    // The last one is too long by the length of its prefix.
    const Case cases[] = {
        {"https://velora.example.com", true},
        {"HTTP://example.com/a?b=c", true},
        {"mailto:a@b.c?subject=Hi", true},
        {"--help", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/\nsecond line", false},
        {"https://example.com/" + std::string(sdk::UrlOpener::MaxUrlBytes, 'a'), false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(sdk::UrlOpener::Open(c.url, &error), c.opened) << c.url.substr(0, 40);
        EXPECT_EQ(error.empty(), c.opened) << error;
        if (c.opened) expected.push_back(c.url);
    }
    EXPECT_EQ(sdk::UrlOpener::opened(), expected);
    EXPECT_EQ(sdk::JsonLines::Read(sdk::UrlOpener::RecordPath()).size(), expected.size());
}

TEST_F(UrlOpenerTest, TheOpenerProgramGetsTheAddressAsOneArgument) {
    const std::string argsFile = folder.File("args");
    // The script writes a bar after each argument, so a single bar at the very end means one
    // argument. Had a shell split the address at its spaces or semicolon, there would be more.
    sdk::UrlOpener::UseProgram(Script("opener", "printf '%s|' \"$@\" > '" + argsFile + "'"));
    const std::string url = "mailto:dev@example.com?subject=A%20b&body=x; rm -rf ~ `id`";
    ASSERT_TRUE(sdk::UrlOpener::Open(url));
    ASSERT_TRUE(DrainUntil([&argsFile] { return !ReadFile(argsFile).empty(); }));
    EXPECT_EQ(ReadFile(argsFile), url + "|");
}

TEST_F(UrlOpenerTest, EscapingRoundTrips) {
    struct Case {
        std::string text, escaped;
    };
    // Escaping works on bytes: the two UTF-8 bytes of one accented letter become two escapes.
    const Case cases[] = {{"a b", "a+b"}, {"x&y=z?", "x%26y%3Dz%3F"}, {"-_.~", "-_.~"}, {"\xc3\xa9", "%C3%A9"}, {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(sdk::UrlEscape::Escape(c.text), c.escaped);
        EXPECT_EQ(sdk::UrlEscape::Unescape(c.escaped), c.text);
    }
    // A broken escape stays as written.
    EXPECT_EQ(sdk::UrlEscape::Unescape("100%"), "100%");
    EXPECT_EQ(sdk::UrlEscape::Unescape("%4"), "%4");
    EXPECT_EQ(sdk::UrlEscape::Unescape("%zz%41"), "%zzA");
}

}  // namespace
