// Headless play on the first planet of the real level: the cost of one simulated frame of a
// base in full swing, and how fast the autopilot plays the planet through (simulated seconds
// per wall second).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchGame.h"
#include "sim/HeadlessRun.h"

using namespace outpost;
using outpost::bench::BenchGame;
using outpost::bench::CurrentPlanet;

namespace {

using Clock = std::chrono::steady_clock;

// One frame of the planet-0 scene while it is being played: the oil factory built, workers on
// the treadmills, items made, flying and handed over. Simulation only: the autopilot looks and
// touches between the timed frames. When the planet is won a fresh game takes its place.
void BM_PlanetZeroFrame(benchmark::State& state) {
    auto game = std::make_unique<BenchGame>();
    game->Play(30 * 60);
    std::vector<double> frames;
    frames.reserve(1 << 18);
    for (auto _ : state) {
        if (CurrentPlanet() != 0) {
            game = std::make_unique<BenchGame>();
            game->Play(30 * 60);
        }
        game->pilot->Step();
        const Clock::time_point start = Clock::now();
        game->session->Frame(HEADLESS_FRAME);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity()) frames.push_back(seconds);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
        state.counters["p99_ms"] = frames[frames.size() * 99 / 100] * 1000;
    }
    state.counters["objects"] = static_cast<double>(game->session->GetScene().ObjectCount());
}
BENCHMARK(BM_PlanetZeroFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The autopilot plays planet 0 from a fresh save until the next planet loads. Building the
// level is left out; the figure is simulated seconds per wall second.
void BM_AutopilotPlanetZero(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<BenchGame>();
        state.ResumeTiming();
        const double begin = game->session->GetScene().GetTime().time;
        const Clock::time_point start = Clock::now();
        // Planet 0 takes about two minutes; ten are the ceiling for a broken game.
        for (int i = 0; i < 10 * 60 * 60 && CurrentPlanet() == 0; ++i)
            game->Play(1);
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        simulated += game->session->GetScene().GetTime().time - begin;
        if (CurrentPlanet() != 1) state.SkipWithError("planet 0 was not completed");
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["game_s"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotPlanetZero)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
