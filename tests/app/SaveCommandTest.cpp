/*
 * Runs the save subcommands export, import and reset against a real SQLite store and checks the
 * exit code, the message and the entries left behind. The fixture fills the store directly through
 * SqliteStore and closes it; the commands then work on the same file from a child process, and
 * Contents opens it anew to see the outcome. Status 2 is expected for bad arguments or a bad
 * backup, status 1 when the store or the output file cannot be used. Refused commands must leave
 * the entries as they were, so tests take a copy of them first and compare with Same.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunBinary.h"
#include "data/AFKTime.h"
#include "data/Data_Progress.h"
#include "data/Data_Settings.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/StoreLock.h"

namespace outpost::testing {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<KeyValueStore::Entry>;

// Compares entry by entry, so the order counts too: both lists have to come from All(), which is
// expected to return equal stores in the same order.
bool Same(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].isInt != b[i].isInt) return false;
        // Looks at the value that the type flag selects and ignores the other member, which says
        // nothing about the entry.
        if (a[i].isInt ? a[i].intValue != b[i].intValue : a[i].text != b[i].text) return false;
    }
    return true;
}

class SaveCommandTest : public ::testing::Test {
protected:
    // Also called in the middle of tests to get a fresh store, so it must work when the directory
    // already exists and has files in it.
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // directories.
        dir = fs::temp_directory_path() /
              ("outpost-save-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Data_Progress progress = Data_Progress::Fresh(100);
        progress.level = 2;
        progress.buildings[3] = 4;
        // 12.5 has an exact binary form, so writing it as text and reading it back cannot change
        // it.
        progress.humanHP[7] = 12.5f;
        Data_Settings settings;
        settings.cohortCustom = 3;
        // Everything a played game leaves, plus a text that needs escaping.
        SqliteStore store(DbPath());
        // Eight entries are written from here on, seven texts and one integer. The reset test
        // relies on that number, so an entry added here changes its counts.
        store.SetString("gs", DumpJson(settings.ToJson()));
        store.SetString("version", "0.1.0");
        store.SetString("sv3", DumpJson(progress.ToJson()));
        store.SetString("internet", R"({"hasInternetConnection":false})");
        store.SetString("cohort_v0.1.0", "AB3_faster_progression");
        store.SetString("at", DumpJson(AFKTime::FromLocal({2026, 1, 2, 3, 4, 5}).ToJson()));
        store.SetInt("rateUs", 1);
        store.SetString("note", "line\n\"quoted\" \xc3\xa9");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string DbPath() const { return (dir / "save.db").string(); }
    // Opens the file again on each call, so the result is what a command left on disk and not
    // something kept in memory.
    Entries Contents() const { return SqliteStore(DbPath()).All(); }
    // `args` goes to the shell as given; file names in it need quotes of their own.
    RunResult Save(const std::string& args) const {
        return RunOutpost("--data-dir '" + dir.string() + "' save " + args);
    }
    std::string File(const char* name) const { return (dir / name).string(); }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path dir;
};

TEST_F(SaveCommandTest, ExportResetImportRestoresTheSameStore) {
    const Entries before = Contents();
    const std::string backup = File("backup.json");

    RunResult exported = Save("export '" + backup + "'");
    ASSERT_EQ(exported.exitCode, 0) << exported.out;
    std::ifstream in(backup);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::optional<Json> json = ParseJson(text);
    ASSERT_TRUE(json && json->is_object()) << text;
    EXPECT_EQ((*json)["rateUs"], 1) << "integer entries are numbers";
    // The progress entry is itself JSON, but the backup carries it as one string, not as a nested
    // object. A reader therefore has to parse twice to reach its members.
    EXPECT_EQ((*json)["sv3"], SqliteStore(DbPath()).GetString("sv3")) << "texts are kept as texts";

    RunResult reset = Save("reset --all");
    ASSERT_EQ(reset.exitCode, 0) << reset.out;
    EXPECT_TRUE(Contents().empty());

    RunResult imported = Save("import '" + backup + "'");
    ASSERT_EQ(imported.exitCode, 0) << imported.out;
    EXPECT_TRUE(Same(Contents(), before));
}

TEST_F(SaveCommandTest, ExportWithoutFileWritesTheSameJsonToStandardOutput) {
    const std::string backup = File("backup.json");
    ASSERT_EQ(Save("export '" + backup + "'").exitCode, 0);
    std::ifstream in(backup);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    // Standard output only: the summary line goes to standard error.
    RunResult r = RunOutpost("--data-dir '" + dir.string() + "' save export 2>/dev/null");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, file);
}

TEST_F(SaveCommandTest, ResetDeletesProgressByDefaultOrEverything) {
    // `gone` lists some keys that must have disappeared; `left` is the number of entries that
    // remain in total.
    struct Case {
        const char* args;
        std::vector<std::string> gone;
        size_t left;
    };
    // Without --all just the progress entry goes, 8 - 1 = 7. With --all three keys are named as
    // samples and the count of 0 covers the others.
    const Case cases[] = {
        {"reset", {"sv3"}, 7},
        {"reset --progress", {"sv3"}, 7},
        {"reset --all", {"sv3", "gs", "rateUs"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Refills the store for each case. Otherwise the first reset would already have removed
        // the progress and the second case would pass without doing anything.
        TearDown();
        SetUp();
        RunResult r = Save(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        SqliteStore store(DbPath());
        for (const auto& key : c.gone)
            EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(store.All().size(), c.left);
    }
}

TEST_F(SaveCommandTest, BrokenImportChangesNothingAndNamesTheEntry) {
    const std::string backup = File("backup.json");
    ASSERT_EQ(Save("export '" + backup + "'").exitCode, 0);
    std::ifstream in(backup);
    // A valid backup to start from. Most cases below change one entry of it, so the refusal can be
    // traced to that entry.
    const Json good = *ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}));

    // Returns the text of the good backup with one entry replaced, or added when the key is new.
    // It works on a copy, so the cases do not affect each other.
    auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = std::move(value);
        return DumpJson(j);
    };
    // Entries such as sv3 hold JSON as text, so they are parsed, changed and dumped again before
    // `with` puts them back as a string.
    Json shortProgress = *ParseJson(good["sv3"].get<std::string>());
    shortProgress["buildings"] = std::vector<int>(150, 0);
    Json missingMember = *ParseJson(good["gs"].get<std::string>());
    missingMember.erase("cam_size");
    Json levelTooHigh = *ParseJson(good["sv3"].get<std::string>());
    levelTooHigh["level"] = 2147483647;
    Json countsNegative = *ParseJson(good["sv3"].get<std::string>());
    // The smallest 32-bit int, written as a subtraction because 2147483648 on its own does not fit
    // into an int.
    countsNegative["buildingResources"][3]["resources"][0] = -2147483647 - 1;
    Json backpackTooWide = *ParseJson(good["gs"].get<std::string>());
    backpackTooWide["custom_backpack_size"] = 1000000;

    struct Case {
        const char* name;
        std::string text;
        std::string named;  // what the message must mention
    };
    // The cases go from wrong structure over wrong types to values out of range, and end with
    // texts that are no usable backup. The deeply nested one has 5000 arrays inside an object, far
    // beyond the limit of 256. The key with the escape character has to be printed as \x1b, so
    // that the message cannot act as a terminal command.
    const Case cases[] = {
        {"progress not JSON", with("sv3", "{\"level\":"), "\"sv3\""},
        {"progress list too short", with("sv3", DumpJson(shortProgress)), "\"sv3\""},
        {"settings member missing", with("gs", DumpJson(missingMember)), "cam_size"},
        {"settings as a number", with("gs", 3), "\"gs\""},
        {"connectivity of the wrong type", with("internet", R"({"hasInternetConnection":1})"),
         "\"internet\""},
        {"time not a date", with("at", R"({"date":[2026,1,2]})"), "\"at\""},
        {"version as a number", with("version", 2), "\"version\""},
        {"cohort label as a number", with("cohort_v0.1.0", 3), "\"cohort_v0.1.0\""},
        {"rating flag as text", with("rateUs", "1"), "\"rateUs\""},
        {"entry of no stored type", with("other", Json::array()), "\"other\""},
        {"progress level out of range", with("sv3", DumpJson(levelTooHigh)),
         "\"sv3\" level: 2147483647 out of range 0..9999"},
        {"delivered count out of range", with("sv3", DumpJson(countsNegative)),
         "buildingResources[3].resources: 1 entries out of range"},
        {"settings value out of range", with("gs", DumpJson(backpackTooWide)),
         "custom_backpack_size"},
        {"progress nested too deep",
         with("sv3", "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}"),
         "nested deeper than 256"},
        {"control characters in a key are escaped", with("\x1b[2J", Json::array()),
         "entry \"\\x1b[2J\""},
        {"no entries at all", "{}", "--allow-empty"},
        {"not an object", "[1,2]", "backup"},
        {"not JSON at all", "garbage", "backup"},
    };
    const Entries before = Contents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("broken.json");
        Write(path, c.text);
        RunResult r = Save("import '" + path + "'");
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        // Compared after each case: entries that were fine must not be written when another one in
        // the same backup is refused.
        EXPECT_TRUE(Same(Contents(), before));
    }
}

TEST_F(SaveCommandTest, AllowEmptyImportsABackupWithoutEntries) {
    // The store still has its eight entries here. That it ends up empty shows that an import
    // replaces the contents instead of merging into them.
    Write(File("empty.json"), "{}");
    RunResult r = Save("import --allow-empty '" + File("empty.json") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(Contents().empty());
}

// Overwrites the first bytes of the page that holds `text`, so SQLite reads it as damaged.
void DamagePageHolding(const std::string& db, const std::string& text) {
    // The inner block closes the reading stream before the same file is opened for writing.
    std::string bytes;
    {
        std::ifstream in(db, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = bytes.find(text);
    // A failed ASSERT leaves just this helper, not the test that called it; the helper returns
    // void because ASSERT requires that.
    ASSERT_NE(at, std::string::npos);
    // Opened for reading and writing together, which keeps the rest of the file; opening it for
    // output alone would empty it.
    std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
    // Integer division rounds down to the start of a page of 4096 bytes, SQLite's default size: a
    // text found at offset 9000 gives 9000 / 4096 = 2 and so a write at 8192.
    f.seekp(static_cast<std::streamoff>(at / 4096 * 4096));
    f.write(std::string(64, '\xff').data(), 64);
}

TEST_F(SaveCommandTest, ADamagedStoreIsMovedAsideByImportOrResetAll) {
    const std::string backup = File("backup.json");
    ASSERT_EQ(Save("export '" + backup + "'").exitCode, 0);
    // Taken while the store can still be read; after the damage there would be nothing to compare
    // the import with.
    const Entries before = Contents();
    for (const char* args : {"import", "reset --all"}) {
        SCOPED_TRACE(args);
        for (const auto& f : fs::directory_iterator(dir)) {
            if (f.path().filename().string().rfind("save.db.damaged-", 0) == 0)
                fs::remove(f.path());
        }
        DamagePageHolding(DbPath(), "AB3_faster_progression");
        // The damaged bytes are kept to prove later that the file was moved and not rewritten.
        std::ifstream in(DbPath(), std::ios::binary);
        const std::string damaged((std::istreambuf_iterator<char>(in)), {});

        // The game itself says what is wrong and what to do, and leaves the file alone.
        RunResult game = RunOutpost("--data-dir '" + dir.string() + "' --headless --seconds 0");
        EXPECT_EQ(game.exitCode, 1) << game.out;
        EXPECT_NE(game.out.find(DbPath() + "' is damaged"), std::string::npos) << game.out;
        EXPECT_NE(game.out.find("outpost save import FILE"), std::string::npos) << game.out;
        EXPECT_NE(game.out.find("outpost save reset --all"), std::string::npos) << game.out;

        const bool import = std::string(args) == "import";
        RunResult r = Save(import ? "import '" + backup + "'" : std::string(args));
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("moved the damaged store aside to " + DbPath() + ".damaged-"),
                  std::string::npos)
            << r.out;
        std::vector<fs::path> aside;
        for (const auto& f : fs::directory_iterator(dir)) {
            const std::string name = f.path().filename().string();
            // SQLite can keep files with these endings beside a database. They would share the
            // prefix of the moved store, so they are left out of the count.
            const bool journal = name.ends_with("-wal") || name.ends_with("-shm");
            // rfind with position 0 can match at the start of the name alone, which makes it a
            // test for the prefix.
            if (name.rfind("save.db.damaged-", 0) == 0 && !journal) aside.push_back(f.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream kept(aside[0], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), damaged);
        if (import) {
            EXPECT_TRUE(Same(Contents(), before));
        } else {
            EXPECT_TRUE(Contents().empty());
        }
        // Gives the next round an undamaged store. It also wipes backup.json with the rest of the
        // directory, so `import` has to come before `reset --all`, which needs no backup.
        SetUp();
    }
}

TEST_F(SaveCommandTest, ExportTakesWhatIsReadableAndNamesTheRest) {
    {
        SqliteStore store(DbPath());
        // The bytes FF and FE do not occur in UTF-8, so this text cannot be put into a JSON
        // string.
        store.SetString("sv3.bad", "{\"level\":\xff\xfe}");
    }
    RunResult r = Save("export '" + File("backup.json") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("skipped \"sv3.bad\" (not UTF-8 text)"), std::string::npos) << r.out;
    std::ifstream in(File("backup.json"));
    std::optional<Json> backup = ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(backup);
    // Exactly one entry is missing from the backup, the unreadable one.
    EXPECT_EQ(backup->size(), Contents().size() - 1);
    EXPECT_TRUE(backup->contains("sv3"));

    // A damaged page costs only the entries on it.
    DamagePageHolding(DbPath(), "AB3_faster_progression");
    r = Save("export '" + File("rescued.json") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("is damaged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped"), std::string::npos) << r.out;
    std::ifstream rescued(File("rescued.json"));
    // Checks just that the rescued file is valid JSON. Which entries survive depends on how SQLite
    // spread them over its pages.
    EXPECT_TRUE(ParseJson(std::string((std::istreambuf_iterator<char>(rescued)), {})));
}

TEST_F(SaveCommandTest, UsageErrors) {
    const char* cases[] = {
        "",                          // no action
        "import",                    // no file
        "reset --all --progress",    // both
        "export a b",                // too many
        "import /no/such/file.json"  // unreadable input
    };
    const Entries before = Contents();
    // None of these may touch the store, although `reset --all --progress` names two actions that
    // would each be valid alone.
    for (const char* args : cases) {
        RunResult r = Save(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << args;
    }
    EXPECT_TRUE(Same(Contents(), before));
}

TEST_F(SaveCommandTest, UnwritableExportFileIsAFailure) {
    // The arguments are in order and the writing fails, hence status 1 and not the 2 of a usage
    // error.
    RunResult r = Save("export '" + (dir / "no-such-dir" / "backup.json").string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("backup.json"), std::string::npos) << r.out;
}

// This test process plays the running game: while it holds the store, nothing else may write
// to it, or the game's save on quit would bring back what was wiped.
TEST_F(SaveCommandTest, AStoreInUseIsRefusedNamingItsUserAndKeptAsItWas) {
    // Together with --allow-empty this is an acceptable backup, so the lock is the one reason left
    // for refusing the import.
    Write(File("backup.json"), "{}");
    const Entries before = Contents();
    const std::string holder = "in use by pid " + std::to_string(::getpid());
    {
        // Held until the end of the inner block. The reset after the block succeeds because the
        // lock has been given up by then.
        StoreLock lock(DbPath());
        const std::string cases[] = {
            "save reset",
            "save reset --all",
            "save import --allow-empty '" + File("backup.json") + "'",
            "--headless --seconds 0",
        };
        for (const std::string& args : cases) {
            RunResult r = RunOutpost("--data-dir '" + dir.string() + "' " + args);
            EXPECT_EQ(r.exitCode, 1) << args << "\n" << r.out;
            EXPECT_NE(r.out.find(holder), std::string::npos) << args << "\n" << r.out;
            EXPECT_NE(r.out.find("outpost_tests"), std::string::npos) << args << "\n" << r.out;
        }
        // Also shows that the process holding the lock can open the store itself.
        EXPECT_TRUE(Same(Contents(), before));
        // Reading it is harmless.
        EXPECT_EQ(Save("export").exitCode, 0);
    }
    // The first of the refused commands again, now with nobody holding the store.
    RunResult r = Save("reset");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_FALSE(SqliteStore(DbPath()).HasKey("sv3"));
}

}  // namespace
}  // namespace outpost::testing
