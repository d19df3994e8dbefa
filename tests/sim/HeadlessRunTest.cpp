/*
 * Plays the headless game against a real SQLite store in a temporary directory and judges each run
 * by its exit code, its printed text and the records left in the store. Some runs call RunHeadless
 * in process with string streams, others go through the command line with RunOutpost. A test
 * writes its input files or damaged records first, runs, and then opens save.db again to see what
 * was kept. Runs on the same directory build on each other, because each one loads what the last
 * one saved.
 */
#include "sim/HeadlessRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/RunBinary.h"
#include "data/Data_Progress.h"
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

// GoogleTest makes a new fixture for each test, so no save carries over between tests. Within one
// test every Run shares the same directory, and a second call resumes from the first one's save.
class HeadlessRunTest : public ::testing::Test {
protected:
    // Both streams are emptied first, so checks after a call see only that run's text. The result
    // is the exit code: in these tests 0 means the game played and 2 means the input or content
    // was refused.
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
    // A missing key and a text that does not parse both come back as nullopt, so a test that
    // asserts the result covers both. The store is opened anew on each call and therefore shows
    // what reached the file.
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
    // The whole output is compared, so any extra line fails the test. At 60 frames a second, 3 s
    // make 180 frames. The printed planet counts from 1 while the stored level counts from 0,
    // which is why planet 1 goes with level 0 below.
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
    // The run without touches is the control: it shows that the avatar picks up nothing on its
    // own.
    ASSERT_EQ(Run(4), 0) << err.str();
    EXPECT_EQ((*Record("sv3"))["resources"][0], 0) << "nobody touched the screen";

    // The second run loads the record just seen to hold no oil, so any oil found afterwards was
    // picked up during the drag.
    data.Write("drag.txt", DRAG_TO_PILE);
    ASSERT_EQ(Run(4, data.Path("drag.txt")), 0) << err.str();
    EXPECT_GT((*Record("sv3"))["resources"][0].get<int>(), 0) << "carrying oil from the pile";
}

TEST_F(HeadlessRunTest, TheSameSeedAndTouchesSaveTheSameRecord) {
    data.Write("drag.txt", DRAG_TO_PILE);
    // The second run needs a store of its own. In the first directory it would resume the game
    // already saved there instead of starting fresh, and the two records could not be compared.
    TempAssets other;
    ASSERT_EQ(Run(5, data.Path("drag.txt"), 42), 0) << err.str();
    const std::string first = SqliteStore(data.Path("save.db")).GetString("sv3");

    // The options are filled in by hand because Run is tied to the fixture's directory. The touch
    // file still comes from there, so both runs read the same script with the same seed.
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
    // A short good run leaves records behind, so the comparison below has something that a refused
    // run could have changed.
    ASSERT_EQ(Run(1), 0);
    const auto before = Saved();
    // The first line is valid and only the second is wrong. The output stays empty and the store
    // unchanged, so a good beginning is not played before the bad line is found.
    data.Write("bad.txt", "1 down 640 360\n2 wave 640 360\n");
    EXPECT_EQ(Run(5, data.Path("bad.txt")), 2);
    EXPECT_NE(err.str().find("bad.txt: line 2: unknown phase \"wave\""), std::string::npos)
        << err.str();
    EXPECT_TRUE(out.str().empty());
    const auto after = Saved();
    // The sizes must match before the loop, which indexes both lists by the length of the second.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].text, before[i].text) << after[i].key;
    }

    // This file is never written, so the refusal here is about reading it and not about its
    // content.
    EXPECT_EQ(Run(5, data.Path("missing.txt")), 2);
    EXPECT_NE(err.str().find("missing.txt: cannot be read"), std::string::npos);
}

TEST_F(HeadlessRunTest, MissingLevelContentRunsAndSavesNothing) {
    TempAssets emptyAssets;
    HeadlessOptions options;
    options.seconds = 2;
    // Only the assets directory is empty. The data directory is the fixture's usual one, so the
    // check at the end shows that the refused run stored nothing there.
    options.assetsDir = emptyAssets.Dir();
    options.dataDir = data.Dir();
    EXPECT_EQ(RunHeadless(options, out, err), 2);
    EXPECT_NE(err.str().find(emptyAssets.Path("level.json")), std::string::npos) << err.str();
    EXPECT_TRUE(Saved().empty());
}

