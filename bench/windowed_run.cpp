// A windowed auto run of a built-in stage at the High graphics level, as a
// player on a desktop sees it: the mean and worst time of a frame (update and
// drawing, the swap included, no pacing), the CPU time of a frame over every
// thread of the process (a software GL driver draws on its own threads), and
// the GL draw calls per frame with their breakdown by pass, from the first
// played frame to the result. The window is 1280 x 720 unless
// WINDOWED_RUN_SIZE asks for another (e.g. 1080x1920, the game's portrait
// shape; under xvfb-run give a screen that holds it: -screen 0 1920x1920x24).
// Needs a display (run it under xvfb-run) or SDL_VIDEODRIVER=offscreen; the
// target is 60 frames per second, a mean under 16.7 ms, on software GL.
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "gameplay/QualityManager.h"
#include "menus/daily/PopupDailyLogin.h"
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
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* StageId = "sunrise_run";
constexpr long FrameCap = 20000;

struct Result {
    long frames = 0;
    double sumMs = 0.0;
    double worstMs = 0.0;
    double cpuMs = 0.0;
    long drawCalls = 0;
    int worstDrawCalls = 0;
    std::array<long, engine::drawPassCount> passDrawCalls{};
    std::string end;
};

struct WindowSize {
    int width = 1280;
    int height = 720;
};

// WINDOWED_RUN_SIZE as WIDTHxHEIGHT; the default when unset or unreadable.
WindowSize AskedSize() {
    WindowSize size;
    const char* asked = std::getenv("WINDOWED_RUN_SIZE");
    if (asked == nullptr) return size;
    const std::string_view text(asked);
    const std::size_t cross = text.find('x');
    int width = 0, height = 0;
    const bool read = cross != std::string_view::npos &&
                      std::from_chars(text.data(), text.data() + cross, width).ec == std::errc() &&
                      std::from_chars(text.data() + cross + 1, text.data() + text.size(), height).ec == std::errc();
    if (read && width > 0 && height > 0) size = {width, height};
    return size;
}

// WINDOWED_RUN_FRAMES ends the run after that many played frames: CI's
// smoke run checks that a window plays, not how fast a whole song draws.
long PlayedFrameCap() {
    const char* asked = std::getenv("WINDOWED_RUN_FRAMES");
    long cap = 0;
    if (asked != nullptr && std::from_chars(asked, asked + std::strlen(asked), cap).ec == std::errc() && cap > 0)
        return cap;
    return FrameCap;
}

// CPU time of every thread of the process, milliseconds.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

bool StartUp(const std::string& dataDir) {
    std::error_code ignored;
    fs::create_directories(dataDir, ignored);
    engine::Paths::SetPersistentDataPath(dataDir);
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    engine::Preferences::Open(dataDir + "/prefs.json");
    engine::Preferences::SetInt(QualityManager::PreferenceKey, static_cast<int>(Quality::High));
    engine::DesktopOptions window;
    const WindowSize size = AskedSize();
    window.width = size.width;
    window.height = size.height;
    window.resizable = false;
    window.fitToDisplay = false;
    window.startAudio = false;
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
    // The stage is picked here, as the game's own --stage run does: a first
    // start would otherwise go straight into the first stage, and greet with
    // the day's reward, before the run is asked for.
    GameUIManager::playFirstStageOnFirstStart = false;
    PopupDailyLogin::showOnStart = false;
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
    const long playedCap = PlayedFrameCap();
    for (long frame = 0; going && frame < FrameCap && result.frames < playedCap; ++frame) {
        const Clock::time_point begin = Clock::now();
        const double cpuBegin = ProcessCpuMs();
        app.RunFrame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        const double cpuMs = ProcessCpuMs() - cpuBegin;
        going = Step(started);
        // Only the played frames: loading and the menus are not the road.
        if (GameStateManager::CurrentState() != GameState::Play) continue;
        ++result.frames;
        result.sumMs += ms;
        result.worstMs = std::max(result.worstMs, ms);
        result.cpuMs += cpuMs;
        const engine::RenderStats& drawn = engine::Renderer::lastFrame();
        result.drawCalls += drawn.drawCalls;
        result.worstDrawCalls = std::max(result.worstDrawCalls, drawn.drawCalls);
        for (int pass = 0; pass < engine::drawPassCount; ++pass)
            result.passDrawCalls[static_cast<std::size_t>(pass)] += drawn.passDrawCalls[static_cast<std::size_t>(pass)];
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
        total.cpuMs += run.cpuMs;
        total.drawCalls += run.drawCalls;
        for (std::size_t pass = 0; pass < total.passDrawCalls.size(); ++pass)
            total.passDrawCalls[pass] += run.passDrawCalls[pass];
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
    state.counters["cpu_ms"] = total.cpuMs / frames;
    state.counters["draw_calls"] = static_cast<double>(total.drawCalls) / frames;
    state.counters["worst_draw_calls"] = total.worstDrawCalls;
    // draw_calls split by pass: these add up to it.
    for (int pass = 0; pass < engine::drawPassCount; ++pass)
        state.counters["draws_" + std::string(engine::DrawPassName(static_cast<engine::DrawPass>(pass)))] =
            static_cast<double>(total.passDrawCalls[static_cast<std::size_t>(pass)]) / frames;
    const WindowSize size = AskedSize();
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) + ", ended " + total.end);
}

BENCHMARK(BM_WindowedRunAtHigh)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
