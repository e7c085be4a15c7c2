// A built-in stage played in the start scene as the headless program plays
// it: the song is heard from start to end, a pause holds it, hits reach the
// vibration and the run booking, and the services record what they send.
#include "content/MidiCreator.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "content/SpectrumExtend.h"
#include "content/VibrationsController.h"
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "level/LevelManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/Physics.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/Preferences.h"
#include "services/AppServicesHelper.h"
#include "services/CorvantaLog.h"
#include "services/NotifiManager.h"
#include "tests/support/HeadlessGameTest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first stage of the built-in list: the one a new player starts with.
constexpr const char* FirstStage = "sunrise_run";
// Half-second windows of the mixed output.
constexpr std::size_t WindowFrames = engine::AudioMixer::sampleRate / 2;
// -50 dB: far below any note of a song, far above rounding noise.
constexpr double SilenceLevel = 0.003;

bool Ended(GameState state) { return state == GameState::Complete || state == GameState::GameOver; }

class GameRunTest : public HeadlessGameTest {
protected:
    // The start scene up to the song list, then the stage loaded to Ready.
    void LoadStage(const std::string& id) { LoadStageToReady(id, LevelMode::Easy); }

    // The first touch, then frames until the music is heard or a second passes.
    void StartPlay() {
        GameStateManager::Play();
        ASSERT_TRUE(RunUntil([] { return MusicManager::IsPlaying() && MusicManager::AudioSourceReal()->volume() > 0.0f; }, 120));
    }

    // Plays on, handing each frame's mixed output to listen (interleaved stereo).
    template <class Listen>
    void PlayToResult(Listen listen) {
        device->SetCapture(true);
        for (int frame = 0; frame < 60 * 600 && !Ended(GameStateManager::CurrentState()); ++frame) {
            RunFrames(1);
            listen(device->captured());
            device->ClearCapture();
        }
        device->SetCapture(false);
        ASSERT_TRUE(Ended(GameStateManager::CurrentState()));
    }

    void PlayToResult() {
        PlayToResult([](const std::vector<float>&) {});
    }

    // Impact patterns the haptics saw in the first seconds of play.
    long ImpactsInTheFirstSeconds(int vibrationSetting) {
        engine::Preferences::SetInt(std::string(VibrationsController::PrefKey), vibrationSetting);
        LoadStage(FirstStage);
        StartPlay();
        RunSeconds(12.0);
        EXPECT_GT(LevelManager::GetRealtime(), 10.0f) << "the run went on";
        const std::vector<std::string>& played = engine::Haptics::recorder()->played();
        return std::count_if(played.begin(), played.end(),
                             [](const std::string& p) { return p.find("Impact") != std::string::npos; });
    }

    static bool Sent(const std::vector<AnalyticsEvent>& events, const std::string& name) {
        return std::any_of(events.begin(), events.end(), [&name](const AnalyticsEvent& e) { return e.name == name; });
    }
};

// Level of each half second of output, as the song goes.
class LevelMeter {
public:
    void Add(const std::vector<float>& stereo) {
        for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
            const double mono = 0.5 * (stereo[i] + stereo[i + 1]);
            sum += mono * mono;
            if (++frames == WindowFrames) {
                levels.push_back(std::sqrt(sum / static_cast<double>(frames)));
                sum = 0.0;
                frames = 0;
            }
        }
    }
    std::vector<double> levels;

private:
    double sum = 0.0;
    std::size_t frames = 0;
};

TEST_F(GameRunTest, TheSongIsHeardFromItsStartToItsEnd) {
    LoadStage(FirstStage);
    StartPlay();
    // The song as the level plays it: up to its end note.
    const double songLeft = LevelManager::levelTimeEnd() - MusicManager::AudioSourceReal()->time();
    LevelMeter meter;
    PlayToResult([&meter](const std::vector<float>& stereo) { meter.Add(stereo); });
    // Every whole window while the song lasts, its fading last second aside.
    const auto windows = static_cast<std::size_t>(std::floor((songLeft - 1.0) * 2.0));
    ASSERT_GE(meter.levels.size(), windows);
    for (std::size_t w = 0; w < windows; ++w)
        EXPECT_GT(meter.levels[w], SilenceLevel) << "silent half second " << w << " of the song";
}