TEST_F(HeadlessRunTest, SecondsOutOfRangeAreRefused) {
    EXPECT_EQ(Run(-1), 2);
    // The message names the command-line option even though the value came in through the options
    // struct.
    EXPECT_NE(err.str().find("--seconds"), std::string::npos);
}

TEST_F(HeadlessRunTest, TheCommandLineRunsItAndRefusesBadInput) {
    RunResult r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --seconds 1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("headless: planet 1 (Cindervale), 1.00 s of game time, 60 frames"),
              std::string::npos)
        << r.out;

    // This is valid JSON whose only event lacks everything but a time, so the refusal comes from
    // checking the event, not from parsing. Events are counted from 0, whereas the lines of a text
    // script are counted from 1.
    data.Write("bad.json", "[{\"time\": 1}]");
    r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --input '" + data.Path("bad.json") +
                   "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("bad.json: event 0"), std::string::npos) << r.out;

    r = RunOutpost("--data-dir '" + data.Dir() + "' --headless --seconds -3");
    EXPECT_EQ(r.exitCode, 2) << r.out;
}

// Balanced lists nested far deeper than any file of the game, inside an object with a member
// after them: the shape whose tree the JSON library copies recursively as the object grows.
std::string DeepText(int depth) {
    // Depth 3 gives {"touches":[[[]]],"b":1}. The brackets balance, so the text is well formed and
    // only its depth can be the reason to refuse it.
    return "{\"touches\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":1}";
}

TEST_F(HeadlessRunTest, DeepNestingInAnyOutsideTextIsAClearMessageAndAnExitCode) {
    // Far past the limit of 256 levels that the messages name.
    const std::string deep = DeepText(100000);
    TempAssets assets;
    // The level content is copied so that single files can be spoiled without touching the source
    // assets.
    for (const auto& f : std::filesystem::directory_iterator(OUTPOST_SOURCE_ASSETS))
        std::filesystem::copy(f.path(), assets.Dir());
    const std::string at = "--data-dir '" + data.Dir() + "' ";

    data.Write("touches.json", deep);
    RunResult r = RunOutpost(at + "--headless --input '" + data.Path("touches.json") + "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("touches.json: not valid JSON (lists and objects nested deeper than 256"),
              std::string::npos)
        << r.out;

    // The import reads the file by another command, so it has to hold to the same depth limit by
    // itself.
    data.Write("backup.json", deep);
    r = RunOutpost(at + "save import '" + data.Path("backup.json") + "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("backup.json: not a save backup (lists and objects nested deeper"),
              std::string::npos)
        << r.out;

    // The order matters: the level.json run must come first, because the plans.json run plays and
    // saves, and the check for an empty store would then fail.
    for (const char* file : {"level.json", "plans.json"}) {
        SCOPED_TRACE(file);
        const std::string kept = assets.Path(std::string(file) + ".kept");
        // The good file is set aside and moved back after the run, so the plans.json case starts
        // with a readable level.
        std::filesystem::copy_file(assets.Path(file), kept);
        assets.Write(file, deep);
        r = RunOutpost(at + "--headless --seconds 0.1 --assets '" + assets.Dir() + "'");
        // Without the level there is nothing to play; without the plans the level plays on
        // with the plan it has.
        EXPECT_EQ(r.exitCode, std::string(file) == "level.json" ? 2 : 0) << r.out;
        EXPECT_NE(r.out.find(assets.Path(file) + ": not valid JSON (lists and objects nested"),
                  std::string::npos)
            << r.out;
        std::filesystem::rename(kept, assets.Path(file));
        // Only a run that plays saves.
        if (r.exitCode == 2) {
            EXPECT_TRUE(Saved().empty());
        }
    }
}

TEST_F(HeadlessRunTest, ANumberOutOfRangeInTheLevelNamesTheFile) {
    TempAssets assets;
    // The syntax is correct, but 1e400 is beyond the largest double, about 1.8e308. The message
    // has to quote the number as well as the file, so that it can be found in a large level.
    assets.Write("level.json", R"({"objects": [], "ground": {"size": 1e400}})");
    RunResult r =
        RunOutpost("--data-dir '" + data.Dir() + "' --headless --assets '" + assets.Dir() + "'");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find(assets.Path("level.json") + ": not valid JSON"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1e400"), std::string::npos) << r.out;
}

TEST_F(HeadlessRunTest, ADeeplyNestedStoredRecordIsKeptAsideAndTheGameStartsFresh) {
    const std::string deep = DeepText(100000);
    {
        // The inner block closes this store before the run opens the same file.
        SqliteStore store(data.Path("save.db"));
        store.SetString("sv3", deep);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run(0.5), 0) << err.str();
    // The notice about the stored record goes to the process's standard error, not to the err
    // stream handed to the run, so it has to be captured separately.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("stored record \"sv3\" is not a readable record (lists and "
                          "objects nested deeper than 256 levels)"),
              std::string::npos)
        << logged;
    SqliteStore store(data.Path("save.db"));
    // The unreadable text is kept whole under a second key, while sv3 itself now holds a new game.
    EXPECT_EQ(store.GetString("sv3.bad"), deep);
    std::optional<Json> record = Record("sv3");
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["level"], 0);
}

