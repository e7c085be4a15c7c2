// A whole headless run of a three-minute song, start-up to result, as the
// program's --stage --auto run does it: how many times faster than real time
// it completes, and the mean and worst cost of one frame. And the program's
// own start: game_app --headless --frames 1 from exec to exit, against a goal
// of 10 ms.
//
// No packaged song is that long, so the run plays its own stage from a
// temporary resources folder: links to every packaged entry, plus the new
// song's notes and silent audio and one more line in the stage lists.
#include "bench/HeadlessStart.h"
#include "content/MidiHelper.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameUIManager.h"
#include "core/GameState.h"
#include "core/GameStateManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/BackgroundWork.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/media/MidiWriter.h"
#include "platform/store/Preferences.h"
#include "platform/physics/Physics.h"
#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Under callgrind with --collect-atstart=no the run collects play frames
// only, from the first frame in play to the result; elsewhere a no-op.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PLAY_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
// A statement, so that an `if` around it keeps a body.
#define PLAY_COLLECT() static_cast<void>(0)
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* StageId = "long_run";
constexpr const char* StageName = "Long Run";
constexpr const char* StageDescription = "Three minutes of steady notes";
constexpr double SongSeconds = 180.0;
// A little longer than the notes, as a real song's tail is.
constexpr double AudioSeconds = 185.0;
constexpr int AudioRate = 44100;
constexpr int AudioChannels = 2;
// Ten minutes of game time, over three times the song: a run still going
// then is stuck, and is reported as such rather than timed for longer.
constexpr long FrameCap = 36000;

// --- the song ------------------------------------------------------------------

// At 120 beats a minute and 480 ticks a beat, a second is 960 ticks.
constexpr int Division = 480;
constexpr std::uint32_t UsPerQuarter = 500000;
constexpr double TicksPerSecond = 960.0;
constexpr double FirstNoteSeconds = 4.0;
constexpr double LastNoteSeconds = SongSeconds - 2.0;

// Keys 72-76 ("C5".."E5") are the five lanes; the gaps average half a second.
constexpr std::array<int, 8> LaneKeys = {72, 74, 76, 75, 73, 72, 75, 74};
constexpr std::array<double, 8> Gaps = {0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.5, 1.0};

std::int64_t Ticks(double seconds) { return static_cast<std::int64_t>(seconds * TicksPerSecond + 0.5); }

std::vector<std::uint8_t> SongMidi() {
    engine::MidiWriter writer(engine::MidiWriterOptions{.format = 1, .division = Division});
    writer.AddTempo(0, UsPerQuarter);
    // The note loader reads the first track with notes, so tempo and notes stay apart.
    const int notes = writer.AddTrack("Road");
    std::size_t i = 0;
    for (double at = FirstNoteSeconds; at <= LastNoteSeconds; at += Gaps[i % Gaps.size()], ++i)
        writer.AddNote(notes, 0, LaneKeys[i % LaneKeys.size()], 100, Ticks(at), Division / 4);
    writer.SetTrackEnd(notes, Ticks(SongSeconds));
    writer.SetTrackEnd(0, Ticks(SongSeconds));
    return writer.Build();
}

bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool WriteSilentWav(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = AudioRate;
    info.channels = AudioChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const std::vector<short> block(4096 * AudioChannels, 0);
    sf_count_t left = static_cast<sf_count_t>(AudioSeconds * AudioRate);
    bool ok = true;
    while (ok && left > 0) {
        const sf_count_t frames = std::min<sf_count_t>(left, 4096);
        ok = sf_writef_short(file, block.data(), frames) == frames;
        left -= frames;
    }
    return sf_close(file) == 0 && ok;
}

// --- the temporary resources folder -------------------------------------------

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of links to every entry of `from` except the skipped names.
bool LinkEntries(const fs::path& from, const fs::path& to, const std::set<std::string>& skip) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (skip.contains(name)) continue;
        fs::create_symlink(entry.path(), to / name, ec);
        if (ec) return false;
    }
    return !ec;
}

// The stage list with one more line in its own format.
std::optional<std::string> StageListWithLongRun(const std::string& list) {
    std::string text = list;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const long stages = std::count(text.begin(), text.end(), '\n');
    if (stages < 1) return std::nullopt;
    // Free and unlocked; the Hard cells stay empty, as no Hard files are written.
    text += fmt::format("\n{},{},{},{},True,Default,0,Default,,,,,,,,,\n", stages, StageId, StageName,
                        StageDescription);
    return text;
}

