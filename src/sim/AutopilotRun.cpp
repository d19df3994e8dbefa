/*
 * Plays the game unattended, frame by frame, until enough planets are finished, a limit is
 * reached, the run is interrupted or it gets nowhere, and reports on it in text. RunAutopilot
 * checks its options, gets a started session from StartHeadlessSession, then alternates a pilot
 * step with a game frame and finds finished planets by watching the scene's load counter.
 * Per-planet figures are the pilot's running counters minus a snapshot taken when the planet
 * began. HungerTally gathers worker time alongside, per planet and over the whole run.
 */
#include "sim/AutopilotRun.h"

#include <chrono>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "data/DataManager.h"
#include "data/PriceManager.h"
#include "level/GameManager.h"
#include "platform/KeyValueStore.h"
#include "scene/LevelBuilder.h"
#include "session/GameSession.h"
#include "sim/Autopilot.h"
#include "sim/HeadlessRun.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"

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
    // The stored level counts from 0, so level 1 prints as planet 2.
    s << "planet " << progress->data.level + 1;
    if (PriceManager* prices = PriceManager::instance.Get())
        s << " (" << prices->GetLevelName() << ")";
    return s.str();
}

// The raw number, counted from 0, for comparing one load with the next; -1 stands for no progress
// record.
int CurrentPlanet() {
    DataManager* progress = DataManager::instance.Get();
    return progress ? progress->data.level : -1;
}

// Worker-seconds on the treadmills, and those of them spent sitting from hunger.
struct HungerTally {
    double working = 0;
    double sitting = 0;

    // Adds dt once per worker that has a bar: four workers, one of them sitting, over 0.5 s add 2
    // to `working` and 0.5 to `sitting`. Nothing is added after the game has ended or when no game
    // time passed.
    void Add(double dt) {
        GameManager* gm = GameManager::instance.Get();
        if (!gm || gm->gameEnded || dt <= 0) return;
        for (const Ref<Human>& h : gm->HumanList) {
            const Human* worker = h.Get();
            const HP_Bar* bar = worker ? worker->hp_Bar.Get() : nullptr;
            if (!bar) continue;
            working += dt;
            if (bar->IsSitting()) sitting += dt;
        }
    }
    // 30 of 200 worker-seconds give 15; an empty tally gives 0 and avoids dividing by zero.
    double Share() const { return working > 0 ? 100 * sitting / working : 0; }
};

// Leaves the stream in fixed notation without decimals, so whatever prints a fraction next must
// set its own precision, as `line` does.
std::ostream& operator<<(std::ostream& o, const HungerTally& t) {
    return o << std::fixed << std::setprecision(1) << t.Share() << " % of " << std::setprecision(0)
             << t.working << " worker-seconds sat hungry";
}

}  // namespace

