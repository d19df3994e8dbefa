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

bool Same(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].isInt != b[i].isInt) return false;
        if (a[i].isInt ? a[i].intValue != b[i].intValue : a[i].text != b[i].text) return false;
    }
    return true;
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("outpost-save-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Data_Progress progress = Data_Progress::Fresh(100);
        progress.level = 2;
        progress.buildings[3] = 4;
        progress.humanHP[7] = 12.5f;
        Data_Settings settings;
        settings.cohortCustom = 3;
        // Everything a played game leaves, plus a text that needs escaping.
        SqliteStore store(DbPath());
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
    Entries Contents() const { return SqliteStore(DbPath()).All(); }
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
    struct Case {
        const char* args;
        std::vector<std::string> gone;
        size_t left;
    };
    const Case cases[] = {
        {"reset", {"sv3"}, 7},
        {"reset --progress", {"sv3"}, 7},
        {"reset --all", {"sv3", "gs", "rateUs"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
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
    const Json good = *ParseJson(std::string((std::istreambuf_iterator<char>(in)), {}));

    auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = std::move(value);
        return DumpJson(j);
    };
    Json shortProgress = *ParseJson(good["sv3"].get<std::string>());
    shortProgress["buildings"] = std::vector<int>(150, 0);
    Json missingMember = *ParseJson(good["gs"].get<std::string>());
    missingMember.erase("cam_size");

    struct Case {
        const char* name;
        std::string text;
        std::string named;  // what the message must mention
    };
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
        EXPECT_TRUE(Same(Contents(), before));
    }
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
    for (const char* args : cases) {
        RunResult r = Save(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << args;
    }
    EXPECT_TRUE(Same(Contents(), before));
}

TEST_F(SaveCommandTest, UnwritableExportFileIsAFailure) {
    RunResult r = Save("export '" + (dir / "no-such-dir" / "backup.json").string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("backup.json"), std::string::npos) << r.out;
}

// This test process plays the running game: while it holds the store, nothing else may write
// to it, or the game's save on quit would bring back what was wiped.
TEST_F(SaveCommandTest, AStoreInUseIsRefusedNamingItsUserAndKeptAsItWas) {
    Write(File("backup.json"), "{}");
    const Entries before = Contents();
    const std::string holder = "in use by pid " + std::to_string(::getpid());
    {
        StoreLock lock(DbPath());
        const std::string cases[] = {
            "save reset",
            "save reset --all",
            "save import '" + File("backup.json") + "'",
            "--headless --seconds 0",
        };
        for (const std::string& args : cases) {
            RunResult r = RunOutpost("--data-dir '" + dir.string() + "' " + args);
            EXPECT_EQ(r.exitCode, 1) << args << "\n" << r.out;
            EXPECT_NE(r.out.find(holder), std::string::npos) << args << "\n" << r.out;
            EXPECT_NE(r.out.find("outpost_tests"), std::string::npos) << args << "\n" << r.out;
        }
        EXPECT_TRUE(Same(Contents(), before));
        // Reading it is harmless.
        EXPECT_EQ(Save("export").exitCode, 0);
    }
    RunResult r = Save("reset");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_FALSE(SqliteStore(DbPath()).HasKey("sv3"));
}

}  // namespace
}  // namespace outpost::testing
