// Per-frame overhead of the scene: the cost of one tick per component and one resume per
// routine, measured over 10 000 of each so the figures include cache effects.

#include <benchmark/benchmark.h>

#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

class Counter final : public Component {
public:
    void Tick() override { ++ticks; }
    int ticks = 0;
};

class Waiter final : public Component {
public:
    Routine EveryFrame() {
        for (;;) {
            ++resumes;
            co_await Wait::NextFrame();
        }
    }
    Routine EverySecond() {
        for (;;) {
            ++resumes;
            co_await Wait::Seconds(1.0f);
        }
    }
    int resumes = 0;
};

constexpr int kCount = 10000;

void BM_TickPerComponent(benchmark::State& state) {
    Services services;
    Scene scene(services);
    for (int i = 0; i < kCount; ++i)
        scene.CreateObject("c")->AddComponent<Counter>();
    scene.Frame(1.0f / 60);
    for (auto _ : state)
        scene.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_tick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickPerComponent)->Unit(benchmark::kMicrosecond);

// Every routine resumes every frame: the cost of one resume.
void BM_ResumePerRoutine(benchmark::State& state) {
    Services services;
    Scene scene(services);
    for (int i = 0; i < kCount; ++i) {
        auto* w = scene.CreateObject("w")->AddComponent<Waiter>();
        w->StartRoutine(w->EveryFrame());
    }
    scene.Frame(1.0f / 60);
    for (auto _ : state)
        scene.Frame(1.0f / 60);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumePerRoutine)->Unit(benchmark::kMicrosecond);

// 10 000 routines wait one second each; a frame where none is due should cost next to
// nothing, and the frames where they come due pay one resume each.
void BM_WaitingRoutinesPerSecond(benchmark::State& state) {
    Services services;
    Scene scene(services);
    for (int i = 0; i < kCount; ++i) {
        auto* w = scene.CreateObject("w")->AddComponent<Waiter>();
        w->StartRoutine(w->EverySecond());
    }
    for (auto _ : state) {
        // One simulated second: 60 frames, every routine resumes once.
        for (int f = 0; f < 60; ++f)
            scene.Frame(1.0f / 60);
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingRoutinesPerSecond)->Unit(benchmark::kMillisecond);

}  // namespace
