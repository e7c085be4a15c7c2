// A player's own audio imported by the program (--import), then played by
// it: the import prints the new stage's id, and that stage plays to its end.
// Bad audio is refused in the player's words, with the reason after them,
// and leaves no stage and no copy; so does a song folder that is a link or a
// full disk. A killed import leaves only a temporary, which the next sweeps.
#include "tests/app/AppProcess.h"
#include "tests/app/FullDisk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <future>
#include <thread>
#include <numbers>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace app_process;

struct SongShape {
    double seconds = 40.0;
    int rate = 22050;
    int channels = 2;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Silence instead of the tune.
    bool silent = false;
};

// Plucked tones at uneven gaps, the same on every channel: clear onsets for
// the analysis, and a song none of the packaged ones is.
std::vector<float> Tune(const SongShape& shape) {
    const auto frames = static_cast<std::size_t>(shape.seconds * shape.rate);
    std::vector<float> mono(frames, 0.0f);
    const double hz[] = {261.6, 329.6, 392.0, 523.3, 440.0, 349.2, 293.7, 246.9};
    const double gaps[] = {0.45, 0.6, 0.4, 0.75, 0.5, 0.55, 0.45, 0.65};
    std::size_t n = 0;
    for (double start = 0.4; !shape.silent && start < shape.seconds - 1.0; start += gaps[n++ % std::size(gaps)]) {
        const auto first = static_cast<std::size_t>(start * shape.rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.4 * shape.rate) && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / shape.rate;
            const double envelope = std::min(1.0, t / 0.002) * std::exp(-t * 6.0);
            mono[first + i] += static_cast<float>(0.6 * envelope * std::sin(2 * std::numbers::pi * hz[n % 8] * t));
        }
    }
    std::vector<float> samples(frames * static_cast<std::size_t>(shape.channels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = mono[i / static_cast<std::size_t>(shape.channels)];
    return samples;
}

bool WriteSong(const fs::path& path, const SongShape& shape) {
    SF_INFO info{};
    info.samplerate = shape.rate;
    info.channels = shape.channels;
    info.format = shape.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const std::vector<float> samples = Tune(shape);
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(shape.channels));
    const bool whole = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && whole;
}

// The saved stages; none without a save.
nlohmann::json SavedStages(const fs::path& data) {
    const nlohmann::json save = nlohmann::json::parse(ReadFile(data / "GameData.gd"), nullptr, false);
    const nlohmann::json stages = save.is_object() ? save.value("gameData", nlohmann::json::object()).value("stages", nlohmann::json::array())
                                                   : nlohmann::json::array();
    return stages.is_array() ? stages : nlohmann::json::array();
}

// The saved stage of that id, or null.
nlohmann::json SavedStage(const fs::path& data, const std::string& id) {
    for (const nlohmann::json& stage : SavedStages(data))
        if (stage.value("id", "") == id) return stage;
    return nullptr;
}

// Saved stages of the own-song kind; none without a save.
int OwnSongsSaved(const fs::path& data) {
    int count = 0;
    for (const nlohmann::json& stage : SavedStages(data)) count += stage.value("midiType", 0) == 99 ? 1 : 0;
    return count;
}

class ImportRunTest : public GameAppTest {
protected:
    // Each run's output goes to a file of its own name.
    AppRun Game(const fs::path& data, const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", data.string()});
        const fs::path output = dir / (name + ".txt");
        AppRun run;
        run.exitCode = Wait(Spawn(args, noDisplay, output));
        run.output = ReadFile(output);
        return run;
    }
};

