#pragma once

// End-to-end play on the real level: a game session (in memory, or on an SQLite store in a
// TempDir so a second session can resume it), optionally with the autopilot at the
// touch screen, run frame by frame at the headless step.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TempDir.h"
#include "data/DataManager.h"
#include "data/Data_Progress.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "platform/Json.h"
#include "scene/LevelBuilder.h"
#include "sim/Autopilot.h"
#include "session/GameSession.h"
#include "sim/HeadlessRun.h"

namespace outpost::testing {

struct PlayOptions {
    // Empty: an in-memory store that ends with the session.
    std::string dataDir;
    std::string cohortLabel = "CONTROL";
    uint64_t seed = 1;
    // How the simulated ad platform answers; the host's clock then follows the frames, as in
    // the headless runs, so that credits for videos come out the same every run.
    std::optional<AdOptions> ads;
};

class Play {
public:
    explicit Play(const PlayOptions& options = {}) {
        SessionOptions session;
        session.dataDir = options.dataDir;
        session.persistentStore = !options.dataDir.empty();
        session.assetsDir = DefaultAssetsDir();
        session.seed = options.seed;
        session.cohortLabel = options.cohortLabel;
        if (options.ads) {
            session.ads = *options.ads;
            session.simulatedClock = true;
        }
        game = std::make_unique<GameSession>(session);
        seed_ = options.seed;
    }
    ~Play() {
        pilot.reset();
        game.reset();
    }

    // Builds the level. A record put into the store before this is what the game loads.
    void Start() {
        // The builder runs again at every reload, so what it reports lives with the fixture.
        game->Start(LevelSceneBuilder(DefaultAssetsDir(), [this](const BuildReport& report) {
            built_ = built_ || report.Built();
        }));
        ASSERT_TRUE(built_) << "the real level did not build";
    }
    void WithAutopilot() {
        pilot = std::make_unique<Autopilot>(game->GetScene(), Input(), seed_, HEADLESS_FRAME);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (pilot) pilot->Step();
            game->Frame(HEADLESS_FRAME);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s / HEADLESS_FRAME + 0.5)); }
    // Plays until `done` holds, at most `maxSeconds` of game time; whether it held.
    bool Until(const std::function<bool()>& done, double maxSeconds) {
        const int frames = static_cast<int>(maxSeconds / HEADLESS_FRAME);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Plays until the progress names another planet than `planet`.
    bool FinishPlanet(int planet, double maxSeconds) {
        return Until([planet] { return Planet() != planet; }, maxSeconds);
    }

    void PutRecord(const Data_Progress& record) {
        game->Store().SetString(DataManager::progresss_string, DumpJson(record.ToJson()));
    }
    std::string SavedText() const { return game->Store().GetString(DataManager::progresss_string); }
    std::optional<Data_Progress> Saved() const {
        std::optional<Json> json = ParseJson(SavedText());
        if (!json) return std::nullopt;
        RecordCheck check;
        return Data_Progress::FromJson(*json, HpMax(), check);
    }

    static int Planet() {
        DataManager* dm = DataManager::instance.Get();
        return dm ? dm->data.level : -1;
    }
    static Data_Progress& Progress() { return DataManager::instance->data; }
    static float HpMax() {
        GameSettings* gs = GameSettings::instance.Get();
        return gs ? gs->hp_max_val_human : GameSettings::DEFAULT_HP_MAX;
    }
    static GameManager& Level() { return *GameManager::instance; }
    Scene& GetScene() { return game->GetScene(); }
    ScriptedInput& Input() { return *game->Scripted(); }

    std::unique_ptr<GameSession> game;
    std::unique_ptr<Autopilot> pilot;

private:
    uint64_t seed_ = 1;
    bool built_ = false;
};

}  // namespace outpost::testing
