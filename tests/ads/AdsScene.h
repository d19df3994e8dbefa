/*
 * Builds a small world in code and gives tests handles to drive it and read it back. SetUp readies
 * the base scene and the worker template; a test then calls the Add methods it needs, sets saved
 * values through references such as Cooldown and Pile, and steps time with Frame. The readers look
 * at the live objects through the pointers and the material that AddDepot stores, so Offering,
 * DoorAngle and RocketHeight need AddDepot to have run. Saved values that the depot should find
 * when it starts have to be written before AddDepot.
 */
#pragma once

// The logistics base with the ad side added: the ad manager, a plastic factory with a full
// hopper (so a credit of n shows as n new parts), and the depot with the layout the level gives
// it: the rocket with its door and flames, the pile, the crate with its fixed part, the floor
// switch, the cooldown indicator, the worker's obstacle and the worker template. The
// simulated platform answers at each frame's start, as the session delivers it.

#include <cmath>
#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "ads/RV_Resources.h"
#include "construction/CostPanel.h"
#include "logistics/Factory.h"
#include "logistics/LogisticsScene.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/ParticleEffect.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Ui.h"

namespace outpost::testing {

// gtest builds a fresh fixture for each test, so the pointers below start out null and a test has
// just the objects it adds itself.
class AdsScene : public LogisticsScene {
protected:
    // The building types serve as indices into the saved arrays, so the enum's values must stay in
    // step with those arrays.
    static constexpr int DEPOT = static_cast<int>(BuildingType::rv_resources);
    static constexpr int PLASTIC_HOPPER = static_cast<int>(BuildingType::plastic_factory_resources);
    static constexpr Vector3 DEPOT_POSITION{19, 0, 6};

    void SetUp() override {
        LogisticsScene::SetUp();
        start = host.now;
        // Set before a depot can exist, because the depot's worker may appear as early as its
        // first frame.
        level->HumanRVPrefab = WorkerTemplate();
    }

