#pragma once

// The logistics test base with what treadmill workers need: a worker template (agent,
// animation, human engine), a hunger-bar template laid out as the bar expects, belt
// materials, an oil factory that only counts its engines (its production is not under test),
// a gathering point at the rocket and helpers that place platforms and workers the way a
// run-panel site does. The tuning is the small one the hunger timeline is written for:
// full health 3, hunger 0.05 per second, one tomato heals 1.

#include <gtest/gtest.h>

#include <vector>

#include "logistics/Factory.h"
#include "logistics/LogisticsScene.h"
#include "platform/Animator.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/SpriteRenderer.h"
#include "workforce/Engine.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"

namespace outpost::testing {

class WorkforceScene : public LogisticsScene {
protected:
    // Where new workers come from (the template's own position).
    static constexpr Vector3 WORKER_START{-4, 0, 4};
    // The engine output a worker has before it takes its place.
    static constexpr float TEMPLATE_ENGINE_SPEED = 0.3f;
    static constexpr Vector3 ROCKET_END{8, 0, -6};

    struct Platform {
        SceneObject* piece = nullptr;
        MeshRenderer* mesh = nullptr;
        SceneObject* sparks = nullptr;
    };

    void SetUp() override {
        LogisticsScene::SetUp();
        Tune(3, 0.05f, 1);
        level->HumanPrefab = WorkerTemplate();
        level->HP_Bar_Prefab = BarTemplate();
        level->RunPlatformRunMaterials = {Material::Make("run0", {1, 1, 1, 1}),
                                          Material::Make("run1", {1, 1, 1, 1}, "stripes")};
        level->RunPlatformStopMaterials = {Material::Make("stop0", {0.5f, 0.5f, 0.5f, 1})};
        rocketEnd = scene->CreateObject("rocketEnd");
        rocketEnd->SetPosition(ROCKET_END);
        level->RocketEndPos = rocketEnd;

        // Disabled: it neither starts nor produces, but weighs its engines on request.
        SceneObject* f = scene->CreateObject("oilFactory");
        factory = f->AddComponent<Factory>();
        factory->SetEnabled(false);
        factory->RecalculateSpeed();
        idleFactorySpeed = factory->speed;
    }

    void Tune(float hpMax, float damage, float heal) {
        settings->hp_max_val_human = hpMax;
        settings->food_damage_value = damage;
        settings->food_healing_hp_human = heal;
    }

    float& Hp(int num) { return Data().humanHP[num]; }

    void SetTomatoes(int f) {
        Carried(ResourceType::food) = f;
        backpack->RecalculateFood();
    }
    int Tomatoes() { return Carried(ResourceType::food); }

    Platform AddPlatform(Vector3 position) {
        Platform p;
        p.piece = scene->CreateObject("platform");
        p.piece->SetPosition(position);
        p.mesh = p.piece->AddComponent<MeshRenderer>();
        p.mesh->materials = {Material::Make("unbuilt", {0, 0, 0, 1})};
        scene->CreateObject("belt", p.piece);
        p.sparks = scene->CreateObject("sparks", p.piece);
        p.sparks->SetActive(false);
        return p;
    }

    // Creates a worker as a run-panel site does: fields first, then the entry point, in one
    // frame. `restored` places it at once; otherwise it walks there.
    Human* AddWorker(int num, const Platform& p, bool restored = true) {
        SceneObject* o = scene->Instantiate(*level->HumanPrefab);
        Human* worker = o->GetComponent<Human>();
        level->HumanList.push_back(worker);
        worker->RunPlatformMesh = p.mesh;
        worker->sparksCrator = p.sparks;
        worker->angle = 180;
        worker->factory = factory;
        worker->num = num;
        if (restored) {
            worker->StartWorking(p.piece->Position());
        } else {
            worker->RunToWorkPlace(p.piece->Position());
        }
        return worker;
    }

    // A restored worker on a platform at `position` with health `hp`.
    Human* AddWorkerAt(Vector3 position, float hp, int num = 0) {
        Hp(num) = hp;
        return AddWorker(num, AddPlatform(position));
    }

    static Engine* EngineOf(Human* w) { return w->engine.Get(); }
    static Animator* AnimatorOf(Human* w) { return w->animator.Get(); }
    static HP_Bar* BarOf(Human* w) { return w->hp_Bar.Get(); }
    static SpriteRenderer* FillOf(HP_Bar* bar) {
        return bar->Object().Child(0)->Child(0)->Child(0)->GetComponent<SpriteRenderer>();
    }
    static SceneObject* FillNodeOf(HP_Bar* bar) {
        return bar->Object().Child(0)->Child(0)->Child(0);
    }
    static SceneObject* ContentOf(HP_Bar* bar) { return bar->Object().Child(0)->Child(0); }

    bool Attached(Human* w) const {
        for (const Ref<Engine>& e : factory->engines) {
            if (e.Get() == w->engine.Get()) return true;
        }
        return false;
    }
    // The oil factory's speed with these engine outputs of human engines.
    float FactorySpeedWith(std::vector<float> outputs) const {
        float sum = 0;
        for (float s : outputs)
            sum += s;
        const int n = static_cast<int>(outputs.size());
        return idleFactorySpeed + (sum / static_cast<float>(n)) * settings->engine_sppeds[0] *
                                      Factory::GetOverallSpeedValue(n);
    }

    static TemplateRef WorkerTemplate() {
        return std::make_shared<ObjectTemplate>(
            ObjectTemplate{"worker", [](SceneObject& root) {
                               root.SetPosition(WORKER_START);
                               root.AddComponent<NavAgent>()->speed = 3.5f;
                               root.AddComponent<Animator>();
                               auto* engine = root.AddComponent<Engine>();
                               engine->engineType = EngineType::human;
                               engine->speed = TEMPLATE_ENGINE_SPEED;
                               root.AddComponent<Human>();
                           }});
    }

    static TemplateRef BarTemplate() {
        return std::make_shared<ObjectTemplate>(ObjectTemplate{
            "bar", [](SceneObject& root) {
                Scene& s = root.GetScene();
                SceneObject* frame = s.CreateObject("frame", &root);
                frame->SetLocalPosition({0, 2.6f, 0});
                frame->AddComponent<SpriteRenderer>()->sprite = "bar_frame";
                SceneObject* content = s.CreateObject("content", frame);
                s.CreateObject("fill", content)->AddComponent<SpriteRenderer>()->sprite =
                    "bar_fill";
                SceneObject* warning = s.CreateObject("warning", &root);
                warning->SetLocalPosition({0, 3.2f, 0});
                auto* sign = warning->AddComponent<SpriteRenderer>();
                sign->sprite = "food_warning";
                sign->SetEnabled(false);
                root.AddComponent<HP_Bar>();
            }});
    }

    Factory* factory = nullptr;
    float idleFactorySpeed = 0;
    SceneObject* rocketEnd = nullptr;
};

}  // namespace outpost::testing
