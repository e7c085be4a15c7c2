/*
 * Tests the static music player: starting with a latency wait, stopping and fading, loading songs,
 * swapping clips and the latency setting. Play answers through a callback, with true once the
 * source has passed the start time plus the latency and with false on failure, so the tests keep
 * the answer in an optional and run frames until it is filled. The wait for the start follows game
 * time, while the fade of a stop follows real time, and the tests use the time scale to tell them
 * apart. The manager's source and clip are reached through static calls, so each round of a looped
 * test has to put back what the last one changed.
 */
#include "content/MusicManager.h"
#include "core/GameStateManager.h"
#include "platform/engine/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/store/Preferences.h"
#include "tests/content/sound_test_support.h"
#include "tests/support/TestFolder.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {

class MusicManagerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        manager = engine::GameObject::Create("Music")->AddComponent<MusicManager>();
        // Long enough for a start at 12 s to play on, and its length is the limit that the test of
        // a start at or past the end uses.
        song = ToneClip("song", 20.0);
        MusicManager::Init({}, song, false, 0.0f);
        // Gives the manager its first frame before a test changes the latency, the toggle or the
        // clip.
        RunFrames(1);
    }

    // Dereferenced without a check, so it is usable only while a manager with a source exists.
    engine::AudioSource& source() { return *MusicManager::AudioSourceReal(); }

    MusicManager* manager = nullptr;
    std::shared_ptr<engine::AudioClip> song;
};

TEST_F(MusicManagerTest, PlayReportsOnlyOncePastStartTimePlusLatency) {
    MusicManager::SetLatency(0.125f);
    std::optional<bool> answer;
    double positionAtAnswer = -1;
    MusicManager::Play(
        [&](bool ok) {
            answer = ok;
            // Read inside the callback, because the source plays on and a later reading would no
            // longer show when the answer came.
            positionAtAnswer = source().time();
        },
        12.0f, false, 0.5f);
    // Stepped one frame at a time, so that an answer that is overdue is caught in the very frame
    // the mark is passed.
    while (!answer && engine::Time::unscaledTime() < 2.0) {
        EXPECT_LE(source().time(), 12.125 + 1e-6) << "no answer yet, position must not have passed the mark";
        RunFrames(1);
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(*answer);
    EXPECT_GT(positionAtAnswer, 12.125);
    // At 60 frames a second the answer may come up to two frames after the mark, that is before
    // about 12.158 s.
    EXPECT_LT(positionAtAnswer, 12.125 + 2.0 / 60.0);
}

// The setting is the whole output latency; the device's own delay is
// already in the source's position, and the start is never reported unheard.
TEST_F(MusicManagerTest, PlayWaitsForTheWholeLatencySettingAndAtLeastTheDevicesDelay) {
    device->SetOutputDelay(0.2);
    // The longer of the two decides: with a device delay of 0.2 s, a setting of 0.3 waits 0.3 s,
    // and a setting of 0.1 still waits 0.2 s.
    for (const auto& [setting, wait] : {std::pair{0.3f, 0.3}, std::pair{0.1f, 0.2}}) {
        // Ends the music of the round before, so that the second measurement begins with a new
        // start.
        MusicManager::Stop(nullptr, false, 0.0f);
        RunSeconds(0.1);
        MusicManager::SetLatency(setting);
        std::optional<bool> answer;
        const double started = engine::Time::time();
        MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, false, 0.5f);
        ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 2.0)) << setting;
        EXPECT_TRUE(*answer) << setting;
        EXPECT_GE(engine::Time::time() - started, wait - 1e-6) << setting;
        EXPECT_LT(engine::Time::time() - started, wait + 0.05) << setting;
    }
}

TEST_F(MusicManagerTest, StartAtOrPastTheEndReportsFalse) {
    for (const float time : {20.0f, 25.0f}) {
        std::optional<bool> answer;
        MusicManager::Play([&](bool ok) { answer = ok; }, time, false, 0.5f);
        // No frame is run: a start that lies outside the song is refused inside the Play call
        // itself.
        ASSERT_TRUE(answer.has_value()) << time;
        EXPECT_FALSE(*answer) << time;
        EXPECT_FALSE(source().isPlaying()) << time;
    }
}

