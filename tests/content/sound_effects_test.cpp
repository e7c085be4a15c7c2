/*
 * Tests sound effects against short tone files written to a temporary resources folder. One group
 * drives SoundManager, whose loaded clips and pool of sound objects are static, through loading,
 * playing, a full pool and the on/off switch. The other drives SoundFxInGame, a sound placed in
 * the scene that prepares itself over a few frames. Since the work happens as frames run, each
 * check depends on how many frames or seconds have passed before it.
 */
#include "content/SoundFxInGame.h"
#include "content/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "tests/content/sound_test_support.h"
#include "tests/support/TestFolder.h"
#include "ui/UIToggle.h"

#include <filesystem>


namespace {

namespace fs = std::filesystem;

class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        savedResources = engine::Paths::resourcesPath();
        fs::create_directories(root / "Sounds");
        WriteToneWav((root / "Sounds" / "sfx_click.wav").string(), 0.2);
        WriteToneWav((root / "Sounds" / "sfx_intro.wav").string(), 0.2);
        // Lasts 1 s, against 0.2 s for the other two, so that several plays in a row overlap and
        // fill the pool.
        WriteToneWav((root / "Sounds" / "sfx_coin.wav").string(), 1.0);
        engine::Paths::SetResourcesPath(root.string());
    }
    void TearDown() override {
        SoundTest::TearDown();
        engine::Paths::SetResourcesPath(savedResources);
    }

    // The settings are made before the first frame runs, because the manager acts on them in that
    // frame. It returns with one frame already spent, which the frame counts in the tests build
    // on.
    SoundManager* MakeManager(bool loadAll, UIToggle* toggle) {
        engine::GameObject* object = engine::GameObject::Create("Sound");
        auto* manager = object->AddComponent<SoundManager>();
        manager->loadAllSoundsAtStart = loadAll;
        manager->soundObjTempList = 2;
        manager->soundToggle = toggle;
        RunFrames(1);
        return manager;
    }
    UIToggle* MakeToggle(bool on) {
        auto* toggle = engine::GameObject::Create("SoundToggle")->AddComponent<UIToggle>();
        toggle->autoSaveLoad = false;
        toggle->SetIsOn(on);
        return toggle;
    }
    // Counts only pool entries, so a sound on a temporary object is not included. Entries without
    // a source are skipped, which the toggle test needs.
    int PlayingPooled() const {
        int playing = 0;
        for (const SoundManager::SoundObj& pooled : SoundManager::soundObjList) {
            if (pooled.aSource && pooled.aSource->source().isPlaying()) ++playing;
        }
        return playing;
    }

    const TestFolder folder{"sound-effects"};
    // Refers into folder, so it has to be declared after it: members are initialised in the order
    // of declaration.
    const fs::path& root = folder.path();
    std::string savedResources;
};

TEST_F(SoundManagerTest, StartLoadsTheFolderMakesThePoolAndPlaysTheIntro) {
    MakeManager(true, nullptr);
    // The intro plays at once; the rest follow one a frame.
    EXPECT_EQ(SoundManager::allSounds.size(), 1u);
    EXPECT_TRUE(SoundManager::allSounds.contains("sfx_intro"));
    // Two files are left at one per frame, so three frames are enough.
    RunFrames(3);
    EXPECT_EQ(SoundManager::allSounds.size(), 3u);
    const auto intro = SoundManager::allSounds["sfx_intro"];
    RunFrames(2);
    EXPECT_EQ(SoundManager::allSounds["sfx_intro"], intro) << "a loaded effect is kept, not decoded again";
    ASSERT_EQ(SoundManager::soundObjList.size(), 2u);
    EXPECT_EQ(SoundManager::soundObjList[0].soundObject->name(), "SoundObj");
    EXPECT_EQ(PlayingPooled(), 1) << "the intro";
    EXPECT_TRUE(HasDebugLog("[SoundManager]  soundToggle NULL"));
}

TEST_F(SoundManagerTest, ToggleOffPlaysAndLoadsNothingAndSwitchingOnClicks) {
    UIToggle* toggle = MakeToggle(false);
    MakeManager(false, toggle);
    // Adds a pool entry without a source, to show that Play copes with one.
    SoundManager::soundObjList.emplace_back("SoundObj", nullptr);
    SoundManager::Play("sfx_coin");
    EXPECT_TRUE(SoundManager::allSounds.empty());
    EXPECT_EQ(PlayingPooled(), 0);
    toggle->SetIsOn(true);
    EXPECT_TRUE(SoundManager::allSounds.contains("sfx_click"));
    EXPECT_EQ(PlayingPooled(), 1);
}

