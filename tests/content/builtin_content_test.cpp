// The packaged songs: every stage of the built-in list loads with the game's
// own readers, its modes grow denser from Easy up, and the road notes sit on
// onsets of the rendered audio.
#include "content/MidiUtils.h"
#include "content/ResourceFinder.h"
#include "core/StageDatasExtension.h"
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
#include <filesystem>
#include <map>
#include <set>
#include <string>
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