TEST_F(MusicManagerTest, SourceThatNeverStartsFailsAfterFiveSeconds) {
    std::optional<bool> answer;
    MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, false, 0.5f);
    // Pausing keeps the source from moving but leaves the wait for the start alive, unlike Stop,
    // which withdraws it.
    MusicManager::Pause();
    // 4.9 s and then 5.1 s lie on either side of the five second limit.
    RunSeconds(4.9);
    EXPECT_FALSE(answer.has_value());
    RunSeconds(0.2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(HasLog("[MusicManager] Play Music failed!"));
}

TEST_F(MusicManagerTest, PositionThatNeverPassesTheLatencyFailsAfterFiveSeconds) {
    // The song does play here, but it cannot reach the 10 s mark within the 5 s limit, so the
    // second stage of the wait is the one that fails.
    MusicManager::SetLatency(10.0f);
    std::optional<bool> answer;
    MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, false, 0.5f);
    const double started = engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 6.0));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(HasLog("[MusicManager] Play Music -> wait latency failed!"));
    // Each stage has its own message; a song that plays but is not yet past its latency must not
    // be logged as one that never started.
    EXPECT_FALSE(HasLog("[MusicManager] Play Music failed!"));
    EXPECT_NEAR(engine::Time::time() - started, 5.0, 0.05);
}

TEST_F(MusicManagerTest, StartWaitDoesNotTimeOutWhileTheGameIsPaused) {
    MusicManager::SetLatency(10.0f);
    std::optional<bool> answer;
    MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, false, 0.5f);
    engine::Time::SetTimeScale(0.0f);
    // Longer than the limit of the wait, but at time scale 0 game time stands still and none of it
    // counts.
    RunSeconds(6.0);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(MusicManagerTest, NewPlayCancelsTheEarlierWait) {
    int firstCalls = 0;
    std::optional<bool> second;
    MusicManager::Play([&](bool) { ++firstCalls; }, 0.0f, false, 0.5f);
    MusicManager::Play([&](bool ok) { second = ok; }, 1.0f, false, 0.5f);
    ASSERT_TRUE(RunUntil([&] { return second.has_value(); }, 1.0));
    // Runs on after the second answer, so that a late call from the first wait would still be
    // counted.
    RunSeconds(0.5);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_TRUE(*second);
}

// A start the game stops before it is heard (the menu preview answering a
// frame before the level's load stops the music) is withdrawn, as a newer
// Play withdraws it: no answer, no error, and the next start is unharmed.
TEST_F(MusicManagerTest, StopBeforeTheStartIsHeardWithdrawsItQuietly) {
    const struct {
        const char* name;
        float latency;
        int framesBeforeStop;
        std::function<void()> stop;
    } cases[] = {
        {"Stop in the frame of the start", 0.0f, 0, [] { MusicManager::Stop({}, false, 0.0f); }},
        {"DOStop in the frame of the start", 0.0f, 0, [this] { manager->StartRoutine(MusicManager::DOStop(0.5f)); }},
        {"RemoveClip in the frame of the start", 0.0f, 0, [] { MusicManager::RemoveClip(); }},
        {"Stop while the latency passes", 0.5f, 6, [] { MusicManager::Stop({}, false, 0.5f); }},
    };
    for (const auto& c : cases) {
        // One of the cases removes the clip, so every round is given the song afresh.
        MusicManager::Init({}, song, false, 0.0f);
        MusicManager::SetLatency(c.latency);
        errorLines.clear();
        std::optional<bool> withdrawn;
        MusicManager::Play([&](bool ok) { withdrawn = ok; }, 0.0f, false, 0.5f);
        // Zero frames means the stop falls in the same frame as the start. Six frames are about
        // 0.1 s, well inside the 0.5 s latency of the last case.
        RunFrames(c.framesBeforeStop);
        c.stop();
        // Goes past the time limit, when a wait that had been left running would report its
        // failure and log an error.
        RunSeconds(MusicManager::StartWaitLimit + 1.0);
        EXPECT_FALSE(withdrawn.has_value()) << c.name;
        // The message is put together only if the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errorLines.empty()) << c.name << ": " << errorLines.front();

        MusicManager::Init({}, song, false, 0.0f);
        MusicManager::SetLatency(0.0f);
        std::optional<bool> next;
        MusicManager::Play([&](bool ok) { next = ok; }, 0.0f, false, 0.5f);
        ASSERT_TRUE(RunUntil([&] { return next.has_value(); }, 1.0)) << c.name;
        EXPECT_TRUE(*next) << c.name;
    }
}

