// The packaged songs: every stage of the built-in list loads with the game's
// own readers, its modes grow denser from Easy up, the road notes sit on
// onsets of the rendered audio, and the Hard level files fit their notes.
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "content/ResourceFinder.h"
#include "core/StageDatasExtension.h"
#include "level/LevelGenerateExtention.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Paths.h"
#include "platform/media/ChartReader.h"
#include "platform/media/MidiFile.h"
#include "platform/media/OnsetDetector.h"
#include "platform/media/SpectralFrames.h"
#include "platform/store/FileSystem.h"
#include "tests/support/GameTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Velora::Data::StageData;

constexpr std::array<const char*, 4> Modes = {"Easy", "Medium", "Hard", "Expert"};
constexpr float OnsetTolerance = 0.03f;
// The detector is generic: where a kick, a bass note and the lead start
// together it may place the onset a little early, or merge it into its
// neighbour. The road notes of every packaged song land on it almost always.
constexpr double MinOnsetShare = 0.97;

fs::path Resources() { return fs::path(GAME_RESOURCES_DIR); }

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::string error;
    const auto text = engine::FileSystem::ReadAll(path.string(), 1u << 20, &error);
    return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>{};
}

bool IsChart(const StageData& stage) { return stage.midiType != MidiType::Default; }

fs::path NoteFile(const StageData& stage, const std::string& mode) {
    return Resources() / "tracks" / (stage.id + "_" + mode + (IsChart(stage) ? ".bin" : ".mid"));
}

// Road notes as the game reads them, placeholder excluded.
NoteList LoadNotes(const StageData& stage, const std::string& mode) {
    const std::vector<std::uint8_t> bytes = ReadBytes(NoteFile(stage, mode));
    NoteList notes;
    if (IsChart(stage)) {
        engine::ChartReader::Read(
            bytes, static_cast<int>(stage.midiType),
            [&](const engine::ChartNotes& chart) { notes = MidiUtils::ConvertNotesTo(chart.notes); },
            [](const std::string&) {});
    } else {
        const engine::MidiParseResult parsed = engine::MidiFile::Parse(bytes);
        if (parsed.Ok()) notes = MidiUtils::ToNoteData(*parsed.file, 0.125f, 3.0f);
    }
    if (!notes.empty()) notes.erase(notes.begin());
    return notes;
}

// The notes as the game reads them when it matches a level file to them.
NoteList GameNotes(const StageData& stage, const std::string& mode) {
    NoteList notes;
    MidiHelper::GetNotesFromBytes(
        [&](const NoteList& list, FileStatus status, const std::string&) {
            if (status == FileStatus::Success) notes = list;
        },
        ReadBytes(NoteFile(stage, mode)), stage.midiType);
    return notes;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', from)) {
        cells.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    cells.push_back(line.substr(from));
    return cells;
}

// Index and time cells of the segment lines, in file order.
std::vector<std::pair<std::string, float>> SegmentCells(const std::string& text) {
    std::vector<std::pair<std::string, float>> segments;
    std::size_t from = text.find('\n') + 1;
    for (std::size_t end = text.find('\n', from); end != std::string::npos; end = text.find('\n', from)) {
        const std::vector<std::string> cells = Cells(text.substr(from, end - from));
        float time = -1;
        if (!cells[0].empty() && cells.size() > 1 && LevelGenerateExtention::ParseFloat(cells[1], time)) {
            segments.emplace_back(cells[0], time);
        }
        from = end + 1;
    }
    return segments;
}

std::shared_ptr<Velora::Data::TrackData> HardTrack(const StageData& stage) {
    for (const auto& track : stage.trackDatas) {
        if (track && track->levelMode() == LevelMode::Hard) return track;
    }
    return nullptr;
}

class BuiltinContentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Paths::SetResourcesPath(Resources().string());
        const auto text = engine::FileSystem::ReadAll((Resources() / "stage_list.csv").string(), 1u << 20, nullptr);
        ASSERT_TRUE(text.has_value());
        ASSERT_TRUE(StageDatasExtension::TryParseStage(*text, stages));
    }

    std::vector<std::string> ModesOf(const StageData& stage) const {
        std::vector<std::string> modes;
        for (const char* mode : Modes) {
            if (fs::exists(NoteFile(stage, mode))) modes.emplace_back(mode);
        }
        return modes;
    }

    StageDatasExtension::StageList stages;
};

