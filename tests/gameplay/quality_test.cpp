/*
 * Checks how a graphics quality level is picked, drawn with and passed on to scene objects. The
 * start-up tests put a stored choice or a memory size in place first, then add a QualityManager
 * and run one frame, after which the level can be read. The memory table is tested through the
 * static AutoCheckQuality with no scene. The remaining tests change the level through SetQuality
 * or the slider and read the renderer, the label, the listener's object and the light straight
 * afterwards, with no frame in between.
 */
#include "gameplay/QualityManager.h"
#include "gameplay/LightingManager.h"
#include "gameplay/QualityListener.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/DeviceMemory.h"
#include "platform/render/Renderer.h"
#include "platform/store/Preferences.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"

namespace {

using QualityStartTest = GameTest;

// Gives back the component so a test can wire its fields before the first frame; whatever the
// manager must find at start has to be set before RunFrames.
QualityManager* PlaceManager() {
    return engine::GameObject::Create("QualityManager")->AddComponent<QualityManager>();
}

TEST_F(QualityStartTest, AStoredChoiceIsClampedAndUsed) {
    struct Case {
        int stored;
        Quality expected;
    };
    // The stored number is the level's own value, held between Low at 0 and Ultra at 3: a stored 7
    // comes out as Ultra and a stored 2 stays High.
    for (const Case& c : {Case{7, Quality::Ultra}, Case{0, Quality::Low}, Case{2, Quality::High}}) {
        // Comes first in each pass so static state from the former case cannot decide this one,
        // and so the preference and memory set below are not touched by the reset.
        engine::StaticReset::ResetAll();
        engine::Preferences::SetInt(QualityManager::PreferenceKey, c.stored);
        // Plenty of memory on purpose: the slider test gets High from a smaller 8192 and 2048, so
        // Low for a stored 0 has to come from the preference.
        engine::DeviceMemory::Override(16384, 4096);
        PlaceManager();
        RunFrames(1);
        EXPECT_EQ(QualityManager::Quality(), c.expected) << "stored " << c.stored;
    }
}

TEST_F(QualityStartTest, WithoutAChoiceTheMachinesMemoryDecidesAndNothingIsStored) {
    engine::DeviceMemory::Override(4095, 512);
    PlaceManager();
    RunFrames(1);
    EXPECT_EQ(QualityManager::Quality(), Quality::High);
    EXPECT_FLOAT_EQ(engine::Renderer::resolutionScale(), 0.9f);
    EXPECT_EQ(engine::Renderer::antiAliasing(), 0);
    // An automatic choice must stay out of the preferences, or the next start would take it for
    // the player's own.
    EXPECT_FALSE(engine::Preferences::HasKey(QualityManager::PreferenceKey));
}

// Sets no memory override, so the level comes from what the headless device reports; the table
// below gives Low for 0 graphics memory even beside 16384 of system memory.
TEST_F(QualityStartTest, HeadlessHasNoGraphicsMemoryAndStartsLow) {
    PlaceManager();
    RunFrames(1);
    EXPECT_EQ(QualityManager::Quality(), Quality::Low);
    EXPECT_FLOAT_EQ(engine::Renderer::resolutionScale(), 0.7f);
}

TEST(QualityAutoChoice, FollowsThePlatformTables) {
    using P = QualityManager::Platform;
    struct Case {
        int system, graphics;
        P platform;
        Quality expected;
    };
    // Rows sit on both sides of a limit. On Android 3072 with 768 is still Normal and 3073 is
    // High, while elsewhere 2048 with 256 already reaches High and 255 drops to Normal. Both sizes
    // must be enough: 1023 with 4096 is Low.
    const Case cases[] = {
        {4096, 1024, P::Android, Quality::High},   {3072, 768, P::Android, Quality::Normal},
        {3073, 768, P::Android, Quality::High},    {2048, 512, P::Android, Quality::Low},
        {4095, 512, P::Other, Quality::High},      {2048, 256, P::Other, Quality::High},
        {2048, 255, P::Other, Quality::Normal},    {1024, 128, P::Other, Quality::Normal},
        {1023, 4096, P::Other, Quality::Low},      {16384, 0, P::Other, Quality::Low},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualityManager::AutoCheckQuality(c.system, c.graphics, c.platform), c.expected)
            << c.system << " MB, " << c.graphics << " MB";
}

TEST_F(QualityStartTest, EachLevelDrawsAtItsScaleAndOnlyUltraSmoothsEdges) {
    struct Case {
        Quality level;
        float scale;
        int antiAliasing;
    };
    // Unknown draws like Normal. It follows Ultra, so the case also shows smoothing going back
    // from 1 to 0.
    for (const Case& c : {Case{Quality::Low, 0.7f, 0}, Case{Quality::Normal, 0.8f, 0}, Case{Quality::High, 0.9f, 0},
                          Case{Quality::Ultra, 1.0f, 1}, Case{Quality::Unknown, 0.8f, 0}}) {
        QualityManager::SetQuality(c.level);
        EXPECT_FLOAT_EQ(engine::Renderer::resolutionScale(), c.scale) << ToString(c.level);
        EXPECT_EQ(engine::Renderer::antiAliasing(), c.antiAliasing) << ToString(c.level);
    }
}

TEST_F(QualityStartTest, MovingTheSliderStoresThePlayersChoiceAndNamesIt) {
    engine::DeviceMemory::Override(8192, 2048);
    QualityManager* manager = PlaceManager();
    auto* slider = engine::GameObject::Create("GraphicSlider")->AddComponent<UISlider>();
    // With the slider's own autoSaveLoad off, the 3 read back from the preferences is there
    // through the manager.
    slider->autoSaveLoad = false;
    slider->SetMaxValue(3.0f);
    auto* label = engine::GameObject::Create("QualityStatus")->AddComponent<UILocalizedText>();
    // Both fields are wired before the first frame, since the label must already read "High" after
    // it.
    manager->graphicSlider = slider;
    manager->qualityStatus = label;
    RunFrames(1);
    EXPECT_EQ(QualityManager::Quality(), Quality::High);
    EXPECT_EQ(label->text(), "High");
    slider->SetValue(3.0f);
    EXPECT_EQ(QualityManager::Quality(), Quality::Ultra);
    EXPECT_EQ(engine::Preferences::GetInt(QualityManager::PreferenceKey, -1), 3);
    EXPECT_EQ(label->text(), "Ultra");
    EXPECT_FLOAT_EQ(engine::Renderer::resolutionScale(), 1.0f);
    EXPECT_EQ(engine::Renderer::antiAliasing(), 1);
}

TEST_F(QualityStartTest, ListenersShowTheirObjectsOnlyAboveTheirLevelAndTheSunsShadowsFollow) {
    engine::GameObject* extra = engine::GameObject::Create("Extra");
    auto* listener = engine::GameObject::Create("Listener")->AddComponent<QualityListener>();
    // The comparison is strict: at High itself the object stays hidden, and Ultra alone shows it.
    listener->onlyActiveThan = Quality::High;
    listener->activeSceneObjects.emplace_back(extra);
    auto* light = engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
    auto* lighting = light->gameObject().AddComponent<LightingManager>();
    lighting->directLight = light;
    struct Case {
        Quality level;
        bool shown;
        engine::LightShadows shadows;
        engine::ShadowResolution resolution;
    };
    using S = engine::LightShadows;
    using R = engine::ShadowResolution;
    // Ultra comes before Low so the object has to be hidden again after it was shown. Low and
    // Normal share a shadow resolution and differ in whether shadows are cast.
    for (const Case& c : {Case{Quality::High, false, S::Hard, R::High}, Case{Quality::Ultra, true, S::Soft, R::VeryHigh},
                          Case{Quality::Low, false, S::None, R::Low}, Case{Quality::Normal, false, S::Hard, R::Low}}) {
        QualityManager::SetQuality(c.level);
        EXPECT_EQ(extra->activeSelf(), c.shown) << ToString(c.level);
        EXPECT_EQ(light->shadows, c.shadows) << ToString(c.level);
        EXPECT_EQ(light->shadowResolution, c.resolution) << ToString(c.level);
    }
}

}  // namespace
