// Every JSON the game reads from outside, fed a small document nested far
// deeper than any of them holds: each reader gives its usual fallback for a
// bad file and says why, and nothing copies the deep value (which would
// overflow the stack).
#include "content/FileExtendJson.h"
#include "content/SaveSerializer.h"
#include "core/BallDatasFile.h"
#include "level/GameplayConfigs.h"
#include "level/LevelMaths.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/sdk/AppServicesAnalytics.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Keychain.h"
#include "platform/sdk/NotificationFile.h"
#include "platform/sdk/PushInbox.h"
#include "platform/sdk/RemoteConfigDocument.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/store/FileSystem.h"
#include "platform/store/Preferences.h"
#include "services/ABTestModel.h"
#include "services/LocalizedManager.h"
#include "services/UtmInfo.h"
#include "tests/support/GameTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Feeds each JSON reader in a table a document that is well formed but nested very deep. The loop
// at the end sizes the nesting to the reader's byte cap and calls the row's run, which plants the
// text in a file or passes it straight in and checks the fallback. The loop then looks for the
// nesting message in the returned reason or in the log. The rows run in order inside one test and
// share the data directory and the captured log lines.
class DeepJsonFilesTest : public GameTest {
protected:
    // Creates the parent folders first, so a row can name a path whose folder does not exist yet.
    // Binary mode keeps the bytes exact, and the temporary stream closes at the end of the
    // statement, so the reader under test sees the complete file.
    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Gives "" for a file that cannot be read. The 1 MiB limit leaves room for the deepest
    // document used here, about 200,000 bytes of brackets.
    static std::string Read(const std::string& path) {
        return engine::FileSystem::ReadAll(path, 1 << 20).value_or("");
    }
};

// A reader, its cap on the bytes it reads, and a run that gives it text
// holding `deep` and checks its fallback. The run answers the reason the
// reader handed back, or "" for a reader that only logs it.
struct Reader {
    const char* name;
    // Only sizes the document handed to run; the reader applies its own cap.
    std::size_t maxBytes;
    std::function<std::string(const std::string& deep)> run;
};

// Arrays nested as deep as fits the cap with room for the rest of the
// document: far past every reader's depth limit, and past the stack for
// every reader whose cap allows a hundred thousand levels.
std::string Deep(std::size_t maxBytes) {
    // Each level costs two bytes, and 256 bytes are left for the text around it. A cap of 65,536
    // gives (65,536 - 256) / 2 = 32,640 levels, while a cap of 1 MiB would allow 524,160 and is
    // held to 100,000. The cap must be at least 256, because the subtraction is unsigned and would
    // wrap.
    const std::size_t depth = std::min<std::size_t>(100000, (maxBytes - 256) / 2);
    // The brackets balance, so the text is valid JSON and depth is the only thing wrong with it.
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(DeepJsonFilesTest, EveryReaderRefusesADeepDocumentWithItsFallbackAndTheReason) {
    const Reader readers[] = {
        {"scheduled notifications", sdk::NotificationFile::MaxFileBytes,
         [&](const std::string& deep) {
             const std::string path = dataDir + "/notifications.json";
             Write(path, R"({"nextId": 4, "channels": [], "scheduled": )" + deep + "}");
             EXPECT_TRUE(sdk::NotificationFile(path).Scheduled().empty());
             // The file on disk must have been replaced too, with an empty list in place of the
             // deep one.
             EXPECT_EQ(nlohmann::json::parse(Read(path))["scheduled"], nlohmann::json::array()) << "written empty";
             return std::string();
         }},
        {"service records, one a line", sdk::JsonLines::MaxReadBytes,
         [&](const std::string& deep) {
             const std::string path = dataDir + "/events.jsonl";
             // The deep line stands between two good ones, which shows that one bad record costs
             // neither the record before it nor the one after.
             Write(path, "{\"n\": 1}\n" + deep + "\n{\"n\": 2}\n");
             const auto records = sdk::JsonLines::Read(path);
             EXPECT_EQ(records, (std::vector<nlohmann::json>{{{"n", 1}}, {{"n", 2}}}));
             return std::string();
         }},
        {"push message", sdk::PushInbox::MaxFileBytes,
         [&](const std::string& deep) {
             int handed = 0;
             // A handler is registered before delivery, so a count of zero means the message was
             // refused and not that nobody was listening.
             sdk::PushInbox::Register(nullptr, [&handed](const sdk::PushMessage&) { ++handed; });
             const std::string path = sdk::PushInbox::InboxPath() + "/deep.json";
             Write(path, R"({"from": "x", "data": )" + deep + "}");
             EXPECT_EQ(sdk::PushInbox::Deliver(), 0u);
             EXPECT_EQ(handed, 0);
             // The refused file has to leave the inbox, or the next delivery would meet it again.
             EXPECT_FALSE(engine::FileSystem::Exists(path)) << "dropped";
             return std::string();
         }},
        {"keychain", sdk::Keychain::MaxFileBytes,
         [&](const std::string& deep) {
             Write(sdk::Keychain::Path(), R"({"token": )" + deep + "}");
             // The answer is the same empty optional a caller must already handle for a token it
             // cannot get.
             EXPECT_EQ(sdk::Keychain::Get("token"), std::nullopt);
             return std::string();
         }},
        {"remote configuration cache", 8 * sdk::RemoteConfigDocument::MaxBytes,
         [&](const std::string& deep) {
             const std::string source = dataDir + "/remote.json";
             // The source itself is good, so a fetch can still complete once the cache has been
             // refused.
             Write(source, R"({"a": "1"})");
             sdk::RemoteConfigService::SetSource(source);
             // The outer object is dumped first, which escapes the path, and the deep part is
             // inserted as text at position 1, just after the opening brace. That gives {"values":
             // [[...]],"fetched_at":0,...} without ever building the deep value as a JSON object
             // here.
             Write(sdk::RemoteConfigService::CachePath(),
                   nlohmann::json({{"source", source}, {"fetched_at", 0}}).dump().insert(1, R"("values": )" + deep + ","));
             std::optional<sdk::TaskResult> answer;
             sdk::RemoteConfigService::FetchAsync(std::chrono::hours(12),
                                                  [&answer](const sdk::TaskResult& result) { answer = result; });
             // The answer arrives through the main-thread queue, so the test has to drain it. At
             // most 5,000 rounds with a sleep of 1 ms each mean a lost answer fails the check
             // below after some seconds instead of hanging.
             for (int i = 0; i < 5000 && !answer; ++i) {
                 engine::MainThreadDispatcher::Drain();
                 if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
             }
             EXPECT_TRUE(answer && answer->state == sdk::TaskState::Completed) << "fetched anew";
             return std::string();
         }},
        {"analytics user properties", sdk::AppServicesAnalytics::MaxUserPropertiesBytes,
         [&](const std::string& deep) {
             Write(sdk::AppServicesAnalytics::UserPropertiesPath(), R"({"user_id": "u", "properties": )" + deep + "}");
             // The short user_id beside it is well formed; the check is that the deep properties
             // come back as an empty set.
             EXPECT_TRUE(sdk::AppServicesAnalytics::UserProperties().empty());
             return std::string();
         }},
        {"preferences", engine::Preferences::maxFileBytes,
         [&](const std::string& deep) {
             const std::string path = dataDir + "/prefs.json";
             const std::string text = R"({"version": 1, "entries": )" + deep + "}";
             Write(path, text);
             EXPECT_FALSE(engine::Preferences::Open(path));
             // Opening fails, yet the player's bytes are kept: the moved file must equal what was
             // written, character for character.
             EXPECT_EQ(Read(path + ".corrupt"), text) << "moved aside";
             return std::string();
         }},
        {"remote configuration", sdk::RemoteConfigDocument::MaxBytes,
         [&](const std::string& deep) {
             std::string error;
             EXPECT_EQ(sdk::RemoteConfigDocument::Parse(R"({"a": )" + deep + "}", &error), std::nullopt);
             return error;
         }},
        {"downloaded JSON", FileExtend::MaxJsonBytes,
         [&](const std::string& deep) {
             std::string error;
             // The extra parentheses keep the commas of the template arguments from splitting the
             // macro's arguments.
             EXPECT_EQ((FileExtend::ReadJson<std::map<std::string, std::vector<int>>>(R"({"a": )" + deep + "}", &error)),
                       std::nullopt);
             return error;
         }},
        {"save, with its backup", SaveSerializer::maxFileBytes,
         [&](const std::string& deep) {
             Write(SaveSerializer::FileNameToPath("GameData.gd"),
                   R"({"format": "velora-save", "version": 1, "gameData": {"stages": )" + deep + "}}");
             // The backup comes from the real serializer and a default GameData, so it is the only
             // one of the two files that can load.
             Write(SaveSerializer::FileNameToPath("GameData.gd.bak"), SaveSerializer::ToText(GameData()));
             EXPECT_NE(SaveSerializer::LoadData("GameData"), nullptr) << "the backup is read";
             return std::string();
         }},
        {"level tuning", GameplayConfigs::MaxTuningBytes,
         [&](const std::string& deep) {
             const std::string path = dataDir + "/gameplay.json";
             Write(path, R"({"feverScaleSpeed": )" + deep + "}");
             EXPECT_FALSE(LevelMaths::LoadConfigs(path));
             // This reader leaves its reason in a static field instead of an output parameter, so
             // it is read right after the failed call.
             return LevelMaths::configsError;
         }},
        {"ball catalogue", BallDatasFile::maxFileBytes,
         [&](const std::string& deep) {
             std::string error;
             // The format and version are in order, so the empty catalogue is owed to the deep
             // "balls" value alone.
             EXPECT_TRUE(BallDatasFile::FromText(R"({"format": "velora-balls", "version": 1, "balls": )" + deep + "}",
                                                 &error)
                             .empty());
             return error;
         }},
        {"language file", LocalizedManager::maxFileBytes,
         [&](const std::string& deep) {
             const std::string root = dataDir + "/res";
             Write(root + "/localization/en-UK.json", R"({"items": [{"key": "base_Ok", "value": "Ok"}]})");
             Write(root + "/localization/fr-FR.json", R"({"items": )" + deep + "}");
             // The root is switched before the language is chosen, so that fr-FR is looked up
             // among the two files just written.
             engine::Paths::SetResourcesPath(root);
             LocalizedManager::SetLocalized("fr-FR");
             // Only the English file holds this key in readable form, so "Ok" can come from
             // nowhere else.
             EXPECT_EQ(LocalizedManager::Key("base_Ok"), "Ok") << "English in its place";
             return std::string();
         }},
        {"A/B tests", ABTestsConfig::MaxBytes,
         [&](const std::string& deep) {
             std::string error;
             EXPECT_EQ(ABTestsConfig::Parse(R"({"allABTests": )" + deep + "}", &error), std::nullopt);
             return error;
         }},
        {"stored A/B choice", ABTestsConfig::MaxBytes,
         [&](const std::string& deep) {
             std::string error;
             EXPECT_EQ(ABTestModel::FromJson(R"({"listOptName": )" + deep + "}", &error), std::nullopt);
             return error;
         }},
        {"song-list payload", ABGamemodeSonglist::MaxBytes,
         [&](const std::string& deep) {
             std::string error;
             // The deep value sits beside a well-formed address, which shows that one good field
             // does not save the payload.
             EXPECT_EQ(ABGamemodeSonglist::Parse(R"({"gameStageUrl": "http://h/a.csv", "x": )" + deep + "}", &error),
                       std::nullopt);
             return error;
         }},
        {"install referrer", UtmInfo::MaxTextBytes,
         [&](const std::string& deep) {
             std::string error;
             EXPECT_EQ(UtmInfo::Parse(R"({"utmSource": )" + deep + "}", &error), std::nullopt);
             return error;
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        // Without this, a nesting message logged for an earlier row would satisfy the check for
        // this one.
        logLines.clear();
        const std::string reason = reader.run(Deep(reader.maxBytes));
        // A reader that only logs returns "", where the search finds nothing, so the log must then
        // hold the message.
        const bool said = reason.find("nested more than") != std::string::npos || HasLogContaining("nested more than");
        EXPECT_TRUE(said) << reason;
    }
}

}  // namespace