// The catalogue asset with a copy of its first stage turned into the new one:
// free, by default unlocked, with the Easy track only.
std::optional<std::string> CatalogueWithLongRun(const std::string& catalogue) {
    nlohmann::json root = nlohmann::json::parse(catalogue, nullptr, false);
    if (root.is_discarded() || !root.contains("gameData") || !root["gameData"].contains("stages")) return std::nullopt;
    nlohmann::json& stages = root["gameData"]["stages"];
    if (!stages.is_array() || stages.empty()) return std::nullopt;
    nlohmann::json stage = stages.front();
    nlohmann::json easy;
    for (const nlohmann::json& track : stage.value("trackDatas", nlohmann::json::array()))
        if (track.value("name", "") == "Easy") easy = track;
    if (easy.is_null()) return std::nullopt;
    stage["id"] = StageId;
    stage["idThumb"] = StageId;
    stage["name"] = StageName;
    stage["description"] = StageDescription;
    stage["index"] = stages.size();
    stage["isPublish"] = true;
    stage["midiType"] = -1;
    stage["unlockPrice"] = 0;
    stage["unlockType"] = 0;
    stage["trackDatas"] = nlohmann::json::array({easy});
    stages.push_back(std::move(stage));
    return root.dump(1, '\t') + "\n";
}

bool RewriteList(const fs::path& from, const fs::path& to,
                 std::optional<std::string> (*extend)(const std::string&)) {
    const std::optional<std::string> text = ReadText(from);
    const std::optional<std::string> extended = text ? extend(*text) : std::nullopt;
    return extended && WriteText(to, *extended);
}

// Removed again when the benchmark ends, whatever happened.
class LongRunResources {
public:
    LongRunResources() {
        std::string pattern = (fs::temp_directory_path() / "velora-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root = pattern;
        ready = Build();
        if (!ready) error = "cannot lay out the resources folder under " + root.string();
    }
    ~LongRunResources() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
    LongRunResources(const LongRunResources&) = delete;
    LongRunResources& operator=(const LongRunResources&) = delete;

    bool ok() const { return ready; }
    const std::string& lastError() const { return error; }
    std::string resources() const { return (root / "resources").string(); }
    // A fresh profile for each run, so that no save carries over.
    std::string NewDataDir() { return (root / fmt::format("data-{}", ++runs)).string(); }

private:
    bool Build() {
        const fs::path packaged = GAME_RESOURCES_DIR;
        const fs::path out = root / "resources";
        if (!LinkEntries(packaged, out, {"tracks", "tuning", "stage_list.csv"})) return false;
        if (!LinkEntries(packaged / "tracks", out / "tracks", {})) return false;
        if (fs::is_directory(packaged / "tuning") && !LinkEntries(packaged / "tuning", out / "tuning", {"stage_datas.json"}))
            return false;
        if (fs::exists(packaged / "tuning/stage_datas.json") &&
            !RewriteList(packaged / "tuning/stage_datas.json", out / "tuning/stage_datas.json", CatalogueWithLongRun))
            return false;
        if (!RewriteList(packaged / "stage_list.csv", out / "stage_list.csv", StageListWithLongRun)) return false;
        const fs::path song = out / "tracks" / (std::string(StageId) + "_Easy");
        return WriteBytes(song.string() + ".mid", SongMidi()) && WriteSilentWav(song.string() + ".wav");
    }

    fs::path root;
    bool ready = false;
    std::string error;
    int runs = 0;
};

// --- one run -------------------------------------------------------------------

struct RunResult {
    std::string endState;
    bool completed = false;
    long frames = 0;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double costSumMs = 0.0;
    double worstMs = 0.0;
    long worstFrame = 0;
    // Split at the first frame in play: start-up, loading and set-up before it.
    double worstLoadMs = 0.0;
    long worstLoadFrame = 0;
    double worstPlayMs = 0.0;
    long worstPlayFrame = 0;
    long firstPlayFrame = 0;
    long playFrames = 0;
    long playFramesOverMs = 0;
    double worstLoadCpuMs = 0.0;
    long worstLoadCpuFrame = 0;
    long pacedFrames = 0;
    long songNotes = 0;
    std::string firstError;
};

// What the program's play session does: picks the stage once the save is
// loaded, lets the game steer, taps the panel on each Ready, stops on a result.
class AutoRun {
public:
    explicit AutoRun(engine::HeadlessBackend& backend) : backend(backend) {}

