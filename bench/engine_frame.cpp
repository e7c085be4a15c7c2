// Cost of the engine's own per-frame work and of event dispatch.
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

#include <benchmark/benchmark.h>

#include <memory>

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
