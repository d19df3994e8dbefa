/*
 * Holds the live progress and connectivity records between load and save. Wake loads both, the
 * game changes them in memory, and focus loss, pause, quit and the end of a planet write them back
 * together. Saving passes through one reusable list of texts, so both records go to the store in a
 * single call.
 */
#include "data/DataManager.h"

#include "data/GameSettings.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace outpost {

void DataManager::Wake() {
    if (!instance) instance = this;
    Init();
}

void DataManager::OnFocus(bool focused) {
    if (!focused) SaveData();
}

void DataManager::OnPause(bool paused) {
    if (paused) SaveData();
}

void DataManager::OnQuit() {
    SaveData();
}

// Falls back step by step, so records can be built before any settings are registered. The value
// fills a fresh record's health and is also the upper limit for stored health.
float DataManager::HpMax() const {
    if (gs) return gs->hp_max_val_human;
    if (GameSettings::instance) return GameSettings::instance->hp_max_val_human;
    return GameSettings::DEFAULT_HP_MAX;
}

void DataManager::Init() {
    if (inited) return;
    KeyValueStore* store = Svc().store;
    const float hpMax = HpMax();

    internet = Data_Internet{};
    if (store && store->HasKey(INTERNET_KEY))
        internet = LoadRecord(*store, INTERNET_KEY, Data_Internet{}, Data_Internet::FromJson);

    // Built even when a stored record follows, so that a first start or an absent store still
    // leaves lists of full length.
    data = Data_Progress::Fresh(hpMax);
    if (store && store->HasKey(progresss_string)) {
        data = LoadRecord(*store, progresss_string, Data_Progress::Fresh(hpMax),
                          [hpMax](const Json& j, RecordCheck& check) {
                              return Data_Progress::FromJson(j, hpMax, check);
                          });
    }
    // Puts the records in the store at once, on a first start as well as after a load that
    // replaced bad values.
    SaveData();
    inited = true;
}

void DataManager::SaveData() {
    KeyValueStore* store = Svc().store;
    if (!store) return;
    WriteRecords(*store, data, internet, saved_);
}

void DataManager::WriteRecords(KeyValueStore& store, const Data_Progress& progress,
                               const Data_Internet& connectivity,
                               std::vector<KeyValueStore::Entry>& entries) {
    // One transaction for both: half the locking and committing of two, and a save is never
    // stored in part. The store binds the texts where they lie, so each is copied once, into
    // the database.
    entries.resize(2);
    entries[0].key = progresss_string;
    progress.WriteJson(entries[0].text);
    entries[1].key = INTERNET_KEY;
    connectivity.WriteJson(entries[1].text);
    // Clearing stays off because other records, such as the leave time, share this store.
    store.WriteAll(entries, /*clearFirst=*/false);
}

void DataManager::ResetLevel() {
    const Data_Progress fresh = Data_Progress::Fresh(HpMax());
    data.humanHP = fresh.humanHP;
    data.resources = fresh.resources;

    // The research values are copied out before the lists holding them are replaced below. With a
    // counter of 7 and another structure at level 3, the reset leaves 7 and 0.
    const int researchCounter = data.buildings.empty() ? 0 : data.buildings[0];
    const std::vector<int> researchDelivered =
        data.buildingResources.empty() ? std::vector<int>() : data.buildingResources[0].resources;

    data.buildings = fresh.buildings;
    data.buildingsData = fresh.buildingsData;
    data.buildingsData2 = fresh.buildingsData2;
    data.buildingResources = fresh.buildingResources;

    // Entry 0 exists here even if the old list was empty, because the fresh lists have their full
    // length.
    data.buildings[0] = researchCounter;
    std::vector<int>& labDelivered = data.buildingResources[0].resources;
    for (size_t i = 0; i < labDelivered.size() && i < researchDelivered.size(); ++i)
        labDelivered[i] = researchDelivered[i];
    SaveData();
}

}  // namespace outpost