    // False once the run has ended, with the reason in endState.
    bool Step() {
        const GameState state = GameStateManager::CurrentState();
        const GameState was = last;
        last = state;
        if (!started) return Start(state);
        // Tapped again while Ready, as a player would: the loading screen's
        // blocker can still hold the first tap.
        if (state == GameState::Ready && (was != GameState::Ready || ++readyFrames % 30 == 0)) TapPanel();
        if (state == GameState::Complete || state == GameState::GameOver) return End(std::string(ToString(state)));
        const bool loadFailed = state == GameState::Idle && was != GameState::Idle;
        if (loadFailed) return End("load failed, back at Idle");
        return true;
    }

    const std::string& endState() const { return reason; }

private:
    long readyFrames = 0;

    bool Start(GameState state) {
        if (!DataManager::IsLoaded() || state != GameState::Idle) return true;
        started = true;
        const auto& stages = DataManager::StageDatas();
        auto stage = stages ? stages->Find(StageId) : nullptr;
        if (!stage) return End("stage not in the song list");
        stage->SetLevelMode(LevelMode::Easy);
        if (!stage->track()) return End("stage has no Easy track");
        stages->SetCurrent(stage);
        GameCoreManager::SetIsAuto(true);
        GameStateManager::LoadGame();
        last = GameStateManager::CurrentState();
        return true;
    }

    void TapPanel() {
        const long frame = backend.framesStarted();
        const glm::vec2 centre(540.0f, 960.0f);
        backend.inputScript().AddTouch(frame, engine::TouchPhase::Began, 0, centre);
        backend.inputScript().AddTouch(frame + 1, engine::TouchPhase::Ended, 0, centre);
    }

    bool End(std::string why) {
        reason = std::move(why);
        return false;
    }

    engine::HeadlessBackend& backend;
    bool started = false;
    GameState last = GameState::None;
    std::string reason;
};

// The headless backend, noting the frames that end and those that end while
// a worker still runs (paced_frames): no frame waits for one, so these only
// say how long loading overlaps play. The end of a frame's work is the stamp
// the loop takes right after this, before any wait.
class StampedBackend final : public engine::HeadlessBackend {
public:
    using engine::HeadlessBackend::HeadlessBackend;

    void EndFrame() override {
        engine::HeadlessBackend::EndFrame();
        ended = true;
        paced = engine::BackgroundWork::Pending() > 0;
    }

