// `outpost` without a subcommand: play in a window. The options belong to the root command,
// as the window is what the executable does when told nothing else.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Commands.h"

#ifdef OUTPOST_HAS_DESKTOP
#include <iostream>

#include "desktop/DesktopApp.h"
#include "scene/LevelBuilder.h"
#include "sim/TouchScript.h"
#endif

namespace outpost {

namespace {

#ifdef OUTPOST_HAS_DESKTOP

// A day of frames at 1/60 s: more than any screenshot or benchmark needs.
constexpr long long MAX_FRAMES = 24LL * 3600 * 60;

struct PlayArgs {
    std::string window = "1280x720";
    bool fullscreen = false;
    std::string screenshot;
    bool screenshotStats = false;
    int frames = 0;
    int benchmarkFrames = 0;
    double showAdAt = -1;
    bool adConsent = false;
    int tuning = -1;
};

// Another front end may own a root flag (the headless runner's --headless); it is looked up by
// name so this file works with or without it.
bool RootFlagGiven(CLI::App& app, const std::string& name) {
    try {
        return app.get_option(name)->count() > 0;
    } catch (const CLI::OptionNotFound&) {
        return false;
    }
}

// The value of another front end's root option (--assets, --seed), or `fallback` when that
// option is absent from this build or was not given.
template <typename T>
T RootOptionValue(CLI::App& app, const std::string& name, T fallback) {
    try {
        CLI::Option* option = app.get_option(name);
        return option->count() > 0 ? option->as<T>() : fallback;
    } catch (const CLI::Error&) {
        return fallback;
    }
}

int Play(CLI::App& parent, const PlayArgs& args) {
    DesktopOptions options;
    ParseWindowSize(args.window, options.width, options.height);
    options.fullscreen = args.fullscreen;
    options.screenshot = args.screenshot;
    options.screenshotStats = args.screenshotStats;
    options.frames = args.frames;
    options.benchmarkFrames = args.benchmarkFrames;
    options.openTuning = args.tuning;
    // The headless runner's touch script plays into the window as its pointer.
    const std::string input = RootOptionValue<std::string>(parent, "--input", "");
    if (!input.empty()) {
        std::string error;
        auto touches = LoadTouchScript(
            input, {static_cast<float>(options.width), static_cast<float>(options.height)}, error);
        if (!touches) {
            std::cerr << "outpost: " << error << "\n";
            return 2;
        }
        options.touches = std::move(*touches);
    }
    options.session.dataDir = Options().dataDir;
    options.session.assetsDir = RootOptionValue(parent, "--assets", DefaultAssetsDir());
    options.session.seed = RootOptionValue<uint64_t>(parent, "--seed", options.session.seed);
    options.ads.fill = RootOptionValue<bool>(parent, "--ad-fill", options.ads.fill);
    options.ads.videoSeconds =
        RootOptionValue<double>(parent, "--ad-video-seconds", options.ads.videoSeconds);
    options.ads.consentApplies = args.adConsent;
    options.showAdAt = args.showAdAt;
    // Only the first load decides: a later reload (the next planet) reads the same files.
    auto built = std::make_shared<bool>(false);
    auto builder = LevelSceneBuilder(
        options.session.assetsDir, [built](const BuildReport& report) { *built = report.Built(); });
    DesktopApp app(options);
    return app.Run(builder, [built] { return *built; });
}

const bool registered = RegisterCommand([](CLI::App& parent, std::function<int()>& action) {
    auto args = std::make_shared<PlayArgs>();
    // The window is what the executable does when told nothing else: set before the parse,
    // the action is replaced by whatever a subcommand or another front end's flag sets.
    action = [&parent, args] { return Play(parent, *args); };
    parent.add_option("--window", args->window, "Window size in pixels, WIDTHxHEIGHT")
        ->capture_default_str()
        ->check([](const std::string& text) {
            int w = 0, h = 0;
            return ParseWindowSize(text, w, h)
                       ? std::string()
                       : "expected WIDTHxHEIGHT between 64x64 and 16384x16384, got " + text;
        });
    parent.add_flag("--fullscreen", args->fullscreen, "Fill the screen");
    parent.add_option("--screenshot", args->screenshot,
                      "Render --frames frames of 1/60 s (default 60), save the last one as this "
                      "PNG and exit");
    parent.add_flag("--screenshot-stats", args->screenshotStats,
                    "With --screenshot: print the colours that cover the picture");
    parent
        .add_option("--tuning", args->tuning,
                    "Open the tuning panel at the start on this page, 0-3: display, camera, "
                    "colours, game (in play: hold the top left corner for 10 s and press "
                    "Tuning, or press F9)")
        ->check(CLI::Range(0, 3));
    parent.add_option("--frames", args->frames, "Run exactly this many frames of 1/60 s, exit")
        ->check(WholeNumberFrom(0, MAX_FRAMES));
    parent
        .add_option("--benchmark-frames", args->benchmarkFrames,
                    "Run this many frames as fast as possible, print the frame rate, exit")
        ->check(WholeNumberFrom(0, MAX_FRAMES));
    parent
        .add_option("--show-ad-at", args->showAdAt,
                    "Window: start a rewarded video by itself this many seconds in (to see or "
                    "screenshot the clip); its answer is printed")
        ->check(NumberFrom(0.0, 86400.0));
    parent.add_flag("--ad-consent", args->adConsent,
                    "Window: consent rules apply to the player, so the privacy button opens the "
                    "consent settings instead of the privacy page");
    // The headless runner has no window to size, draw or photograph. The check lives as long
    // as the program and holds the arguments the options write into: the default action that
    // holds them too is replaced when another front end is chosen.
    AddUsageCheck([&parent, args]() -> std::string {
        if (!RootFlagGiven(parent, "--headless")) return "";
        for (const char* name :
             {"--window", "--fullscreen", "--screenshot", "--screenshot-stats", "--frames",
              "--benchmark-frames", "--show-ad-at", "--ad-consent"}) {
            if (RootFlagGiven(parent, name))
                return std::string(name) + " does not go with --headless (it needs the window)";
        }
        return "";
    });
    AddUsageCheck([&parent]() -> std::string {
        if (RootFlagGiven(parent, "--screenshot-stats") && !RootFlagGiven(parent, "--screenshot"))
            return "--screenshot-stats goes with --screenshot";
        return "";
    });
});

#endif

}  // namespace

}  // namespace outpost
