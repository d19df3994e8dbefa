// Per-frame overhead of the scene: the cost of one tick per component and one resume per
// routine, measured over 10 000 of each so the figures include cache effects. Beside each,
// the bare reference measured in the same run on the same components (a plain virtual call of
// each one's Tick; a plain C++20 coroutine per component, resumed by hand, doing the same
// counting into it) and the ratio to it: what the scene adds. The free-standing references
// on objects of their own follow as well.

#include <benchmark/benchmark.h>

#include <time.h>

#include <coroutine>
#include <memory>
#include <vector>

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
    int bareResumes = 0;  // counted by the bare reference
};

constexpr int kCount = 10000;

// ---- bare references ----

class BareBase {
public:
    virtual ~BareBase() = default;
    virtual void Tick() = 0;
};

// Out of line, like a game class's tick in its own file: the call stays a call.
class BareCounter final : public BareBase {
public:
    __attribute__((noinline)) void Tick() override;
    int ticks = 0;
};
void BareCounter::Tick() {
    ++ticks;
}

// The least a coroutine can be: suspends at every step, resumed by hand.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

BareCoroutine BareLoop(int& resumes) {
    for (;;) {
        ++resumes;
        co_await std::suspend_always{};
    }
}

// Thread CPU time: the machine may be shared, and waiting for a core is not the code's cost.
double CpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Nanoseconds per call of `round` (which makes kCount calls), over enough rounds to settle.
template <typename F>
double NanosecondsEach(F&& round) {
    constexpr int kRounds = 2000;
    for (int i = 0; i < 100; ++i)
        round();
    const double start = CpuNanoseconds();
    for (int i = 0; i < kRounds; ++i)
        round();
    return (CpuNanoseconds() - start) / (static_cast<double>(kRounds) * kCount);
}

// Like the routines of the scene, each coroutine counts into an owner object of its own.
struct BareOwner {
    int resumes = 0;
};

struct BareCoroutines {
    BareCoroutines() {
        for (int i = 0; i < kCount; ++i) {
            owners.push_back(std::make_unique<BareOwner>());
            handles.push_back(BareLoop(owners.back()->resumes).handle);
        }
    }
    explicit BareCoroutines(const std::vector<int*>& counters) {
        for (int* c : counters)
            handles.push_back(BareLoop(*c).handle);
    }
    ~BareCoroutines() {
        for (auto h : handles)
            h.destroy();
    }
    BareCoroutines(const BareCoroutines&) = delete;
    BareCoroutines& operator=(const BareCoroutines&) = delete;
    void ResumeAll() {
        for (auto h : handles)
            h.resume();
        benchmark::ClobberMemory();
    }
    std::vector<std::unique_ptr<BareOwner>> owners;
    std::vector<std::coroutine_handle<BareCoroutine::promise_type>> handles;
};

double BareVirtualCallNs(const std::vector<Component*>& components) {
    return NanosecondsEach([&] {
        for (Component* c : components)
            c->Tick();
        benchmark::ClobberMemory();
    });
}

void BM_BareVirtualCall(benchmark::State& state) {
    std::vector<std::unique_ptr<BareBase>> objects;
    for (int i = 0; i < kCount; ++i)
        objects.push_back(std::make_unique<BareCounter>());
    for (auto _ : state) {
        for (auto& o : objects)
            o->Tick();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCall)->Unit(benchmark::kMicrosecond);

void BM_BareCoroutineResume(benchmark::State& state) {
    BareCoroutines bare;
    for (auto _ : state)
        bare.ResumeAll();
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareCoroutineResume)->Unit(benchmark::kMicrosecond);

// ---- the scene ----

void BM_TickPerComponent(benchmark::State& state) {
    Services services;
    Scene scene(services);
    std::vector<Component*> components;
    for (int i = 0; i < kCount; ++i)
        components.push_back(scene.CreateObject("c")->AddComponent<Counter>());
    scene.Frame(1.0f / 60);
    const double start = CpuNanoseconds();
    for (auto _ : state)
        scene.Frame(1.0f / 60);
    const double ns =
        (CpuNanoseconds() - start) / (static_cast<double>(state.iterations()) * kCount);
    const double bare = BareVirtualCallNs(components);
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_tick"] = ns;
    state.counters["bare_virtual_ns"] = bare;
    state.counters["ratio"] = ns / bare;
}
BENCHMARK(BM_TickPerComponent)->Unit(benchmark::kMicrosecond);

// Every routine resumes every frame: the cost of one resume. Runs of frames and runs of rounds
// of the bare coroutines take turns, so a change of clock speed or a busy neighbour on the
// machine weighs on both alike; each run starts with an untimed one that brings its own data
// back into the cache, so neither pays for the other having pushed it out.
void BM_ResumePerRoutine(benchmark::State& state) {
    Services services;
    Scene scene(services);
    std::vector<int*> counters;
    for (int i = 0; i < kCount; ++i) {
        auto* w = scene.CreateObject("w")->AddComponent<Waiter>();
        w->StartRoutine(w->EveryFrame());
        counters.push_back(&w->bareResumes);
    }
    BareCoroutines bare(counters);
    constexpr int kRun = 32;
    double sceneNs = 0, bareNs = 0;
    for (auto _ : state) {
        scene.Frame(1.0f / 60);
        double start = CpuNanoseconds();
        for (int i = 0; i < kRun; ++i)
            scene.Frame(1.0f / 60);
        sceneNs += CpuNanoseconds() - start;
        bare.ResumeAll();
        start = CpuNanoseconds();
        for (int i = 0; i < kRun; ++i)
            bare.ResumeAll();
        bareNs += CpuNanoseconds() - start;
    }
    const double resumes = static_cast<double>(state.iterations()) * kRun * kCount;
    state.counters["ns_per_resume"] = sceneNs / resumes;
    state.counters["bare_resume_ns"] = bareNs / resumes;
    state.counters["ratio"] = sceneNs / bareNs;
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
