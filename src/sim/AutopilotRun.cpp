#include "sim/AutopilotRun.h"

#include <chrono>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "data/DataManager.h"
#include "data/PriceManager.h"
#include "platform/KeyValueStore.h"
#include "scene/LevelBuilder.h"
#include "sim/Autopilot.h"
#include "sim/GameSession.h"
#include "sim/HeadlessRun.h"

namespace outpost {

namespace {

constexpr int kExitBadInput = 2;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// "planet 2 (Cindervale)" for the current planet of the loaded scene.
std::string PlanetText() {
    std::ostringstream s;
    DataManager* progress = DataManager::instance.Get();
    if (!progress) return "no planet";
    s << "planet " << progress->data.level + 1;
    if (PriceManager* prices = PriceManager::instance.Get())
        s << " (" << prices->GetLevelName() << ")";
    return s.str();
}

int CurrentPlanet() {
    DataManager* progress = DataManager::instance.Get();
    return progress ? progress->data.level : -1;
}

}  // namespace

int RunAutopilot(const AutopilotOptions& options, std::ostream& out, std::ostream& err) {
    if (options.planets < 1 || options.planets > AUTOPILOT_MAX_PLANETS) {
        err << "outpost: --planets must be from 1 to " << AUTOPILOT_MAX_PLANETS << "\n";
        return kExitBadInput;
    }
    if (!(options.maxGameMinutes > 0) || options.maxGameMinutes > AUTOPILOT_MAX_MINUTES) {
        err << "outpost: --max-game-minutes must be above 0 and at most " << AUTOPILOT_MAX_MINUTES
            << "\n";
        return kExitBadInput;
    }
    if (!(options.stopAfterGameMinutes >= 0) ||
        options.stopAfterGameMinutes > AUTOPILOT_MAX_MINUTES) {
        err << "outpost: --stop-after-game-minutes must be above 0 and at most "
            << AUTOPILOT_MAX_MINUTES << "\n";
        return kExitBadInput;
    }

    SessionOptions session;
    session.dataDir = options.dataDir;
    session.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    session.seed = options.seed;
    session.cohortLabel = options.cohortLabel;
    // The first load decides whether the run goes on; later loads (a new planet) only report.
    // Declared before the session, whose scene builder refers to them, so they outlive it.
    bool firstLoad = true;
    bool built = false;
    std::unique_ptr<GameSession> game;
    try {
        game = std::make_unique<GameSession>(session);
    } catch (const StoreError& e) {
        err << "outpost: the save store cannot be used: " << e.what() << "\n";
        return 1;
    }

    game->Start(LevelSceneBuilder(session.assetsDir, [&](const BuildReport& report) {
        if (firstLoad) built = report.Built();
        firstLoad = false;
    }));
    if (!built) {
        err << "outpost: the level could not be built; nothing was run or saved\n";
        return kExitBadInput;
    }
    Scene& scene = game->GetScene();
    Autopilot pilot(scene, *game->Scripted(), options.seed, HEADLESS_FRAME);

    out << "autopilot: cohort " << options.cohortLabel << ", seed " << options.seed
        << ", starting on " << PlanetText() << std::endl;

    const Clock::time_point wallStart = Clock::now();
    Clock::time_point planetWall = wallStart;
    double planetGame = scene.GetTime().time;
    long long planetDelivered = 0;
    int planet = CurrentPlanet();
    int done = 0;
    uint64_t loads = scene.LoadCount();
    const double patience = options.maxGameMinutes * 60;
    const double stopAt = options.stopAfterGameMinutes > 0
                              ? scene.GetTime().time + options.stopAfterGameMinutes * 60
                              : -1;
    // Why the run ended before its planets were done ("" when they were).
    std::string stopped;

    auto line = [&](std::ostream& o, double gameSeconds, double wall) {
        o << std::fixed << std::setprecision(1) << gameSeconds << " s of game time, "
          << std::setprecision(2) << wall << " s wall";
    };

    while (done < options.planets) {
        pilot.Step();
        game->Frame(HEADLESS_FRAME);
        if (scene.LoadCount() != loads) {
            loads = scene.LoadCount();
            const int now = CurrentPlanet();
            if (now > planet) {
                const Clock::time_point wall = Clock::now();
                // The reloaded scene already names the next planet: report the finished one
                // by its number.
                out << "autopilot: planet " << planet + 1 << " done in ";
                line(out, scene.GetTime().time - planetGame, Seconds(wall - planetWall));
                out << ", " << pilot.ItemsDelivered() - planetDelivered << " items delivered"
                    << std::endl;
                ++done;
                planetWall = wall;
                planetGame = scene.GetTime().time;
                planetDelivered = pilot.ItemsDelivered();
            }
            planet = now;
        }
        if (scene.GetTime().time - pilot.LastProgressTime() > patience) {
            game->Quit();
            err << "outpost: no progress for " << options.maxGameMinutes
                << " minutes of game time on " << PlanetText() << " (last: " << pilot.Activity()
                << "); stopping after " << done << " of " << options.planets << " planets\n";
            return AUTOPILOT_EXIT_STUCK;
        }
        if (options.stopRequested && options.stopRequested()) {
            stopped = "interrupted";
            break;
        }
        if (stopAt >= 0 && scene.GetTime().time >= stopAt) {
            std::ostringstream why;
            why << "stopped after " << options.stopAfterGameMinutes << " minutes of game time";
            stopped = why.str();
            break;
        }
    }
    game->Quit();

    const double wall = Seconds(Clock::now() - wallStart);
    const double played = scene.GetTime().time;
    out << "autopilot: ";
    if (!stopped.empty()) out << stopped << " on " << PlanetText() << ", ";
    out << done << (done == 1 ? " planet" : " planets") << " in ";
    line(out, played, wall);
    out << " (" << std::setprecision(0) << (wall > 0 ? played / wall : 0) << "x), "
        << pilot.ItemsDelivered() << " items delivered; now on " << PlanetText() << std::endl;
    return stopped == "interrupted" ? AUTOPILOT_EXIT_INTERRUPTED : 0;
}

}  // namespace outpost
