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

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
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
    session.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    session.seed = options.seed;
    session.ads = options.ads;
    session.simulatedClock = true;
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

    const std::string assetsDir = session.assetsDir;
    game->Start([&, assetsDir](Scene& scene) {
        BuildReport report = BuildLevel(scene, assetsDir);
        PrintReport(report, err);
        if (firstLoad) built = report.Built();
        firstLoad = false;
    });
    if (!built) {
        err << "outpost: the level could not be built; nothing was run or saved\n";
        return kExitBadInput;
    }
    if (ScriptedInput* input = game->Scripted()) input->SetScript(std::move(touches));

    const long long frames = std::llround(options.seconds / HEADLESS_FRAME);
    for (long long i = 0; i < frames; ++i)
        game->Frame(HEADLESS_FRAME);
    game->Quit();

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