// Stored values that a hand-edited or damaged record can hold, each past what play reaches.
struct StoredValueCase {
    // Also used as the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Changes the JSON of a fresh record in place, so a case spells out only the fields it
    // damages.
    std::function<void(Json&)> edit;
    // The planet is the repaired level plus one: a level cut to 9999 prints 10000. The blank at
    // the end of each text matters, since without it "planet 1" would also match "planet 10000".
    const char* planet;                         // what the run prints
    std::function<bool(const Json&)> repaired;  // on the record saved after the run
};

// GoogleTest finds this function by its name and uses it in messages; without it a case would be
// shown as raw bytes.
void PrintTo(const StoredValueCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from HeadlessRunTest and make the class ambiguous.
class StoredValues : public HeadlessRunTest,
                     public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredValues, StartSaneWithTheStoredTextKept) {
    const StoredValueCase& c = GetParam();
    // Full health is a value of the level content; 1 lies within it.
    Json record = Data_Progress::Fresh(1).ToJson();
    c.edit(record);
    // The exact text is held on to, because the copy set aside under sv3.bad must equal it.
    const std::string stored = DumpJson(record);
    {
        SqliteStore store(data.Path("save.db"));
        store.SetString("sv3", stored);
    }
    ::testing::internal::CaptureStderr();
    // The game plays 60 frames on the repaired record before saving, so the repaired checks look
    // at values after a second of play, not straight after loading.
    EXPECT_EQ(Run(1), 0) << err.str();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.str().find(c.planet), std::string::npos) << out.str();
    EXPECT_NE(logged.find("stored record \"sv3\" was damaged"), std::string::npos) << logged;
    SqliteStore store(data.Path("save.db"));
    EXPECT_EQ(store.GetString("sv3.bad"), stored);
    std::optional<Json> saved = Record("sv3");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(c.repaired(*saved)) << DumpJson(*saved).substr(0, 300);
}

constexpr int INT_MAX_ = 2147483647;
// Written as a subtraction because 2147483648 does not fit in an int, so its negative cannot be
// written as an int literal.
constexpr int INT_MIN_ = -2147483647 - 1;