    // One frame, the platform's reports first.
    void Frame() {
        // The platform is given the time the coming frame will have, on the unscaled clock. Game
        // time stands still during a video, so a video timed by game time would never end.
        ads.Pump(scene->GetTime().unscaledTime + STEP);
        scene->Frame(STEP);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until `done` holds, at most `limit`; whether it did.
    bool FramesUntil(int limit, const std::function<bool()>& done) {
        // The condition is tested before each frame and once more after the last, so a condition
        // that already holds costs no frame and `done` runs at most limit + 1 times. Callers may
        // therefore let `done` act as well as look, as a press on the switch does.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    AdManager* AddAdManager() {
        manager = scene->CreateObject("ads")->AddComponent<AdManager>();
        return manager;
    }

    // A plastic factory at level 5 (100 slots) with 100 oil in its hopper.
    Factory* AddPlasticFactory() {
        // Level and hopper go into the saved data before the factory is instantiated, so they are
        // there when its components start.
        Data().buildings[static_cast<int>(BuildingType::plastic_factory)] = 5;
        Data().buildingResources[PLASTIC_HOPPER].resources[0] = 100;
        ObjectTemplate tmpl{
            "factory", [&](SceneObject& root) {
                Scene& s = root.GetScene();
                root.SetPosition({-20, 0, 20});
                root.AddComponent<Animator>();
                SceneObject* hopper = s.CreateObject("hopper", &root);
                for (int r = 0; r < 4; ++r)
                    s.CreateObject("group", hopper);
                s.CreateObject("body", &root);
                SceneObject* board = s.CreateObject("board", &root);
                SceneObject* panelRoot = s.CreateObject("panel", board);
                s.CreateObject("plate", panelRoot)->AddComponent<SpriteRenderer>();
                s.CreateObject("unused", panelRoot);
                board->AddComponent<CostPanel>()->isFactory = true;
                s.CreateObject("shablon", &root)->SetActive(false);
                SceneObject* storage = s.CreateObject("storage", &root);
                // Ten slots a row, 0.6 apart: slot 37 is column 7 of row 3, at x 4.2 and z 1.8.
                for (int i = 0; i < 100; ++i)
                    s.CreateObject("slot", storage)
                        ->SetLocalPosition({0.6f * static_cast<float>(i % 10), 0,
                                            0.6f * static_cast<float>(i / 10)});
                SceneObject* place = s.CreateObject("place", &root);
                place->SetLocalPosition({0, 0, -4});
                auto* sign = s.CreateObject("sign", &root)->AddComponent<SpriteRenderer>();
                sign->SetEnabled(false);
                auto* f = root.AddComponent<Factory>();
                f->resourceType = ResourceType::plastic;
                f->buildingType = BuildingType::plastic_factory;
                f->factory_buildingType = BuildingType::plastic_factory_resources;
                // One part per unit, so the 100 units in the hopper would fill the 100 slots
                // exactly.
                f->factory_produses_items_per_resource = 1;
                f->StorageTransform = storage;
                f->WarningSprite = sign;
                f->placeToResources = place;
                f->conveierMaterial = Material::Make("belt", Color::White(), "stripes");
            }};
        Factory* f = scene->Instantiate(tmpl)->GetComponent<Factory>();
        // The template does not register the factory with the level, so it is added to the level's
        // list by hand.
        level->Factories.push_back(f);
        return f;
    }

    static TemplateRef WorkerTemplate() {
        return std::make_shared<ObjectTemplate>(
            ObjectTemplate{"depot_worker", [](SceneObject& root) {
                               Scene& s = root.GetScene();
                               // The root has no parent, so this is a world position: 2.25 in
                               // front of the depot's centre at z 6. A worker sent back to the
                               // rocket ends up here again.
                               root.SetPosition({19, 0, 3.75f});
                               auto* agent = root.AddComponent<NavAgent>();
                               agent->speed = 3;
                               agent->acceleration = 20;
                               agent->radius = 0.35f;
                               root.AddComponent<Animator>();
                               // The order of the two children matters: WorkerShown takes child 1
                               // as the visible body, so a child added before the model would
                               // break it.
                               s.CreateObject("anchor", &root);
                               s.CreateObject("model", &root);
                           }});
    }

    // The depot, active (opened), as the level lays it out.
    RV_Resources* AddDepot() {
        // Fixture and depot hold the same material, which is how Offering sees the depot recolour
        // its switch. It starts grey, so nothing counts as offered until the depot changes it.
        switchMaterial = Material::Make("depot_button", {0.5f, 0.5f, 0.5f, 1});
        ObjectTemplate tmpl{"depot", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(DEPOT_POSITION);
                                SceneObject* rocket = s.CreateObject("rocket", &root);
                                SceneObject* door = s.CreateObject("door", rocket);
                                door->SetLocalPosition({0, 0.3f, -0.82f});
                                // Door and flames are children of the rocket and so rise and land
                                // with it.
                                SceneObject* flames = s.CreateObject("flames", rocket);
                                flames->AddComponent<ParticleEffect>();
                                flames->SetActive(false);
                                SceneObject* pile = s.CreateObject("pile", &root);
                                // With the depot at (19, 0, 6) this puts the pile at (-5.54, 0,
                                // -15.63) in the world.
                                pile->SetLocalPosition({-24.54f, 0, -21.63f});
                                SceneObject* crate = s.CreateObject("crate", &root);
                                // Same spot as the pile, so items that land in the crate can pass
                                // to the pile without moving sideways.
                                crate->SetLocalPosition({-24.54f, 0, -21.63f});
                                // The fixed part has to be the crate's first child: tests find it
                                // at index 0 and the reward's items from index 1 on, and an empty
                                // crate has a child count of 1.
                                s.CreateObject("lid", crate);
                                crate->SetActive(false);
                                SceneObject* button = s.CreateObject("switch", &root);
                                // In the world the switch is at (17.2, 0, 0), 1.8 to the side of
                                // where the worker waits.
                                button->SetLocalPosition({-1.8f, 0, -6});
                                button->AddComponent<BoxTrigger>()->size = {1.4f, 2, 1.4f};
                                button->SetActive(false);
                                SceneObject* timer = s.CreateObject("timer", &root);
                                auto* image = timer->AddComponent<UiImage>();
                                SceneObject* block = s.CreateObject("worker_block", &root);
                                // In the world this is (19, 0, 0), the worker's waiting place. The
                                // obstacle starts disabled so that it does not block the worker's
                                // way there.
                                block->SetLocalPosition({0, 0, -6});
                                auto* obstacle = block->AddComponent<NavObstacle>();
                                obstacle->size = {0.8f, 2, 0.8f};
                                obstacle->SetEnabled(false);

                                auto* d = root.AddComponent<RV_Resources>();
                                d->buttonMaterial = switchMaterial;
                                d->Rocket = rocket;
                                d->Storage = pile;
                                d->NewSend = crate;
                                d->Door = door;
                                d->ButtonTransform = button;
                                d->FX = flames;
                                d->TimerImage = image;
                                d->meshObstacle = obstacle;
                            }};
        depot = scene->Instantiate(tmpl)->GetComponent<RV_Resources>();
        return depot;
    }

    // This and the next two return references into the saved data, so a test can set a value as
    // well as read it. The cooldown is in whole seconds.
    int& Cooldown() { return Data().buildingsData[DEPOT]; }
    int& Watched() { return Data().buildingsData2[DEPOT]; }
    int& Pile(ResourceType t) {
        return Data().buildingResources[DEPOT].resources[static_cast<int>(t)];
    }
    // Null before AddDepot, and after it until the depot's cycle has created the worker.
    SceneObject* Worker() const { return depot ? depot->human.Get() : nullptr; }
    // A worker inside the rocket still exists with its model switched off, so existence alone does
    // not mean it can be seen.
    bool WorkerShown() const { return Worker() && Worker()->Child(1)->ActiveSelf(); }
    // The door's turn about its local x axis, in degrees (Euler read-backs fold angles past 90).
    float DoorAngle() const {
        // Turns the forward axis with the door and measures where it points in the y-z plane,
        // which gives -180 to 180. At -100 degrees the axis is about (0, 0.98, -0.17), and
        // atan2(-0.98, -0.17) gives -100 back.
        const Vector3 f = depot->Door->LocalRotation() * Vector3::Forward();
        return std::atan2(-f.y, f.z) * 180 / 3.14159265f;
    }
    float RocketHeight() const { return depot->Rocket->LocalPosition().y; }
    // An exact match with the blue of a standing offer; the grey of AddDepot or a slightly
    // different shade reads as no offer.
    bool Offering() const { return switchMaterial->color == Color{2 / 255.0f, 144 / 255.0f, 1, 1}; }

    LocalDateTime start;
    AdManager* manager = nullptr;
    RV_Resources* depot = nullptr;
    MaterialRef switchMaterial;
};

}  // namespace outpost::testing
