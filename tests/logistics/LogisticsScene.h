#pragma once

// A small base for the logistics and construction tests: the data managers and a passive level
// controller (its own level flow does not run; the test sets `gameStarted` and the avatar's
// stopped agent as the level start would), an avatar with its backpack, item templates, and
// helpers to place items and sites. Every frame is one physics step of 0.02 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "FakeServices.h"
#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"

namespace outpost::testing {

// One frame of this length runs exactly one physics step.
constexpr float STEP = 0.02f;

class LogisticsScene : public ::testing::Test, protected FakeServices {
protected:
    LogisticsScene() : FakeServices(7) {}

    void SetUp() override {
        scene = std::make_unique<Scene>(services);
        scene->Nav().SetGround({-60, 0, -60}, {60, 0, 60});
        BuildManagers();
        BuildAvatar();
    }

    void TearDown() override { scene.reset(); }

    Data_Progress& Data() { return progress->data; }
    int& Carried(ResourceType t) { return Data().resources[static_cast<int>(t)]; }

    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(STEP);
    }
    // Runs until `done` holds, at most `frames` frames; returns whether it did.
    bool RunUntil(int frames, const std::function<bool()>& done) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            scene->Frame(STEP);
        }
        return done();
    }

    static TemplateRef ItemTemplate(ResourceType type, bool pickable = true) {
        return std::make_shared<ObjectTemplate>(
            ObjectTemplate{"item", [type, pickable](SceneObject& root) {
                               auto* r = root.AddComponent<Resource>();
                               r->resourceType = type;
                               r->canTrigger = pickable;
                               auto* body = root.AddComponent<PhysicsBody>();
                               body->isKinematic = true;
                               body->useGravity = false;
                               root.AddComponent<BoxTrigger>()->size = {0.5f, 0.5f, 0.5f};
                           }});
    }

    static TemplateRef TomatoTemplate() {
        return std::make_shared<ObjectTemplate>(
            ObjectTemplate{"tomato", [](SceneObject& root) {
                               auto* r = root.AddComponent<Resource>();
                               r->resourceType = ResourceType::food;
                               r->canTrigger = true;
                               root.AddComponent<SphereTrigger>()->radius = 0.3f;
                           }});
    }

    // A box with three tomato places.
    static TemplateRef FoodBoxTemplate() {
        return std::make_shared<ObjectTemplate>(ObjectTemplate{
            "box", [](SceneObject& root) {
                root.AddComponent<Resource>()->resourceType = ResourceType::food;
                for (int k = 0; k < 3; ++k) {
                    SceneObject* place = root.GetScene().CreateObject("place", &root);
                    place->SetLocalPosition({0, 0, 0.2f * static_cast<float>(k)});
                }
            }});
    }

    // An item lying in the world, as a holder would leave it.
    Resource* AddItem(ResourceType type, Vector3 position, bool pickable = true) {
        SceneObject* o =
            scene->Instantiate(*ItemTemplate(type, pickable), position, Quaternion::Identity());
        return o->GetComponent<Resource>();
    }

    // Puts items into the backpack as a pick-up would have left them: counted and stacked.
    std::vector<Resource*> Give(std::vector<ResourceType> types) {
        std::vector<Resource*> given;
        for (ResourceType t : types) {
            Resource* item = AddItem(t, backpack->Object().Position());
            Carried(t) += 1;
            item->InitToBackPack();
            backpack->RESOURCE_COUNT += 1;
            backpack->Plus(item);
            given.push_back(item);
        }
        return given;
    }

    SceneObject* AddVolume(const std::string& tag, Vector3 position, Vector3 size) {
        SceneObject* o = scene->CreateObject(tag);
        o->SetTag(tag);
        o->SetPosition(position);
        o->AddComponent<BoxTrigger>()->size = size;
        return o;
    }

    // A camera rig, for the tests of its `busy` gate.
    CameraController* AddCamera() {
        return scene->CreateObject("camera")->AddComponent<CameraController>();
    }

    // A site of `kind` at `position` with `slots` slots 2 units apart along x, each anchor at
    // `anchorOffset` from its slot and a cost panel on child 1; its volume grows by a unit
    // along x per level step.
    Building* AddSite(BuildingType kind, Vector3 position, int slots,
                      const std::function<void(Building&)>& configure = {}) {
        ObjectTemplate tmpl{
            "site", [&](SceneObject& root) {
                Scene& s = root.GetScene();
                root.SetPosition(position);
                root.AddComponent<BoxTrigger>()->size = {4, 4, 4};
                SceneObject* container = s.CreateObject("slots", &root);
                for (int i = 0; i < slots; ++i) {
                    SceneObject* slot = s.CreateObject("slot", container);
                    slot->SetLocalPosition({2.0f * static_cast<float>(i), 0, 0});
                    s.CreateObject("built", slot);
                    s.CreateObject("placeholder", slot);
                    s.CreateObject("anchor", slot)->SetLocalPosition(anchorOffset);
                }
                s.CreateObject("costPanel", &root)->AddComponent<CostPanel>();
                auto* site = root.AddComponent<Building>();
                site->buildingType = kind;
                for (int i = 0; i < std::max(slots, 2); ++i) {
                    site->colliderPositions.push_back({2.0f * static_cast<float>(i), 0, 0});
                    site->colliderSize.push_back({4.0f + static_cast<float>(i), 4, 4});
                }
                if (configure) configure(*site);
            }};
        return scene->Instantiate(tmpl)->GetComponent<Building>();
    }

    Vector3 anchorOffset{0, 1, 0};

    std::unique_ptr<Scene> scene;

    GameSettings* settings = nullptr;
    CohortManager* cohorts = nullptr;
    UIManager* ui = nullptr;
    DataManager* progress = nullptr;
    GameManager* level = nullptr;

    SceneObject* avatar = nullptr;
    NavAgent* agent = nullptr;
    Animator* animator = nullptr;
    PlayerController* player = nullptr;
    Backpack* backpack = nullptr;
    SceneObject* pc = nullptr;

