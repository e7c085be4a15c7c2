/*
 * Runs the engine without a window and checks that a virtual clock and a scripted player give
 * repeatable games. Most tests hand the application a backend through Install, add a
 * FrameRecorder, run some frames, then compare what the recorder saw with what the backend
 * counted. A few step a backend by hand with NextFrameDelta, which moves the clock and calls the
 * frame hooks without the application. The application, time, input and log are shared static
 * state, so the fixture resets them around each test. The last test plays one script twice and
 * compares the logs.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/headless/QuitSignals.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Writes what the game sees each frame, so runs can be compared line by line.
class FrameRecorder : public Component {
public:
    // Gets one entry a frame, in step with the three key vectors, so an index is the number of
    // frames since the recorder began. A frame without fingers still adds an empty list.
    std::vector<std::vector<Touch>> touches;
    std::vector<bool> spaceDown, spaceHeld, spaceUp;
    // A count and not a flag, so that a quit delivered twice fails a test.
    int quits = 0;

protected:
    void OnFrame() override {
        touches.push_back(Input::touches());
        spaceDown.push_back(Input::GetKeyDown(Key::Space));
        spaceHeld.push_back(Input::GetKey(Key::Space));
        spaceUp.push_back(Input::GetKeyUp(Key::Space));
        // Drawing a random value here puts the generator's state in the log: a different seed, or
        // one extra draw elsewhere, changes the lines that follow.
        std::string line = fmt::format("frame {} t={:.9f} dt={:.9f} r={:.6f}", Time::frameCount(), Time::time(),
                                       Time::deltaTime(), Random::value());
        for (const Touch& t : Input::touches())
            line += fmt::format(" [{} {} {},{} {},{}]", t.fingerId, static_cast<int>(t.phase), t.position.x,
                                t.position.y, t.deltaPosition.x, t.deltaPosition.y);
        Log::Info("Recorder", line);
    }
    void OnAppQuit() override { ++quits; }
};

// Gives each test a fresh engine and a quiet console, and puts both back afterwards.
class HeadlessBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticReset::ResetAll();
        Log::SetConsole(false);
    }
    // Removing the signal handlers here, and not at the end of the test that installs them, means
    // they go even when a test stops early.
    void TearDown() override {
        QuitSignals::Uninstall();
        StaticReset::ResetAll();
        Log::Reset();
    }

    // The application owns the backend; the test keeps a view of it.
    HeadlessBackend& Install(HeadlessOptions options = {}, InputScript script = {}) {
        // The reference is taken before the move. Moving the unique_ptr hands over the pointer and
        // leaves the object where it is, so the view stays good for as long as the application
        // keeps this backend. Do not use it after another Install.
        auto backend = std::make_unique<HeadlessBackend>(options);
        backend->SetScript(std::move(script));
        HeadlessBackend& view = *backend;
        Application::Instance().SetBackend(std::move(backend));
        return view;
    }

    FrameRecorder& AddRecorder() { return *GameObject::Create("Recorder")->AddComponent<FrameRecorder>(); }
};

TEST_F(HeadlessBackendTest, ClockAdvancesByExactlyTheFrameDelta) {
    HeadlessBackend backend;
    ASSERT_TRUE(backend.Init());
    const double step = 1.0 / 60.0;
    // Compared for exact equality, and with ASSERT, so a broken clock stops at the first bad frame
    // and does not print up to 100000 failures.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(backend.NextFrameDelta(), step) << "frame " << i;
    // A product, not a running sum: no drift after many frames.
    EXPECT_EQ(backend.elapsed(), 100000 * step);

    // A new delta counts from here on and leaves the time already passed alone: 8 * 0.25 adds 2.0
    // to about 1666.67 seconds. Multiplying all 100008 frames by the new delta would give 25002.
    backend.SetFrameDelta(0.25);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(backend.NextFrameDelta(), 0.25);
    EXPECT_EQ(backend.elapsed(), 100000 * step + 2.0);
}

TEST_F(HeadlessBackendTest, RefusesDeltasThatAreNotTime) {
    // The negative delta comes in through the options this time, and the backend starts with 1/60
    // in its place.
    HeadlessBackend backend(HeadlessOptions{-1.0});
    EXPECT_EQ(backend.frameDelta(), 1.0 / 60.0);
    // NaN needs its own case because it compares false with everything, so a plain "less than
    // zero" test would let it through.
    for (const double bad : {-0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        backend.SetFrameDelta(bad);
        EXPECT_EQ(backend.frameDelta(), 1.0 / 60.0);
    }
    // Zero is a valid delta: the frame happens and the clock stands still.
    backend.SetFrameDelta(0.0);
    EXPECT_EQ(backend.NextFrameDelta(), 0.0);
}

TEST_F(HeadlessBackendTest, GameTimeFollowsTheVirtualClock) {
    const HeadlessBackend& backend = Install();
    // 3600 frames of 1/60 second make one minute of game time.
    Application::Instance().Run(3600);
    EXPECT_EQ(Time::frameCount(), 3600);
    // Engine time is held to a tolerance, while the backend's elapsed time below must equal the
    // product exactly.
    EXPECT_NEAR(Time::unscaledTime(), 60.0, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(backend.framesEnded(), 3600);
    EXPECT_EQ(backend.elapsed(), 3600 * (1.0 / 60.0));
}

TEST_F(HeadlessBackendTest, ScreenIsAPortraitPhoneUnlessSet) {
    Install();
    Application::Instance().RunFrame();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);

    HeadlessOptions options;
    options.screenWidth = 720;
    options.screenHeight = 1280;
    // A second Install replaces the backend of the same application, and one frame later Screen
    // must report the new size.
    Install(options);
    Application::Instance().RunFrame();
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
}

TEST_F(HeadlessBackendTest, ScriptedTouchGoesThroughEveryPhaseWithDeltas) {
    InputScript script;
    // Frames 1 and 3 have no event on purpose: a finger that is down and not mentioned must be
    // reported as Stationary, with a zero delta.
    script.AddTouch(0, TouchPhase::Began, 0, {100, 100})
        .AddTouch(2, TouchPhase::Moved, 0, {130, 90})
        .AddTouch(4, TouchPhase::Ended, 0, {130, 80});
    Install({}, script);
    const FrameRecorder& recorder = AddRecorder();
    // One frame more than the script needs, so that frame 5 can show the finger gone after its
    // lift on frame 4.
    Application::Instance().Run(6);

    struct Expected {
        TouchPhase phase;
        glm::vec2 position;
        glm::vec2 delta;
    };
    // Each delta is the position minus that of the frame before: on frame 2, (130,90) - (100,100)
    // = (30,-10). The lift carries a movement of its own, 80 - 90 = -10.
    const std::vector<Expected> expected{
        {TouchPhase::Began, {100, 100}, {0, 0}},   {TouchPhase::Stationary, {100, 100}, {0, 0}},
        {TouchPhase::Moved, {130, 90}, {30, -10}}, {TouchPhase::Stationary, {130, 90}, {0, 0}},
        {TouchPhase::Ended, {130, 80}, {0, -10}},
    };
    ASSERT_EQ(recorder.touches.size(), 6u);
    for (std::size_t frame = 0; frame < expected.size(); ++frame) {
        ASSERT_EQ(recorder.touches[frame].size(), 1u) << "frame " << frame;
        const Touch& touch = recorder.touches[frame][0];
        EXPECT_EQ(touch.phase, expected[frame].phase) << "frame " << frame;
        EXPECT_EQ(touch.position, expected[frame].position) << "frame " << frame;
        EXPECT_EQ(touch.deltaPosition, expected[frame].delta) << "frame " << frame;
    }
    EXPECT_TRUE(recorder.touches[5].empty());
}

TEST_F(HeadlessBackendTest, ScriptedKeysArriveOnTheirFrames) {
    const auto script = InputScript::Parse("1 key down Space\n3 key up Space\n");
    ASSERT_TRUE(script);
    Install({}, *script);
    const FrameRecorder& recorder = AddRecorder();
    Application::Instance().Run(5);
    // Down is true on frame 1 alone and up on frame 3 alone. Held covers frames 1 and 2 and is
    // already false on the frame of the release.
    EXPECT_EQ(recorder.spaceDown, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(recorder.spaceHeld, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(recorder.spaceUp, (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(HeadlessBackendTest, FrameHooksGetEachDeltaUntilRemoved) {
    HeadlessBackend& backend = Install();
    double total = 0.0;
    int selfRemoving = 0;
    const auto id = backend.OnFrame([&](double delta) { total += delta; });
    // Declared before the hook because the lambda captures it by reference and its id is known
    // once OnFrame returns. The hook first runs in a later frame, when the id is in place.
    std::uint64_t self = 0;
    self = backend.OnFrame([&](double) {
        ++selfRemoving;
        backend.RemoveOnFrame(self);
    });
    Application::Instance().Run(3);
    EXPECT_DOUBLE_EQ(total, 3.0 / 60.0);
    EXPECT_EQ(selfRemoving, 1);

    backend.RemoveOnFrame(id);
    // A large delta makes a hook that was not removed easy to see: the total would jump from 0.05
    // to 0.55.
    backend.SetFrameDelta(0.5);
    backend.NextFrameDelta();
    EXPECT_DOUBLE_EQ(total, 3.0 / 60.0);
}

TEST_F(HeadlessBackendTest, HooksChangedByAHookTakeEffectFromTheNextFrame) {
    HeadlessBackend& backend = Install();
    std::vector<std::string> calls;
    std::uint64_t later = 0;
    std::uint64_t added = 0;
    backend.OnFrame([&](double) {
        calls.emplace_back("first");
        // Zero means "no hook" in both variables, so the removal and the addition each happen
        // once, in the first frame, while the backend is going through its hooks.
        if (later != 0) backend.RemoveOnFrame(later);
        later = 0;
        if (added == 0) added = backend.OnFrame([&](double) { calls.emplace_back("added"); });
    });
    later = backend.OnFrame([&](double) { calls.emplace_back("removed"); });
    for (int frame = 0; frame < 3; ++frame) backend.NextFrameDelta();
    // The removed hook still runs in the frame it was removed in; the added one waits a frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "removed", "first", "added", "first", "added"}));
}

TEST_F(HeadlessBackendTest, AHookThatStepsAFrameItselfSeesTheHooksAsTheyStandThen) {
    HeadlessBackend& backend = Install();
    std::vector<std::string> calls;
    std::uint64_t later = 0;
    bool stepped = false;
    backend.OnFrame([&](double) {
        calls.emplace_back("first");
        // The flag is set before the nested step below. That step calls this same hook again,
        // which now returns at once; without the flag it would recurse without end.
        if (std::exchange(stepped, true)) return;
        backend.RemoveOnFrame(later);
        backend.NextFrameDelta();
    });
    later = backend.OnFrame([&](double) { calls.emplace_back("removed"); });
    // This step logs "first", then "first" from the inner step, then "removed" as the outer step
    // finishes its own hooks. The next one logs a single "first".
    backend.NextFrameDelta();
    backend.NextFrameDelta();
    // The inner step runs without the hook just removed; the outer one still
    // runs it, as it was on when that step began.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "removed", "first"}));
}

TEST_F(HeadlessBackendTest, AHookKeepsWhatItChangesInItselfFromFrameToFrame) {
    HeadlessBackend& backend = Install();
    std::vector<int> seen;
    // The counter lives inside the lambda itself. A backend that called a fresh copy each frame
    // would give 1, 1, 1.
    backend.OnFrame([&seen, count = 0](double) mutable { seen.push_back(++count); });
    for (int frame = 0; frame < 3; ++frame) backend.NextFrameDelta();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(HeadlessBackendTest, MaxFramesAsksTheGameToQuitOnce) {
    HeadlessOptions options;
    options.maxFrames = 5;
    const HeadlessBackend& backend = Install(options);
    const FrameRecorder& recorder = AddRecorder();
    // No frame count is passed, so it is the quit asked for by maxFrames that ends this run.
    Application::Instance().Run();
    EXPECT_EQ(backend.framesEnded(), 5);
    EXPECT_EQ(recorder.touches.size(), 5u);
    EXPECT_TRUE(Application::Instance().quitRequested());
    EXPECT_EQ(recorder.quits, 1);
}

// The whole path a player's tap takes: found by name in the shown
// interface, pressed and released through the hit test, clicked.
TEST_F(HeadlessBackendTest, AScriptWaitsForAButtonByNameAndTapsIt) {
    const auto script = InputScript::Parse("wait Go\ntap Go\n+1 key down Space\n");
    ASSERT_TRUE(script);
    // The script goes in before the button exists, since names are looked up while it plays.
    HeadlessBackend& backend = Install({}, *script);
    UiSystem::Install();
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform* root = canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    RectTransform* go = RectTransform::Create("Go", root);
    go->SetSizeDelta({300, 120});
    go->SetAnchoredPosition({0, -500});
    go->gameObject().AddComponent<Image>();
    int clicks = 0;
    go->gameObject().AddComponent<Button>()->onClick.AddForever([&clicks] { ++clicks; });
    // Hidden at first, so the wait has something to wait for.
    go->gameObject().SetActive(false);
    const FrameRecorder& recorder = AddRecorder();

    for (int i = 0; i < 10; ++i) Application::Instance().RunFrame();
    EXPECT_EQ(backend.scriptPlayer().waitingFor(), "line 1: wait Go");
    go->gameObject().SetActive(true);
    // Ten frames leave room for the wait to find the button at rest, the press, the release and
    // the key one frame later.
    for (int i = 0; i < 10; ++i) Application::Instance().RunFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(backend.scriptPlayer().done());
    // One frame with the key down shows that the script went on past the tap and did not repeat
    // its last line.
    EXPECT_EQ(std::count(recorder.spaceDown.begin(), recorder.spaceDown.end(), true), 1);
}

TEST_F(HeadlessBackendTest, AScriptThatCannotGoOnAsksTheGameToQuit) {
    const auto script = InputScript::Parse("3 tap Missing\n");
    ASSERT_TRUE(script);
    const HeadlessBackend& backend = Install({}, *script);
    const FrameRecorder& recorder = AddRecorder();
    // The 100 is an upper bound. The tap fails on frame 3 and that frame still completes, so
    // frames 0 to 3 give four records.
    Application::Instance().Run(100);
    EXPECT_EQ(recorder.quits, 1);
    EXPECT_EQ(recorder.touches.size(), 4u);
    EXPECT_NE(backend.scriptPlayer().failure().find("'Missing'"), std::string::npos);
}

// A stop asked by the system closes the game as the frame cap does: every
// component hears the quit (the save is written there), once.
TEST_F(HeadlessBackendTest, AQuitSignalQuitsThroughTheGamesOwnQuit) {
    // Must come before the raise: the default action for SIGTERM ends the whole test process.
    QuitSignals::Install();
    Install();
    const FrameRecorder& recorder = AddRecorder();
    Application::Instance().RunFrame();
    Application::Instance().RunFrame();
    // raise returns after the handler has run, but the game quits in its next frame, hence two
    // frames before the signal and one after.
    std::raise(SIGTERM);
    Application::Instance().Run(100);
    EXPECT_EQ(recorder.quits, 1);
    EXPECT_EQ(recorder.touches.size(), 3u);
    EXPECT_EQ(QuitSignals::last(), SIGTERM);
}

// Plays a fixed script from a full reset and returns the log lines it produced. The reset at the
// top lets a second call start from the same state as the first.
std::vector<std::string> RecordRun() {
    StaticReset::ResetAll();
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so it has to be removed before this
    // function returns.
    const auto sink = Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    InputScript script;
    // Finger 0 drags from frame 3 to 23 and finger 1 from 40 to 47, both well within the 120
    // frames.
    script.Drag(3, 0, {540, 300}, {700, 320}, 20).Drag(40, 1, {100, 900}, {90, 100}, 7);
    auto backend = std::make_unique<HeadlessBackend>();
    backend->SetScript(script);
    Application::Instance().SetBackend(std::move(backend));
    GameObject::Create("Recorder")->AddComponent<FrameRecorder>();
    Application::Instance().Run(120);
    Log::RemoveSink(sink);
    return lines;
}

TEST_F(HeadlessBackendTest, TwoIdenticalRunsLogTheSameLines) {
    const std::vector<std::string> first = RecordRun();
    const std::vector<std::string> second = RecordRun();
    // The recorder logs once a frame, so fewer than 120 lines means the run or the sink failed.
    // Without this check two empty logs would pass as equal.
    ASSERT_GE(first.size(), 120u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine
