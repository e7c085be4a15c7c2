// The screenshot the game shares is the frame the player sees: captured from
// the drawn game scene, saved as the one screenshot file, shared from there,
// and deleted when the next level starts. Skipped where no window opens.
#include "WindowTest.h"

#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "devtools/ScreenshotMovie.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Share.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/UiSystem.h"
#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

using windowtest::Near;
using windowtest::Picture;
using windowtest::Read;

class ScreenshotWindowTest : public SceneWindowTest {
protected:
    // Brightest less darkest grey over a fine grid: a blank picture has
    // none, the menu scene has its light ball on the dark sky.
    static float Contrast(const Picture& picture) {
        float lowest = 1.0f, highest = 0.0f;
        for (float x = 0.01f; x < 1.0f; x += 0.02f)
            for (float y = 0.01f; y < 1.0f; y += 0.02f) {
                const glm::vec4 c = picture.At(x, y);
                const float grey = (c.r + c.g + c.b) / 3.0f;
                lowest = std::min(lowest, grey);
                highest = std::max(highest, grey);
            }
        return highest - lowest;
    }

};

TEST_F(ScreenshotWindowTest, TheSharedScreenshotIsTheDrawnFrame) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    RunSeconds(1.0);

    // The game's capture and the engine's own picture of the same frame.
    const fs::path reference = shots / "reference.png";
    std::vector<bool> saved;
    UIManager::TakeScreenShot(0.0f, true, [&saved](bool ok) { saved.push_back(ok); }, false);
    engine::UiSystem::RequestCapture(reference.string());
    RunFrames(3);
    ASSERT_EQ(saved, std::vector<bool>{true});
    const Picture shot = Read(UIManager::screenshotPath());
    const Picture seen = Read(reference);
    ASSERT_GT(shot.width, 0);
    ASSERT_EQ(shot.width, seen.width);
    ASSERT_EQ(shot.height, seen.height);
    EXPECT_GT(Contrast(shot), 0.3f) << "the scene, not a blank picture";
    for (float x = 0.1f; x < 1.0f; x += 0.2f)
        for (float y = 0.1f; y < 1.0f; y += 0.2f)
            EXPECT_TRUE(Near(shot.At(x, y), seen.At(x, y), 0.02f)) << x << "," << y << " differs from the drawn frame";

    // Shared from the saved file; without one, captured into it first.
    UIManager::ShareScreenshotInGame("My score", "");
    fs::remove(UIManager::screenshotPath());
    UIManager::ShareScreenshotInGame("Again", "");
    ASSERT_TRUE(RunUntil([] { return sdk::JsonLines::Read(sdk::Share::OutboxPath()).size() == 2; }, 120));
    const auto outbox = sdk::JsonLines::Read(sdk::Share::OutboxPath());
    EXPECT_EQ(outbox[0]["title"], "Share your high score");
    EXPECT_EQ(outbox[1]["title"], "Screenshot");
    EXPECT_EQ(outbox[1]["file"], UIManager::screenshotPath());
    EXPECT_GT(Contrast(Read(UIManager::screenshotPath())), 0.3f);

    // A new level forgets the last run's screenshot.
    auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    stage->SetLevelMode(LevelMode::Easy);
    DataManager::StageDatas()->SetCurrent(stage);
    GameCoreManager::SetIsAuto(true);
    GameStateManager::LoadGame();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));
    EXPECT_EQ(UIManager::screenshotTexture, nullptr);
}

// A recording larger than the screen draws each frame again at that size.
TEST_F(ScreenshotWindowTest, ARecordingAtTwiceTheSizeSavesFramesTwiceTheWindow) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    const fs::path reference = shots / "reference.png";
    engine::UiSystem::RequestCapture(reference.string());
    RunFrames(2);
    auto* movie = engine::GameObject::Create("Movie")->AddComponent<ScreenshotMovie>();
    movie->folder = (shots / "movie").string();
    movie->sizeMultiplier = 2;
    movie->Record(true);
    RunFrames(2);
    movie->Record(false);
    const Picture seen = Read(reference);
    const Picture first = Read(ScreenshotMovie::ShotPath(movie->realFolder, 0));
    ASSERT_GT(seen.width, 0);
    EXPECT_EQ(first.width, seen.width * 2);
    EXPECT_EQ(first.height, seen.height * 2);
    EXPECT_GT(Contrast(first), 0.3f) << "the scene, not a blank picture";
}

}  // namespace