TEST_F(GameRunTest, APauseHoldsTheSongAndThePlayGoesOnWithIt) {
    LoadStage(FirstStage);
    StartPlay();
    RunSeconds(2.0);
    GameStateManager::Pause();
    RunFrames(2);
    const double heldAt = MusicManager::AudioSourceReal()->time();
    RunSeconds(1.0);
    EXPECT_DOUBLE_EQ(MusicManager::AudioSourceReal()->time(), heldAt);
    device->SetCapture(true);
    RunSeconds(0.5);
    const std::vector<float>& paused = device->captured();
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](float s) { return std::abs(s) < 1e-6f; }))
        << "nothing is heard while paused";
    device->SetCapture(false);
    GameStateManager::Play();
    RunSeconds(1.0);
    EXPECT_GT(MusicManager::AudioSourceReal()->time(), heldAt + 0.9);
    EXPECT_GT(MusicManager::AudioSourceReal()->volume(), 0.0f);
}

TEST_F(GameRunTest, HitsVibrateWithVibrationOn) {
    EXPECT_GT(ImpactsInTheFirstSeconds(1), 0);
}

TEST_F(GameRunTest, NoHitVibratesWithVibrationOff) {
    EXPECT_EQ(ImpactsInTheFirstSeconds(0), 0);
}

TEST_F(GameRunTest, TheStartSceneHoldsTheWalletTheBeatDetectorTheSongAnalysisAndTheServices) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    ASSERT_NE(CoinManager::Number(), nullptr);
    ASSERT_NE(SpectrumExtend::instance(), nullptr);
    EXPECT_EQ(SpectrumExtend::instance()->audioSource.Get(), MusicManager::instance()->audioSourceReal.Get())
        << "the beat detector listens to the music";
    ASSERT_NE(MidiCreator::instance(), nullptr);
    EXPECT_NE(MidiCreator::instance()->songAnalyzer, nullptr);
    ASSERT_NE(SoundFxManager::manager(), nullptr);
    EXPECT_TRUE(SoundFxManager::manager()->AudioDictionary->contains("fx_diamond"));
    EXPECT_EQ(AppServicesHelper::AnalyticStatus, ServiceStatus::Initialized);
    EXPECT_TRUE(NotifiManager::IsInit);
}

TEST_F(GameRunTest, ATakenDiamondSoundsItsEffect) {
    LoadStage(FirstStage);
    StartPlay();
    ASSERT_TRUE(RunUntil([] { return GameStatistics::CoinEarn > 0; }, 60 * 90));
    ASSERT_NE(SoundFxManager::manager()->audioFx.Get(), nullptr);
    EXPECT_EQ(SoundFxManager::manager()->audioFx->gameObject().name(), "fx_diamond");
}

TEST_F(GameRunTest, AnUnsetVibrationSettingTakesTheConfiguredOne) {
    DataManager::OnLoaded.AddForever([](GameData& data) {
        if (data.config) data.config->SetGameVibrate(1);
    });
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    RunFrames(2);
    EXPECT_EQ(VibrationsController::Instance()->isOn(), 1);
}

TEST_F(GameRunTest, AFirstRunOfTheFirstStageSendsItsFirstStartMilestones) {
    LoadStage(FirstStage);
    StartPlay();
    PlayToResult();
    for (const char* milestone : {"fn_song_15s", "fn_song_30s", "fn_song_45s"})
        EXPECT_TRUE(Sent(CorvantaLog::SentEvents(), milestone)) << milestone;
    EXPECT_TRUE(Sent(AppServicesHelper::SentEvents(), "new_user"));
}

TEST_F(GameRunTest, ANormalRunPrintsNoWarningOrError) {
    LoadStage(FirstStage);
    StartPlay();
    PlayToResult();
    EXPECT_EQ(warningLines, std::vector<std::string>{});
    EXPECT_EQ(errorLines, std::vector<std::string>{});
    // The settings' latency slider is placed, so the setting is read.
    EXPECT_FALSE(HasDebugLog("[MusicManager] latencySlider NOT FOUND!"));
    EXPECT_TRUE(HasLogContaining("[MusicManager] latency ")) << "the latency in force is named";
}

}  // namespace