private:
    void BuildManagers() {
        // One template, so every reference is set before anything wakes.
        ObjectTemplate tmpl{
            "managers", [this](SceneObject& root) {
                Scene& s = root.GetScene();
                settings = s.CreateObject("settings", &root)->AddComponent<GameSettings>();
                cohorts = s.CreateObject("cohorts", &root)->AddComponent<CohortManager>();
                ui = s.CreateObject("ui", &root)->AddComponent<UIManager>();
                progress = s.CreateObject("data", &root)->AddComponent<DataManager>();
                level = s.CreateObject("level", &root)->AddComponent<GameManager>();
                settings->cohortManager = cohorts;
                settings->DataManager = progress;
                cohorts->gameManager = level;
                progress->gs = settings;
            }};
        scene->Instantiate(tmpl);
        // The level flow itself is not under test: the controller only holds the templates
        // and the flags.
        level->SetEnabled(false);
        level->gameStarted = true;
        level->ResourcePrefabs = {ItemTemplate(ResourceType::oil),
                                  ItemTemplate(ResourceType::plastic), nullptr,
                                  ItemTemplate(ResourceType::iron)};
        level->TomatoPrefab = TomatoTemplate();
        level->ResourceFoodPrefab = FoodBoxTemplate();
        level->MainMaterialColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    }

    void BuildAvatar() {
        ObjectTemplate tmpl{"avatar", [this](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetTag("Player");
                                auto* body = root.AddComponent<PhysicsBody>();
                                body->isKinematic = true;
                                body->useGravity = false;
                                root.AddComponent<BoxTrigger>()->size = {1, 2, 1};
                                agent = root.AddComponent<NavAgent>();
                                animator = root.AddComponent<Animator>();
                                player = root.AddComponent<PlayerController>();
                                SceneObject* pack = s.CreateObject("backpack", &root);
                                pack->SetLocalPosition({0, 1, -0.5f});
                                pack->SetLocalScale(Vector3::One() * 0.01f);
                                backpack = pack->AddComponent<Backpack>();
                                pc = s.CreateObject("pc", &root);
                                pc->SetTag("pc");
                                pc->AddComponent<BoxTrigger>()->size = {0.5f, 2, 0.5f};
                            }};
        avatar = scene->Instantiate(tmpl);
    }
};

}  // namespace outpost::testing
