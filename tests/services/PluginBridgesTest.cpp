/*
 * Checks the helpers that reach platform classes by name: sharing, file picking and the install
 * referrer, along with the parser for the referrer's fields. Shares are read back from an outbox
 * file, picker answers are queued ahead and arrive through events on a later frame, and referrers
 * are set directly. Much of it concerns the quiet paths, where a wrong platform, a missing class,
 * an empty answer or a missing component must turn a call into nothing.
 */
#include "ServicesTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/sdk/FilePicker.h"
#include "platform/sdk/InstallReferrer.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/sdk/Share.h"
#include "services/AndroidPluginUtils.h"
#include "services/PickerHelper.h"
#include "services/PluginHelper.h"
#include "services/ReferrerHelper.h"
#include "services/UtmInfo.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>

namespace {

using sdk::PlatformKind;

// Puts both helper components on one object and collects the picker's two outcomes in separate
// lists, so a test can also show that neither event was raised.
class PluginBridgesTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::GameObject* services = engine::GameObject::Create("PlatformServices");
        picker = services->AddComponent<PickerHelper>();
        services->AddComponent<ReferrerHelper>();
        PickerHelper::OnPickCompleted.AddForever([this](const std::string& path) { picked.push_back(path); });
        PickerHelper::OnPickFailed.AddForever([this](const std::string& why) { failed.push_back(why); });
    }
    static std::vector<nlohmann::json> Outbox() { return sdk::JsonLines::Read(sdk::Share::OutboxPath()); }

    PickerHelper* picker = nullptr;
    std::vector<std::string> picked, failed;
};

TEST_F(PluginBridgesTest, OnlyAndroidReachesTheClasses) {
    struct Case {
        PlatformKind platform;
        bool reached;
    };
    const Case cases[] = {{PlatformKind::Android, true}, {PlatformKind::IOS, false}, {PlatformKind::Editor, false}};
    for (const Case& c : cases) {
        // The reset puts every static back to its start, so the platform, the component and the
        // referrer have to be set again after it. The outbox is a file and is removed separately;
        // otherwise the Android round's entry would still be counted in the iOS round.
        engine::StaticReset::ResetAll();
        sdk::SdkSettings::SetPlatform(c.platform);
        engine::GameObject::Create("Services")->AddComponent<ReferrerHelper>();
        sdk::InstallReferrer::SetReferrer("utm_source=store");
        std::filesystem::remove(sdk::Share::OutboxPath());
        const char* name = sdk::SdkSettings::PlatformName(c.platform).data();

        EXPECT_EQ(PluginHelper::Validate("com.velora.helper.Utils"), c.reached) << name;
        EXPECT_EQ(PluginHelper::Authority(), c.reached ? "com.velora.test.provider" : "") << name;
        AndroidPluginUtils::Share("LogData", "LogData", "text", "", "");
        EXPECT_EQ(Outbox().size(), c.reached ? 1u : 0u) << name;
        EXPECT_EQ(ReferrerHelper::GetJson().has_value(), c.reached) << name;
    }
}

TEST_F(PluginBridgesTest, AClassIsCheckedUntilItAnswersAndThenKept) {
    int calls = 0;
    std::vector<std::string> answers = {"", "ready"};
    // The index is held at 1 after the first call: call 0 answers with an empty string, call 1 and
    // any later one with "ready". The first share is dropped, the second checks again and
    // succeeds, and the third uses the kept class, so the count stops at 2.
    PluginHelper::RegisterClass("com.velora.helper.Utils", [&] { return answers[std::min<std::size_t>(calls++, 1)]; });
    AndroidPluginUtils::Share("t", "s", "first", "", "");
    EXPECT_TRUE(HasLog("[PluginHelper] "));
    EXPECT_TRUE(Outbox().empty()) << "an empty answer makes the call a no-operation";
    AndroidPluginUtils::Share("t", "s", "second", "", "");
    AndroidPluginUtils::Share("t", "s", "third", "/data/level.csv", "text/*");
    EXPECT_EQ(calls, 2) << "checked again after the failure, then kept";
    const auto outbox = Outbox();
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0]["file"], "");
    EXPECT_EQ(outbox[1]["file"], "/data/level.csv");
    EXPECT_EQ(outbox[1]["type"], "text/*");
}

TEST_F(PluginBridgesTest, AMissingClassIsLoggedAndDoesNothing) {
    PluginHelper::RemoveClass("com.velora.helper.Picker");
    // An answer is waiting, so if the picker were asked in spite of the missing class, one of the
    // two lists would fill within the frames below.
    sdk::FilePicker::QueueAnswer({true, "/music/song.mp3"});
    PickerHelper::PickFile("Select your music file (MP3)", "audio/*", false, "");
    RunFrames(2);
    EXPECT_TRUE(HasLogContaining("[PluginHelper] Validate class not found: com.velora.helper.Picker"));
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(failed.empty());
}

