#include "DeviceSdkTest.h"

#include "platform/engine/Log.h"
#include "platform/sdk/PushInbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A data folder with a save, preferences and an inbox, and a handler that
// keeps what it is handed.
class PushInboxDelivery : public DeviceSdkTest {
protected:
    void SetUp() override {
        DeviceSdkTest::SetUp();
        engine::Log::SetConsole(false);
        engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
        for (const char* name : {"GameData.gd", "prefs.json", "notifications.json", "user_properties.json"})
            std::ofstream(dataDir + "/" + name) << "{\"kept\": true}";
        inbox = sdk::PushInbox::InboxPath();
        sdk::PushInbox::Register(nullptr, [this](const sdk::PushMessage& message) { handed.push_back(message.from); });
    }
    void TearDown() override {
        engine::Log::Reset();
        DeviceSdkTest::TearDown();
    }
    void ExpectTheDataFolderWhole() const {
        for (const char* name : {"GameData.gd", "prefs.json", "notifications.json", "user_properties.json"})
            EXPECT_EQ(ReadFile(dataDir + "/" + name), "{\"kept\": true}") << name;
    }

    std::string inbox;
    std::vector<std::string> handed;
    std::vector<std::string> logged;
};

// A link in the inbox is dropped as a link, itself: the file it names (the
// save, here) is neither read as a message nor deleted.
TEST_F(PushInboxDelivery, ALinkInTheInboxIsRemovedItselfNeverWhatItNames) {
    fs::create_directories(inbox);
    fs::create_symlink("../GameData.gd", inbox + "/a.json");
    fs::create_directory_symlink("..", inbox + "/b.json");
    std::ofstream(inbox + "/c.json") << R"({"from": "news"})";
    EXPECT_EQ(sdk::PushInbox::Deliver(), 1u);
    EXPECT_EQ(handed, std::vector<std::string>{"news"});
    EXPECT_TRUE(fs::is_empty(inbox));
    ExpectTheDataFolderWhole();
}

// An inbox that is itself a link would list the data folder's own files as
// messages: it is not read at all.
TEST_F(PushInboxDelivery, AnInboxThatIsALinkIsNotRead) {
    fs::create_directory_symlink(".", inbox);
    EXPECT_EQ(sdk::PushInbox::Deliver(), 0u);
    ExpectTheDataFolderWhole();
    EXPECT_TRUE(fs::is_symlink(inbox));
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("is a link, not a folder") != std::string::npos;
    }));
}

// With the data folder given as a relative path a message is still removed
// once handed over, so it is not delivered again at the next start.
TEST_F(PushInboxDelivery, AMessageIsHandedOverOnceUnderARelativeDataFolder) {
    const fs::path working = fs::current_path();
    fs::current_path(fs::path(dataDir).parent_path());
    engine::Paths::SetPersistentDataPath(fs::path(dataDir).filename().string());
    fs::create_directories(inbox);
    std::ofstream(inbox + "/1.json") << R"({"from": "once"})";
    EXPECT_EQ(sdk::PushInbox::Deliver(), 1u);
    EXPECT_EQ(sdk::PushInbox::Deliver(), 0u);
    EXPECT_EQ(handed, std::vector<std::string>{"once"});
    EXPECT_TRUE(fs::is_empty(inbox));
    fs::current_path(working);
}

// A name is outside text too: dropped, it is logged on one line, escaped.
TEST_F(PushInboxDelivery, TheNameOfADroppedMessageCannotForgeALogLine) {
    fs::create_directories(inbox);
    std::ofstream(inbox + "/x\nerror: [Save] lost.json") << "{broken";
    EXPECT_EQ(sdk::PushInbox::Deliver(), 0u);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("message x\\nerror: [Save] lost.json dropped"), std::string::npos) << logged.back();
    EXPECT_EQ(logged.back().find('\n'), std::string::npos) << logged.back();
    EXPECT_TRUE(fs::is_empty(inbox));
}

TEST(PushInboxTest, MessagesAreReadWithLimits) {
    struct Case {
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {R"({"from": "news", "link": "app://stage/1", "data": {"stage": "1"},
             "notification": {"title": "T", "body": "B", "channel_id": "daily"}})", true},
        {R"({})", true},
        {R"({"data": {"n": 3}})", false},
        {R"({"notification": "text"})", false},
        {"{\"from\": \"" + std::string(sdk::PushInbox::MaxTextBytes + 1, 'x') + "\"}", false},
        {std::string(sdk::PushInbox::MaxFileBytes + 1, ' '), false},
        {"[]", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto message = sdk::PushInbox::Parse(c.text, &error);
        EXPECT_EQ(message.has_value(), c.read) << c.text.substr(0, 80);
        EXPECT_EQ(error.empty(), c.read) << c.text.substr(0, 80);
    }
    const auto full = sdk::PushInbox::Parse(cases[0].text);
    ASSERT_TRUE(full && full->notification);
    EXPECT_EQ(full->notification->channelId, "daily");
    EXPECT_EQ(full->data.at("stage"), "1");
    EXPECT_EQ(full->link, "app://stage/1");
}

}  // namespace
