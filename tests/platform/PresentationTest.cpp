/*
 * Checks the scene components that drive what is shown: animator triggers and float parameters,
 * materials shared between renderers, and particle effects. A fixture builds a new scene with one
 * object for each test, and a derived fixture adds a particle effect with round numbers, so
 * expected counts can be worked out by hand. Particle time moves only through explicit Simulate
 * calls, which keeps the results independent of the clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Animator.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

class PresentationTest : public testing::Test {
protected:
    // Declaration order matters: the scene is built from services and the object from the scene,
    // and destruction runs in reverse.
    Services services;
    Scene scene{services};
    SceneObject* object = scene.CreateObject("o");
};

TEST_F(PresentationTest, TriggersAreTakenOnceHoweverOftenTheyWereSet) {
    auto* a = object->AddComponent<Animator>();
    EXPECT_EQ(a->State(), "");
    // Setting a trigger twice leaves one pending flag, so the first consume succeeds and the
    // second fails, while the fired count reaches 2.
    a->SetTrigger("Move");
    a->SetTrigger("Move");
    EXPECT_TRUE(a->IsTriggerSet("Move"));
    EXPECT_TRUE(a->ConsumeTrigger("Move"));
    EXPECT_FALSE(a->ConsumeTrigger("Move"));
    EXPECT_FALSE(a->IsTriggerSet("Move"));
    // The log still counts both firings.
    EXPECT_EQ(a->FiredCount("Move"), 2);

    // A reset withdraws the pending transition, not the state already shown.
    a->SetTrigger("Board");
    a->ResetTrigger("Board");
    EXPECT_FALSE(a->IsTriggerSet("Board"));
    EXPECT_FALSE(a->ConsumeTrigger("Board"));
    EXPECT_EQ(a->State(), "Board");
    EXPECT_EQ(a->FiredTriggers(), (std::map<std::string, int>{{"Board", 1}, {"Move", 2}}));
    EXPECT_EQ(a->FiredCount("Sit"), 0);

    // Firing the shown state again is visible to a renderer as a restart.
    uint64_t version = a->StateVersion();
    // The state name stays "Board" here, so only the version number can show that it was fired
    // again.
    a->SetTrigger("Board");
    EXPECT_GT(a->StateVersion(), version);

    // Triggers of different names are independent.
    a->SetTrigger("Sit");
    a->SetTrigger("Move");
    // Consuming "Sit" leaves both the pending "Move" and the shown state alone; the state follows
    // the latest trigger set, not the latest consumed.
    EXPECT_TRUE(a->ConsumeTrigger("Sit"));
    EXPECT_TRUE(a->IsTriggerSet("Move"));
    EXPECT_EQ(a->State(), "Move");
}

TEST_F(PresentationTest, FloatParametersReadZeroUntilSet) {
    auto* a = object->AddComponent<Animator>();
    // A name that was never set reads as zero instead of failing. After that the last write wins,
    // and names don't affect each other.
    EXPECT_EQ(a->GetFloat("speed"), 0.0f);
    a->SetFloat("speed", 0.5f);
    a->SetFloat("play", 1);
    a->SetFloat("speed", 0.25f);
    EXPECT_EQ(a->GetFloat("speed"), 0.25f);
    EXPECT_EQ(a->GetFloat("play"), 1.0f);
}

TEST_F(PresentationTest, RenderersShareMaterials) {
    MaterialRef on = Material::Make("on", {0, 1, 0, 1});
    MaterialRef off = Material::Make("off", {1, 0, 0, 1});
    auto* first = scene.CreateObject("plate1")->AddComponent<MeshRenderer>();
    auto* second = scene.CreateObject("plate2")->AddComponent<MeshRenderer>();
    EXPECT_EQ(first->SharedMaterial(), nullptr);
    first->SetSharedMaterial(on);
    // Slots can be filled directly; SharedMaterial reads and replaces slot 0 only.
    second->materials = {on, off};
    // Recolouring the shared material recolours both.
    on->color = Color{0, 0, 1, 1};
    EXPECT_EQ(second->SharedMaterial()->color, (Color{0, 0, 1, 1}));
    // Switching the first slot keeps the rest.
    second->SetSharedMaterial(off);
    EXPECT_EQ(second->materials.size(), 2u);
    EXPECT_EQ(second->SharedMaterial(), off.get());
    EXPECT_EQ(first->SharedMaterial(), on.get());
    EXPECT_FALSE(on->transparent);
    // Transparency follows from the alpha given to Make: 0.5 counts as transparent, 1 does not.
    EXPECT_TRUE(Material::Make("glass", {1, 1, 1, 0.5f})->transparent);
}

class ParticleTest : public PresentationTest {
protected:
    // The base fixture is constructed first, so object already exists when this initializer runs.
    ParticleEffect* fx = object->AddComponent<ParticleEffect>();
    ParticleTest() {
        fx->emissionRate = 10;
        // Long enough that no particle dies in tests that keep this value, so the live count there
        // equals the emitted count.
        fx->lifetime = 100;
    }
    void Simulate(int steps, float dt) {
        for (int i = 0; i < steps; ++i)
            fx->Simulate(dt);
    }
};

TEST_F(ParticleTest, EmitsAtItsRateOnlyWhilePlaying) {
    // Time simulated before Play is not saved up: the first playing step below emits 2, not a
    // backlog of 10 more.
    Simulate(4, 0.25f);
    EXPECT_EQ(fx->EmittedCount(), 0);
    fx->Play();
    // 2.5 particles per step: the part-particle carries over.
    fx->Simulate(0.25f);
    EXPECT_EQ(fx->EmittedCount(), 2);
    Simulate(3, 0.25f);
    EXPECT_EQ(fx->EmittedCount(), 10);
    fx->Stop();
    EXPECT_FALSE(fx->IsPlaying());
    Simulate(4, 0.25f);
    EXPECT_EQ(fx->EmittedCount(), 10);
    // Stopped, the live particles carry on.
    EXPECT_EQ(fx->Particles().size(), 10u);
    EXPECT_TRUE(fx->IsAlive());
}

TEST_F(ParticleTest, BurstsAtOnceUpToTheCap) {
    fx->maxParticles = 12;
    fx->Emit(5);
    EXPECT_EQ(fx->EmittedCount(), 5);
    EXPECT_EQ(fx->Particles().size(), 5u);
    // Only 7 of the 20 fit beside the 5 already live under the cap of 12, and the emitted count
    // includes only particles really created.
    fx->Emit(20);
    EXPECT_EQ(fx->Particles().size(), 12u);
    EXPECT_EQ(fx->EmittedCount(), 12);
    // A negative count is ignored and doesn't lower the total.
    fx->Emit(-3);
    EXPECT_EQ(fx->EmittedCount(), 12);
    fx->Clear();
    EXPECT_TRUE(fx->Particles().empty());
    EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleTest, ParticlesAgeFadeAndDie) {
    fx->lifetime = 1;
    fx->startColor = {1, 0, 0, 1};
    fx->endColor = {1, 0, 0, 0};
    fx->gravity = {0, -10, 0};
    object->SetPosition({0, 5, 0});
    fx->Emit(3);
    for (const auto& p : fx->Particles())
        EXPECT_EQ(p.position, (Vector3{0, 5, 0}));
    fx->Simulate(0.5f);
    for (const auto& p : fx->Particles()) {
        // Alpha falls linearly over each particle's own lifetime: one that lives 1.25 s is at 0.6
        // after 0.5 s. The shortest life is 0.75 s, so all three are still present here.
        EXPECT_NEAR(p.color.a, 1 - 0.5f / p.lifetime, 1e-5f);
        EXPECT_LT(p.velocity.y, fx->startSpeed * (1 + fx->spread));
    }
    // Lifetimes vary by a quarter at most: all are gone after 1.25 s.
    fx->Simulate(0.76f);
    EXPECT_TRUE(fx->Particles().empty());
    // The emitted count is a running total, so deaths don't reduce it.
    EXPECT_EQ(fx->EmittedCount(), 3);
}

TEST_F(ParticleTest, ASingleEffectEmitsForItsDurationOnly) {
    fx->loop = false;
    fx->duration = 0.5f;
    fx->Play();
    // Two seconds pass, but only the first 0.5 s emits: 10 per second gives 5. Playing again
    // starts a new duration and adds 5 to the same total.
    Simulate(8, 0.25f);
    EXPECT_EQ(fx->EmittedCount(), 5);
    EXPECT_FALSE(fx->IsPlaying());
    fx->Play();
    Simulate(2, 0.25f);
    EXPECT_EQ(fx->EmittedCount(), 10);
}

TEST_F(ParticleTest, PlaysWhenActivatedAndShowsNothingWhileInactive) {
    SceneObject* flame = scene.CreateObject("flame");
    // Deactivated before the component is added, so playOnAwake can be set before activation acts
    // on it.
    flame->SetActive(false);
    auto* effect = flame->AddComponent<ParticleEffect>();
    effect->playOnAwake = true;
    EXPECT_FALSE(effect->IsPlaying());
    flame->SetActive(true);
    EXPECT_TRUE(effect->IsPlaying());
    effect->Emit(4);
    flame->SetActive(false);
    // The four particles just emitted no longer count once the object is inactive.
    EXPECT_FALSE(effect->IsAlive());
    flame->SetActive(true);
    EXPECT_TRUE(effect->IsPlaying());
}

TEST_F(ParticleTest, TheSameContentGivesTheSameParticles) {
    // Each run builds its own services and scene, so the seed is the only thing that differs
    // between runs.
    auto run = [](uint64_t seed) {
        Services svc;
        Scene s(svc);
        SceneObject* o = s.CreateObject("smoke");
        o->SetPosition({3, 0, 1});
        auto* e = o->AddComponent<ParticleEffect>();
        e->seed = seed;
        e->Play();
        for (int i = 0; i < 20; ++i)
            e->Simulate(0.1f);
        std::vector<float> xs;
        for (const auto& p : e->Particles())
            xs.push_back(p.position.x);
        return xs;
    };
    // Without this, two empty results would pass the equality checks below.
    EXPECT_FALSE(run(0).empty());
    EXPECT_EQ(run(0), run(0));
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

}  // namespace
