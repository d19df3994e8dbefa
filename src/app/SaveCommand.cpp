// `outpost save export|import|reset`: back up, restore or wipe the save store.
//
// The backup is one JSON object, key -> stored entry: text entries as JSON strings holding the
// stored text unchanged, integer entries as JSON numbers. Exporting and importing it restores
// the store exactly.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "data/AFKTime.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "data/Data_Settings.h"
#include "data/GameSettings.h"
#include "data/RecordIo.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/StoreLock.h"

namespace outpost {

namespace {

// Written by the ad session controller once the rating step has run.
constexpr const char* RATE_US_KEY = "rateUs";

int Fail(int code, const std::string& message) {
    std::cerr << "outpost save: " << message << "\n";
    return code;
}

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// Checks a record the game reads: it must parse into its record type with every member
// present and of the right shape. Returns the problem, or "" when it is sound.
template <typename Read>
std::string CheckRecord(const KeyValueStore::Entry& e, Read read) {
    if (e.isInt) return "must be the text of a JSON record, not a number";
    std::optional<Json> json = ParseJson(e.text);
    if (!json) return "is not valid JSON";
    if (!json->is_object()) return "is not a JSON object";
    RecordCheck check;
    read(*json, check);
    return check.Complete() ? std::string() : check.Summary();
}

std::string CheckEntry(const KeyValueStore::Entry& e) {
    const std::string& key = e.key;
    if (key == GameSettings::SETTINGS_KEY) return CheckRecord(e, Data_Settings::FromJson);
    if (key == DataManager::progresss_string) {
        return CheckRecord(e, [](const Json& j, RecordCheck& c) {
            return Data_Progress::FromJson(j, GameSettings::DEFAULT_HP_MAX, c);
        });
    }
    if (key == DataManager::INTERNET_KEY) return CheckRecord(e, Data_Internet::FromJson);
    if (key == AfkController::AT_KEY) return CheckRecord(e, AFKTime::FromJson);
    const bool textKey =
        key == GameSettings::VERSION_KEY || key.rfind(CohortManager::COHORT_KEY_PREFIX, 0) == 0;
    if (textKey && e.isInt) return "must be text, not a number";
    if (key == RATE_US_KEY && !e.isInt) return "must be an integer";
    return "";
}

int Export(const std::string& file) {
    SqliteStore store(SaveDatabasePath());
    Json out = Json::object();
    for (const auto& e : store.All()) {
        if (e.isInt) {
            out[e.key] = e.intValue;
        } else {
            out[e.key] = e.text;
        }
    }
    std::string text;
    try {
        // Strict: a text that is not UTF-8 cannot be written without changing it.
        text = out.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return Fail(1, std::string("cannot export: an entry is not UTF-8 text (") + e.what() + ")");
    }
    if (file.empty() || file == "-") {
        std::cout << text << std::flush;
        return std::cout ? 0 : Fail(1, "cannot write to standard output");
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) return Fail(1, "cannot write " + file);
    std::cerr << "outpost save: exported " << out.size() << " entries to " << file << "\n";
    return 0;
}

int Import(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return Fail(kExitUsage, "cannot read " + file);
    std::stringstream buffer;
    buffer << f.rdbuf();
    std::optional<Json> json = ParseJson(buffer.str());
    if (!json || !json->is_object()) {
        return Fail(kExitUsage, file + ": not a save backup (expected one JSON object of entries)");
    }

    // Everything is checked before anything is written, so a bad file leaves the store as it
    // was.
    std::vector<KeyValueStore::Entry> entries;
    for (auto it = json->begin(); it != json->end(); ++it) {
        KeyValueStore::Entry e;
        e.key = it.key();
        if (e.key.empty()) return Fail(kExitUsage, file + ": an entry has an empty key");
        const Json& v = it.value();
        if (v.is_string()) {
            e.text = v.get<std::string>();
        } else if (v.is_number_integer() && !v.is_number_unsigned()) {
            e.isInt = true;
            e.intValue = v.get<int64_t>();
        } else if (v.is_number_unsigned() &&
                   v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
            e.isInt = true;
            e.intValue = static_cast<int64_t>(v.get<uint64_t>());
        } else {
            return Fail(kExitUsage,
                        file + ": entry " + Quoted(e.key) + " must be a text or an integer");
        }
        if (std::string problem = CheckEntry(e); !problem.empty())
            return Fail(kExitUsage, file + ": entry " + Quoted(e.key) + " " + problem);
        entries.push_back(std::move(e));
    }

    // A running game would write its records back over the imported ones on quit.
    StoreLock lock(SaveDatabasePath());
    SqliteStore store(SaveDatabasePath());
    store.WriteAll(entries, /*clearFirst=*/true);
    std::cerr << "outpost save: imported " << entries.size() << " entries from " << file << "\n";
    return 0;
}

int Reset(bool all) {
    StoreLock lock(SaveDatabasePath());
    SqliteStore store(SaveDatabasePath());
    if (all) {
        store.WriteAll({}, /*clearFirst=*/true);
        std::cerr << "outpost save: deleted every entry\n";
    } else {
        store.DeleteKey(DataManager::progresss_string);
        std::cerr << "outpost save: deleted the progress record\n";
    }
    return 0;
}

int Guarded(const std::function<int()>& run) {
    try {
        return run();
    } catch (const StoreError& e) {
        return Fail(1, e.what());
    }
}

const bool registered = RegisterCommand([](CLI::App& parent, std::function<int()>& action) {
    CLI::App* save = parent.add_subcommand("save", "Back up, restore or wipe the save store");
    save->require_subcommand(1);

    auto exportFile = std::make_shared<std::string>();
    CLI::App* exp = save->add_subcommand(
        "export", "Write the whole store as one JSON object (key -> stored entry)");
    exp->add_option("FILE", *exportFile, "File to write (default: standard output)");
    exp->callback([&action, exportFile] {
        action = [exportFile] { return Guarded([&] { return Export(*exportFile); }); };
    });

    auto importFile = std::make_shared<std::string>();
    CLI::App* imp = save->add_subcommand(
        "import", "Replace the whole store by an exported file; nothing changes if it is broken");
    imp->add_option("FILE", *importFile, "File written by `save export`")->required();
    imp->callback([&action, importFile] {
        action = [importFile] { return Guarded([&] { return Import(*importFile); }); };
    });

    // The flags live as long as the command line can write them: the callback holds them.
    struct ResetFlags {
        bool progress = false;
        bool all = false;
    };
    auto flags = std::make_shared<ResetFlags>();
    CLI::App* reset = save->add_subcommand("reset", "Delete the progress (default) or everything");
    CLI::Option* progress =
        reset->add_flag("--progress", flags->progress, "Delete only the progress record (default)");
    reset->add_flag("--all", flags->all, "Delete every entry, settings included")
        ->excludes(progress);
    reset->callback([&action, flags] {
        action = [flags] { return Guarded([&] { return Reset(flags->all); }); };
    });
});

}  // namespace

}  // namespace outpost