TEST_F(ImportRunTest, AnImportedSongIsSavedWithItsNoteFileAndPlaysToTheEnd) {
    const fs::path picked = dir / "picked" / "Night Ride (Live) - Test Band.ogg";
    fs::create_directories(picked.parent_path());
    ASSERT_TRUE(WriteSong(picked, {.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS}));
    const fs::path data = dir / "data";

    const AppRun imported = Game(data, "import", {"--import", picked.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.output;
    const std::string id = LastLine(imported.output);
    // Brackets cannot be in a stage id, which names files; the save keeps only such ids.
    EXPECT_EQ(id, "Night_Ride__Live__Test_Band");

    const nlohmann::json stage = SavedStage(data, id);
    ASSERT_TRUE(stage.is_object()) << ReadFile(data / "GameData.gd");
    EXPECT_EQ(stage["name"], "Night Ride (Live)");
    EXPECT_EQ(stage["description"], "Test Band");
    EXPECT_EQ(stage["midiType"], 99);
    EXPECT_EQ(stage["count"], 0);
    EXPECT_EQ(stage["isSelected"], true);
    // Index 0 is the tutorial's: the first packaged song keeps it.
    EXPECT_GT(stage["index"].get<int>(), 0);
    EXPECT_EQ(SavedStage(data, "sunrise_run").value("index", -1), 0);
    ASSERT_EQ(stage["trackDatas"].size(), 1u);
    const fs::path copy = fs::absolute(data) / "songs" / picked.filename();
    EXPECT_EQ(stage["trackDatas"][0]["urlMp3"], "file://" + copy.string());
    EXPECT_TRUE(fs::exists(copy));
    const std::string notes = stage["trackDatas"][0]["urlMid"];
    EXPECT_EQ(fs::path(notes).parent_path(), fs::absolute(data));
    EXPECT_EQ(ReadFile(notes).substr(0, 4), "MThd");

    const AppRun played = Game(data, "play", {"--stage", id, "--auto"});
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(LastLine(played.output).rfind("result state=Complete ", 0), 0u) << LastLine(played.output);

    const AppRun again = Game(data, "again", {"--import", picked.string()});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(LastLine(again.output),
              "import failed: Night Ride (Live) - Test Band is exit! Please choose another song! (the song list has a "
              "stage of id Night_Ride__Live__Test_Band already)");
}

// As a player does it: the own-song entry tapped by name, the picker's
// answer, the new row, and the song played through by itself.
TEST_F(ImportRunTest, ASongPickedFromTheListIsImportedAndPlayed) {
    const fs::path picked = dir / "picked" / "Night Walk - Home Band.wav";
    fs::create_directories(picked.parent_path());
    ASSERT_TRUE(WriteSong(picked, {}));
    const fs::path data = dir / "data";
    // The first start goes straight into the first song; the list comes after.
    FirstStart();
    const fs::path script = dir / "pick_script";
    // The import plays the new song at once; its result goes back to the list.
    std::ofstream(script) << "wait AddSong_OwnSong\ntap AddSong_OwnSong\nwait Back\ntap Back\n"
                             "wait Play_Night_Walk_Home_Band\napp quit\n";

    const AppRun run = Game(data, "pick", {"--auto", "--pick", picked.string(), "--input-script", script.string(),
                                           "--frames", "20000"});
    EXPECT_EQ(run.exitCode, 0) << LastLine(run.output);
    const auto imported = run.output.find("[OwnSong] Imported 'Night_Walk_Home_Band'");
    ASSERT_NE(imported, std::string::npos) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("StateChanged: WaitComplete -> Complete", imported), std::string::npos)
        << "the imported song plays to its end";
    const nlohmann::json stage = SavedStage(data, "Night_Walk_Home_Band");
    ASSERT_TRUE(stage.is_object());
    EXPECT_EQ(stage["midiType"], 99);
    EXPECT_GT(stage["index"].get<int>(), 0);
    EXPECT_GT(stage["trackDatas"][0]["star"].get<int>(), 0);
}

// On the desktop the entry asks the desktop's own file chooser. A script
// answers its window as a player would: the location typed, then Enter.
// A virtual display of the test's own for as long as it lives: on a display
// that other tests' windows share, each new window takes the keyboard's focus
// from the chooser while its answer is typed.
class OwnDisplay {
public:
    OwnDisplay() {
        const fs::path script = fs::path(GAME_FIXTURES_DIR).parent_path().parent_path() / "scripts" / "with-display";
        const std::string command =
            "env -u DISPLAY '" + script.string() + "' sh -c 'echo \"$DISPLAY $$\"; exec sleep 600'";
        pipe = popen(command.c_str(), "r");
        char line[64] = {};
        if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr) return;
        std::istringstream words(line);
        words >> name >> pid;
    }
    ~OwnDisplay() {
        if (pid > 0) ::kill(pid, SIGTERM);
        if (pipe != nullptr) pclose(pipe);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    std::string name;

private:
    FILE* pipe = nullptr;
    pid_t pid = 0;
};

TEST_F(ImportRunTest, TheDesktopsFileChooserAnswersTheOwnSongEntry) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for the chooser's window";
    const OwnDisplay display;
    ASSERT_FALSE(display.name.empty()) << "a virtual display of the test's own";
    ASSERT_EQ(std::system("command -v zenity >/dev/null && command -v xdotool >/dev/null"), 0)
        << "scripts/setup installs the chooser (zenity) and the driver of its window (xdotool)";
    const fs::path picked = dir / "picked" / "Night Walk - Home Band.wav";
    fs::create_directories(picked.parent_path());
    ASSERT_TRUE(WriteSong(picked, {.seconds = 32.0}));
    FirstStart();
    const fs::path data = DataDir();
    const fs::path script = dir / "pick_script";
    std::ofstream(script) << "wait AddSong_OwnSong\ntap AddSong_OwnSong\nwait Back\napp quit\n";
    // Types into whichever chooser window opens, once it is up, and again
    // while it stays open: on a busy machine a window not yet ready for keys
    // drops them.
    const fs::path driver = dir / "answer_chooser";
    std::ofstream(driver) << "w=$(timeout 90 xdotool search --sync --name 'Select your music file') || exit 1\n"
                             "for try in 1 2 3 4 5; do\n"
                             "  sleep 1\n  xdotool windowfocus --sync \"$w\" || exit 0\n"
                             "  xdotool key --clearmodifiers ctrl+l\n  sleep 0.5\n"
                             "  xdotool type --delay 10 '" << picked.string() << "'\n  sleep 0.3\n  xdotool key Return\n"
                             "  sleep 3\n  xdotool search --name 'Select your music file' >/dev/null || exit 0\n"
                             "done\nexit 1\n";
    std::future<int> answered = std::async(std::launch::async, [&driver, &display] {
        return std::system(("DISPLAY=" + display.name + " sh '" + driver.string() + "'").c_str());
    });
    // A window on the offscreen driver; the chooser opens on the display.
    const EnvChanges window{{"DISPLAY", display.name}, {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
                            {"ASAN_OPTIONS", "detect_leaks=0"}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
    const AppRun run = Run({"--data-dir", data.string(), "--auto", "--frames", "6000", "--input-script", script.string()}, window);
    EXPECT_EQ(answered.get(), 0) << "the chooser's window was found and answered";
    if (run.output.find("[App] Window failed:") != std::string::npos) GTEST_SKIP() << "no window here: " << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"[FilePicker] Opening the file chooser: Select your music file",
                                     "[OwnSong] Imported 'Night_Walk_Home_Band'", "WaitComplete -> Complete"}))
        << Tail(run.output);
    EXPECT_EQ(run.output.find("No file chooser"), std::string::npos);
    EXPECT_EQ(SavedStage(data, "Night_Walk_Home_Band").value("midiType", 0), 99);
}