TEST_F(SoundManagerTest, EffectMissingAtStartIsLoadedOnFirstRequestAndKept) {
    MakeManager(false, nullptr);
    EXPECT_FALSE(SoundManager::allSounds.contains("sfx_coin"));
    SoundManager::Play("sfx_coin");
    ASSERT_TRUE(SoundManager::allSounds.contains("sfx_coin"));
    const auto clip = SoundManager::allSounds["sfx_coin"];
    SoundManager::Play("sfx_coin");
    EXPECT_EQ(SoundManager::allSounds["sfx_coin"], clip);
}

TEST_F(SoundManagerTest, BusyPoolPlaysOnATemporaryObjectThatGoesWithItsClip) {
    MakeManager(true, nullptr);
    // Longer than the 0.2 s intro, so both pool entries are free again. Of the three plays that
    // follow, two take the pool and the third needs a temporary object.
    RunSeconds(0.3);
    for (int i = 0; i < 3; ++i) SoundManager::Play("sfx_coin");
    EXPECT_EQ(PlayingPooled(), 2);
    engine::GameObject* temp = engine::GameObject::Find("Sound/TempAudio - sfx_coin");
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->GetComponent<AudioSourceComponent>()->source().isPlaying());
    // Just over the 1 s the clip lasts, after which the temporary object must be gone.
    RunSeconds(1.1);
    EXPECT_EQ(engine::GameObject::Find("Sound/TempAudio - sfx_coin"), nullptr);
}

TEST_F(SoundManagerTest, UnknownNamesAndFoldersAreLogged) {
    MakeManager(false, nullptr);
    SoundManager::Play("nope");
    EXPECT_TRUE(HasLogContaining("[SoundManager]  There is no sound file with the name [nope]"));
    SoundManager::LoadAllSounds("Missing");
    EXPECT_TRUE(HasLog("[LoadAllSounds] Missing is not correct!?"));
}

TEST_F(SoundManagerTest, BrokenEffectFileIsSkippedWithAWarning) {
    // The unnamed stream is destroyed at the end of the statement, so the file is closed before
    // the manager reads the folder.
    std::ofstream(root / "Sounds" / "sfx_bad.wav") << "not audio";
    MakeManager(true, nullptr);
    RunFrames(4);
    EXPECT_FALSE(SoundManager::allSounds.contains("sfx_bad"));
    EXPECT_TRUE(HasLogContaining("sfx_bad"));
    EXPECT_EQ(SoundManager::allSounds.size(), 3u) << "the good ones still load";
}

TEST_F(SoundManagerTest, SceneSoundIsPrimedPausedAndUnmuted) {
    engine::GameObject* object = engine::GameObject::Create("Fx");
    auto* source = object->AddComponent<AudioSourceComponent>();
    source->source().SetClip(ToneClip("fx", 1.0));
    auto* fx = object->AddComponent<SoundFxInGame>();
    // Muted as soon as it is added, so that the playing needed to get ready is not heard.
    EXPECT_TRUE(source->source().mute());
    RunFrames(5);
    EXPECT_TRUE(fx->isReady);
    EXPECT_GT(fx->timeReady, 0.0f);
    EXPECT_FALSE(source->source().isPlaying()) << "paused at the ready point";
    EXPECT_FALSE(source->source().mute());
    EXPECT_EQ(source->source().volume(), 1.0f);
    fx->Play();
    RunFrames(1);
    EXPECT_TRUE(source->source().isPlaying());
}

TEST_F(SoundManagerTest, SceneSoundStaysSilentWhileTheSoundSwitchIsOff) {
    // The manager with its switch off has to exist before the scene sound gets ready and is asked
    // to play.
    MakeManager(false, MakeToggle(false));
    engine::GameObject* object = engine::GameObject::Create("Fx");
    auto* source = object->AddComponent<AudioSourceComponent>();
    source->source().SetClip(ToneClip("fx", 1.0));
    auto* fx = object->AddComponent<SoundFxInGame>();
    RunFrames(5);
    fx->Play();
    RunFrames(1);
    EXPECT_FALSE(source->source().isPlaying());
}

}  // namespace
