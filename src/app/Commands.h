#pragma once

// The executable's subcommands. Each command file registers itself at start-up (a static
// registration in its own .cpp), so adding a command touches no other file.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace outpost {

// Options shared by every command.
struct AppOptions {
    std::string dataDir;  // --data-dir; empty = the user's data directory
};
AppOptions& Options();

// Path of the save database inside the data directory.
std::string SaveDatabasePath();

// Adds a subcommand to `parent`. The setup stores in `action` what the command runs after a
// successful parse; its return value is the exit code. The actions without a subcommand (the
// window, the headless runner) add options to the root app itself and set `action` only when
// no subcommand was given (`parent.get_subcommands().empty()`).
using CommandSetup = std::function<void(CLI::App& parent, std::function<int()>& action)>;
bool RegisterCommand(CommandSetup setup);

// Exit code for bad arguments or bad input files.
constexpr int kExitUsage = 2;

}  // namespace outpost