// Answers are used in the order they were queued: the first call gets the path and the second the
// cancellation. One frame brings both.
TEST_F(PluginBridgesTest, PickerAnswersReachTheirEvents) {
    sdk::FilePicker::QueueAnswer({true, "/music/song.mp3"});
    sdk::FilePicker::QueueAnswer({false, "Cancelled"});
    PickerHelper::PickFile("Select MP3 file", "audio/*", false, "");
    PickerHelper::PickFile("Select MP3 file", "audio/*", false, "");
    EXPECT_TRUE(picked.empty()) << "the answers come on the main thread later";
    RunFrames(1);
    EXPECT_EQ(picked, std::vector<std::string>{"/music/song.mp3"});
    EXPECT_EQ(failed, std::vector<std::string>{"Cancelled"});
    EXPECT_TRUE(HasLog("[PluginHelper] /music/song.mp3"));

    // Without a picker component nothing is asked.
    engine::Object::Destroy(&picker->gameObject());
    // The destroyed object needs this frame to go; the request after it then finds no picker
    // component.
    RunFrames(1);
    sdk::FilePicker::QueueAnswer({true, "/music/other.mp3"});
    PickerHelper::PickFile("Select MP3 file", "audio/*", false, "");
    RunFrames(2);
    EXPECT_EQ(picked.size(), 1u);
}

// The steps build on each other. With no referrer there is no result, then Test fills in a full
// set, then a partial referrer replaces it: "store" goes to the first field, "spring" to the
// fifth, and nothing of the test values remains. The last step withdraws the referrer and still
// gets "store" from the read before.
TEST_F(PluginBridgesTest, TheReferrerIsReadIntoUtmInfoAndAFailedReadKeepsTheLast) {
    EXPECT_FALSE(ReferrerHelper::GetJson().has_value());
    EXPECT_TRUE(HasLog("Referrer GetJson NULL"));

    ReferrerHelper::instance()->Test();
    ASSERT_TRUE(ReferrerHelper::utmInfo.has_value());
    EXPECT_EQ(*ReferrerHelper::utmInfo, (UtmInfo{"test_source", "test_medium", "test term", "test_content", "test_campaign"}));

    sdk::InstallReferrer::SetReferrer("utm_source=store&utm_campaign=spring");
    EXPECT_EQ(*ReferrerHelper::GetJson(), (UtmInfo{"store", "", "", "", "spring"})) << "missing keys stay empty";

    sdk::InstallReferrer::SetReferrer(std::nullopt);
    EXPECT_EQ(ReferrerHelper::GetJson()->utmSource, "store");
}

// Separates what empties one field from what refuses the whole text. A value of the wrong type or
// one byte too long leaves only its own field empty. Broken JSON, a root that is not an object,
// excessive nesting or too much text gives no result at all. Brackets inside a string do not count
// as nesting. In the last case the value alone fills the text limit, and the 16 bytes around it go
// over.
TEST_F(PluginBridgesTest, UtmInfoReadsOnlyBoundedWellFormedText) {
    struct Case {
        std::string json;
        std::optional<UtmInfo> read;
    };
    // The brackets are balanced, so this is well-formed JSON that must be refused all the same.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const Case cases[] = {
        {R"({"utmSource":"a","utmMedium":"b"})", UtmInfo{"a", "b", "", "", ""}},
        {R"({"utmSource":7,"utmTerm":null,"utmContent":{"x":[1]}})", UtmInfo{}},
        {R"({"utmSource":")" + std::string(UtmInfo::MaxFieldBytes + 1, 'x') + R"(","utmMedium":"m"})",
         UtmInfo{"", "m", "", "", ""}},
        {R"({"utmSource":"a","nested":)" + deep + "}", std::nullopt},
        {R"({"utmSource":"[[[[[[{{{{"})", UtmInfo{"[[[[[[{{{{", "", "", "", ""}},
        {"not json", std::nullopt},
        {R"(["utmSource"])", std::nullopt},
        {R"({"utmSource":")" + std::string(UtmInfo::MaxTextBytes, 'x') + R"("})", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(UtmInfo::Parse(c.json, &error), c.read) << c.json.substr(0, 60);
        // An error text is present exactly when there is no result; an emptied field is not
        // reported.
        EXPECT_EQ(error.empty(), c.read.has_value()) << error;
    }
}

}  // namespace
