// The peak memory of a three-minute own song, imported and played as the
// game does it: an MP3 that states its length nowhere (no Xing or Info
// frame) is copied into the data folder, decoded and analysed into notes,
// then played headless with the automatic player to its result. peak_mb is
// the process's peak resident set from getrusage, start-up included; the
// figure to hold is 60 MB. The import's clip and notes go before play, as
// they do when the import routine ends.
#include "bench/HeadlessStart.h"
#include "content/MidiCreator.h"
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "content/OwnSong.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameState.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/Physics.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* StageId = "own_song";
constexpr double SongSeconds = 180.0;
constexpr int Rate = 44100;
constexpr int Channels = 2;
constexpr double Bpm = 120.0;
// Ten minutes of game time: a run still going then is stuck.
constexpr long FrameCap = 36000;

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A beat of noise bursts under plucked tones, made a block at a time so that
// no whole song sits in memory before the import starts.
class Song {
public:
    void Fill(std::vector<float>& block, long first) {
        const long frames = static_cast<long>(block.size()) / Channels;
        for (long i = 0; i < frames; ++i) {
            const double t = static_cast<double>(first + i) / Rate;
            const double beat = std::fmod(t, 60.0 / Bpm);
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
            const double click = 0.5 * white * std::exp(-beat * 120.0);
            const int step = static_cast<int>(t * Bpm / 30.0);
            const double hz = 220.0 * std::pow(2.0, (step * 7 % 12) / 12.0);
            const double pluck = 0.3 * std::exp(-std::fmod(t, 30.0 / Bpm) * 8.0) * std::sin(2 * std::numbers::pi * hz * t);
            const auto value = static_cast<float>(click + pluck);
            for (int c = 0; c < Channels; ++c) block[static_cast<std::size_t>(i * Channels + c)] = value;
        }
    }

private:
    std::uint32_t noise = 12345;
};

