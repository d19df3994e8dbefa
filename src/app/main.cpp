#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/Commands.h"
#include "platform/KeyValueStore.h"

namespace outpost {

AppOptions& Options() {
    static AppOptions options;
    return options;
}

std::string SaveDatabasePath() {
    return (std::filesystem::path(DataDirectory(Options().dataDir)) / "save.db").string();
}

static std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> setups;
    return setups;
}

bool RegisterCommand(CommandSetup setup) {
    Registry().push_back(std::move(setup));
    return true;
}

}  // namespace outpost

int main(int argc, char** argv) {
    using namespace outpost;
    CLI::App app{"Outpost: steer the astronaut, build the base, launch the rocket."};
    app.set_version_flag("--version", std::string("outpost ") + OUTPOST_VERSION);
    app.add_option("--data-dir", Options().dataDir,
                   "Directory of the save store and the events file "
                   "(default: $XDG_DATA_HOME/outpost)");
    app.require_subcommand(0, 1);

    std::function<int()> action;
    for (auto& setup : Registry())
        setup(app, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        // CLI11 answers --help and --version with 0; every real parse error is a usage error.
        return code == 0 ? 0 : kExitUsage;
    }
    if (!action) {
        std::cerr << "outpost: nothing to run in this build (no window support); see --help\n";
        return kExitUsage;
    }
    try {
        return action();
    } catch (const std::exception& e) {
        std::cerr << "outpost: " << e.what() << "\n";
        return 1;
    }
}
