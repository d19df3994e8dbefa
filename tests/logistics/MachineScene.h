#pragma once

// The logistics base with the machines that move items by themselves: factories whose own
// production is held still (the test puts items into their storage and reads their hoppers),
// a belt, a rail carriage with the rocket storage it serves, floor switches and the iron
// harvester with its ore field. Everything stands well away from the avatar, which the test
// moves where it wants it.

#include <memory>
#include <string>
#include <vector>

#include "LogisticsScene.h"
#include "level/RocketStorage.h"
#include "logistics/Button_F.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "logistics/IronHarvester.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"

namespace outpost::testing {

class MachineScene : public LogisticsScene {
protected:
    static constexpr int OIL = static_cast<int>(ResourceType::oil);
    static constexpr int IRON = static_cast<int>(ResourceType::iron);

    void SetUp() override {
        LogisticsScene::SetUp();
        // Far from every machine below.
        avatar->SetPosition({-40, 0, -40});
        on = Material::Make("on", Color::White());
        off = Material::Make("off", Color::Black());
        level->ButtonOnMaterial = on;
        level->ButtonOffMaterial = off;
    }

    int& Level(BuildingType kind) { return Data().buildings[static_cast<int>(kind)]; }
    int& Switch(BuildingType kind) { return Data().buildingsData[static_cast<int>(kind)]; }
    int& Count(BuildingType kind) { return Data().buildingsData2[static_cast<int>(kind)]; }
    int& Hopper(BuildingType hopper, int r) {
        return Data().buildingResources[static_cast<int>(hopper)].resources[r];
    }

    // A factory of `type` at `position`, its level `lvl`, with 100 storage slots 0.6 apart
    // and a hopper of 12 models per input kind. Its own production is stopped.
    Factory* AddFactory(ResourceType type, BuildingType building, BuildingType hopper, int lvl,
                        Vector3 position) {
        Level(building) = lvl;
        ObjectTemplate tmpl{"factory", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(position);
                                SceneObject* models = s.CreateObject("hopper", &root);
                                for (int r = 0; r < 4; ++r) {
                                    SceneObject* group = s.CreateObject("group", models);
                                    for (int j = 0; j < 12; ++j)
                                        s.CreateObject("model", group)->SetLocalPosition({0, 2, 0});
                                    s.CreateObject("intake", group)->SetLocalPosition({0, 2, 0});
                                }
                                s.CreateObject("body", &root);
                                s.CreateObject("board", &root);
                                s.CreateObject("template", &root)->SetActive(false);
                                SceneObject* storage = s.CreateObject("storage", &root);
                                storage->SetLocalPosition({0, 0, 3});
                                for (int i = 0; i < 100; ++i) {
                                    s.CreateObject("slot", storage)
                                        ->SetLocalPosition({0.6f * static_cast<float>(i % 10), 0,
                                                            0.6f * static_cast<float>(i / 10)});
                                }
                                auto* f = root.AddComponent<Factory>();
                                f->resourceType = type;
                                f->buildingType = building;
                                f->factory_buildingType = hopper;
                                f->StorageTransform = storage;
                            }};
        Factory* f = scene->Instantiate(tmpl)->GetComponent<Factory>();
        f->SetEnabled(false);
        f->Init();
        f->SetStorageMaxValue();
        return f;
    }
    Factory* AddOilFactory(Vector3 position = {20, 0, 0}) {
        return AddFactory(ResourceType::oil, BuildingType::oil_factory,
                          BuildingType::plastic_factory_resources, 1, position);
    }
    Factory* AddPlasticFactory(Vector3 position = {20, 0, 20}) {
        return AddFactory(ResourceType::plastic, BuildingType::plastic_factory,
                          BuildingType::plastic_factory_resources, 1, position);
    }
    Factory* AddIronFactory(Vector3 position = {0, 0, 30}) {
        return AddFactory(ResourceType::iron, BuildingType::harvester,
                          BuildingType::iron_factory_resources, 1, position);
    }

    // `n` items settled into the factory's storage, as a restore leaves them.
    static void Stock(Factory* f, int n) {
        for (int i = 0; i < n; ++i)
            f->CreateResource(true);
        f->SynchronizeData(false);
    }

    // A belt at `position` from `from` to `to`, running along world z.
    Conveyor* AddConveyor(Factory* from, Factory* to, Vector3 position = {30, 0, 0}) {
        belt = Material::Make("belt", Color::White(), "stripes");
        ObjectTemplate tmpl{"conveyor", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(position);
                                s.CreateObject("frame", &root);
                                s.CreateObject("items", &root);
                                s.CreateObject("entry", &root)->SetLocalPosition({0, 1.67f, -3});
                                auto* c = root.AddComponent<Conveyor>();
                                c->mainMat = belt;
                                c->fromFactory = from;
                                c->toFactory = to;
                            }};
        return scene->Instantiate(tmpl)->GetComponent<Conveyor>();
    }

    RocketStorage* AddRocketStorage(Vector3 position = {50, 0, 20}) {
        ObjectTemplate tmpl{"rocket storage", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(position);
                                s.CreateObject("panel", &root);
                                s.CreateObject("landing", &root)->SetLocalPosition({0, 2, 0});
                                root.AddComponent<RocketStorage>();
                            }};
        return scene->Instantiate(tmpl)->GetComponent<RocketStorage>();
    }

    // Rails from `position` along world z: the wagon rides 20 units.
    Carriage* AddCarriage(Factory* from, RocketStorage* rocket, Vector3 position = {50, 0, 0}) {
        ObjectTemplate tmpl{"carriage", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(position);
                                SceneObject* wagon = s.CreateObject("wagon", &root);
                                s.CreateObject("wheels", wagon);
                                s.CreateObject("load", wagon);
                                auto* c = root.AddComponent<Carriage>();
                                c->fromFactory = from;
                                c->rocketStorage = rocket;
                            }};
        return scene->Instantiate(tmpl)->GetComponent<Carriage>();
    }

    // A floor switch at `position` with a 1.4 x 2 x 1.4 volume and its plate.
    Button_F* AddSwitch(Conveyor* conveyor, Carriage* carriage, Vector3 position) {
        ObjectTemplate tmpl{"switch", [&](SceneObject& root) {
                                Scene& s = root.GetScene();
                                root.SetPosition(position);
                                root.AddComponent<BoxTrigger>()->size = {1.4f, 2, 1.4f};
                                SceneObject* plate = s.CreateObject("plate", &root);
                                plate->SetLocalPosition({0, 1.2f, 0});
                                plate->AddComponent<MeshRenderer>()->materials = {on};
                                auto* b = root.AddComponent<Button_F>();
                                b->conveyor = conveyor;
                                b->carriage = carriage;
                            }};
        return scene->Instantiate(tmpl)->GetComponent<Button_F>();
    }

    // Steps onto the switch for `frames` physics steps, then off again.
    void StepOn(Button_F* button, int frames = 5) {
        avatar->SetPosition(button->Object().Position());
        Run(frames);
        avatar->SetPosition({-40, 0, -40});
        Run(1);
    }

    MaterialRef on;
    MaterialRef off;
    MaterialRef belt;
};

}  // namespace outpost::testing
