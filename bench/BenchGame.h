#pragma once

// The real level in a session of its own with the autopilot at the screen, for the benchmarks
// that play: one home, so every benchmark plays the game the same way.

#include <memory>
#include <string>

#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "scene/LevelBuilder.h"
#include "session/GameSession.h"
#include "sim/Autopilot.h"
#include "sim/HeadlessRun.h"

namespace outpost::bench {

// The planet now played, 0-based; -1 while no game is loaded.
inline int CurrentPlanet() {
    DataManager* dm = DataManager::instance.Get();
    return dm ? dm->data.level : -1;
}

struct BenchGame {
    // An empty data directory plays on an in-memory store.
    explicit BenchGame(const std::string& dataDir = {}, int cohort = 0) {
        SessionOptions options;
        options.dataDir = dataDir;
        options.persistentStore = !dataDir.empty();
        options.assetsDir = DefaultAssetsDir();
        options.cohortLabel = CohortManager::COHORT_LABELS[static_cast<size_t>(cohort)];
        session = std::make_unique<GameSession>(options);
        session->Start(LevelSceneBuilder(options.assetsDir, [](const BuildReport&) {}));
        pilot = std::make_unique<Autopilot>(session->GetScene(), *session->Scripted(), 1);
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            pilot->Step();
            session->Frame(HEADLESS_FRAME);
        }
    }

    std::unique_ptr<GameSession> session;
    std::unique_ptr<Autopilot> pilot;
};

}  // namespace outpost::bench
