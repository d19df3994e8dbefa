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
// successful parse; its return value is the exit code. The actions without a subcommand add
// options to the root app itself: the window sets `action` before the parse, as what runs
// when nothing else is chosen, and the headless runner's flag replaces it. A subcommand given
// with a root option is refused before any action runs (see GLOBAL_GROUP).
using CommandSetup = std::function<void(CLI::App& parent, std::function<int()>& action)>;
bool RegisterCommand(CommandSetup setup);

// A check of the whole command line, run after a successful parse and before any action: it
// returns why the options given do not go together, or "" when they do. A refused command
// line is a usage error (exit code 2) and runs nothing. Call from a CommandSetup.
void AddUsageCheck(std::function<std::string()> check);

// Options every command accepts, before or after its subcommand (--data-dir). Every other root
// option belongs to the runs without a subcommand and is refused with one.
inline constexpr const char* GLOBAL_GROUP = "Global options";

// Whether the root option `name` exists in this build and was given.
bool Given(CLI::App& root, const std::string& name);

// Checks that read the text as the number it must be, so "abc" is reported as not a number
// (rather than as out of range) and "-3" for a count is refused rather than wrapped around.
// A number from `min` to `max`.
CLI::Validator NumberFrom(double min, double max);
// A whole number from `min` to `max`, digits only (an optional leading minus when min < 0).
CLI::Validator WholeNumberFrom(long long min, long long max);
// Any whole number a 64-bit seed holds, digits only.
CLI::Validator SeedNumber();

// Exit code for bad arguments or bad input files.
constexpr int kExitUsage = 2;

}  // namespace outpost