TEST_F(BuiltinContentTest, ListHoldsSixPublishedStagesWithVariedUnlockTerms) {
    ASSERT_GE(stages.size(), 6u);
    std::set<UnlockType> unlocks;
    std::set<std::string> ids;
    for (const auto& stage : stages) {
        EXPECT_TRUE(stage->isPublish) << stage->id << ": packaged audio or notes missing";
        EXPECT_FALSE(stage->name.empty());
        EXPECT_FALSE(stage->description.empty());
        EXPECT_TRUE(StageDatasExtension::PackagedPictureExists(stage->idThumb)) << stage->id;
        unlocks.insert(stage->unlockType);
        ids.insert(stage->id);
    }
    EXPECT_EQ(ids.size(), stages.size());
    for (const UnlockType kind : {UnlockType::Default, UnlockType::Coin, UnlockType::Ads, UnlockType::Star,
                                  UnlockType::Notice}) {
        EXPECT_TRUE(unlocks.contains(kind)) << static_cast<int>(kind);
    }
}

TEST_F(BuiltinContentTest, EveryStageShipsEasyMediumHardAndSomeExpert) {
    int withExpert = 0;
    bool anyChart = false;
    for (const auto& stage : stages) {
        const std::vector<std::string> modes = ModesOf(*stage);
        ASSERT_GE(modes.size(), 3u) << stage->id;
        EXPECT_EQ(std::vector<std::string>(modes.begin(), modes.begin() + 3),
                  (std::vector<std::string>{"Easy", "Medium", "Hard"}))
            << stage->id;
        withExpert += modes.size() == 4 ? 1 : 0;
        anyChart = anyChart || IsChart(*stage);
    }
    EXPECT_GE(withExpert, 2);
    EXPECT_TRUE(anyChart);
}

TEST_F(BuiltinContentTest, NoteFilesReadAsTypedRoadNotesOnTheMainKeys) {
    for (const auto& stage : stages) {
        for (const std::string& mode : ModesOf(*stage)) {
            SCOPED_TRACE(stage->id + "_" + mode);
            const NoteList notes = LoadNotes(*stage, mode);
            ASSERT_GT(notes.size(), 10u);
            for (const NoteDataPtr& note : notes) {
                EXPECT_GE(note->noteKey, 72);
                EXPECT_LE(note->noteKey, 76);
                EXPECT_NE(note->noteType, NoteType::START);
                EXPECT_GE(note->atTime, 3.0f);
            }
        }
    }
}

TEST_F(BuiltinContentTest, MidiNoteFilesKeepTheRoadInTheFirstTrackWithNotes) {
    for (const auto& stage : stages) {
        if (IsChart(*stage)) continue;
        for (const std::string& mode : ModesOf(*stage)) {
            const auto parsed = engine::MidiFile::Parse(ReadBytes(NoteFile(*stage, mode)));
            ASSERT_TRUE(parsed.Ok()) << parsed.error;
            const auto& tracks = parsed.file->tracks;
            const auto road = std::find_if(tracks.begin(), tracks.end(), [](const auto& t) { return t.notes.size() > 10; });
            ASSERT_NE(road, tracks.end());
            EXPECT_EQ(road->name, "Road");
            EXPECT_GE(parsed.file->FirstTempoBpm(), 90.0);
            EXPECT_LE(parsed.file->FirstTempoBpm(), 150.0);
        }
    }
}

TEST_F(BuiltinContentTest, ModesGrowDenserFromEasyUp) {
    for (const auto& stage : stages) {
        std::size_t previous = 0;
        for (const std::string& mode : ModesOf(*stage)) {
            const std::size_t count = LoadNotes(*stage, mode).size();
            EXPECT_GT(count, previous) << stage->id << "_" << mode;
            previous = count;
        }
    }
}

TEST_F(BuiltinContentTest, ChartFilesHoldEveryDifficultyTab) {
    for (const auto& stage : stages) {
        if (!IsChart(*stage)) continue;
        for (const std::string& mode : ModesOf(*stage)) {
            const auto parsed = engine::ChartReader::Parse(ReadBytes(NoteFile(*stage, mode)));
            ASSERT_TRUE(parsed.Ok()) << parsed.error;
            EXPECT_EQ(parsed.file->tabs.size(), 5u);
        }
    }
}

TEST_F(BuiltinContentTest, EveryStageListsAHardTrackOnItsRecordingNotesAndLevelFile) {
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage->id);
        ASSERT_EQ(stage->trackDatas.size(), 2u);
        EXPECT_TRUE(stage->trackDatas[0]->urlLevel.empty());
        const auto hard = HardTrack(*stage);
        ASSERT_NE(hard, nullptr);
        EXPECT_GT(hard->unlockPrice, 0);
        EXPECT_EQ(hard->urlMp3, stage->id + "_Easy");
        EXPECT_EQ(hard->urlMid, stage->id + "_Hard");
        EXPECT_EQ(hard->urlLevel, stage->id + "_Hard");
        // A bare name is a packaged resource under Tracks/.
        EXPECT_TRUE(StageDatasExtension::PackagedLevelExists(hard->urlLevel));
        EXPECT_TRUE(fs::exists(NoteFile(*stage, "Hard")));
    }
}

