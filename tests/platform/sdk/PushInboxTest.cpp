#include "platform/sdk/PushInbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