TEST_F(MusicManagerTest, WithTheMusicToggleOffThePlayStillReportsAtVolumeZero) {
    auto* toggle = engine::GameObject::Create("MusicToggle")->AddComponent<UIToggle>();
    // Keeps the toggle from loading or storing its value, so that SetIsOn alone decides.
    toggle->autoSaveLoad = false;
    toggle->SetIsOn(false);
    manager->musicToggle = toggle;
    std::optional<bool> answer;
    MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, true, 0.5f);
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 1.0));
    // Longer than the 0.5 s fade, so a volume of zero is the final one and not the beginning of a
    // fade upwards.
    RunSeconds(1.0);
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_EQ(source().volume(), 0.0f);
}

TEST_F(MusicManagerTest, WithTheToggleOnTheVolumeFadesUpAfterTheStart) {
    auto* toggle = engine::GameObject::Create("MusicToggle")->AddComponent<UIToggle>();
    toggle->autoSaveLoad = false;
    toggle->SetIsOn(true);
    manager->musicToggle = toggle;
    std::optional<bool> answer;
    MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, true, 0.5f);
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 1.0));
    // The fade of 0.5 s is over by now and has reached the full music volume, 0.75.
    RunSeconds(0.6);
    EXPECT_FLOAT_EQ(source().volume(), 0.75f);
}

// With no switch on screen the stored setting decides; it starts on.
TEST_F(MusicManagerTest, WithoutAToggleTheStoredMusicSettingDecidesTheVolume) {
    struct Case {
        std::optional<int> stored;
        float volume;
    };
    // The case without a stored value has to come first, because the later ones write the setting
    // and nothing removes it between rounds.
    for (const Case c : {Case{std::nullopt, 0.75f}, Case{1, 0.75f}, Case{0, 0.0f}}) {
        if (c.stored) engine::Preferences::SetInt(std::string(MusicManager::MusicToggleName), *c.stored);
        std::optional<bool> answer;
        MusicManager::Play([&](bool ok) { answer = ok; }, 0.0f, true, 0.5f);
        ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 1.0));
        RunSeconds(0.6);
        EXPECT_FLOAT_EQ(source().volume(), c.volume) << c.stored.value_or(-1);
        // A resume sets the volume again, so it has to respect the stored setting just as the
        // start does.
        MusicManager::Pause();
        MusicManager::UnPause(0.0f);
        EXPECT_FLOAT_EQ(source().volume(), c.volume) << "resumed, " << c.stored.value_or(-1);
    }
}

TEST_F(MusicManagerTest, StopFadesInRealTimeWhilePausedThenRestoresTheVolume) {
    MusicManager::Play({}, 0.0f, true, 0.0f);
    RunFrames(3);
    source().SetVolume(0.75f);
    engine::Time::SetTimeScale(0.0f);
    bool done = false;
    MusicManager::Stop([&] { done = true; }, false, 0.5f);
    // Halfway through the 0.5 s fade, with game time stopped: a volume strictly between the ends
    // shows that the fade follows real time.
    RunSeconds(0.25);
    EXPECT_FALSE(done);
    EXPECT_GT(source().volume(), 0.0f);
    EXPECT_LT(source().volume(), 0.75f);
    RunSeconds(0.3);
    EXPECT_TRUE(done);
    EXPECT_FALSE(source().isPlaying());
    // The fade ends at silence, then the volume is put back on the stopped source so that it does
    // not stay at zero.
    EXPECT_FLOAT_EQ(source().volume(), 0.75f);
}

