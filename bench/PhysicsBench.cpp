// Cost of one physics step in a level-sized area (100 x 100 units) full of fixed trigger
// volumes (sites, stands, resting items) crossed by 20 moving bodies (the avatar, workers,
// couriers). The fixed volumes never test against each other, so the step should cost a
// check per volume plus a few grid look-ups per moving body: linear in the volume count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

constexpr int kProbes = 20;
constexpr float kStep = 0.02f;

// Stands in for the game components that listen to contacts.
class Listener final : public Component {
public:
    void OnContactEnter(TriggerVolume&) override { ++calls; }
    void OnContactStay(TriggerVolume&) override { ++calls; }
    void OnContactExit(TriggerVolume&) override { ++calls; }
    int calls = 0;
};

struct Probe {
    SceneObject* object;
    Vector3 centre;
    float radius, phase;
};

void BM_PhysicsStep(benchmark::State& state) {
    const int volumes = static_cast<int>(state.range(0));
    Services services;
    Scene scene(services);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> place(-50, 50), size(0.5f, 2.5f), yaw(0, 360);
    for (int i = 0; i < volumes; ++i) {
        SceneObject* o = scene.CreateObject("site");
        const Vector3 s{size(rng), size(rng), size(rng)};
        o->SetPosition({place(rng), s.y * 0.5f, place(rng)});
        o->SetEulerAngles({0, yaw(rng), 0});
        o->AddComponent<BoxTrigger>()->size = s;
        o->AddComponent<Listener>();
    }
    std::vector<Probe> probes;
    std::uniform_real_distribution<float> circle(3, 15), phase(0, 2 * kPi);
    for (int i = 0; i < kProbes; ++i) {
        SceneObject* o = scene.CreateObject("walker");
        o->AddComponent<SphereTrigger>()->radius = 0.5f;
        o->AddComponent<PhysicsBody>()->isKinematic = true;
        o->AddComponent<Listener>();
        probes.push_back(
            {o, {place(rng) * 0.7f, 0.5f, place(rng) * 0.7f}, circle(rng), phase(rng)});
    }

    PhysicsWorld& world = scene.Physics();
    double t = 0;
    auto move = [&] {
        t += kStep;
        for (const Probe& p : probes) {
            // Walking speed, 3.5 units per second, around the probe's own circle.
            const float a = p.phase + static_cast<float>(t) * 3.5f / p.radius;
            p.object->SetPosition(p.centre + Vector3{std::cos(a), 0, std::sin(a)} * p.radius);
        }
    };
    // The first step computes every shape and fills the grid; measure the steady state.
    move();
    world.Step(kStep);

    size_t pairTests = 0, contacts = 0;
    for (auto _ : state) {
        move();
        world.Step(kStep);
        pairTests += world.LastPairTests();
        contacts += world.ContactCount();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["pair_tests"] = static_cast<double>(pairTests) / steps;
    state.counters["contacts"] = static_cast<double>(contacts) / steps;
    state.SetComplexityN(volumes);
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

namespace {

// An item of the pile: hears contacts, but only the avatar's.
class PileItem final : public Component {
public:
    void OnContactStay(TriggerVolume&) override { ++calls; }
    bool ListensForContactWith(const SceneObject& other) const override {
        return other.CompareTag("Player");
    }
    int calls = 0;
};

// Items with bodies piled in one 12 x 12 area, as lie about a late base: they fall, settle and
// rest, while the avatar walks through the pile and now and then one item is knocked about.
// Resting items sleep and items do not test against each other, so doubling the pile should
// roughly double the step (the avatar meets twice as many), not quadruple it.
void BM_PhysicsPile(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    Services services;
    Scene scene(services);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> place(-6, 6), height(0.3f, 4), yaw(0, 360);
    std::vector<PhysicsBody*> bodies;
    for (int i = 0; i < items; ++i) {
        SceneObject* o = scene.CreateObject("item");
        o->SetPosition({place(rng), height(rng), place(rng)});
        o->SetEulerAngles({0, yaw(rng), 0});
        o->AddComponent<BoxTrigger>()->size = {0.6f, 0.6f, 0.6f};
        auto* body = o->AddComponent<PhysicsBody>();
        body->restOffset = 0.3f;
        bodies.push_back(body);
        o->AddComponent<PileItem>();
    }
    SceneObject* avatar = scene.CreateObject("avatar");
    avatar->SetTag("Player");
    avatar->AddComponent<BoxTrigger>()->size = {0.8f, 2, 0.8f};
    avatar->AddComponent<PhysicsBody>()->isKinematic = true;

    PhysicsWorld& world = scene.Physics();
    // Five seconds for the pile to settle.
    for (int i = 0; i < 250; ++i)
        world.Step(kStep);

    double t = 0;
    size_t pairTests = 0, awake = 0;
    std::uniform_int_distribution<size_t> pick(0, bodies.size() - 1);
    for (auto _ : state) {
        t += kStep;
        // Walking speed along a circle of radius 4 through the pile.
        const float a = static_cast<float>(t) * 3.5f / 4;
        avatar->SetPosition({std::cos(a) * 4, 1, std::sin(a) * 4});
        if (static_cast<int>(t / kStep) % 10 == 0) bodies[pick(rng)]->AddForce({30, 80, 0});
        world.Step(kStep);
        pairTests += world.LastPairTests();
        awake += world.AwakeBodyCount();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["pair_tests"] = static_cast<double>(pairTests) / steps;
    // Bodies still moving after the step: the knocked ones and the avatar, not the pile.
    state.counters["awake"] = static_cast<double>(awake) / steps;
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
}
BENCHMARK(BM_PhysicsPile)->Arg(600)->Arg(1200)->Arg(2400)->Unit(benchmark::kMicrosecond);

}  // namespace
