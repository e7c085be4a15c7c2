/*
 * Checks that a share leaves one record in the outbox file and passes its text to the clipboard
 * hook, and that Send returns false when the outbox cannot be written.
 */
#include "DeviceSdkTest.h"

#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Share.h"

#include <nlohmann/json.hpp>

namespace {

using ShareTest = DeviceSdkTest;

TEST_F(ShareTest, EachShareLeavesAnOutboxRecordAndItsTextOnTheClipboard) {
    std::vector<std::string> clipboard;
    sdk::Share::SetClipboardHook([&clipboard](const std::string& text) { clipboard.push_back(text); });
    // The strings are title, subject, message, file and type, in that order, as the records below
    // show. The line break inside the message must come back unchanged and must not split the
    // record in two.
    ASSERT_TRUE(sdk::Share::Send({"LogData", "LogData", "line 1\nline 2", "", ""}));
    ASSERT_TRUE(sdk::Share::Send({"Screenshot", "Look", "", "/data/velora.png", "image/png"}));

    const auto records = sdk::JsonLines::Read(sdk::Share::OutboxPath());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], nlohmann::json({{"title", "LogData"}, {"subject", "LogData"}, {"message", "line 1\nline 2"},
                                          {"file", ""}, {"type", ""}}));
    EXPECT_EQ(records[1]["file"], "/data/velora.png");
    EXPECT_EQ(records[1]["type"], "image/png");
    // Without a message the subject is the text.
    EXPECT_EQ(clipboard, (std::vector<std::string>{"line 1\nline 2", "Look"}));
}

TEST_F(ShareTest, AnOutboxThatCannotBeWrittenIsReported) {
    std::filesystem::create_directories(sdk::Share::OutboxPath());  // a folder where the file should be
    EXPECT_FALSE(sdk::Share::Send({"t", "s", "m", "", ""}));
}

}  // namespace