TEST_F(MusicManagerTest, StopWithoutFadeEndsAtOnce) {
    MusicManager::Play({}, 0.0f, true, 0.0f);
    RunFrames(2);
    bool done = false;
    MusicManager::Stop([&] { done = true; }, true, 0.0f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(source().isPlaying());
}

TEST_F(MusicManagerTest, DOStopEndsWithZeroFadeAndAtTimeScaleZero) {
    struct Case {
        float fade;
        float timeScale;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.3f, 0.0f}}) {
        MusicManager::Play({}, 0.0f, true, 0.0f);
        RunFrames(2);
        // Deliberately not the full volume: afterwards it has to be 0.75, so DOStop returns to the
        // music volume and not to the one it found.
        source().SetVolume(0.5f);
        engine::Time::SetTimeScale(c.timeScale);
        manager->StartRoutine(MusicManager::DOStop(c.fade));
        RunSeconds(c.fade + 0.1);
        EXPECT_FALSE(source().isPlaying()) << c.fade;
        EXPECT_FLOAT_EQ(source().volume(), 0.75f) << c.fade;
        EXPECT_FLOAT_EQ(source().pitch(), 1.0f) << c.fade;
        // The second case stops game time, so the scale is put back before anything else runs.
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(MusicManagerTest, LoadWithAnEmptyIdAnswersNotFound) {
    manager->defaultClip = ToneClip("default", 2.0);
    std::optional<FileStatus> status;
    manager->StartRoutine(MusicManager::Load(
        [&](AudioClipPtr clip, FileStatus result, const std::string&) {
            EXPECT_EQ(clip, nullptr);
            status = result;
        },
        "", "", true, false));
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }, 1.0));
    EXPECT_EQ(*status, FileStatus::NotFound);
}

TEST_F(MusicManagerTest, UncachedSongWithoutDownloadPlaysTheDefaultAndAnswersNotFound) {
    manager->defaultClip = ToneClip("default", 2.0);
    std::optional<FileStatus> status;
    std::string error;
    manager->StartRoutine(MusicManager::Load(
        [&](AudioClipPtr clip, FileStatus result, const std::string& message) {
            EXPECT_EQ(clip, nullptr);
            status = result;
            error = message;
        },
        "remote_song", "http://example.invalid/remote_song.mp3", false, false));
    // Checked without running a frame: with downloading off the answer comes as soon as the
    // routine starts.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, FileStatus::NotFound);
    EXPECT_EQ(error, "Not found");
    // The default clip starts playing after that answer; the caller is told NotFound with a null
    // clip even though music will be heard.
    RunSeconds(0.5);
    EXPECT_EQ(MusicManager::AudioClip()->name(), "default");
    EXPECT_TRUE(source().isPlaying());
}

TEST_F(MusicManagerTest, LoadOfTheCurrentSongAnswersAtOnceAndPlaysIt) {
    std::optional<FileStatus> status;
    AudioClipPtr answered;
    manager->StartRoutine(MusicManager::Load(
        [&](AudioClipPtr clip, FileStatus result, const std::string&) {
            answered = clip;
            status = result;
        },
        "song", "http://example.invalid/song.mp3", true, true));
    // The id matches the name of the current clip, so the answer comes at once, with the very clip
    // that is already set and no loading.
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, FileStatus::Success);
    EXPECT_EQ(answered, song);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_TRUE(source().loop());
}

TEST_F(MusicManagerTest, PackagedSongPlaysOnlyWhereTheMenuPreviewMay) {
    const TestFolder folder("sound-music");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directories(root / "tracks");
    // Packaged songs, like any song, are longer than the 30 s minimum.
    WriteToneWav((root / "tracks" / "song2.wav").string(), 31.0, 1000);
    WriteToneWav((root / "tracks" / "song3.wav").string(), 31.0, 1000);
    const std::string saved = engine::Paths::resourcesPath();
    engine::Paths::SetResourcesPath(root.string());
    engine::GameObject::Create("State")->AddComponent<GameStateManager>();
    struct Case {
        std::string id;
        void (*state)();
        bool plays;
    };
    // The two cases use different songs, since loading the current one again would take the
    // shortcut and test nothing new.
    for (const Case& c : {Case{"song2", [] { GameStateManager::Play(); }, false},
                          Case{"song3", [] { GameStateManager::Idle(); }, true}}) {
        c.state();
        std::optional<FileStatus> status;
        manager->StartRoutine(MusicManager::Load(
            [&](AudioClipPtr, FileStatus result, const std::string&) { status = result; }, c.id, "", true, false));
        ASSERT_TRUE(RunUntil([&] { return status.has_value(); }, 3.0)) << c.id;
        EXPECT_EQ(*status, FileStatus::Success) << c.id;
        // The song becomes the current clip in both cases; the game state only decides whether it
        // is also played.
        EXPECT_EQ(MusicManager::AudioClip()->name(), c.id);
        EXPECT_EQ(source().isPlaying(), c.plays) << c.id;
    }
    engine::Paths::SetResourcesPath(saved);
}

