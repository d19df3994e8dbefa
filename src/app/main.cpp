/*
 * Turns the command line into one action and runs it. The entry point builds the root CLI11 app,
 * lets the registered setups add their options and subcommands, parses, runs the usage checks and
 * then calls whichever action was set last. Setups and checks are kept in function-local statics:
 * RegisterCommand fills the first before main starts, AddUsageCheck the second while the setups
 * run. A refused command line returns kExitUsage, and an exception that leaves the action returns
 * 1.
 */
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/KeyValueStore.h"

namespace outpost {

AppOptions& Options() {
    static AppOptions options;
    return options;
}

// The path is worked out anew on each call from the parsed options, so a call made before the
// parse would miss --data-dir.
std::string SaveDatabasePath() {
    return (std::filesystem::path(DataDirectory(Options().dataDir)) / "save.db").string();
}

// Other files register while their own globals are initialized, in no fixed order between files. A
// static inside the function is built on first use, so it exists whichever file comes first.
static std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> setups;
    return setups;
}

// The result lets a namespace-level constant be initialized by the call, which is what runs it
// before main.
bool RegisterCommand(CommandSetup setup) {
    Registry().push_back(std::move(setup));
    return true;
}

static std::vector<std::function<std::string()>>& Checks() {
    static std::vector<std::function<std::string()>> checks;
    return checks;
}

void AddUsageCheck(std::function<std::string()> check) {
    Checks().push_back(std::move(check));
}

bool Given(CLI::App& root, const std::string& name) {
    try {
        return root.get_option(name)->count() > 0;
    } catch (const CLI::OptionNotFound&) {
        return false;
    }
}

namespace {

// from_chars stops at the first character that does not fit, so the text counts only if the stop
// is its end: "12" gives 12, while "12x", "+12", " 12" and an overflowing number give nullopt.
template <typename T>
std::optional<T> ReadWhole(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string Bounds(double min, double max) {
    std::ostringstream s;
    s << "from " << min << " to " << max;
    return s.str();
}

}  // namespace

CLI::Validator NumberFrom(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            auto [stop, ec] = std::from_chars(text.data(), end, value);
            // from_chars also reads "inf" and "nan". NaN would slip through the range test below,
            // since both of its comparisons are false for it.
            if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(value))
                return "expected a number, got \"" + text + "\"";
            if (value < min || value > max) return "must be " + Bounds(min, max) + ", got " + text;
            return "";
        },
        "NUMBER");
}

CLI::Validator WholeNumberFrom(long long min, long long max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            std::optional<long long> value = ReadWhole<long long>(text);
            if (!value) return "expected a whole number, got \"" + text + "\"";
            if (*value < min || *value > max)
                return "must be from " + std::to_string(min) + " to " + std::to_string(max) +
                       ", got " + text;
            return "";
        },
        "INT");
}

CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return ReadWhole<uint64_t>(text)
                       ? ""
                       : "expected a whole number from 0 to 18446744073709551615, got \"" + text +
                             "\"";
        },
        "UINT");
}

// The runs without a subcommand own the root options; a subcommand given with one of them
// would silently drop it.
static std::string CheckRootOptionsWithSubcommand(CLI::App& app) {
    if (app.get_subcommands().empty()) return "";
    const std::string command = app.get_subcommands().front()->get_name();
    for (const CLI::Option* option : app.get_options()) {
        // An option outside the global group that was given is refused by name; the first one
        // found ends the search.
        if (option->count() == 0 || option->get_group() == GLOBAL_GROUP) continue;
        return option->get_name() + " does not go with a subcommand (`" + command +
               "`); global options such as --data-dir do";
    }
    return "";
}

}  // namespace outpost

int main(int argc, char** argv) {
    using namespace outpost;
    CLI::App app{"Outpost: steer the astronaut, build the base, launch the rocket."};
    app.set_version_flag("--version", std::string("outpost ") + OUTPOST_VERSION);
    app.add_option("--data-dir", Options().dataDir,
                   "Directory of the save store and the events file "
                   "(default: $XDG_DATA_HOME/outpost); before or after a subcommand")
        ->group(GLOBAL_GROUP);
    app.require_subcommand(0, 1);
    // Subcommands made from here on hand the options they do not know to the root, so the
    // global options may come after them too.
    app.fallthrough();

    // Setups and their parse callbacks hold this variable by reference. A setup may put a default
    // here, and a callback run by the parse replaces it.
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
    std::string refused = CheckRootOptionsWithSubcommand(app);
    // The first refusal wins: once there is a message, the remaining checks are not run.
    for (const auto& check : Checks()) {
        if (!refused.empty()) break;
        refused = check();
    }
    if (!refused.empty()) {
        std::cerr << "outpost: " << refused << "\n";
        return kExitUsage;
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
