#include "platform/headless/ScriptPlayer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace engine {
namespace {

// Plays a script frame by frame against elements the test shows and hides.
class ScriptPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        player.SetLocator([this](std::string_view name) -> std::optional<glm::vec4> {
            const auto found = shown.find(std::string(name));
            if (found == shown.end()) return std::nullopt;
            return found->second;
        });
    }
    void TearDown() override { Log::Reset(); }

    void Load(const std::string& text) {
        std::string error;
        auto script = InputScript::Parse(text, &error);
        ASSERT_TRUE(script) << error;
        player.SetScript(std::move(*script));
    }

    // One frame: what the game would see of fingers and keys.
    std::vector<Touch> Frame(glm::vec2 screen = {1080, 1920}) {
        keys = InputFrame{};
        player.Play(frame, static_cast<double>(frame) * frameDelta, screen, touches, keys);
        ++frame;
        return touches.Step();
    }

    // The frames (from now) on which finger `id` goes down, within `frames`.
    std::vector<long> DownFrames(int frames, int id = 0) {
        std::vector<long> at;
        for (int i = 0; i < frames; ++i) {
            const long now = frame;
            for (const Touch& t : Frame())
                if (t.fingerId == id && t.phase == TouchPhase::Began) at.push_back(now);
        }
        return at;
    }

    ScriptPlayer player;
    TouchTracker touches;
    InputFrame keys;
    std::map<std::string, glm::vec4> shown;
    long frame = 0;
    // The game time each frame lasts.
    double frameDelta = 1.0 / 60.0;
};

TEST_F(ScriptPlayerTest, RelativeFramesCountFromTheLineBefore) {
    Load("3 touch began 0 0 0\n+2 touch ended 0 0 0\n+5 touch began 0 0 0\n8 touch ended 0 0 0\n"
         "+3 touch began 0 0 0\n");
    // Frame 10: "+5" after the lift on 5; the lift numbered 8, past by then,
    // runs at once behind it, and the last line counts from there.
    EXPECT_EQ(DownFrames(14), (std::vector<long>{3, 10, 13}));
}

// A finger path in seconds: at every frame, at any rate, the finger stands
// where the path is at that frame's time, however many of its points fall
// between two frames.
TEST_F(ScriptPlayerTest, ATimedPathIsTheSamePathAtAnyFrameRate) {
    std::string text = "0.5s touch began 0 0 100\n";
    static constexpr int points = 60;
    for (int i = 1; i <= points; ++i) text += "+0.004s touch moved 0 " + std::to_string(i) + " 100\n";
    text += "1s touch ended 0 70 100\n";
    // Where the path puts the finger at a time; -1 before it is down.
    const auto pathAt = [](double t) {
        if (t < 0.5 - 1e-9) return -1.0f;
        const int reached = std::min(points, static_cast<int>(std::floor((t - 0.5) / 0.004 + 1e-6)));
        return t >= 1.0 - 1e-9 ? 70.0f : static_cast<float>(reached);
    };
    for (const int fps : {30, 60, 144, 250}) {
        SCOPED_TRACE(fps);
        frame = 0;
        frameDelta = 1.0 / fps;
        touches.Clear();
        Load(text);
        float lastX = -1.0f;
        for (int i = 0; i < fps * 1.2; ++i) {
            const double t = static_cast<double>(frame) * frameDelta;
            for (const Touch& touch : Frame()) lastX = touch.phase == TouchPhase::Ended ? 70.0f : touch.position.x;
            EXPECT_EQ(lastX, pathAt(t)) << "at " << t << " s";
        }
        EXPECT_TRUE(player.done());
    }
}

TEST_F(ScriptPlayerTest, AWaitHoldsUntilTheElementIsShownAndStill) {
    Load("wait Go\n+3 touch began 0 5 5\n");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(player.waitingFor(), "line 1: wait Go");
    // Sliding in: seen, but not in the same place twice yet.
    shown["Go"] = {0, 0, 100, 50};
    Frame();
    shown["Go"] = {0, 10, 100, 50};
    Frame();
    Frame();
    // Still on frame 7: it ran, and the touch comes three frames later.
    EXPECT_TRUE(player.waitingFor().empty());
    EXPECT_EQ(DownFrames(5), (std::vector<long>{10}));
    EXPECT_TRUE(player.done());
}