TEST_F(BuiltinContentTest, LevelFilesReadWithOneSegmentPerMainNoteAtItsTime) {
    for (const auto& stage : stages) {
        const auto hard = HardTrack(*stage);
        ASSERT_NE(hard, nullptr) << stage->id;
        SCOPED_TRACE(hard->urlLevel);
        const auto text = engine::FileSystem::ReadAll((Resources() / "Tracks" / (hard->urlLevel + ".csv")).string(),
                                                      LevelGenerateExtention::MaxFileBytes, nullptr);
        ASSERT_TRUE(text.has_value());
        const NoteList notes = GameNotes(*stage, "Hard");
        const NoteList main = LevelGenerateExtention::GetMainNoteDatas(notes);
        ASSERT_GT(main.size(), 10u);

        std::unique_ptr<LevelMap> map;
        std::string error;
        ASSERT_TRUE(LevelGenerateExtention::TryParse(*text, map, notes, &error)) << error;
        EXPECT_EQ(map->roadDatas.size(), main.size());

        // The game matches segments to main notes by position; the time cell
        // is how a developer sees that they still line up.
        const auto segments = SegmentCells(*text);
        ASSERT_EQ(segments.size(), main.size());
        int late = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].first, std::to_string(i));
            late += std::abs(segments[i].second - main[i]->atTime) >= 0.02f ? 1 : 0;
        }
        EXPECT_EQ(late, 0);
    }
}

class BuiltinAudioTest : public BuiltinContentTest {
protected:
    // Each mode's audio is the stage's one recording: decode it once.
    std::shared_ptr<engine::AudioClip> Clip(const std::string& fileId) {
        const std::string path = ResourceFinder::Find("tracks/" + fileId, ResourceKind::Audio);
        if (path.empty()) return nullptr;
        const std::string key = fs::canonical(path).string();
        auto& clip = clips[key];
        if (!clip) clip = engine::AudioDecoder::Decode(fs::path(path), fileId).clip;
        return clip;
    }

    std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
};

std::vector<float> Mono(const engine::AudioClip& clip) {
    std::vector<float> interleaved(static_cast<std::size_t>(clip.samples()) * static_cast<std::size_t>(clip.channels()));
    clip.GetData(interleaved, 0);
    std::vector<float> mono(static_cast<std::size_t>(clip.samples()));
    const auto channels = static_cast<std::size_t>(clip.channels());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
        mono[i] = sum / static_cast<float>(channels);
    }
    return mono;
}

std::vector<float> OnsetTimes(const engine::AudioClip& clip) {
    const std::vector<float> mono = Mono(clip);
    engine::SpectralFrames spectra(mono, clip.frequency(), 1024, 256);
    engine::OnsetDetector detector(engine::OnsetOptions{}, clip.frequency(), 1024);
    std::vector<float> magnitudes;
    for (int frame = 0; frame < spectra.Count(); ++frame) {
        spectra.Magnitudes(frame, magnitudes);
        detector.AddFrame(magnitudes);
    }
    std::vector<float> times;
    for (const engine::OnsetPeak& peak : detector.Detect(spectra.HopSeconds())) times.push_back(spectra.FrameTime(peak.frame));
    return times;
}

TEST_F(BuiltinAudioTest, EveryTrackHasAudioOfOneToTwoMinutesThatOutlastsItsNotes) {
    for (const auto& stage : stages) {
        for (const std::string& mode : ModesOf(*stage)) {
            SCOPED_TRACE(stage->id + "_" + mode);
            const auto clip = Clip(stage->id + "_" + mode);
            ASSERT_NE(clip, nullptr);
            EXPECT_GE(clip->length(), 60.0);
            EXPECT_LE(clip->length(), 120.0);
            const NoteList notes = LoadNotes(*stage, mode);
            ASSERT_FALSE(notes.empty());
            EXPECT_LT(notes.back()->atTime, clip->length());
        }
    }
}

TEST_F(BuiltinAudioTest, RoadNotesSitOnOnsetsOfTheAudio) {
    for (const auto& stage : stages) {
        const std::vector<std::string> modes = ModesOf(*stage);
        ASSERT_FALSE(modes.empty());
        const auto clip = Clip(stage->id + "_" + modes.back());
        ASSERT_NE(clip, nullptr);
        const std::vector<float> onsets = OnsetTimes(*clip);
        int missed = 0;
        const NoteList notes = LoadNotes(*stage, modes.back());
        for (const NoteDataPtr& note : notes) {
            const auto near = std::lower_bound(onsets.begin(), onsets.end(), note->atTime - OnsetTolerance);
            if (near == onsets.end() || *near > note->atTime + OnsetTolerance) ++missed;
        }
        const double share = 1.0 - static_cast<double>(missed) / static_cast<double>(notes.size());
        EXPECT_GE(share, MinOnsetShare) << stage->id << ": " << missed << " of " << notes.size()
                                        << " road notes off the audio";
    }
}

}  // namespace
