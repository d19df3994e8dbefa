#pragma once

// A small level for the level controller: the data managers, the controller with one plain
// object per structure kind, a rocket storage with its landing child, the start pile, an
// iron-ore field, item templates, the greenhouse glass and belt materials, an avatar with its
// agent and animation controller, and the camera rig. Start() is an app start on whatever
// progress record the test stored first; every frame lasts 1/60 s.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Data_Progress.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Material.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "presentation/CameraController.h"

namespace outpost::testing {

constexpr float FRAME = 1.0f / 60;
constexpr int KINDS = 22;
constexpr float HP_MAX = 3;

class GameManagerScene : public ::testing::Test, protected FakeServices {
protected:
    GameManagerScene() {
        for (int n = 0; n < CohortManager::COHORT_COUNT; ++n)
            plans.push_back(DefaultPlan());
        for (auto* m : {&glass1, &glass2, &glass3, &beltFrame, &beltRun})
            *m = std::make_shared<Material>();
    }

    ~GameManagerScene() override { scene.reset(); }

    // One of each kind the unlock rule needs, starting with oil.
    static LevelInfo DefaultPlan() {
        LevelInfo plan;
        plan.LabUpgrades1 = {LabItems::oil};
        plan.LabUpgrades2 = {LabItems::plastic,  LabItems::greenhouse, LabItems::bot,
                             LabItems::conveyor, LabItems::rails,      LabItems::solar};
        plan.LabUpgrades3 = {LabItems::bot, LabItems::bot, LabItems::backpack, LabItems::backpack};
        return plan;
    }

    // The progress record the next Start() finds in the store.
    void Store(const std::function<void(Data_Progress&)>& edit) {
        Data_Progress p = Data_Progress::Fresh(HP_MAX);
        edit(p);
        store.SetString("sv3", DumpJson(p.ToJson()));
    }
    // The cohort the next Start() plays, by the tuning panel's override.
    void Cohort(int number) {
        Data_Settings s;
        s.cohortCustom = number;
        store.SetString("version", host.version);
        store.SetString("gs", DumpJson(s.ToJson()));
    }

    // An app start: a fresh scene over the same store, one frame run.
    void Start() {
        scene.reset();
        scene = std::make_unique<Scene>(services);
        scene->SetBuilder([this](Scene& s) { Build(s); });
        scene->Build();
        scene->Frame(FRAME);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->Frame(FRAME);
    }
    double Now() const { return scene->GetTime().time; }
    Data_Progress& Data() { return progress->data; }
    SceneObject* Kind(BuildingType kind) { return structures[static_cast<size_t>(kind)]; }

    std::unique_ptr<Scene> scene;
    std::vector<LevelInfo> plans;
    int oreCount = 0;
    MaterialRef glass1, glass2, glass3, beltFrame, beltRun;
    std::vector<Color> mainColors{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

    GameSettings* settings = nullptr;
    CohortManager* cohorts = nullptr;
    DataManager* progress = nullptr;
    GameManager* level = nullptr;
    PlayerController* player = nullptr;
    NavAgent* agent = nullptr;
    Animator* animator = nullptr;
    CameraController* rig = nullptr;
    SceneObject* pile = nullptr;
    SceneObject* storageLanding = nullptr;
    SceneObject* ore = nullptr;
    SceneObject* lab = nullptr;
    std::vector<SceneObject*> structures;

    static constexpr Vector3 PILE_POSITION{4, 0, -1};
    static constexpr Vector3 LANDING_POSITION{9, 1.2f, 7};
    static constexpr Vector3 AVATAR_START{0.5f, 0, 0.5f};

private:
    static TemplateRef Item(ResourceType type) {
        return std::make_shared<ObjectTemplate>(
            ObjectTemplate{"item", [type](SceneObject& root) {
                               auto* r = root.AddComponent<Resource>();
                               r->resourceType = type;
                               root.AddComponent<PhysicsBody>();
                               root.AddComponent<BoxTrigger>()->size = {0.5f, 0.5f, 0.5f};
                           }});
    }

    void Build(Scene& s) {
        s.Nav().SetGround({-30, 0, -30}, {30, 0, 30});
        structures.clear();
        ObjectTemplate tmpl{
            "level", [this](SceneObject& root) {
                Scene& sc = root.GetScene();
                // The rig starts before the level controller, as in the level: its start aims
                // it at the avatar, and the controller's first visits come after.
                rig = sc.CreateObject("rig", &root)->AddComponent<CameraController>();
                settings = sc.CreateObject("settings", &root)->AddComponent<GameSettings>();
                settings->hp_max_val_human = HP_MAX;
                cohorts = sc.CreateObject("cohorts", &root)->AddComponent<CohortManager>();
                progress = sc.CreateObject("progress", &root)->AddComponent<DataManager>();
                sc.CreateObject("offline", &root)->AddComponent<AfkController>();
                SceneObject* levelNode = sc.CreateObject("level", &root);
                level = levelNode->AddComponent<GameManager>();
                settings->cohortManager = cohorts;
                settings->DataManager = progress;
                cohorts->gameManager = level;
                cohorts->levelInfos = plans;
                progress->gs = settings;

                SceneObject* buildings = sc.CreateObject("buildings", &root);
                for (int k = 0; k < KINDS; ++k) {
                    SceneObject* o = sc.CreateObject("kind_" + std::to_string(k), buildings);
                    o->SetPosition({static_cast<float>(k), 0, 10});
                    // The scene shows the lab, the rocket and the oil factory; the rest wait.
                    const bool shown = k == 0 || k == 1 || k == 3;
                    o->SetActive(shown);
                    structures.push_back(o);
                    level->ALL_BUILDINGS.push_back(o);
                }
                SceneObject* storage = Kind(BuildingType::rocket_storeage);
                sc.CreateObject("panel", storage);
                storageLanding = sc.CreateObject("landing", storage);
                storageLanding->SetPosition(LANDING_POSITION);

                lab = sc.CreateObject("working lab", Kind(BuildingType::lab));
                lab->SetActive(false);
                level->Lab = lab;

                pile = sc.CreateObject("pile", &root);
                pile->SetPosition(PILE_POSITION);
                level->StartResources = pile;
                ore = sc.CreateObject("ore", &root);
                for (int i = 0; i < oreCount; ++i)
                    sc.CreateObject("ore_" + std::to_string(i), ore);
                level->IronOreTransform = ore;

                level->ResourcePrefabs = {Item(ResourceType::oil), Item(ResourceType::plastic),
                                          Item(ResourceType::food), Item(ResourceType::iron)};
                level->GreenhouseMat1 = glass1;
                level->GreenHouseMat2 = glass2;
                level->GreenHouseMat3 = glass3;
                level->RunPlatformRunMaterials = {beltFrame, beltRun};
                level->MainMaterialColors = mainColors;

                SceneObject* avatar = sc.CreateObject("avatar", &root);
                avatar->SetPosition(AVATAR_START);
                player = avatar->AddComponent<PlayerController>();
                agent = avatar->AddComponent<NavAgent>();
                animator = avatar->AddComponent<Animator>();
            }};
        s.Instantiate(tmpl);
    }
};

}  // namespace outpost::testing
