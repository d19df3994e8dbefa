#pragma once

// The autopilot run: the real level and the real save store, no window, the autopilot at the
// touch screen. It plays on from the saved progress at a fixed 1/60 s frame step, as fast as
// the machine allows, until a number of further planets are done (a planet is done when the
// level loads again with a higher planet number), printing one line per planet and a
// summary; then it quits as a player closing the game would, so the game saves.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "session/GameSession.h"

namespace outpost {

struct AutopilotOptions {
    // Planets to finish.
    int planets = 1;
    // The cohort label the simulated publishing platform hands out.
    std::string cohortLabel = "CONTROL";
    uint64_t seed = 1;
    // Give up when this many minutes of game time bring no progress.
    double maxGameMinutes = 60;
    // > 0: stop after this many minutes of game time, wherever the game is, and sum up.
    double stopAfterGameMinutes = 0;
    // Asked once a frame; true ends the run as a player closing the game would (Ctrl-C).
    std::function<bool()> stopRequested;
    std::string assetsDir;
    // Directory of the save store and the events file; empty: the user's data directory.
    std::string dataDir;
    // How the simulated ad platform answers.
    AdOptions ads;
    // The autopilot steps on the depot's switch whenever it offers a video.
    bool watchVideos = false;
};

// Exit codes beyond 0: 1 the save store cannot be used, 2 bad options or level content
// (checked before anything is saved), 3 the game stopped getting anywhere, 130 stopped by
// `stopRequested` (the shell's code for Ctrl-C). Every line is flushed as it is written, so a
// pipe sees each planet when it is done.
inline constexpr int AUTOPILOT_EXIT_STUCK = 3;
inline constexpr int AUTOPILOT_EXIT_INTERRUPTED = 130;
inline constexpr int AUTOPILOT_MAX_PLANETS = 1000;
inline constexpr double AUTOPILOT_MAX_MINUTES = 7 * 24 * 60.0;

int RunAutopilot(const AutopilotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace outpost
