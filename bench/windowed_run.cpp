// A windowed auto run of a built-in stage at 1280 x 720 and the High graphics
// level, as a player on a desktop sees it: the mean and worst time of a frame
// (update and drawing, the swap included, no pacing) and the draw calls per
// frame, from the first played frame to the result. Needs a display (run it
// under xvfb-run) or SDL_VIDEODRIVER=offscreen; the target is 60 frames per
// second, a mean under 16.7 ms, on software GL.
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "gameplay/QualityManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* StageId = "sunrise_run";
constexpr long FrameCap = 20000;

struct Result {
    long frames = 0;
    double sumMs = 0.0;
    double worstMs = 0.0;
    long drawCalls = 0;
    int worstDrawCalls = 0;
    std::string end;
};

bool StartUp(const std::string& dataDir) {
    std::error_code ignored;
    fs::create_directories(dataDir, ignored);
    engine::Paths::SetPersistentDataPath(dataDir);
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    engine::Preferences::Open(dataDir + "/prefs.json");
    engine::Preferences::SetInt(QualityManager::PreferenceKey, static_cast<int>(Quality::High));
    engine::DesktopOptions window;
    window.width = 1280;
    window.height = 720;
    window.resizable = false;
    window.fixedFrameDelta = 1.0 / 60.0;
    auto desktop = std::make_unique<engine::DesktopBackend>(window);
    if (!desktop->Init()) return false;
    auto null = std::make_unique<engine::NullAudioDevice>();
    engine::NullAudioDevice* device = null.get();
    engine::AudioDevice::SetCurrent(std::move(null));
    engine::Application& app = engine::Application::Instance();
    app.SetBackend(std::move(desktop));
    app.AddSystem(engine::FrameStage::Input, [device] { device->Advance(engine::Time::unscaledDeltaTime()); });
    engine::Renderer::Install();
    engine::TweenManager::Install();
    engine::Physics::Install();
    GameScene::Build();
    return true;
}

// Picks the stage once the save is loaded, starts each Ready, ends on a result.
bool Step(bool& started) {
    const GameState state = GameStateManager::CurrentState();
    if (!started) {
        if (!DataManager::IsLoaded() || state != GameState::Idle) return true;
        auto stage = DataManager::StageDatas() ? DataManager::StageDatas()->Find(StageId) : nullptr;
        if (!stage) return false;
        stage->SetLevelMode(LevelMode::Easy);
        DataManager::StageDatas()->SetCurrent(stage);
        GameCoreManager::SetIsAuto(true);
        GameStateManager::LoadGame();
        started = true;
        return true;
    }
    if (state == GameState::Ready) GameStateManager::Play();
    return state != GameState::Complete && state != GameState::GameOver &&
           !(state == GameState::Idle && GameStateManager::LastState() != GameState::Idle);
}

Result PlayOnce(const std::string& dataDir) {
    Result result;
    if (!StartUp(dataDir)) {
        result.end = "no window";
        return result;
    }
    engine::Application& app = engine::Application::Instance();
    bool started = false;
    bool going = true;
    for (long frame = 0; going && frame < FrameCap; ++frame) {
        const Clock::time_point begin = Clock::now();
        app.RunFrame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        going = Step(started);
        // Only the played frames: loading and the menus are not the road.
        if (GameStateManager::CurrentState() != GameState::Play) continue;
        ++result.frames;
        result.sumMs += ms;
        result.worstMs = std::max(result.worstMs, ms);
        result.drawCalls += engine::Renderer::lastFrame().drawCalls;
        result.worstDrawCalls = std::max(result.worstDrawCalls, engine::Renderer::lastFrame().drawCalls);
    }
    result.end = ToString(GameStateManager::CurrentState());
    app.RequestQuit();
    app.Shutdown();
    engine::AudioDevice::CloseCurrent();
    engine::StaticReset::ResetAll();
    engine::Preferences::Reset();
    return result;
}

void BM_WindowedRunAtHigh(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::string dataDir = (fs::temp_directory_path() / "windowed_run_bench").string();
    Result total;
    for (auto _ : state) {
        fs::remove_all(dataDir);
        const Result run = PlayOnce(dataDir);
        total.frames += run.frames;
        total.sumMs += run.sumMs;
        total.worstMs = std::max(total.worstMs, run.worstMs);
        total.drawCalls += run.drawCalls;
        total.worstDrawCalls = std::max(total.worstDrawCalls, run.worstDrawCalls);
        total.end = run.end;
    }
    fs::remove_all(dataDir);
    if (total.frames == 0) {
        state.SkipWithError(("nothing played: " + total.end).c_str());
        return;
    }
    const double frames = static_cast<double>(total.frames);
    state.counters["mean_ms"] = total.sumMs / frames;
    state.counters["worst_ms"] = total.worstMs;
    state.counters["fps"] = 1000.0 * frames / total.sumMs;
    state.counters["draw_calls"] = static_cast<double>(total.drawCalls) / frames;
    state.counters["worst_draw_calls"] = total.worstDrawCalls;
    state.SetLabel("ended " + total.end);
}

BENCHMARK(BM_WindowedRunAtHigh)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
