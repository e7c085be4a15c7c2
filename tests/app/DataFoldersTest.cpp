// Where the game puts its files: the base directories' three folders, or
// all of it under a --data-dir, and what an older version left behind.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace app_process;

// No --data-dir is in this list. A test that wants one adds it through With, and a run on the bare
// list leaves the choice of folders to the environment.
const std::vector<std::string> easyRun{"--headless", "--stage", "sunrise_run", "--mode", "Easy", "--auto"};

// Takes the first list by value, so the shared easyRun stays as it is and the longer copy is
// handed back.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Every file under a folder, named from it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    // Folders themselves are left out, so a tree of empty folders counts as empty. The iterator
    // throws when the folder does not exist, so a caller makes it first, and it visits entries in
    // no set order.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

class DataFoldersTest : public GameAppTest {
protected:
    // A home of the test's own, with the base directories set or left to it.
    EnvChanges Home(bool baseDirectories) const {
        EnvChanges env = noDisplay;
        env["HOME"] = (dir / "home").string();
        // All three are cleared before any is set, so values from the shell that runs the tests
        // cannot decide where the game writes.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) env[name] = std::nullopt;
        if (baseDirectories) {
            env["XDG_DATA_HOME"] = (dir / "xdg-data").string();
            env["XDG_CACHE_HOME"] = (dir / "xdg-cache").string();
            env["XDG_STATE_HOME"] = (dir / "xdg-state").string();
        }
        return env;
    }
};

TEST_F(DataFoldersTest, AGivenDataFolderHoldsEverythingTheGameWrites) {
    // The home has to exist even though nothing should land in it, because FilesUnder walks it
    // after the run.
    fs::create_directories(dir / "home");
    const fs::path data = dir / "D";
    // The base directories are set here on purpose: --data-dir has to win over them.
    const AppRun run = Run(With(easyRun, {"--data-dir", data.string()}), Home(true));
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    std::vector<std::string> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) beside.push_back(entry.path().filename());
    std::sort(beside.begin(), beside.end());
    // The exact list is the point: an xdg-data, xdg-cache or xdg-state folder beside D would break
    // it. The names are sorted first because a directory is read in no set order, and "D" comes
    // before "home" since capitals sort first.
    EXPECT_EQ(beside, (std::vector<std::string>{"D", "home", "output.txt"}));
    EXPECT_TRUE(FilesUnder(dir / "home").empty());
    EXPECT_TRUE(fs::exists(data / "GameData.gd"));
    EXPECT_TRUE(fs::exists(data / "cache" / "font_faces.cache"));
}

TEST_F(DataFoldersTest, WithoutOneTheBaseDirectoriesTakeSavesCachesAndTheKeychainApart) {
    for (const bool baseDirectories : {true, false}) {
        SCOPED_TRACE(baseDirectories ? "set" : "defaults under HOME");
        // Each pass starts from an empty home, so files found under it in the second pass are that
        // pass's own. The xdg folders of the first pass can stay, as the second looks only under
        // home.
        fs::remove_all(dir / "home");
        fs::create_directories(dir / "home");
        const AppRun run = Run(easyRun, Home(baseDirectories));
        ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
        const fs::path data = baseDirectories ? dir / "xdg-data" : dir / "home/.local/share";
        const fs::path cache = baseDirectories ? dir / "xdg-cache" : dir / "home/.cache";
        EXPECT_TRUE(fs::exists(data / "velora" / "GameData.gd"));
        EXPECT_TRUE(fs::exists(cache / "velora" / "font_faces.cache"));
        EXPECT_FALSE(fs::exists(data / "velora" / "font_faces.cache"));
        // This is the place beside the data folder where the test of an older folder below plants
        // its keychain; a new start must not write there.
        EXPECT_FALSE(fs::exists(data / "velora.keychain"));
    }
}

TEST_F(DataFoldersTest, WithoutAHomeAnUnsetBaseDirectoryKeepsItsFilesInTheDataFolder) {
    EnvChanges env = Home(false);
    // Only XDG_DATA_HOME is left to go by. Cache and state have neither their own variable nor a
    // home to default to, so the cache is expected inside the data folder.
    env["HOME"] = std::nullopt;
    env["XDG_DATA_HOME"] = (dir / "xdg-data").string();
    const AppRun run = Run(easyRun, env);
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(fs::exists(dir / "xdg-data" / "velora" / "GameData.gd"));
    EXPECT_TRUE(fs::exists(dir / "xdg-data" / "velora" / "cache" / "font_faces.cache"));
    // A path joined to an empty base would begin at the root, and this is where it would show.
    EXPECT_FALSE(fs::exists("/velora"));
}

