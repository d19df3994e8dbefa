#pragma once

// The progress store: owns the progress record and the connectivity record while the game
// runs, writes them to the key-value store at the save triggers, and clears the per-planet part
// of the progress when a planet is finished.

#include <string>

#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class GameSettings;
class KeyValueStore;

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
    // Writes the progress under "sv3", then the connectivity under "internet".
    void SaveData();
    // Back to a fresh planet: keeps sound, vibration, planet number, backpack level, the shown
    // openings, the research counter and what was delivered toward the current research.
    void ResetLevel();

    // Writes both records as SaveData does, through `text`, a buffer a caller keeps from one
    // save to the next so that a save allocates nothing once it has grown.
    static void WriteRecords(KeyValueStore& store, const Data_Progress& progress,
                             const Data_Internet& connectivity, std::string& text);

private:
    float HpMax() const;

    std::string text_;
};

}  // namespace outpost
