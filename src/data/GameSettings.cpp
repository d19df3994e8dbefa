#include "data/GameSettings.h"

#include <string>

#include "data/CohortManager.h"
#include "platform/Host.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace outpost {

void GameSettings::Wake() {
    if (!instance) instance = this;
    Initialize();
}

void GameSettings::OnFocus(bool focused) {
    if (!focused) SaveData();
}

void GameSettings::OnPause(bool paused) {
    if (paused) SaveData();
}

void GameSettings::OnQuit() {
    SaveData();
}

void GameSettings::Initialize() {
    if (inited) return;
    KeyValueStore* store = Svc().store;
    const std::string version = Svc().host ? Svc().host->AppVersion() : std::string();

    if (store) {
        // Nothing is migrated: a new app version starts from a fresh tuning record.
        const bool sameVersion =
            store->HasKey(VERSION_KEY) && store->GetString(VERSION_KEY) == version;
        if (!sameVersion && store->HasKey(SETTINGS_KEY)) store->DeleteKey(SETTINGS_KEY);
        store->SetString(VERSION_KEY, version);

        if (store->HasKey(SETTINGS_KEY)) {
            data = LoadRecord(*store, SETTINGS_KEY, Data_Settings{}, Data_Settings::FromJson);
        } else {
            data = Data_Settings{};
        }
    } else {
        data = Data_Settings{};
    }
    // Only the tuning panel turns the banner and the rating prompt on, until the next load.
    data.ads = false;
    SaveData();

    // The selector reads the override and writes the cohort, so the record is loaded first.
    CohortManager* cohorts = cohortManager ? cohortManager.Get() : CohortManager::instance.Get();
    CohortInfo flags;
    if (cohorts) {
        cohorts->Init();
        flags = cohorts->cohortInfo;
    }
    engine_sppeds = flags.IRON_AND_WIND ? std::vector<float>{0.1f, 0.15f, 0.2f}
                                        : std::vector<float>{0.1f, 0.25f};
    backpackSize = flags.BOARD ? std::vector<int>{10, 15, 20, 30} : std::vector<int>{10, 20, 30};
    inited = true;
}

void GameSettings::SaveData() {
    KeyValueStore* store = Svc().store;
    if (!store) return;
    std::string text;
    data.WriteJson(text);
    store->SetString(SETTINGS_KEY, text);
}

}  // namespace outpost