    bool ended = false;
    bool paced = false;
};

// This thread's processor time: on a busy machine a frame's wall time also
// holds the slices the system gave to others.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Reading this thread's processor time is a system call (over a microsecond
// here, against a frame of a dozen), which would weigh on the real-time
// factor itself: it is read only until play starts, where start-up, loading
// and set-up frames are the heavy ones. It is read at a frame's end, and a
// frame's share starts where the previous one's ended, so the little work
// between frames counts with the next.
void TimeFrame(StampedBackend& backend, RunResult& result, double& cpuMark) {
    backend.ended = false;
    backend.paced = false;
    const Clock::time_point begin = Clock::now();
    engine::Application::Instance().RunFrame();
    // Not value_or: its argument would read the clock on every frame too.
    const Clock::time_point end = backend.ended ? engine::Application::Instance().lastWorkEnd() : Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    // The frame that ends in Ready is the last of the set-up; play follows.
    const bool inPlay = result.firstPlayFrame > 0;
    double cpuMs = 0.0;
    if (!inPlay) {
        const double cpuNow = ThreadCpuMs();
        // Pacing waits are not work: without them the processor time is the cost.
        cpuMs = backend.paced ? std::min(ms, cpuNow - cpuMark) : cpuNow - cpuMark;
        cpuMark = cpuNow;
    }
    ++result.frames;
    if (backend.paced) ++result.pacedFrames;
    result.costSumMs += ms;
    if (ms > result.worstMs) {
        result.worstMs = ms;
        result.worstFrame = result.frames;
    }
    double& worst = inPlay ? result.worstPlayMs : result.worstLoadMs;
    long& which = inPlay ? result.worstPlayFrame : result.worstLoadFrame;
    if (ms > worst) {
        worst = ms;
        which = result.frames;
    }
    if (!inPlay && cpuMs > result.worstLoadCpuMs) {
        result.worstLoadCpuMs = cpuMs;
        result.worstLoadCpuFrame = result.frames;
    }
    if (inPlay && ms > 1.0) {
        ++result.playFramesOverMs;
        // Read once: a lookup per slow frame would make the counted play
        // depend on how loaded the machine is.
        static const bool showSlow = std::getenv("BENCH_SHOW_SLOW_FRAMES") != nullptr;
        if (showSlow) fmt::print(stderr, "slow play frame {}: {:.2f} ms\n", result.frames, ms);
    }
    if (!inPlay && GameStateManager::CurrentState() == GameState::Ready) {
        result.firstPlayFrame = result.frames + 1;
        PLAY_COLLECT();
    }
}

RunResult PlayOnce(LongRunResources& folder) {
    RunResult result;
    const std::uint64_t sink = engine::Log::AddSink(
        [&result](engine::LogLevel, std::string_view line) {
            if (result.firstError.empty()) result.firstError = line;
        },
        engine::LogLevel::Error);
    const Clock::time_point begin = Clock::now();
    // As the program's --stage run: a fresh profile's first start would
    // otherwise play the first packaged stage instead of the one picked.
    GameUIManager::playFirstStageOnFirstStart = false;
    StampedBackend& backend = StartHeadless<StampedBackend>(folder.resources(), folder.NewDataDir());
    AutoRun run(backend);
    bool going = true;
    double cpuMark = ThreadCpuMs();
    while (going && result.frames < FrameCap) {
        TimeFrame(backend, result, cpuMark);
        going = run.Step();
    }
    if (result.firstPlayFrame > 0) PLAY_COLLECT();
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    result.playFrames = result.firstPlayFrame > 0 ? result.frames - result.firstPlayFrame + 1 : 0;
    result.gameSeconds = backend.elapsed();
    result.endState = going ? fmt::format("still {} after {} frames", ToString(GameStateManager::CurrentState()),
                                          result.frames)
                            : run.endState();
    result.completed = !going && run.endState() == ToString(GameState::Complete);
    // The loaded list starts with a placeholder at time zero.
    const NoteList& notes = MidiHelper::NoteDatas();
    result.songNotes = std::count_if(notes.begin(), notes.end(), [](const auto& note) { return note && note->atTime > 0.0f; });
    engine::Log::RemoveSink(sink);
    return result;
}

void TearDown() {
    engine::AudioDevice::CloseCurrent();
    engine::StaticReset::ResetAll();
    engine::Preferences::Reset();
}

// Sums over the iterations, reported once at the end.
struct Totals {
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double costSumMs = 0.0;
    double worstMs = 0.0;
    long worstFrame = 0;
    double worstLoadMs = 0.0;
    long worstLoadFrame = 0;
    double worstPlayMs = 0.0;
    long worstPlayFrame = 0;
    long firstPlayFrame = 0;
    long playFrames = 0;
    long playFramesOverMs = 0;
    double worstLoadCpuMs = 0.0;
    long worstLoadCpuFrame = 0;
    long frames = 0;
    long pacedFrames = 0;
    long songNotes = 0;
    std::string label;

    void Add(const RunResult& run) {
        gameSeconds += run.gameSeconds;
        wallSeconds += run.wallSeconds;
        costSumMs += run.costSumMs;
        if (run.worstMs > worstMs) {
            worstMs = run.worstMs;
            worstFrame = run.worstFrame;
        }
        if (run.worstLoadMs > worstLoadMs) {
            worstLoadMs = run.worstLoadMs;
            worstLoadFrame = run.worstLoadFrame;
        }
        if (run.worstPlayMs > worstPlayMs) {
            worstPlayMs = run.worstPlayMs;
            worstPlayFrame = run.worstPlayFrame;
        }
        firstPlayFrame = run.firstPlayFrame;
        playFrames += run.playFrames;
        playFramesOverMs += run.playFramesOverMs;
        if (run.worstLoadCpuMs > worstLoadCpuMs) {
            worstLoadCpuMs = run.worstLoadCpuMs;
            worstLoadCpuFrame = run.worstLoadCpuFrame;
        }
        frames += run.frames;
        pacedFrames += run.pacedFrames;
        songNotes = run.songNotes;
        label = run.completed ? run.endState : "DID NOT COMPLETE: " + run.endState;
        if (!run.completed && !run.firstError.empty()) label += " (first error: " + run.firstError + ")";
    }

