// `outpost --headless [--seconds N] [--input FILE] [--seed S] [--assets DIR]`: plays the real
// level without a window for N seconds of game time, touching the screen as the input file
// says, then quits so the game saves, and prints a one-line summary.

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/Commands.h"
#include "scene/LevelBuilder.h"
#include "sim/HeadlessRun.h"

namespace outpost {

namespace {

const bool registered = RegisterCommand([](CLI::App& parent, std::function<int()>& action) {
    auto options = std::make_shared<HeadlessOptions>();
    options->assetsDir = DefaultAssetsDir();

    parent
        .add_option("--seconds", options->seconds,
                    "Headless run: seconds of game time to play (default 10)")
        ->check(NumberFrom(0.0, HEADLESS_MAX_SECONDS));
    parent.add_option("--input", options->inputFile,
                      "Headless run: touch script (time, down/held/up, x, y; see README)");
    parent.add_option("--seed", options->seed, "Seed of the random source (default 1)")
        ->check(SeedNumber());
    parent.add_option("--assets", options->assetsDir, "Directory of the level content")
        ->capture_default_str();
    // The simulated ad platform of the runs without a window; the window's own platform
    // reads --ad-fill and --ad-video-seconds too.
    parent
        .add_option("--ad-fill", options->ads.fill,
                    "Simulated ads: whether a rewarded video can be shown (true or false; default "
                    "true)")
        ->default_str("true");
    parent
        .add_option("--ad-video-seconds", options->ads.videoSeconds,
                    "Simulated ads: how long each rewarded video plays, in wall-clock seconds "
                    "(default 30)")
        ->check(CLI::Range(0.0, MAX_AD_VIDEO_SECONDS));
    parent.add_flag("--ad-skip", options->ads.skip,
                    "Simulated ads: every video is closed before its end, so nothing is granted");
    // A subcommand given with the flag is run instead; its parse comes after this callback and
    // sets its own action.
    parent.add_flag_callback(
        "--headless",
        [&action, &parent, options] {
            action = [&parent, options] {
                if (!parent.get_subcommands().empty()) {
                    std::cerr << "outpost: --headless does not go with a subcommand\n";
                    return kExitUsage;
                }
                HeadlessOptions run = *options;
                run.dataDir = Options().dataDir;
                return RunHeadless(run, std::cout, std::cerr);
            };
        },
        "Play without a window for --seconds of game time, then save and print a summary");
    // Without the flag the window would play on and quietly drop it (the window reads --input
    // too, so that one goes either way).
    AddUsageCheck([&parent]() -> std::string {
        if (!Given(parent, "--headless") && Given(parent, "--seconds"))
            return "--seconds goes with --headless";
        return "";
    });
});

}  // namespace

}  // namespace outpost
