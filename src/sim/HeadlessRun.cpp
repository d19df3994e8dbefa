/*
 * Starts a windowless session of the level and, for a plain headless run, plays a fixed number of
 * frames with scripted touches. StartHeadlessSession turns a store failure or a failed first build
 * into a null result and an exit code. RunHeadless checks its input before calling it, then steps
 * the frames, quits so the game saves, and prints the summary.
 */
#include "sim/HeadlessRun.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "data/DataManager.h"
#include "data/PriceManager.h"
#include "platform/KeyValueStore.h"
#include "scene/LevelBuilder.h"
#include "session/GameSession.h"
#include "sim/TouchScript.h"

namespace outpost {

namespace {

constexpr int kExitBadInput = 2;

}  // namespace

std::unique_ptr<HeadlessSession> StartHeadlessSession(SessionOptions options, std::ostream& err,
                                                      int& exitCode) {
    if (options.assetsDir.empty()) options.assetsDir = DefaultAssetsDir();
    options.simulatedClock = true;
    auto run = std::make_unique<HeadlessSession>();
    try {
        run->game = std::make_unique<GameSession>(options);
    } catch (const StoreError& e) {
        err << "outpost: the save store cannot be used: " << e.what() << "\n";
        exitCode = 1;
        return nullptr;
    }
    HeadlessSession* flags = run.get();
    // The builder runs again at later loads, when the `options` parameter is gone, so it holds its
    // own copy. It also keeps a reference to `err`, which must therefore outlive the session.
    const std::string assetsDir = options.assetsDir;
    run->game->Start([flags, assetsDir, &err](Scene& scene) {
        BuildReport report = BuildLevel(scene, assetsDir);
        PrintReport(report, err);
        if (flags->firstLoad) flags->built = report.Built();
        flags->firstLoad = false;
    });
    // Start has already run the builder once, so the flag is settled here. Returning without Quit
    // is what keeps the failed start from saving.
    if (!run->built) {
        err << "outpost: the level could not be built; nothing was run or saved\n";
        exitCode = kExitBadInput;
        return nullptr;
    }
    return run;
}

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    // NaN is refused as well. 0 is accepted: no frame runs, but the game is still started and
    // quit.
    if (!(options.seconds >= 0) || options.seconds > HEADLESS_MAX_SECONDS) {
        err << "outpost: --seconds must be from 0 to " << HEADLESS_MAX_SECONDS << "\n";
        return kExitBadInput;
    }
    // Everything given from outside is checked before the save store is opened, so a bad file
    // never costs the player a saved record.
    std::vector<ScriptedInput::Event> touches;
    if (!options.inputFile.empty()) {
        std::string error;
        auto script = LoadTouchScript(options.inputFile, TouchScreen{}, error);
        if (!script) {
            err << "outpost: " << error << "\n";
            return kExitBadInput;
        }
        touches = std::move(*script);
    }

    SessionOptions session;
    session.dataDir = options.dataDir;
    session.assetsDir = options.assetsDir;
    session.seed = options.seed;
    session.ads = options.ads;
    int exitCode = 0;
    std::unique_ptr<HeadlessSession> run = StartHeadlessSession(session, err, exitCode);
    if (!run) return exitCode;
    GameSession* game = run->game.get();
    if (ScriptedInput* input = game->Scripted()) input->SetScript(std::move(touches));

    // Rounded, because the float step lies slightly above 1/60: 10 s divided by it is just under
    // 600, and truncating would drop a frame.
    const long long frames = std::llround(options.seconds / HEADLESS_FRAME);
    for (long long i = 0; i < frames; ++i)
        game->Frame(HEADLESS_FRAME);
    game->Quit();

    // Assembled in its own stream so the fixed two-decimal format does not stay behind on `out`.
    std::ostringstream line;
    line << "headless: ";
    if (DataManager* progress = DataManager::instance.Get()) {
        line << "planet " << progress->data.level + 1;
        if (PriceManager* prices = PriceManager::instance.Get())
            line << " (" << prices->GetLevelName() << ")";
    } else {
        line << "no planet";
    }
    line << ", " << std::fixed << std::setprecision(2) << game->GetScene().GetTime().time
         << " s of game time, " << frames << " frames";
    out << line.str() << "\n";
    return 0;
}

}  // namespace outpost
