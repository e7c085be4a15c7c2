// The menu pulsing with its music, recorded frame by frame in the whole game
// scene: the song list's heading grows on each beat the preview's analysis
// finds and settles back before the next.
#include "content/MusicManager.h"
#include "content/SpectrumExtend.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/DataManager.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/support/HeadlessGameTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class MenuBeatTest : public HeadlessGameTest {};

TEST_F(MenuBeatTest, TheSongListHeadingPulsesOnTheBeatsOfThePreview) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    QualityManager::SetQuality(Quality::High);
    ASSERT_TRUE(RunUntil([] {
        const MusicManager* music = MusicManager::instance();
        return music && music->audioSourceReal && music->audioSourceReal->source().isPlaying();
    }, 1200)) << "the menu preview plays";
    engine::GameObject* heading = engine::GameObject::Find("Heading");
    ASSERT_NE(heading, nullptr);

    std::vector<int> beatFrames;
    int frame = 0;
    SpectrumExtend::OnRhythmHandle.AddForever([&beatFrames, &frame](float) { beatFrames.push_back(frame); });

    std::vector<float> scales;
    for (frame = 0; frame < 600; ++frame) {
        RunFrames(1);
        scales.push_back(heading->transform().localScale().x);
    }

    ASSERT_GE(beatFrames.size(), 5u) << "ten seconds of a song have beats";
    int pulses = 0;
    for (const int from : beatFrames) {
        const int to = from + 20;
        if (to > static_cast<int>(scales.size())) continue;
        const float peak = *std::max_element(scales.begin() + from, scales.begin() + to);
        EXPECT_GT(peak, 1.02f) << "the beat at frame " << from << " grows the heading";
        ++pulses;
    }
    EXPECT_GE(pulses, 2);
    // Between beats it is back at its own size.
    EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), 1.0f, 1e-3f);
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 1.05f + 1e-3f);
}

}  // namespace
