#pragma once

// A small level scene with the game-data managers wired as the level content wires them, on a
// memory store, a fake host and a scripted ad platform. Start() is an app start: the previous
// scene is gone and the managers wake again on the same store.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "FakeServices.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "platform/Host.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"

namespace outpost::testing {

class DataSceneTest : public ::testing::Test, protected FakeServices {
protected:
    static constexpr float HP_MAX = 80;

    DataSceneTest() {}

    // Plan of cohort n, told apart by its first list.
    static LevelInfo Plan(int n) {
        LevelInfo plan;
        plan.LabUpgrades1 = {static_cast<LabItems>(n)};
        return plan;
    }

    void Start() {
        scene.reset();
        scene = std::make_unique<Scene>(services);
        scene->SetBuilder([this](Scene& s) { Build(s); });
        scene->Build();
        scene->Frame(1.0f / 60);
    }

    // Reloads the running scene, as a change of planet does.
    void Reload() {
        scene->RequestReload();
        scene->Frame(1.0f / 60);
        scene->Frame(1.0f / 60);
    }

    std::optional<Json> Stored(const std::string& key) const {
        if (!store.HasKey(key)) return std::nullopt;
        return ParseJson(store.GetString(key));
    }

    std::unique_ptr<Scene> scene;

    UIManager* ui = nullptr;
    UiDropdown* dropdown = nullptr;
    GameSettings* settings = nullptr;
    CohortManager* cohorts = nullptr;
    GameManager* level = nullptr;
    DataManager* progress = nullptr;
    AfkController* afk = nullptr;

private:
    void Build(Scene& s) {
        // One template, so every reference is set before anything wakes, in this order.
        ObjectTemplate tmpl{
            "level", [this](SceneObject& root) {
                Scene& sc = root.GetScene();
                SceneObject* hud = sc.CreateObject("hud", &root);
                ui = hud->AddComponent<UIManager>();
                dropdown = sc.CreateObject("cohorts", hud)->AddComponent<UiDropdown>();
                ui->Cohorts_dropdown = dropdown;
                settings = sc.CreateObject("settings", &root)->AddComponent<GameSettings>();
                settings->hp_max_val_human = HP_MAX;
                cohorts = sc.CreateObject("cohorts", &root)->AddComponent<CohortManager>();
                level = sc.CreateObject("level", &root)->AddComponent<GameManager>();
                // The level controller wakes (it takes the plan) but does not start: its start
                // runs the level, which these tests leave to the level's own tests.
                level->SetEnabled(false);
                progress = sc.CreateObject("data", &root)->AddComponent<DataManager>();
                afk = sc.CreateObject("afk", &root)->AddComponent<AfkController>();

                settings->cohortManager = cohorts;
                settings->DataManager = progress;
                cohorts->uIManager = ui;
                cohorts->gameManager = level;
                for (int n = 0; n < CohortManager::COHORT_COUNT; ++n)
                    cohorts->levelInfos.push_back(Plan(n));
                progress->gs = settings;
            }};
        s.Instantiate(tmpl);
    }
};

}  // namespace outpost::testing