int RunAutopilot(const AutopilotOptions& options, std::ostream& out, std::ostream& err) {
    if (options.planets < 1 || options.planets > AUTOPILOT_MAX_PLANETS) {
        err << "outpost: --planets must be from 1 to " << AUTOPILOT_MAX_PLANETS << "\n";
        return kExitBadInput;
    }
    // The negated comparison also refuses NaN, for which `> 0` is false.
    if (!(options.maxGameMinutes > 0) || options.maxGameMinutes > AUTOPILOT_MAX_MINUTES) {
        err << "outpost: --max-game-minutes must be above 0 and at most " << AUTOPILOT_MAX_MINUTES
            << "\n";
        return kExitBadInput;
    }
    // 0 passes and leaves the time limit off.
    if (!(options.stopAfterGameMinutes >= 0) ||
        options.stopAfterGameMinutes > AUTOPILOT_MAX_MINUTES) {
        err << "outpost: --stop-after-game-minutes must be above 0 and at most "
            << AUTOPILOT_MAX_MINUTES << "\n";
        return kExitBadInput;
    }

    SessionOptions session;
    session.dataDir = options.dataDir;
    session.assetsDir = options.assetsDir;
    session.seed = options.seed;
    session.cohortLabel = options.cohortLabel;
    session.ads = options.ads;
    int exitCode = 0;
    std::unique_ptr<HeadlessSession> run = StartHeadlessSession(session, err, exitCode);
    // The reason is already on `err`, and `exitCode` was set along with it.
    if (!run) return exitCode;
    GameSession* game = run->game.get();
    // The session keeps one Scene object through all planet loads, so the reference holds for the
    // whole run. `run` is declared before `pilot`, so the pilot is destroyed first.
    Scene& scene = game->GetScene();
    Autopilot pilot(scene, *game->Scripted(), options.seed, HEADLESS_FRAME);
    pilot.watchVideos = options.watchVideos;

    out << "autopilot: cohort " << options.cohortLabel << ", seed " << options.seed
        << ", starting on " << PlanetText() << std::endl;

    const Clock::time_point wallStart = Clock::now();
    Clock::time_point planetWall = wallStart;
    // From here on, the planet* values are the state at the start of the current planet. With 120
    // items delivered at the snapshot and 200 now, the planet itself accounts for 80.
    double planetGame = scene.GetTime().time;
    long long planetDelivered = 0;
    long long planetVideos = 0;
    long long planetGranted = 0;
    HungerTally planetHunger;
    HungerTally hunger;
    int planet = CurrentPlanet();
    int done = 0;
    uint64_t loads = scene.LoadCount();
    // In seconds, like the scene's clock: 60 minutes become 3600.
    const double patience = options.maxGameMinutes * 60;
    // -1 means no limit. Otherwise the limit counts from the present scene time, so 2 minutes set
    // at time 0 end the run at 120 s.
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
        // Taken after the frame, with that frame's game time, and before the load check, so the
        // frame in which a reload shows up still goes to the old planet's tally.
        planetHunger.Add(scene.GetTime().deltaTime);
        if (scene.LoadCount() != loads) {
            loads = scene.LoadCount();
            const int now = CurrentPlanet();
            // A reload at the same or a lower number finishes nothing, yet `planet` follows it
            // below, so the next rise is measured from there.
            if (now > planet) {
                const Clock::time_point wall = Clock::now();
                // The reloaded scene already names the next planet: report the finished one
                // by its number.
                out << "autopilot: planet " << planet + 1 << " done in ";
                line(out, scene.GetTime().time - planetGame, Seconds(wall - planetWall));
                out << ", " << pilot.ItemsDelivered() - planetDelivered << " items delivered, "
                    << planetHunger;
                if (options.watchVideos) {
                    out << ", " << pilot.VideosWatched() - planetVideos << " videos watched, "
                        << pilot.DepotItemsGranted() - planetGranted << " items from the depot";
                }
                out << std::endl;
                // Seconds are summed, not percentages averaged: 10 of 100 and 150 of 300 make 160
                // of 400, which is 40 %.
                hunger.working += planetHunger.working;
                hunger.sitting += planetHunger.sitting;
                planetHunger = HungerTally{};
                ++done;
                planetWall = wall;
                planetGame = scene.GetTime().time;
                planetDelivered = pilot.ItemsDelivered();
                planetVideos = pilot.VideosWatched();
                planetGranted = pilot.DepotItemsGranted();
            }
            planet = now;
        }
        // This exit skips the code after the loop, so it calls Quit itself, and no summary line is
        // printed.
        if (scene.GetTime().time - pilot.LastProgressTime() > patience) {
            game->Quit();
            err << "outpost: no progress for " << options.maxGameMinutes
                << " minutes of game time on " << PlanetText() << " (last: " << pilot.Activity()
                << "); stopping after " << done << " of " << options.planets << " planets\n";
            return AUTOPILOT_EXIT_STUCK;
        }
        // Calling an empty std::function throws, so it is tested first. A request seen in the
        // frame that finishes the last planet still makes the run count as interrupted.
        if (options.stopRequested && options.stopRequested()) {
            stopped = "interrupted";
            break;
        }
        if (stopAt >= 0 && scene.GetTime().time >= stopAt) {
            // A stream of its own keeps the default number format, so 90 minutes do not pick up
            // the fixed decimals set on `out`.
            std::ostringstream why;
            why << "stopped after " << options.stopAfterGameMinutes << " minutes of game time";
            stopped = why.str();
            break;
        }
    }
    game->Quit();
    // A run stopped mid-planet counts that planet's part too.
    hunger.working += planetHunger.working;
    hunger.sitting += planetHunger.sitting;

    const double wall = Seconds(Clock::now() - wallStart);
    const double played = scene.GetTime().time;
    out << "autopilot: ";
    if (!stopped.empty()) out << stopped << " on " << PlanetText() << ", ";
    out << done << (done == 1 ? " planet" : " planets") << " in ";
    line(out, played, wall);
    // 3600 s of game time in 12 s of wall time print as 300x.
    out << " (" << std::setprecision(0) << (wall > 0 ? played / wall : 0) << "x), "
        << pilot.ItemsDelivered() << " items delivered, " << hunger;
    if (options.watchVideos) {
        out << ", " << pilot.VideosWatched() << " videos watched, " << pilot.DepotItemsGranted()
            << " items from the depot (" << pilot.DepotItemsCollected() << " collected)";
    }
    out << "; now on " << PlanetText() << std::endl;
    // Reaching the time limit is a normal end and gives 0, like finishing all the planets.
    return stopped == "interrupted" ? AUTOPILOT_EXIT_INTERRUPTED : 0;
}

}  // namespace outpost
