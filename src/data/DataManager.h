#pragma once

// The progress store: owns the progress record and the connectivity record while the game
// runs, writes them to the key-value store at the save triggers, and clears the per-planet part
// of the progress when a planet is finished.

#include <vector>

#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "platform/Handle.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"

namespace outpost {

class GameSettings;

class DataManager : public Component {
public:
    static constexpr const char* INTERNET_KEY = "internet";

    Data_Progress data;
    Data_Internet internet;
    static constexpr const char* progresss_string = "sv3";
    // Source of the workers' full health. Empty: the registered GameSettings.
    Ref<GameSettings> gs;
    static inline Ref<DataManager> instance;
    bool inited = false;

    void Wake() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    // Loads or creates both records and saves them; runs once.
    void Init();
    // Writes the progress under "sv3", then the connectivity under "internet", both or
    // neither. Returns once both are committed, also in the frame of a level-up: a save left to
    // another thread would let a kill or a crash in the moments after a level-up, already shown
    // and played on, lose it, and the store's connection would need a lock on every call. The
    // save costs that frame a few tens of microseconds, most of it the database's.
    void SaveData();
    // Back to a fresh planet: keeps sound, vibration, planet number, backpack level, the shown
    // openings, the research counter and what was delivered toward the current research.
    void ResetLevel();

    // Writes both records as SaveData does, in one transaction, through `entries`, which a
    // caller keeps from one save to the next so that a save allocates nothing once its texts
    // have grown.
    static void WriteRecords(KeyValueStore& store, const Data_Progress& progress,
                             const Data_Internet& connectivity,
                             std::vector<KeyValueStore::Entry>& entries);

private:
    float HpMax() const;

    std::vector<KeyValueStore::Entry> saved_;
};

}  // namespace outpost
