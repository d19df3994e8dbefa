// Cost of the walkable surface: a full build of a level-sized ground with 40 structures,
// the rebuild after one obstacle is switched, and one navigation phase of 20 walking agents.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Navigation.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

// A 100 x 100 ground with 40 boxes of assorted sizes and headings on a jittered grid, leaving
// lanes between them, as the level's structures do.
struct Level {
    Services services;
    Scene scene{services};
    std::vector<NavObstacle*> boxes;
    std::vector<NavAgent*> agents;
    uint32_t seed = 12345;

    float Next() {  // 0..1, reproducible
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }

    Level() {
        scene.Nav().SetGround({-50, 0, -50}, {50, 0, 50});
        for (int i = 0; i < 40; ++i) {
            float x = -40 + (i % 8) * 11.5f + Next() * 3;
            float z = -40 + (i / 8) * 18.0f + Next() * 4;
            SceneObject* o = scene.CreateObject("box");
            o->SetPosition({x, 1, z});
            o->SetEulerAngles({0, Next() * 90, 0});
            auto* box = o->AddComponent<NavObstacle>();
            box->size = {2 + Next() * 4, 2 + Next() * 3, 2 + Next() * 6};
            boxes.push_back(box);
        }
    }

    Vector3 FreePoint() {
        for (;;) {
            Vector3 p{-48 + Next() * 96, 0, -48 + Next() * 96}, out;
            if (scene.Nav().ClosestPoint(p, out, 0.1f)) return out;
        }
    }

    void AddAgents(int count) {
        for (int i = 0; i < count; ++i) {
            SceneObject* o = scene.CreateObject("agent");
            o->SetPosition(FreePoint());
            auto* a = o->AddComponent<NavAgent>();
            a->speed = 4;
            a->SetDestination(FreePoint());
            agents.push_back(a);
        }
    }
};

void BM_NavigationBuild(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        bool ok = level.scene.Nav().Build();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_NavigationBuild)->Unit(benchmark::kMillisecond);

void BM_NavigationObstacleSwitch(benchmark::State& state) {
    Level level;
    level.scene.Nav().Build();
    NavObstacle* box = level.boxes[20];
    for (auto _ : state) {
        box->SetEnabled(!box->Enabled());
        level.scene.Nav().Update(0);
    }
}
BENCHMARK(BM_NavigationObstacleSwitch)->Unit(benchmark::kMillisecond);

void BM_NavigationUpdate20Agents(benchmark::State& state) {
    Level level;
    level.scene.Nav().Build();
    level.AddAgents(20);
    constexpr float kStep = 1.0f / 60;
    for (int i = 0; i < 60; ++i)
        level.scene.Nav().Update(kStep);
    for (auto _ : state) {
        level.scene.Nav().Update(kStep);
        // Arrived agents walk on, so the crowd keeps planning as the game's workers do.
        for (NavAgent* a : level.agents) {
            if (Vector3::GroundDistance(a->Object().Position(), a->Destination()) < 0.5f)
                a->SetDestination(level.FreePoint());
        }
    }
}
BENCHMARK(BM_NavigationUpdate20Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
