// Per-frame cost of streaming the road of a 2,000-note song at 60 frames per
// second: the running level's feed, segment creation and recycling, piece
// and tile state changes. Mean per frame is the benchmark's time; the worst
// frame is a counter.
#include "tests/gameplay/RoadScene.h"

#include "bench/LongSong.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/physics/Physics.h"
#include "platform/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

void RunFrame() { engine::Application::Instance().RunFrame(); }

// A fresh scene set up to the first frame of play.
void StartRun(RoadScene& scene, const NoteList& song) {
    engine::StaticReset::ResetAll();
    engine::TweenManager::Install();
    engine::Physics::Install();
    engine::Log::SetConsole(false);
    LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
    scene = RoadScene();
    scene.Build();
    RunFrame();
    MidiHelper::SetNoteDatas(song);
    GameStateManager::Init();
    LevelManager::InitLevel(0.0f);
    for (int i = 0; i < 600 && GameStateManager::CurrentState() != GameState::Ready; ++i) RunFrame();
    GameStateManager::Play();
    LevelManager::StartLevel();
    scene.musicPosition = 0.1f;
}

void BM_StreamRoad2000Notes(benchmark::State& state) {
    const NoteList song = LongSong();
    RoadScene scene;
    StartRun(scene, song);
    const float end = song.back()->atTime + 1.0f;
    double worst = 0.0;
    for (auto _ : state) {
        if (LevelManager::GetRealtime() > end || GameStateManager::CurrentState() != GameState::Play) {
            state.PauseTiming();
            StartRun(scene, song);
            state.ResumeTiming();
        }
        const auto begin = std::chrono::steady_clock::now();
        RunFrame();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
        worst = std::max(worst, spent.count());
    }
    state.counters["worst_frame_us"] = worst;
    engine::StaticReset::ResetAll();
}
BENCHMARK(BM_StreamRoad2000Notes)->Iterations(60 * 120)->Unit(benchmark::kMicrosecond);

}  // namespace
