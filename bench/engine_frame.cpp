// Cost of the engine's own per-frame work and of event dispatch.
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class FixedDeltaBackend : public engine::Backend {
public:
    double NextFrameDelta() override { return 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }
};

void EmptyFrame(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    engine::Application& app = engine::Application::Instance();
    app.SetBackend(std::make_unique<FixedDeltaBackend>());
    for (auto _ : state) benchmark::DoNotOptimize(app.RunFrame());
    engine::StaticReset::ResetAll();
}
BENCHMARK(EmptyFrame);

// No callbacks of its own: the frame stages leave it out.
class Idle : public engine::Component {};

// Calls each frame stage it is in.
class Busy : public engine::Component {
public:
    long calls = 0;

protected:
    void OnFrame() override { ++calls; }
    void OnLateFrame() override { ++calls; }
};

// A scene as a level's pools leave it: thousands of components that sit idle
// and a few dozen that run, far apart in creation order.
void FrameOverASparseScene(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    engine::Application& app = engine::Application::Instance();
    app.SetBackend(std::make_unique<FixedDeltaBackend>());
    const auto idle = static_cast<int>(state.range(0));
    constexpr int kBusy = 32;
    std::vector<Busy*> busy;
    for (int b = 0; b < kBusy; ++b) {
        engine::GameObject* holder = engine::GameObject::Create("idle");
        for (int i = 0; i < idle / kBusy; ++i) holder->AddComponent<Idle>();
        busy.push_back(engine::GameObject::Create("busy")->AddComponent<Busy>());
    }
    app.RunFrame();
    const auto called = [&busy] {
        long calls = 0;
        for (const Busy* component : busy) calls += component->calls;
        return calls;
    };
    const long before = called();
    for (auto _ : state) benchmark::DoNotOptimize(app.RunFrame());
    const long calls = called() - before;
    // Frame and late calls per frame: every busy component twice.
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    state.counters["components"] = idle + kBusy;
    engine::StaticReset::ResetAll();
}
BENCHMARK(FrameOverASparseScene)->Arg(1000)->Arg(10000);

void EventDispatchTo100Listeners(benchmark::State& state) {
    engine::Event<int> event;
    long total = 0;
    for (int i = 0; i < 100; ++i) event.AddForever([&total](int n) { total += n; });
    for (auto _ : state) {
        event.Invoke(1);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(EventDispatchTo100Listeners);

}  // namespace