    void Report(benchmark::State& state) const {
        const auto perRun = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
        state.SetLabel(label);
        state.counters["realtime_factor"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
        state.counters["frame_mean_ms"] = frames > 0 ? costSumMs / static_cast<double>(frames) : 0.0;
        state.counters["frame_worst_ms"] = worstMs;
        // Which frame of its run it was: start-up and loading, or play.
        state.counters["worst_frame"] = static_cast<double>(worstFrame);
        // Before play (start-up, loading, level set-up) and in play, apart.
        state.counters["load_worst_ms"] = worstLoadMs;
        state.counters["load_worst_frame"] = static_cast<double>(worstLoadFrame);
        state.counters["play_worst_ms"] = worstPlayMs;
        state.counters["play_worst_frame"] = static_cast<double>(worstPlayFrame);
        state.counters["first_play_frame"] = static_cast<double>(firstPlayFrame);
        // Frames from the first in play to the result: what callgrind's
        // play-only collection divides by.
        state.counters["play_frames"] = perRun(static_cast<double>(playFrames));
        state.counters["play_frames_over_1ms"] = perRun(static_cast<double>(playFramesOverMs));
        // The worst set-up frame by this thread's processor time, which the
        // system's other work does not inflate.
        state.counters["load_worst_cpu_ms"] = worstLoadCpuMs;
        state.counters["load_worst_cpu_frame"] = static_cast<double>(worstLoadCpuFrame);
        state.counters["frames"] = perRun(static_cast<double>(frames));
        state.counters["game_s"] = perRun(gameSeconds);
        state.counters["paced_frames"] = perRun(static_cast<double>(pacedFrames));
        state.counters["song_notes"] = static_cast<double>(songNotes);
    }
};

void BM_HeadlessRunThreeMinuteSong(benchmark::State& state) {
    engine::Log::SetConsole(false);
    LongRunResources folder;
    if (!folder.ok()) {
        engine::Log::SetConsole(true);
        state.SkipWithError(folder.lastError().c_str());
        return;
    }
    Totals totals;
    for (auto _ : state) {
        TearDown();
        const RunResult run = PlayOnce(folder);
        state.SetIterationTime(run.wallSeconds);
        totals.Add(run);
    }
    TearDown();
    engine::Log::SetConsole(true);
    totals.Report(state);
}
BENCHMARK(BM_HeadlessRunThreeMinuteSong)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- the program's start ----------------------------------------------------------

constexpr double StartGoalMs = 10.0;

struct ProgramRun {
    bool ok = false;
    double cpuMs = 0.0;  // user and system time of the child
    long minorFaults = 0;  // pages the child touched first: mapping, loading, relocating, heap
};

// Runs the program with its output thrown away; waits for it to exit.
ProgramRun RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.minorFaults = usage.ru_minflt;
    return run;
}

// later 0: a first start each time, on a fresh data folder, so the first
// save and its flushes to disk are part of it. later 1: a start on a folder
// an earlier start (not timed) left, as a player's every start after the first.
void BM_ProgramStartHeadlessOneFrame(benchmark::State& state) {
    const bool later = state.range(0) != 0;
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "game_app";
    if (!fs::exists(program)) {
        state.SkipWithError("game_app is not built next to the benchmark");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "velora-start-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path root = pattern;
    int runs = 0;
    int failed = 0;
    int withinGoal = 0;
    double cpuMs = 0.0;
    double faults = 0.0;
    double bestMs = 1e9;
    for (auto _ : state) {
        const std::string data = (root / fmt::format("data-{}", later ? 0 : ++runs)).string();
        const std::vector<std::string> args{program.string(), "--headless",       "--frames",  "1",
                                            "--resources",    GAME_RESOURCES_DIR, "--data-dir", data};
        if (later && runs++ == 0 && !RunProgram(args).ok) ++failed;
        const auto started = Clock::now();
        const ProgramRun run = RunProgram(args);
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        state.SetIterationTime(wallMs / 1e3);
        if (!run.ok) ++failed;
        cpuMs += run.cpuMs;
        faults += static_cast<double>(run.minorFaults);
        bestMs = std::min(bestMs, wallMs);
        if (wallMs <= StartGoalMs) ++withinGoal;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    state.counters["failed"] = failed;
    // Child CPU time (user + system) per start: steadier than wall time on a busy machine.
    state.counters["cpu_ms"] = runs > 0 ? cpuMs / runs : 0.0;
    // Minor page faults per start: what the kernel spends on it beyond exec.
    state.counters["page_faults"] = runs > 0 ? faults / runs : 0.0;
    state.counters["best_wall_ms"] = bestMs;
    state.counters["goal_ms"] = StartGoalMs;
    state.counters["starts_within_goal"] = withinGoal;
}
BENCHMARK(BM_ProgramStartHeadlessOneFrame)
    ->ArgName("later")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
