#pragma once

// The headless run: the real level and the real save store, no window. It plays a number of
// seconds of game at a fixed 1/60 s frame step with a seeded random source, touching the
// screen as a touch script says, then quits as the player closing the game would, so the game
// saves. The same seed and the same touches play out the same.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "session/GameSession.h"

namespace outpost {

struct HeadlessOptions {
    double seconds = 10;
    // Touch script (see TouchScript.h); empty: no touches.
    std::string inputFile;
    uint64_t seed = 1;
    std::string assetsDir;
    // Directory of the save store and the events file; empty: the user's data directory.
    std::string dataDir;
    // How the simulated ad platform answers.
    AdOptions ads;
};

// Runs the game and prints one summary line on `out`; problems go to `err`. Returns the exit
// code: 0, 2 for a bad touch script or level content (checked before anything is saved), 1
// when the save store cannot be used.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

// A started session of the real level for a run without a window. The flags the scene builder
// writes at every load live beside the session, declared first, so they outlive it.
struct HeadlessSession {
    // The first load decides whether the run goes on; later loads (a new planet) only report.
    bool firstLoad = true;
    bool built = false;
    std::unique_ptr<GameSession> game;
};

// Opens the store and builds the level on the simulated clock, the level's report on `err`.
// Null when the run cannot go on, with the reason on `err` and `exitCode` set: 1 when the save
// store cannot be used, 2 when the level cannot be built (nothing was run or saved).
std::unique_ptr<HeadlessSession> StartHeadlessSession(SessionOptions options, std::ostream& err,
                                                      int& exitCode);

// The fixed frame step.
inline constexpr float HEADLESS_FRAME = 1.0f / 60;
// Longest run accepted, in seconds of game time (a week).
inline constexpr double HEADLESS_MAX_SECONDS = 7 * 24 * 3600.0;

}  // namespace outpost
