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
#include "data/DataManager.h"
#include "data/SaveBackup.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/StoreLock.h"

namespace outpost {

namespace {

int Fail(int code, const std::string& message) {
    std::cerr << "outpost save: " << message << "\n";
    return code;
}

std::string Quoted(const std::string& key) {
    // Keys come from the file being imported and end up on a terminal.
    return "\"" + Printable(key) + "\"";
}

// Whether `text` can be written into the backup unchanged.
bool IsUtf8(const std::string& text) {
    try {
        (void)Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Opens the store for writing everything anew. A damaged store is moved aside first, so that
// what a fresh store replaces is kept and nothing is deleted.
std::unique_ptr<SqliteStore> OpenForReplacing() {
    const std::string path = SaveDatabasePath();
    try {
        return std::make_unique<SqliteStore>(path);
    } catch (const StoreDamaged& e) {
        std::cerr << "outpost save: " << e.what() << "\n";
    }
    const std::string aside = SqliteStore::MoveAside(path);
    std::cerr << "outpost save: moved the damaged store aside to " << Printable(aside) << "\n";
    return std::make_unique<SqliteStore>(path);
}

int Export(const std::string& file) {
    const std::string path = SaveDatabasePath();
    std::unique_ptr<SqliteStore> store;
    try {
        store = std::make_unique<SqliteStore>(path);
    } catch (const StoreDamaged& e) {
        // A damaged store is what a backup is most needed for: take what can still be read.
        std::cerr << "outpost save: " << e.what() << "\n";
        store = std::make_unique<SqliteStore>(path, SqliteStore::Access::Salvage);
    }
    std::vector<std::string> skipped;
    std::vector<KeyValueStore::Entry> entries = store->Readable(skipped);
    Json out = Json::object();
    for (const auto& e : entries) {
        // The backup must restore each entry exactly; a text that is not UTF-8 cannot be
        // written into JSON unchanged, so it stays out and is named instead.
        if (!IsUtf8(e.key) || (!e.isInt && !IsUtf8(e.text))) {
            skipped.push_back(Quoted(e.key) + " (not UTF-8 text)");
            continue;
        }
        if (e.isInt) {
            out[e.key] = e.intValue;
        } else {
            out[e.key] = e.text;
        }
    }
    for (const std::string& what : skipped)
        std::cerr << "outpost save: skipped " << Printable(what) << "\n";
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
    std::cerr << "outpost save: exported " << out.size() << " entries to " << Printable(file);
    if (!skipped.empty()) std::cerr << "; skipped " << skipped.size() << " (see above)";
    std::cerr << "\n";
    return 0;
}

int Import(const std::string& path, bool allowEmpty) {
    const std::string file = Printable(path);
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(kExitUsage, "cannot read " + file);
    std::stringstream buffer;
    buffer << f.rdbuf();
    std::string problem;
    std::optional<std::vector<KeyValueStore::Entry>> entries =
        ParseBackup(buffer.str(), allowEmpty, problem);
    if (!entries) return Fail(kExitUsage, file + ": " + problem);

    // A running game would write its records back over the imported ones on quit.
    StoreLock lock(SaveDatabasePath());
    OpenForReplacing()->WriteAll(*entries, /*clearFirst=*/true);
    std::cerr << "outpost save: imported " << entries->size() << " entries from " << file << "\n";
    return 0;
}

int Reset(bool all) {
    StoreLock lock(SaveDatabasePath());
    if (all) {
        OpenForReplacing()->WriteAll({}, /*clearFirst=*/true);
        std::cerr << "outpost save: deleted every entry\n";
    } else {
        SqliteStore store(SaveDatabasePath());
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

    struct ImportArgs {
        std::string file;
        bool allowEmpty = false;
    };
    auto importArgs = std::make_shared<ImportArgs>();
    CLI::App* imp = save->add_subcommand(
        "import", "Replace the whole store by an exported file; nothing changes if it is broken");
    imp->add_option("FILE", importArgs->file, "File written by `save export`")->required();
    imp->add_flag("--allow-empty", importArgs->allowEmpty,
                  "Accept a backup with no entries (it empties the store)");
    imp->callback([&action, importArgs] {
        action = [importArgs] {
            return Guarded([&] { return Import(importArgs->file, importArgs->allowEmpty); });
        };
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
