// `outpost --headless --autopilot [--planets N] [--cohort N] [--seed S] [--max-game-minutes M]
// [--stop-after-game-minutes M]`: plays on from the current save without a window, the
// autopilot at the touch screen, until N more planets are done (or M minutes of game time have
// passed, or Ctrl-C); one line per planet and a summary, then the game saves. --seed and
// --assets belong to the headless runner and are read from the root command by name.

#include <signal.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "data/CohortManager.h"
#include "scene/LevelBuilder.h"
#include "sim/AutopilotRun.h"

namespace outpost {

namespace {

struct AutopilotArgs {
    bool autopilot = false;
    int planets = 1;
    std::string cohort = "0";
    double maxGameMinutes = 60;
    double stopAfterGameMinutes = 0;
    bool watchVideos = false;
};

// Set by Ctrl-C; the run looks at it once a frame, then saves and sums up.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

CLI::Option* RootOption(CLI::App& app, const std::string& name) {
    try {
        return app.get_option(name);
    } catch (const CLI::OptionNotFound&) {
        return nullptr;
    }
}

template <typename T>
T RootValue(CLI::App& app, const std::string& name, T fallback) {
    CLI::Option* o = RootOption(app, name);
    if (!o || o->count() == 0) return fallback;
    try {
        return o->as<T>();
    } catch (const CLI::Error&) {
        return fallback;
    }
}

// A cohort number 0-5 or one of the platform's labels; "" when it is neither.
std::string CohortLabel(const std::string& text) {
    for (size_t i = 0; i < CohortManager::COHORT_LABELS.size(); ++i) {
        if (text == CohortManager::COHORT_LABELS[i] || text == std::to_string(i))
            return CohortManager::COHORT_LABELS[i];
    }
    return "";
}

int Usage(const std::string& message) {
    std::cerr << "outpost: " << message << "\n";
    return kExitUsage;
}

const bool registered = RegisterCommand([](CLI::App& parent, std::function<int()>& action) {
    auto args = std::make_shared<AutopilotArgs>();
    parent.add_flag("--autopilot", args->autopilot,
                    "With --headless: let the autopilot play on from the save until --planets "
                    "more planets are done");
    parent
        .add_option("--planets", args->planets,
                    "Autopilot: planets to finish (default 1; with --stop-after-game-minutes, "
                    "no limit)")
        ->check(WholeNumberFrom(1, AUTOPILOT_MAX_PLANETS));
    parent
        .add_option("--cohort", args->cohort,
                    "Autopilot: the player's cohort, a number 0-5 or its label (default 0, "
                    "CONTROL)")
        ->check([](const std::string& text) {
            return CohortLabel(text).empty()
                       ? "expected a cohort number 0-5 or a label such as CONTROL, got " + text
                       : std::string();
        });
    parent
        .add_option("--max-game-minutes", args->maxGameMinutes,
                    "Autopilot: stop with exit code 3 after this many minutes of game time "
                    "without progress (default 60)")
        ->check(NumberFrom(0.001, AUTOPILOT_MAX_MINUTES));
    parent
        .add_option("--stop-after-game-minutes", args->stopAfterGameMinutes,
                    "Autopilot: stop after this many minutes of game time, even in the middle "
                    "of a planet, save and sum up")
        ->check(NumberFrom(0.001, AUTOPILOT_MAX_MINUTES));
    parent.add_flag("--watch-videos", args->watchVideos,
                    "Autopilot: step on the depot's switch whenever it offers a rewarded video, "
                    "and collect what the crates bring");

    // The root's final callback runs after every option callback, so whatever the headless
    // runner's --headless flag has set by then, the autopilot's choice is the last word.
    parent.final_callback([&parent, &action, args] {
        const bool tuned = Given(parent, "--planets") || Given(parent, "--cohort") ||
                           Given(parent, "--max-game-minutes") ||
                           Given(parent, "--stop-after-game-minutes") ||
                           Given(parent, "--watch-videos");
        if (!args->autopilot) {
            if (tuned)
                action = [] {
                    return Usage(
                        "--planets, --cohort, --max-game-minutes, --stop-after-game-minutes "
                        "and --watch-videos go with --autopilot");
                };
            return;
        }
        if (!Given(parent, "--headless")) {
            action = [] { return Usage("--autopilot goes with --headless"); };
            return;
        }
        if (!parent.get_subcommands().empty()) {
            action = [] { return Usage("--autopilot does not go with a subcommand"); };
            return;
        }
        if (Given(parent, "--input") || Given(parent, "--seconds")) {
            action = [] {
                return Usage("--autopilot plays by itself: --input and --seconds do not apply");
            };
            return;
        }
        AutopilotOptions run;
        run.planets = args->planets;
        if (args->stopAfterGameMinutes > 0 && !Given(parent, "--planets"))
            run.planets = AUTOPILOT_MAX_PLANETS;
        run.stopAfterGameMinutes = args->stopAfterGameMinutes;
        run.stopRequested = [] { return interrupted != 0; };
        run.cohortLabel = CohortLabel(args->cohort);
        run.maxGameMinutes = args->maxGameMinutes;
        run.watchVideos = args->watchVideos;
        run.ads.fill = RootValue<bool>(parent, "--ad-fill", run.ads.fill);
        run.ads.videoSeconds =
            RootValue<double>(parent, "--ad-video-seconds", run.ads.videoSeconds);
        run.ads.skip = Given(parent, "--ad-skip");
        run.seed = RootValue<uint64_t>(parent, "--seed", run.seed);
        run.assetsDir = RootValue<std::string>(parent, "--assets", DefaultAssetsDir());
        run.dataDir = Options().dataDir;
        action = [run] {
            // Ctrl-C ends the run as a player closing the game would: saved, summed up.
            struct sigaction onInterrupt = {};
            onInterrupt.sa_handler = OnInterrupt;
            sigemptyset(&onInterrupt.sa_mask);
            sigaction(SIGINT, &onInterrupt, nullptr);
            sigaction(SIGTERM, &onInterrupt, nullptr);
            return RunAutopilot(run, std::cout, std::cerr);
        };
    });
});

}  // namespace

}  // namespace outpost