TEST_F(ScriptPlayerTest, ATapGoesDownAndUpOnTheCentreAndTheNextLineWaitsForTheLift) {
    shown["Pause"] = {900, 1700, 100, 60};
    Load("tap Pause\ntouch began 0 1 1\n");
    const std::vector<Touch> down = Frame();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].phase, TouchPhase::Began);
    EXPECT_EQ(down[0].position, glm::vec2(950, 1730));
    // Out of the way of the fingers a script names.
    EXPECT_EQ(down[0].fingerId, InputScript::maxFingers - 1);
    const std::vector<Touch> up = Frame();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].phase, TouchPhase::Ended);
    EXPECT_EQ(DownFrames(2), (std::vector<long>{2}));
}

// The window here is half the script's screen: the element's rectangle is
// the window's, the path must not be scaled a second time.
TEST_F(ScriptPlayerTest, ASwipeDrawsAFingerFromTheCentreAndTheNextLineWaitsForTheLift) {
    shown["Cards"] = {100, 300, 400, 100};
    Load("swipe Cards left\ntouch began 0 1 1\n");
    std::vector<Touch> path;
    for (int i = 0; i < 12; ++i)
        for (const Touch& t : Frame({540, 960})) path.push_back(t);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front().phase, TouchPhase::Began);
    EXPECT_EQ(path.front().position, glm::vec2(300, 350));
    const auto lift = std::find_if(path.begin(), path.end(), [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    ASSERT_NE(lift, path.end());
    EXPECT_EQ(lift->position, glm::vec2(300 - 0.8f * 400, 350));
    for (auto it = path.begin() + 1; it != lift; ++it) EXPECT_EQ(it->phase, TouchPhase::Moved);
    const auto next = std::find_if(lift, path.end(), [](const Touch& t) { return t.fingerId == 0; });
    ASSERT_NE(next, path.end()) << "the line after the swipe runs once it is lifted";
    EXPECT_EQ(next->phase, TouchPhase::Began);
}

TEST_F(ScriptPlayerTest, ATapOnNothingStopsTheScriptNamingTheElement) {
    Load("5 key down Space\ntap Settings\ntouch began 0 1 1\n");
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(player.failure(), "line 2: tap Settings: no active, interactable element named 'Settings' is shown");
    EXPECT_FALSE(player.done());
    EXPECT_TRUE(player.waitingFor().empty());
}

TEST_F(ScriptPlayerTest, AWaitNotYetReachedIsNotWaitedOn) {
    Load("100 wait Go\n");
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_TRUE(player.waitingFor().empty());
}

TEST_F(ScriptPlayerTest, PositionsAreScaledToTheScreen) {
    Load("touch began 0 540 960\n");
    const std::vector<Touch> down = Frame({540, 960});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].position, glm::vec2(270, 480));
}

TEST_F(ScriptPlayerTest, KeysAndTheFrameTableRunBesideTheSequence) {
    Load("wait Never\n");
    player.script().AddKey(2, Key::Space, true);
    player.TapAt({540, 960});
    const std::vector<Touch> first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].position, glm::vec2(540, 960));
    Frame();
    Frame();
    EXPECT_EQ(keys.keysDown, std::vector<Key>{Key::Space});
}

// What the app's pause and quit callbacks heard, frame by frame.
class AppProbe : public Component {
public:
    std::vector<std::string>* heard = nullptr;
    long* frame = nullptr;

protected:
    void OnAppPause(bool paused) override { Hear(paused ? "background" : "return"); }
    void OnAppQuit() override { Hear("quit"); }

private:
    void Hear(const std::string& what) { heard->push_back(std::to_string(*frame) + " " + what); }
};

class ScriptPlayerAppTest : public ScriptPlayerTest {
protected:
    void SetUp() override {
        StaticReset::ResetAll();
        ScriptPlayerTest::SetUp();
    }
    void TearDown() override {
        ScriptPlayerTest::TearDown();
        StaticReset::ResetAll();
    }
};

TEST_F(ScriptPlayerAppTest, AppLinesPauseResumeAndQuitTheGameInTheirFrame) {
    std::vector<std::string> heard;
    // The frame the player is on while it plays, for the probe to stamp.
    long playing = 0;
    AppProbe* probe = GameObject::Create("probe")->AddComponent<AppProbe>();
    probe->heard = &heard;
    probe->frame = &playing;
    Load("2 app background\n+3 app return\n+1 app quit\n");
    for (int i = 0; i < 8; ++i) {
        playing = frame;
        Frame();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"2 background", "5 return", "6 quit"}));
    EXPECT_TRUE(Application::Instance().quitRequested());
    EXPECT_FALSE(Application::Instance().paused());
    EXPECT_TRUE(player.done());
}

}  // namespace
}  // namespace engine