// The encoder writes a Xing or Info frame first; many files in the wild
// have none, and that is the case measured.
bool WriteMp3WithoutLengthHeader(const fs::path& path) {
    const fs::path withHeader = path.string() + ".encoded";
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = Channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(withHeader.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    Song song;
    std::vector<float> block(4096 * Channels);
    const auto total = static_cast<long>(SongSeconds * Rate);
    for (long done = 0; done < total;) {
        const long frames = std::min<long>(4096, total - done);
        block.resize(static_cast<std::size_t>(frames * Channels));
        song.Fill(block, done);
        sf_writef_float(file, block.data(), frames);
        done += frames;
    }
    sf_close(file);
    std::ifstream in(withHeader, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(withHeader);
    if (bytes.size() < 4) return false;
    // The first frame holds the header: 144 * bitrate / rate bytes.
    static constexpr int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    const auto b2 = static_cast<unsigned char>(bytes[2]);
    const auto length = static_cast<std::size_t>(144 * kbps[b2 >> 4] * 1000 / Rate + ((b2 >> 1) & 1));
    const std::string head(bytes.data(), std::min<std::size_t>(bytes.size(), 64));
    if (head.find("Xing") == std::string::npos && head.find("Info") == std::string::npos) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data() + length, static_cast<std::streamsize>(bytes.size() - length));
    return static_cast<bool>(out);
}

template <typename Done>
long RunUntil(Done done, long cap) {
    long frames = 0;
    while (!done() && frames < cap) {
        engine::Application::Instance().RunFrame();
        ++frames;
    }
    return frames;
}

struct Outcome {
    std::string label;
    double startUpMb = 0.0;
    double importMb = 0.0;
    double peakMb = 0.0;
    double songSeconds = 0.0;
    long notes = 0;
    bool completed = false;
};

// Decodes and analyses the copied song and writes its note file; what went
// wrong, or "" with notesFile set. Everything it made but the file is gone
// when it returns.
std::string Import(const fs::path& song, Outcome& outcome, std::string& notesFile) {
    const engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(song, "own_song");
    if (!decoded.clip) return "decode failed: " + decoded.error;
    outcome.songSeconds = decoded.clip->length();
    bool answered = false;
    NoteList notes;
    MidiHelper::GetNotesByClip(
        [&](NoteList list, FileStatus status) {
            answered = true;
            if (status == FileStatus::Success) notes = std::move(list);
        },
        decoded.clip);
    RunUntil([&] { return answered; }, FrameCap);
    outcome.notes = static_cast<long>(notes.size());
    if (notes.size() < 2) return "the analysis gave no notes";
    MidiUtils::ConvertToFileMidi(OwnSong::PlayableNotes(notes, outcome.songSeconds), OwnSong::NoteFileName(StageId),
                                 [&notesFile](const std::string& location, FileStatus) { notesFile = location; });
    if (notesFile.empty()) return "the note file was not written";
    return {};
}

Outcome ImportAndPlay(const fs::path& root) {
    Outcome outcome;
    const fs::path dataDir = root / "data";
    fs::create_directories(dataDir);
    engine::HeadlessBackend& backend = StartHeadless(GAME_RESOURCES_DIR, dataDir.string());
    if (!RunUntil([] { return DataManager::IsLoaded(); }, 600)) {
        outcome.label = "the save never loaded";
        return outcome;
    }
    outcome.startUpMb = PeakMb();
    // The import: the picked file copied into the data folder, decoded and
    // analysed into notes.
    const fs::path song = dataDir / "own_song.mp3";
    if (!WriteMp3WithoutLengthHeader(song)) {
        outcome.label = "cannot write the MP3";
        return outcome;
    }
    std::string notesFile;
    if (std::string failed = Import(song, outcome, notesFile); !failed.empty()) {
        outcome.label = std::move(failed);
        return outcome;
    }
    outcome.importMb = PeakMb();

    // The play: the own song in the catalogue, as the save brings it back.
    auto track = std::make_shared<Velora::Data::TrackData>(LevelMode::Easy);
    track->urlMp3 = "file://" + song.string();
    track->urlMid = notesFile;
    auto stage = std::make_shared<Velora::Data::StageData>();
    stage->id = StageId;
    stage->name = "Own Song";
    stage->unlockType = UnlockType::Local;
    stage->midiType = MidiType::Local;
    stage->isUnlocked = true;
    stage->trackDatas = {track};
    stage->SetLevelMode(LevelMode::Easy);
    const auto& stages = DataManager::StageDatas();
    stages->ConvertToData(StageDatas::List{stage});
    const auto listed = stages->Find(StageId);
    if (!listed) {
        outcome.label = "the own song was refused";
        return outcome;
    }
    stages->SetCurrent(listed);
    GameCoreManager::SetIsAuto(true);
    GameStateManager::LoadGame();
    GameState last = GameStateManager::CurrentState();
    long readyFrames = 0;
    std::string end;
    RunUntil(
        [&] {
            const GameState state = GameStateManager::CurrentState();
            const GameState was = last;
            last = state;
            if (state == GameState::Ready && (was != GameState::Ready || ++readyFrames % 30 == 0)) {
                const long frame = backend.framesStarted();
                backend.inputScript().AddTouch(frame, engine::TouchPhase::Began, 0, glm::vec2(540.0f, 960.0f));
                backend.inputScript().AddTouch(frame + 1, engine::TouchPhase::Ended, 0, glm::vec2(540.0f, 960.0f));
            }
            if (state == GameState::Complete || state == GameState::GameOver) end = std::string(ToString(state));
            if (state == GameState::Idle && was != GameState::Idle) end = "load failed, back at Idle";
            return !end.empty();
        },
        FrameCap);
    outcome.completed = end == ToString(GameState::Complete);
    outcome.label = end.empty() ? "still playing at the frame cap" : end;
    outcome.peakMb = PeakMb();
    return outcome;
}

void BM_OwnSongMemory(benchmark::State& state) {
    engine::Log::SetConsole(false);
    Outcome outcome;
    for (auto _ : state) {
        std::string pattern = (fs::temp_directory_path() / "own-song-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no temporary folder");
            return;
        }
        outcome = ImportAndPlay(pattern);
        engine::AudioDevice::CloseCurrent();
        engine::StaticReset::ResetAll();
        engine::Preferences::Reset();
        std::error_code ignored;
        fs::remove_all(pattern, ignored);
    }
    state.SetLabel(outcome.completed ? outcome.label : "DID NOT COMPLETE: " + outcome.label);
    state.counters["peak_mb"] = outcome.peakMb;
    state.counters["start_up_peak_mb"] = outcome.startUpMb;
    state.counters["import_peak_mb"] = outcome.importMb;
    state.counters["song_s"] = outcome.songSeconds;
    state.counters["notes"] = static_cast<double>(outcome.notes);
    fmt::print("own song: {:.1f} s, {} notes, {}; peak {:.1f} MB after start-up, {:.1f} MB after the import, "
               "{:.1f} MB after play (at most 60)\n",
               outcome.songSeconds, outcome.notes, outcome.label, outcome.startUpMb, outcome.importMb, outcome.peakMb);
}

// Once: the peak of a process only grows, so a second run would measure nothing new.
BENCHMARK(BM_OwnSongMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
