#include "sim/HeadlessRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/RunBinary.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "scene/SceneAssets.h"

using namespace outpost;
using namespace outpost::testing;

namespace {

// A drag from the middle of the screen toward the start pile (up and to the right), once the
// opening walk is over and the pile has landed, then the touch goes up.
const char* const DRAG_TO_PILE =
    "2.0  down 640 360\n"
    "2.05 held 702 473\n"
    "2.4  up   702 473\n";

class HeadlessRunTest : public ::testing::Test {
protected:
    int Run(double seconds, const std::string& input = "", uint64_t seed = 1) {
        HeadlessOptions options;
        options.seconds = seconds;
        options.inputFile = input;
        options.seed = seed;
        options.dataDir = data.Dir();
        out.str("");
        err.str("");
        return RunHeadless(options, out, err);
    }
    std::vector<KeyValueStore::Entry> Saved() const {
        SqliteStore store(data.Path("save.db"));
        return store.All();
    }
    std::optional<Json> Record(const std::string& key) const {
        SqliteStore store(data.Path("save.db"));
        if (!store.HasKey(key)) return std::nullopt;
        return ParseJson(store.GetString(key));
    }

    TempAssets data;
    std::ostringstream out, err;
};

TEST_F(HeadlessRunTest, PlaysTheRealLevelThenSavesAndSumsUp) {
    ASSERT_EQ(Run(3), 0) << err.str();
    EXPECT_EQ(out.str(), "headless: planet 1 (Cindervale), 3.00 s of game time, 180 frames\n");
    std::optional<Json> progress = Record("sv3");
    ASSERT_TRUE(progress);
    EXPECT_EQ((*progress)["level"], 0);
    EXPECT_TRUE(Record("gs"));
    EXPECT_TRUE(Record("at")) << "the quit stores when the player left";
    std::ifstream events(data.Path("events.jsonl"));
    std::stringstream text;
    text << events.rdbuf();
    EXPECT_NE(text.str().find("\"Level 1\""), std::string::npos) << text.str();
}

TEST_F(HeadlessRunTest, TouchesSteerTheAvatarOverTheStartPile) {
    ASSERT_EQ(Run(4), 0) << err.str();
    EXPECT_EQ((*Record("sv3"))["resources"][0], 0) << "nobody touched the screen";

    data.Write("drag.txt", DRAG_TO_PILE);
    ASSERT_EQ(Run(4, data.Path("drag.txt")), 0) << err.str();
    EXPECT_GT((*Record("sv3"))["resources"][0].get<int>(), 0) << "carrying oil from the pile";
}

TEST_F(HeadlessRunTest, TheSameSeedAndTouchesSaveTheSameRecord) {
    data.Write("drag.txt", DRAG_TO_PILE);
    TempAssets other;
    ASSERT_EQ(Run(5, data.Path("drag.txt"), 42), 0) << err.str();
    const std::string first = SqliteStore(data.Path("save.db")).GetString("sv3");

    HeadlessOptions options;
    options.seconds = 5;
    options.inputFile = data.Path("drag.txt");
    options.seed = 42;
    options.dataDir = other.Dir();
    std::ostringstream o, e;
    ASSERT_EQ(RunHeadless(options, o, e), 0) << e.str();
    EXPECT_EQ(SqliteStore(other.Path("save.db")).GetString("sv3"), first);
}

TEST_F(HeadlessRunTest, ABadTouchScriptStopsBeforeAnythingIsSaved) {
    ASSERT_EQ(Run(1), 0);
    const auto before = Saved();
    data.Write("bad.txt", "1 down 640 360\n2 wave 640 360\n");
    EXPECT_EQ(Run(5, data.Path("bad.txt")), 2);
    EXPECT_NE(err.str().find("bad.txt: line 2: unknown phase \"wave\""), std::string::npos)
        << err.str();
    EXPECT_TRUE(out.str().empty());
    const auto after = Saved();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].text, before[i].text) << after[i].key;
    }

    EXPECT_EQ(Run(5, data.Path("missing.txt")), 2);
    EXPECT_NE(err.str().find("missing.txt: cannot be read"), std::string::npos);
}

TEST_F(HeadlessRunTest, MissingLevelContentRunsAndSavesNothing) {
    TempAssets emptyAssets;
    HeadlessOptions options;
    options.seconds = 2;
    options.assetsDir = emptyAssets.Dir();
    options.dataDir = data.Dir();
    EXPECT_EQ(RunHeadless(options, out, err), 2);
    EXPECT_NE(err.str().find(emptyAssets.Path("level.json")), std::string::npos) << err.str();
    EXPECT_TRUE(Saved().empty());
}

TEST_F(HeadlessRunTest, SecondsOutOfRangeAreRefused) {
    EXPECT_EQ(Run(-1), 2);
    EXPECT_NE(err.str().find("--seconds"), std::string::npos);
}

TEST_F(HeadlessRunTest, TheCommandLineRunsItAndRefusesBadInput) {
    RunResult r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --seconds 1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("headless: planet 1 (Cindervale), 1.00 s of game time, 60 frames"),
              std::string::npos)
        << r.out;

    data.Write("bad.json", "[{\"time\": 1}]");
    r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --input '" + data.Path("bad.json") +
                   "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("bad.json: event 0"), std::string::npos) << r.out;

    r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --seconds -3");
    EXPECT_EQ(r.exitCode, 2) << r.out;
}

}  // namespace
