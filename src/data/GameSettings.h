#pragma once

// The tuning holder: constants set on the scene object, the cohort-dependent engine speeds and
// backpack capacities, the research position lists the level controller fills, and the tuning
// record, kept in the key-value store under "gs".

#include <vector>

#include "data/Data_Settings.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class DataManager;
class CohortManager;

class GameSettings : public Component {
public:
    static constexpr const char* SETTINGS_KEY = "gs";
    // App version seen at the last start; a different one discards the tuning record.
    static constexpr const char* VERSION_KEY = "version";

    // Full health of a worker when no scene sets one.
    static constexpr float DEFAULT_HP_MAX = 100;

    // Scene constants; the level content sets them.
    int RESOURCE_TYPE_COUNT = 30;
    float Tomato_grow_time_min = 5;
    float Tomato_grow_time_max = 10;
    float food_healing_hp_human = 25;
    float food_damage_value = 1;
    float hp_max_val_human = DEFAULT_HP_MAX;

    // Speed factor per EngineType value. Two entries outside the iron-and-wind cohort, which
    // is the only one with wind engines.
    std::vector<float> engine_sppeds;
    // Backpack capacity per backpack level.
    std::vector<int> backpackSize;

    // Positions of each research kind in the level's research sequence, ascending.
    std::vector<int> labUpgradesOil;
    std::vector<int> labUpgradesPlastic;
    std::vector<int> labUpgradesGreenhouse;
    std::vector<int> labUpgradesConveyor;
    std::vector<int> labUpgradesCarriage;
    std::vector<int> labUpgradesIron;
    std::vector<int> labUpgradesCourier;
    std::vector<int> labUpgradesSolar;
    std::vector<int> labUpgradesWindfarm;
    std::vector<int> labUpgradesBackpack;

    // Scene references. An empty cohortManager falls back to the registered instance.
    Ref<outpost::DataManager> DataManager;
    Ref<CohortManager> cohortManager;

    static inline Ref<GameSettings> instance;

    Data_Settings data;
    bool inited = false;

    // Registers the instance and initialises. Must wake before the level controller and
    // anything else that initialises the cohort selector, which reads `data`.
    void Wake() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    // Loads or creates the tuning record and computes the cohort-dependent arrays; runs once.
    void Initialize();
    // Writes `data` under "gs".
    void SaveData();
};

}  // namespace outpost