// What the player reads for each way a picked file fails.
const std::string NotASong =
    "This file is not a song the game can play. Please choose an MP3, WAV, OGG or FLAC file.";
const std::string TooShort = "This song is too short. Please choose one longer than 30 seconds.";
const std::string Damaged = "This song file is damaged or incomplete. Please choose another copy.";
const std::string NoSpace = "There is not enough space to add this song. Please free some space and try again.";
const std::string NoSongFolder = "The game could not keep the song in its data folder.";

// The player's words come first; the technical reason only in the brackets after them.
void ExpectRefusal(const std::string& last, const std::string& message, const std::string& reason) {
    const std::string start = "import failed: " + message + " (";
    EXPECT_EQ(last.rfind(start, 0), 0u) << last;
    EXPECT_NE(last.find(reason, start.size()), std::string::npos) << last;
}

TEST_F(ImportRunTest, AudioThatCannotBeASongIsRefusedWithItsReasonAndLeavesNothing) {
    struct Case {
        std::string name;
        std::string file;
        // Written as a song of that shape; without one, as the bytes below.
        std::optional<SongShape> shape;
        std::string bytes;
        std::string message;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"thirty seconds", "short.wav", SongShape{.seconds = 30.0}, {}, TooShort, "Clip samples 661500 length: 30"},
        {"silence", "quiet.flac", SongShape{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16, .silent = true}, {},
         "Something wrong... try another song!", "the analysis answered"},
        {"too many channels", "wide.wav", SongShape{.seconds = 31.0, .rate = 8000, .channels = 9}, {}, NotASong,
         "unsupported channel count 9"},
        {"rate too low", "low.wav", SongShape{.rate = 800, .channels = 1}, {}, NotASong, "unsupported sample rate 800"},
        {"not audio", "letter.mp3", std::nullopt, "Dear player, this is no song.", NotASong,
         "not audio the game can decode"},
        {"empty", "empty.mp3", std::nullopt, "", NotASong, "not audio the game can decode"},
        {"cut short", "cut.wav", std::nullopt, {}, Damaged, "truncated file"},
        {"no extension", "noextension", std::nullopt, "x", " is exit! Please choose another song!",
         "has no extension to cut a stage id from"},
    };
    std::vector<std::future<AppRun>> runs;
    for (const Case& c : cases) {
        const fs::path picked = dir / "picked" / c.file;
        fs::create_directories(picked.parent_path());
        if (c.shape) {
            ASSERT_TRUE(WriteSong(picked, *c.shape)) << c.name;
        } else if (c.name == "cut short") {
            // A whole header, then a tenth of its data.
            ASSERT_TRUE(WriteSong(picked, {}));
            fs::resize_file(picked, fs::file_size(picked) / 10);
        } else {
            std::ofstream(picked, std::ios::binary) << c.bytes;
        }
        const std::string name = "data_" + std::to_string(runs.size());
        runs.push_back(std::async(std::launch::async, [this, name, picked] {
            return Game(dir / name, name, {"--import", picked.string()});
        }));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const AppRun run = runs[i].get();
        EXPECT_EQ(run.exitCode, 2) << run.output;
        ExpectRefusal(LastLine(run.output), cases[i].message, cases[i].reason);
        const fs::path data = dir / ("data_" + std::to_string(i));
        EXPECT_TRUE(!fs::exists(data / "songs") || fs::is_empty(data / "songs")) << "the copy stays behind";
        EXPECT_EQ(OwnSongsSaved(data), 0);
    }
}

