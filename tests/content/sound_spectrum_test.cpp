/*
 * Drives SpectrumExtend with a generated looping tone and checks what it announces. The fixture
 * puts a playing source and the detector on one object, and its handlers collect beats, values and
 * scene beats into counters the tests read. A test starts the music, picks a game state and then
 * advances time, because the announcements depend on the state, the quality setting and how far
 * the source has played.
 */
#include "content/SpectrumExtend.h"
#include "core/GameStateManager.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/GameObject.h"
#include "tests/content/sound_test_support.h"

#include <functional>

namespace {

// A sine on bin 50 of a 2048-bin spectrum at 48 kHz, one of the bins looked at.
std::shared_ptr<engine::AudioClip> BinTone(double seconds) {
    constexpr int rate = 48000;
    // A spectrum of 2048 bins spans 0 to 24000 Hz, so a bin is 48000 / 4096 = 11.71875 Hz wide and
    // bin 50 sits at 585.9375 Hz. A tone exactly on a bin keeps its energy there instead of
    // spreading it over the neighbours.
    constexpr double hz = 50.0 * rate / 4096.0;
    const int frames = static_cast<int>(seconds * rate);
    auto clip = engine::AudioClip::Create("preview", frames, 1, rate);
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = 0.9f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    clip->SetData(data, 0);
    return clip;
}

class SpectrumTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        engine::GameObject::Create("State")->AddComponent<GameStateManager>();
        QualityManager::SetQuality(Quality::High);
        engine::GameObject* object = engine::GameObject::Create("Menu");
        music = object->AddComponent<AudioSourceComponent>();
        music->source().SetClip(BinTone(4.0));
        music->source().SetLoop(true);
        detector = object->AddComponent<SpectrumExtend>();
        detector->audioSource = music;
        SpectrumExtend::OnRhythmHandle.AddForever([this](float value) {
            beats.push_back(value);
            beatTimes.push_back(engine::Time::time());
        });
        SpectrumExtend::OnValueHandle.AddForever([this](float) { ++values; });
        detector->OnRhythm().AddForever([this] { ++sceneBeats; });
    }

    AudioSourceComponent* music = nullptr;
    SpectrumExtend* detector = nullptr;
    std::vector<float> beats;
    std::vector<double> beatTimes;
    int values = 0;
    int sceneBeats = 0;
};

TEST_F(SpectrumTest, FirstAnalysisIsABeat) {
    music->source().Play();
    // By now the source is well past the 0.125 s below which no beat is announced, so the game
    // state is the one thing still holding the detector back and a single frame after Idle() is
    // enough.
    RunSeconds(0.3);
    EXPECT_TRUE(beats.empty()) << "state None: not running yet";
    GameStateManager::Idle();
    RunFrames(1);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(sceneBeats, 1);
    EXPECT_GT(beats[0], detector->minValue);
    EXPECT_FLOAT_EQ(detector->maxValue, beats[0]);
    EXPECT_EQ(detector->spectrumList.size(), 64u);
}

TEST_F(SpectrumTest, SilentOutsideItsStatesAndBelowHighQuality) {
    music->source().Play();
    const std::vector<std::function<void()>> settings = {
        [] { GameStateManager::Play(); },
        [] { GameStateManager::Ready(); },
        [] { GameStateManager::Init(); },
        [] {
            // Idle is a state in which beats do come at High quality, so silence here can be put
            // down to the Normal setting alone. No frame runs between the two calls.
            GameStateManager::Idle();
            QualityManager::SetQuality(Quality::Normal);
        },
    };
    for (const auto& set : settings) {
        set();
        RunSeconds(0.5);
    }
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(values, 0);
    // Still zero, not the 1.5 floor that an analysis without music leaves, which shows that no
    // analysis ran at all.
    EXPECT_EQ(detector->maxValue, 0.0f);
}

TEST_F(SpectrumTest, BeatsRestAtLeastTheInterval) {
    music->source().Play();
    GameStateManager::LoadGame();
    RunSeconds(2.0);
    ASSERT_GT(beats.size(), 2u);
    // The tolerance of 1e-6 absorbs rounding in the difference of two clock readings that lie
    // exactly one interval apart.
    for (std::size_t i = 1; i < beatTimes.size(); ++i) EXPECT_GE(beatTimes[i] - beatTimes[i - 1], 0.05 - 1e-6);
}

TEST_F(SpectrumTest, WithoutMusicTheValueIsTheFloorAndNothingIsAnnounced) {
    GameStateManager::Idle();
    RunSeconds(1.0);
    // The source was not started, yet the analysis runs and settles on its floor of 1.5.
    EXPECT_FLOAT_EQ(detector->lastValue, 1.5f);
    EXPECT_FLOAT_EQ(detector->maxValue, 1.5f);
    EXPECT_TRUE(beats.empty()) << "the source's time is below 0.125 s";
    EXPECT_EQ(values, 0);
}

TEST_F(SpectrumTest, AudioTimeIsReportedOncePastOneSecond) {
    std::vector<float> times;
    SpectrumExtend::OnAudioTimeChanged.AddForever([&](float time) { times.push_back(time); });
    music->source().Play();
    GameStateManager::Idle();
    RunSeconds(0.9);
    EXPECT_TRUE(times.empty());
    // This brings the playback to about 1.4 s, past the one second mark that 0.9 s had not
    // reached.
    RunSeconds(0.5);
    ASSERT_FALSE(times.empty());
    EXPECT_GE(times.front(), 1.0f);
}

}  // namespace