TEST_F(MusicManagerTest, ClipSwapRaisesOnClipChangedOncePerNewName) {
    std::vector<std::string> names;
    MusicManager::OnClipChanged.AddForever([&](std::string name) { names.push_back(std::move(name)); });
    // A different clip with the same name is not a change to the listeners, and neither is the
    // null clip after it, so "other" is the only name recorded.
    MusicManager::SetAudioClip(ToneClip("song", 1.0));
    MusicManager::SetAudioClip(nullptr);
    bool done = false;
    MusicManager::Init([&](bool ok) { done = ok; }, ToneClip("other", 1.0), false, 0.0f);
    EXPECT_TRUE(done);
    EXPECT_EQ(names, std::vector<std::string>{"other"});
    EXPECT_EQ(MusicManager::AudioClip()->name(), "other");
    EXPECT_EQ(source().clip()->name(), "other");
    // The fixture still holds the old clip, so the object can be asked for its state after the
    // swap.
    EXPECT_EQ(song->loadState(), engine::AudioDataLoadState::Unloaded) << "the old clip's data is freed";
}

TEST_F(MusicManagerTest, WithoutLatencySliderTheLatencyStaysZero) {
    EXPECT_EQ(MusicManager::latency(), 0.0f);
    EXPECT_TRUE(HasDebugLog("[MusicManager] latencySlider NOT FOUND!"));
}

TEST_F(MusicManagerTest, DefaultLatencyIsTheDevicesAndIsStored) {
    device->SetOutputDelay(0.04);
    MusicManager::UpdateLatencyDefault();
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.04f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("latency"), 0.04f);
    // With the device closed there is no delay to read, and the default falls back to 0.075 s.
    engine::AudioDevice::CloseCurrent();
    MusicManager::UpdateLatencyDefault();
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.075f) << "without a sound device";
}

// Has no manager of its own, because the slider must be attached before the manager's first frame.
class MusicLatencySliderTest : public SoundTest {};

TEST_F(MusicLatencySliderTest, SliderShowsTheStoredLatencyAndStoresChanges) {
    engine::Preferences::SetFloat("latency", 0.2f);
    auto* slider = engine::GameObject::Create("LatencySlider")->AddComponent<UISlider>();
    slider->autoSaveLoad = false;
    auto* manager = engine::GameObject::Create("Music")->AddComponent<MusicManager>();
    manager->latencySlider = slider;
    RunFrames(1);
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.2f);
    EXPECT_FLOAT_EQ(slider->ScaleValue(), 0.2f);
    // The link works both ways: moving the slider changes the latency in use and the stored value
    // in one step.
    slider->SetScaleValue(0.3f);
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.3f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("latency"), 0.3f);
}

// A window's sound device may still be opening in the first frames: the
// default latency is the one it brings, not the fallback of no device.
TEST_F(MusicLatencySliderTest, TheDefaultWaitsForADeviceStillOpening) {
    // A value that must not be picked up: it is replaced by 0.04 before the device counts as
    // arrived, so a default read too early would show as 0.01.
    device->SetOutputDelay(0.01);
    engine::AudioDevice::SetArriving(true);
    auto* slider = engine::GameObject::Create("LatencySlider")->AddComponent<UISlider>();
    slider->autoSaveLoad = false;
    slider->SetMaxScaleValue(1.0f);
    auto* manager = engine::GameObject::Create("Music")->AddComponent<MusicManager>();
    manager->latencySlider = slider;
    RunFrames(3);
    EXPECT_EQ(MusicManager::latency(), 0.0f) << "nothing is bound before the device is in";
    device->SetOutputDelay(0.04);
    engine::AudioDevice::SetArriving(false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.04f);
    EXPECT_FLOAT_EQ(slider->ScaleValue(), 0.04f);
    // Unlike UpdateLatencyDefault, which stores what it finds, binding the default at the start
    // leaves the preferences untouched, so a later run can take the delay of another device.
    EXPECT_FALSE(engine::Preferences::HasKey("latency")) << "a default is not the player's setting";
}

}  // namespace