// A song folder that is a link would take the copy out of the data folder,
// where the next start refuses it; nothing is written through it, nor into a
// file of that name.
TEST_F(ImportRunTest, ASongFolderThatIsNoRealFolderIsRefused) {
    const fs::path picked = dir / "picked" / "Linked.wav";
    fs::create_directories(picked.parent_path());
    ASSERT_TRUE(WriteSong(picked, {}));
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        const fs::path data = dir / (link ? "linked" : "file");
        fs::create_directories(data);
        if (link) fs::create_directory_symlink(outside, data / "songs");
        else std::ofstream(data / "songs") << "not a folder";

        const AppRun run = Game(data, link ? "linked" : "file", {"--import", picked.string()});
        EXPECT_EQ(run.exitCode, 2) << run.output;
        const std::string why = (data / "songs").string() + (link ? " is a link" : " is no folder");
        ExpectRefusal(LastLine(run.output), NoSongFolder, why);
        EXPECT_TRUE(fs::is_empty(outside)) << "written outside the data folder";
        EXPECT_EQ(OwnSongsSaved(data), 0);
    }
}

// The disk fills during the copy: the player reads that space is short, and
// no partial copy is left to pass for the song.
TEST_F(ImportRunTest, ADiskTooFullForTheCopySaysSoAndLeavesNoPartialCopy) {
    const fs::path picked = dir / "picked" / "Big Song.wav";
    fs::create_directories(picked.parent_path());
    ASSERT_TRUE(WriteSong(picked, {}));
    const fs::path data = dir / "data";
    FullDiskChild child({"--headless", "--data-dir", data.string(), "--import", picked.string()}, noDisplay);
    const int exitCode = child.Join();
    const std::string output = child.Output();
    // Nor can the quit save be written: its line comes last.
    EXPECT_EQ(exitCode, 4) << Tail(output);
    const std::size_t line = output.rfind("\nimport failed: ");
    ASSERT_NE(line, std::string::npos) << Tail(output);
    ExpectRefusal(output.substr(line + 1, output.find('\n', line + 1) - line - 1), NoSpace, "File too large");
    EXPECT_TRUE(!fs::exists(data / "songs") || fs::is_empty(data / "songs")) << "a partial copy stays behind";
}

// Killed half way, an import leaves its copy under a temporary name that no
// stage can own; the next import takes it away and keeps its own song.
TEST_F(ImportRunTest, AnImportKilledHalfWayLeavesATemporaryTheNextImportSweeps) {
    const fs::path first = dir / "picked" / "Long Night.wav";
    const fs::path second = dir / "picked" / "Short Day.wav";
    fs::create_directories(first.parent_path());
    ASSERT_TRUE(WriteSong(first, {.seconds = 240.0, .rate = 44100}));
    ASSERT_TRUE(WriteSong(second, {}));
    const fs::path data = dir / "data";
    const fs::path output = dir / "killed.txt";

    Child killed{Spawn({"--headless", "--data-dir", data.string(), "--import", first.string()}, noDisplay, output)};
    // Killed once the copy is made, while the song is analysed.
    const auto copied = [&output] { return ReadFile(output).find("[OwnSong] Importing ") != std::string::npos; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!copied() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(copied()) << Tail(ReadFile(output));
    kill(killed.pid, SIGKILL);
    EXPECT_EQ(killed.Join(), 128 + SIGKILL) << "the import ended before it was killed: " << Tail(ReadFile(output));

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data / "songs")) left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], first.filename().string()) << "the copy has the song's own name before the song is whole";
    EXPECT_EQ(left[0].rfind(first.filename().string() + ".", 0), 0u) << left[0];
    EXPECT_EQ(OwnSongsSaved(data), 0);

    const AppRun next = Game(data, "next", {"--import", second.string()});
    ASSERT_EQ(next.exitCode, 0) << Tail(next.output);
    EXPECT_NE(next.output.find("Removed 1 song copies no stage owns"), std::string::npos) << Tail(next.output);
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(data / "songs")) kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{second.filename().string()});
}

}  // namespace