// Each case pairs an edit with the range the saved value must end in. Values that are too high are
// cut to a limit, such as 1000 for one carried resource, and negative counts become 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(
        StoredValueCase{"CarriedOilAtIntMaxWithTheOilFactoryBuilt",
                        [](Json& j) {
                            j["resources"][0] = INT_MAX_;
                            j["buildings"][3] = 1;
                        },
                        "headless: planet 1 ",
                        [](const Json& j) { return j["resources"][0] == 1000; }},
        StoredValueCase{"RunPanelLevelAtIntMax",
                        [](Json& j) {
                            j["buildings"][3] = 1;
                            j["buildings"][4] = INT_MAX_;
                        },
                        "headless: planet 1 ",
                        [](const Json& j) { return j["buildings"][4] == 1000; }},
        StoredValueCase{"LevelAtIntMax", [](Json& j) { j["level"] = INT_MAX_; },
                        "headless: planet 10000 ",
                        [](const Json& j) { return j["level"] == 9999; }},
        StoredValueCase{"GreenhouseLevelAtIntMin",
                        [](Json& j) {
                            j["buildings"][3] = 1;
                            j["buildings"][6] = INT_MIN_;
                        },
                        "headless: planet 1 ",
                        [](const Json& j) { return j["buildings"][6] == 0; }},
        StoredValueCase{"DeliveredCountsAtIntMin",
                        [](Json& j) {
                            j["buildings"][3] = 1;
                            // Four structures get the lowest int in all 30 entries; the check
                            // below samples the first entry of one and the last entry of another.
                            for (int k : {0, 2, 3, 4})
                                j["buildingResources"][k]["resources"] =
                                    std::vector<int>(30, INT_MIN_);
                        },
                        "headless: planet 1 ",
                        [](const Json& j) {
                            return j["buildingResources"][3]["resources"][0] == 0 &&
                                   j["buildingResources"][0]["resources"][29] == 0;
                        }},
        StoredValueCase{"CarriedInAllPastTheLargestBackpack",
                        [](Json& j) { j["resources"] = std::vector<int>(30, 900); },
                        "headless: planet 1 ",
                        [](const Json& j) {
                            int all = 0;
                            // Each entry of 900 is below the limit of 1000 for one resource, but
                            // 30 of them make 27000. Only the total is wrong, so a check of single
                            // entries would miss it.
                            for (const Json& n : j["resources"])
                                all += n.get<int>();
                            return all <= 1000;
                        }},
        StoredValueCase{"CourierTomatoesAtIntMax",
                        [](Json& j) {
                            j["buildings"][3] = 1;
                            j["buildings"][6] = 1;
                            j["buildings"][9] = 1;
                            j["buildingResources"][9]["resources"][2] = INT_MAX_;
                        },
                        "headless: planet 1 ",
                        [](const Json& j) {
                            return j["buildingResources"][9]["resources"][2].get<int>() <= 1000;
                        }},
        StoredValueCase{"DepotPileAtIntMax",
                        [](Json& j) {
                            j["buildings"][3] = 1;
                            j["buildings"][18] = 1;
                            // Adding even two of these entries overflows an int, so the total
                            // cannot be taken from the raw values. The whole pile must end at 5000
                            // or less.
                            j["buildingResources"][18]["resources"] =
                                std::vector<int>(30, INT_MAX_);
                        },
                        "headless: planet 1 ",
                        [](const Json& j) {
                            int all = 0;
                            for (const Json& n : j["buildingResources"][18]["resources"])
                                all += n.get<int>();
                            return all <= 5000;
                        }},
        StoredValueCase{"NegativeLevel", [](Json& j) { j["level"] = -4; }, "headless: planet 1 ",
                        [](const Json& j) { return j["level"] == 0; }},
        StoredValueCase{"NegativeBackpackAndSwitchStates",
                        [](Json& j) {
                            j["backpack"] = -1;
                            j["buildingsData"][12] = 5;
                            j["buildingsData"][13] = INT_MIN_;
                            j["humanHP"][0] = -50.0;
                        },
                        "headless: planet 1 ",
                        [](const Json& j) {
                            // The two switch states are not repaired alike: entry 12 goes from 5
                            // to 0, while entry 13 goes from the lowest int to -1, so a negative
                            // value is not simply raised to 0 everywhere.
                            return j["backpack"] == 0 && j["buildingsData"][12] == 0 &&
                                   j["buildingsData"][13] == -1 && j["humanHP"][0] == 0.0;
                        }}),
    [](const ::testing::TestParamInfo<StoredValueCase>& p) { return p.param.name; });

}  // namespace