TEST_F(DataFoldersTest, AnOlderDataFolderIsKeptAndItsCachesAndKeychainMoveOnce) {
    const fs::path data = dir / "xdg-data" / "velora";
    fs::create_directories(data / "stage_lists");
    fs::create_directories(data / "songs");
    // Each planted file has its own text, so the reads below tell a moved file from one the game
    // made anew under the same name.
    std::ofstream(data / "song12_Easy.mp3") << "fetched";
    std::ofstream(data / "stage_lists" / "stage_list.csv") << "listed";
    // An own song's copy and its notes are the player's.
    std::ofstream(data / "songs" / "mine.mp3") << "mine";
    std::ofstream(data / "mine.mid") << "notes";
    std::ofstream(dir / "xdg-data" / "velora.keychain") << R"({"device_id": "kept"})";
    // Both starts share the same folders. The first has to report its moves and the second has to
    // find nothing left to move.
    for (int start = 0; start < 2; ++start) {
        const AppRun run = Run({"--headless", "--frames", "10"}, Home(true));
        ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
        EXPECT_EQ(run.output.find("Moved ") != std::string::npos, start == 0) << Tail(run.output);
    }
    const fs::path cache = dir / "xdg-cache" / "velora";
    EXPECT_EQ(ReadFile(cache / "song12_Easy.mp3"), "fetched");
    EXPECT_EQ(ReadFile(cache / "stage_lists" / "stage_list.csv"), "listed");
    EXPECT_FALSE(fs::exists(data / "song12_Easy.mp3"));
    EXPECT_FALSE(fs::exists(data / "stage_lists"));
    EXPECT_EQ(ReadFile(data / "songs" / "mine.mp3"), "mine");
    EXPECT_EQ(ReadFile(data / "mine.mid"), "notes");
    const nlohmann::json keychain = nlohmann::json::parse(ReadFile(dir / "xdg-state" / "velora" / "keychain"), nullptr, false);
    // The planted id has to survive, which a freshly made keychain would not show. Only this entry
    // is compared, so others may be added beside it.
    EXPECT_EQ(keychain.value("device_id", ""), "kept") << keychain;
    EXPECT_FALSE(fs::exists(dir / "xdg-data" / "velora.keychain"));
}

// How far the player got with a stage, as the save keeps it.
nlohmann::json StageRecord(const fs::path& save, const std::string& id) {
    // With exceptions off, a missing or broken save parses to a discarded value, which is no
    // object, so the caller gets a null record, the same as for an unknown stage.
    const nlohmann::json data = nlohmann::json::parse(ReadFile(save), nullptr, false);
    if (!data.is_object()) return {};
    for (const nlohmann::json& stage : data["gameData"]["stages"])
        if (stage.value("id", "") == id)
            return {{"star", stage["star"]}, {"score", stage["score"]}, {"totalComplete", stage["totalComplete"]}};
    return {};
}

TEST_F(DataFoldersTest, DeletingTheCacheBetweenTwoStartsLosesOnlyTheCache) {
    const fs::path data = dir / "D";
    ASSERT_EQ(Run(With(easyRun, {"--data-dir", data.string()})).exitCode, 0);
    const nlohmann::json played = StageRecord(data / "GameData.gd", "sunrise_run");
    // Two missing records would compare equal at the end, so the one completed play is made
    // certain first.
    ASSERT_EQ(played.value("totalComplete", 0), 1) << played;
    ASSERT_TRUE(fs::exists(data / "cache"));
    fs::remove_all(data / "cache");
    // No stage is named and only ten frames run, so this start should add no play of its own and
    // the record can be compared whole.
    const AppRun again = Run({"--headless", "--frames", "10", "--data-dir", data.string()});
    ASSERT_EQ(again.exitCode, 0) << Tail(again.output);
    EXPECT_EQ(StageRecord(data / "GameData.gd", "sunrise_run"), played);
    EXPECT_TRUE(fs::exists(data / "cache" / "font_faces.cache")) << "the cache is made again";
}

}  // namespace
