/*
 * Checks how the progress record "sv3" and the connectivity record "internet" are created, saved,
 * reloaded, reset and repaired. Most tests prepare the memory store, call `Start()` and compare
 * `progress->data` with a record built by hand; a further `Start()` on the same store plays the
 * part of the next launch. Text that cannot be used as it stands is copied to a key ending in
 * ".bad", and a repaired record takes its place. The last test needs no scene and gives edited
 * JSON straight to `Data_Progress::FromJson`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DataSceneFixture.h"

namespace outpost::testing {
namespace {

class DataManagerTest : public DataSceneTest {
protected:
    // A progress record with something in every list, as a played planet leaves it.
    static Data_Progress Played() {
        // Starting from a fresh record gives every list its full length, so the indexed writes
        // below are valid. Several of them use the first and last slots, such as 0 and 29 of 30
        // resources or 0 and 198 of 199 health values, to catch a list that loses an end.
        Data_Progress d = Data_Progress::Fresh(HP_MAX);
        d.music = false;
        d.vibro = true;
        d.level = 3;
        d.backpack = 2;
        d.resources[0] = 7;
        d.resources[29] = 1;
        d.buildings[0] = 4;  // research counter
        d.buildings[3] = 2;
        d.buildings[199] = 9;
        d.buildingResources[0].resources[1] = 11;  // delivered toward the research
        d.buildingResources[0].resources[29] = 12;
        d.buildingResources[5].resources[0] = 6;
        d.buildingsData[3] = 13;
        d.buildingsData2[18] = 2;
        // Both fractions are exact in binary, so they can be compared with `==` after the trip
        // through text.
        d.humanHP[0] = 12.5f;
        d.humanHP[198] = 0.25f;
        d.itemShowed[0] = true;
        d.itemShowed[198] = true;
        return d;
    }
};

// Keeps the order in which the object yields its keys. The first-start test depends on it, since
// it expects "music" before "level" before "backpack", which is not alphabetical.
std::vector<std::string> MemberNames(const Json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it)
        names.push_back(it.key());
    return names;
}

TEST_F(DataManagerTest, FirstStartStoresBothFreshRecords) {
    Start();
    std::optional<Json> sv3 = Stored("sv3");
    // The optional is dereferenced below, so the test must stop here if nothing was stored.
    ASSERT_TRUE(sv3);
    EXPECT_EQ(MemberNames(*sv3),
              (std::vector<std::string>{"music", "vibro", "level", "backpack", "resources",
                                        "buildings", "buildingResources", "buildingsData",
                                        "buildingsData2", "humanHP", "itemShowed"}));
    const Json& j = *sv3;
    EXPECT_EQ(j["music"], true);
    EXPECT_EQ(j["vibro"], false);
    EXPECT_EQ(j["level"], 0);
    EXPECT_EQ(j["backpack"], 0);
    // List lengths are part of the stored format: 30 resources, 200 buildings, but 199 entries for
    // health and shown items. A fresh record must write all of them in full.
    EXPECT_EQ(j["resources"], Json(std::vector<int>(30, 0)));
    EXPECT_EQ(j["buildings"], Json(std::vector<int>(200, 0)));
    EXPECT_EQ(j["buildingsData"], Json(std::vector<int>(200, 0)));
    EXPECT_EQ(j["buildingsData2"], Json(std::vector<int>(200, 0)));
    EXPECT_EQ(j["humanHP"], Json(std::vector<float>(199, HP_MAX)));
    EXPECT_EQ(j["itemShowed"], Json(std::vector<bool>(199, false)));
    ASSERT_EQ(j["buildingResources"].size(), 200u);
    for (const Json& r : j["buildingResources"]) {
        ASSERT_EQ(MemberNames(r), std::vector<std::string>{"resources"});
        ASSERT_EQ(r["resources"], Json(std::vector<int>(30, 0)));
    }
    EXPECT_EQ(store.GetString("internet"), R"({"hasInternetConnection":true})");
    EXPECT_EQ(progress->data, Data_Progress::Fresh(HP_MAX));
    EXPECT_EQ(DataManager::instance.Get(), progress);
}

TEST_F(DataManagerTest, RecordsRoundTripThroughTheStore) {
    Start();
    progress->data = Played();
    // A fresh record says true, so false can come back only if it was really stored and loaded.
    progress->internet.hasInternetConnection = false;
    progress->SaveData();
    // Kept as text because equal records could still be written differently; the later comparison
    // shows that another start leaves the stored text the same.
    const std::string saved = store.GetString("sv3");

    Start();
    EXPECT_EQ(progress->data, Played());
    EXPECT_FALSE(progress->internet.hasInternetConnection);
    EXPECT_EQ(store.GetString("sv3"), saved) << "loading and saving changes nothing";
    EXPECT_FALSE(store.HasKey("sv3.bad"));
}

TEST_F(DataManagerTest, InitRunsOnce) {
    Start();
    progress->data.level = 5;
    // Loading again would bring back the stored level 0, as the change to 5 was never saved.
    progress->Init();
    EXPECT_EQ(progress->data.level, 5);
}

// The research counter in `buildings[0]` and the goods delivered toward it in
// `buildingResources[0]` are kept together; other buildings, stocks, carried resources and health
// return to fresh values. Settings, level, backpack and the shown items carry over.
TEST_F(DataManagerTest, ResetLevelKeepsResearchAndCarryOverAndClearsThePlanet) {
    Start();
    progress->data = Played();
    progress->ResetLevel();
    const Data_Progress& d = progress->data;

    // Built up from a fresh record, so whatever is not listed below must have been cleared, for
    // example building 199 and the six resources delivered to building 5.
    Data_Progress expected = Data_Progress::Fresh(HP_MAX);
    expected.music = false;
    expected.vibro = true;
    expected.level = 3;
    expected.backpack = 2;
    expected.itemShowed = Played().itemShowed;
    expected.buildings[0] = 4;
    expected.buildingResources[0] = Played().buildingResources[0];
    EXPECT_EQ(d, expected);

    // Nothing here calls `SaveData`, so the reset itself has to write the record for this start to
    // find it.
    Start();
    EXPECT_EQ(progress->data, expected) << "the reset record was saved";
}

// One signal has to save the progress, the connectivity, the settings and the time of leaving,
// because the game may not get another chance to run. Coming back must write none of them.
TEST_F(DataManagerTest, LeavingSavesEveryRecordAndComingBackSavesNothing) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> send;
        bool saves;
    };
    const Case cases[] = {
        {"focus lost", [](Scene& s) { s.SendFocus(false); }, true},
        {"focus gained", [](Scene& s) { s.SendFocus(true); }, false},
        {"paused", [](Scene& s) { s.SendPause(true); }, true},
        {"resumed", [](Scene& s) { s.SendPause(false); }, false},
        {"quit", [](Scene& s) { s.SendQuit(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = MemoryStore{};
        host.now = {2026, 3, 1, 10, 0, 0};
        Start();
        // This and the next two changes live in memory alone, which lets the stored text show
        // whether the signal saved them.
        progress->data.level = 8;
        progress->internet.hasInternetConnection = false;
        settings->data.cam_size = 9;
        host.now = {2026, 3, 1, 10, 5, 0};

        c.send(*scene);

        // Comparing with `c.saves` tests both directions: after a signal that does not save, the
        // stored level is still 0, so false has to equal false.
        EXPECT_EQ(Stored("sv3")->at("level") == 8, c.saves);
        EXPECT_EQ(Stored("internet")->at("hasInternetConnection") == false, c.saves);
        EXPECT_EQ(Stored("gs")->at("cam_size") == 9, c.saves);
        EXPECT_EQ(store.HasKey("at"), c.saves);
        if (c.saves) {
            // The stamp is the clock at the signal, 10:05, not at the start, 10:00.
            EXPECT_EQ(store.GetString("at"), R"({"date":[2026,3,1,10,5,0]})");
        }
    }
}

// Repair works on the smallest part that is wrong: one list entry, one nested record or one member
// takes its fresh value and the rest is kept. Text that is not JSON leaves nothing to keep and
// gives a fresh record.
TEST_F(DataManagerTest, DamagedProgressIsKeptAsBackupAndRepaired) {
    // Replaces one member of a played record and leaves the others intact, so a check can tell a
    // local repair from a full reset.
    auto withMember = [](const char* name, Json value) {
        Json j = Played().ToJson();
        j[name] = std::move(value);
        return DumpJson(j);
    };
    // Fifty entries short; the missing ones must become 0 while the 2 at index 3 survives.
    std::vector<int> shortBuildings(150, 0);
    shortBuildings[3] = 2;
    std::vector<int> longBuildings(250, 1);
    Json hp = Played().ToJson()["humanHP"];
    hp[1] = "weak";
    Json resources = Played().ToJson()["buildingResources"];
    // A number where a record belongs loses the whole entry, whereas the entry after it has a
    // valid but short list, which keeps its two numbers and is padded to 30.
    resources[5] = 17;
    resources[6]["resources"] = Json::array({1, 2});

    struct Case {
        const char* name;
        std::string text;
        std::function<void(const Data_Progress&)> check;
    };
    const Case cases[] = {
        {"not JSON", "{\"level\":3,\"buildings\":[",
         [](const Data_Progress& d) { EXPECT_EQ(d, Data_Progress::Fresh(HP_MAX)); }},
        {"empty text", "",
         [](const Data_Progress& d) { EXPECT_EQ(d, Data_Progress::Fresh(HP_MAX)); }},
        {"short list padded", withMember("buildings", shortBuildings),
         [](const Data_Progress& d) {
             EXPECT_EQ(d.level, 3) << "the rest of the record is kept";
             ASSERT_EQ(d.buildings.size(), 200u);
             EXPECT_EQ(d.buildings[3], 2);
             EXPECT_EQ(d.buildings[199], 0);
         }},
        {"long list cut", withMember("buildings", longBuildings),
         [](const Data_Progress& d) { EXPECT_EQ(d.buildings, std::vector<int>(200, 1)); }},
        {"bad list entry", withMember("humanHP", hp),
         [](const Data_Progress& d) {
             ASSERT_EQ(d.humanHP.size(), 199u);
             EXPECT_EQ(d.humanHP[0], 12.5f);
             EXPECT_EQ(d.humanHP[1], HP_MAX);
         }},
        {"bad nested records", withMember("buildingResources", resources),
         [](const Data_Progress& d) {
             EXPECT_EQ(d.buildingResources[5], ItemResources{});
             ASSERT_EQ(d.buildingResources[6].resources.size(), 30u);
             EXPECT_EQ(d.buildingResources[6].resources[1], 2);
             EXPECT_EQ(d.buildingResources[0], Played().buildingResources[0]);
         }},
        {"wrong member type", withMember("level", "three"),
         [](const Data_Progress& d) {
             EXPECT_EQ(d.level, 0);
             EXPECT_EQ(d.buildings[0], 4);
         }},
        {"list is not a list", withMember("itemShowed", true),
         [](const Data_Progress& d) {
             EXPECT_EQ(d.itemShowed, std::vector<bool>(199, false));
             EXPECT_EQ(d.backpack, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = MemoryStore{};
        store.SetString("sv3", c.text);

        ::testing::internal::CaptureStderr();
        Start();
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(store.HasKey("sv3.bad"));
        EXPECT_EQ(store.GetString("sv3.bad"), c.text);
        EXPECT_NE(err.find("\"sv3\""), std::string::npos) << err;
        // One line for each damaged record, even when it has several faults, as in the case with
        // two bad nested records.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        c.check(progress->data);
        // What is stored now has the stored shape again.
        RecordCheck check;
        // Reads the stored text, not the record in memory, which proves that the repaired form was
        // written back. Otherwise each launch would meet the same damage again.
        Data_Progress::FromJson(*Stored("sv3"), HP_MAX, check);
        EXPECT_TRUE(check.Complete()) << check.Summary();
    }
}

// An absent member is not damage: it takes its fresh value quietly, so a record with fewer members
// loads without a backup or loss of what it does hold.
TEST_F(DataManagerTest, MissingMembersTakeFreshValuesWithoutBackup) {
    store.SetString("sv3", R"({"level":4,"vibro":true})");
    Start();
    Data_Progress expected = Data_Progress::Fresh(HP_MAX);
    expected.level = 4;
    expected.vibro = true;
    EXPECT_EQ(progress->data, expected);
    EXPECT_FALSE(store.HasKey("sv3.bad"));
}

TEST_F(DataManagerTest, ASecondBreakageDoesNotOverwriteTheFirstBackup) {
    store.SetString("sv3", "first broken");
    ::testing::internal::CaptureStderr();
    // This start moves the first text to "sv3.bad" and puts a sound record under "sv3", which the
    // next line breaks again.
    Start();
    store.SetString("sv3", "second broken");
    // "sv3.bad" is taken by a different text, so this one has to go to "sv3.bad2".
    Start();
    // The same broken text again is not copied a third time.
    store.SetString("sv3", "second broken");
    Start();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.GetString("sv3.bad"), "first broken");
    EXPECT_EQ(store.GetString("sv3.bad2"), "second broken");
    EXPECT_FALSE(store.HasKey("sv3.bad3"));
}

TEST_F(DataManagerTest, BrokenConnectivityRecordFallsBackToConnected) {
    store.SetString("internet", R"({"hasInternetConnection":"no"})");
    // A valid progress record beside the broken one shows that each is judged apart and that
    // damage to one does not reset the other.
    store.SetString("sv3", DumpJson(Played().ToJson()));
    ::testing::internal::CaptureStderr();
    Start();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(progress->internet.hasInternetConnection);
    EXPECT_EQ(store.GetString("internet.bad"), R"({"hasInternetConnection":"no"})");
    EXPECT_EQ(progress->data, Played()) << "the progress is untouched";
}

// The right type is not enough: a number must also lie within the limits for its place, and these
// differ by index within the same list. Values are pulled to the nearest limit, and each repair is
// noted in the `RecordCheck`.
TEST(Data_Progress, ValuesOutOfTheirRangeAreClampedAndNoted) {
    // `edit` spoils a fresh record, `repaired` tests the result, and `noted` is a piece of text
    // that must occur in the summary. It need not be the whole summary, as one edit can touch
    // several lists.
    const struct {
        const char* name;
        std::function<void(Json&)> edit;
        std::function<bool(const Data_Progress&)> repaired;
        const char* noted;
    } cases[] = {
        {"planet past the last", [](Json& j) { j["level"] = 2147483647; },
         [](const Data_Progress& d) { return d.level == 9999; }, "level: 2147483647 out of range"},
        {"negative planet", [](Json& j) { j["level"] = -4; },
         [](const Data_Progress& d) { return d.level == 0; }, "level: -4 out of range"},
        {"backpack past the capacities", [](Json& j) { j["backpack"] = 7; },
         [](const Data_Progress& d) { return d.backpack == 3; }, "backpack"},
        {"more carried in all than a backpack holds",
         [](Json& j) { j["resources"] = std::vector<int>(30, 900); },
         [](const Data_Progress& d) {
             // A limit on the total is applied from the front: the first 900 fit, the second entry
             // gets the 100 left up to 1000, and later entries get 0.
             return d.resources[0] == 900 && d.resources[1] == 100 && d.resources[2] == 0;
         },
         "resources: more than 1000 in all"},
        {"structure level and research counter",
         [](Json& j) {
             // Index 0 is the research counter and may reach 100000, while the structure level at
             // index 4 stops at 1000.
             j["buildings"][0] = 2000000;
             j["buildings"][4] = 2147483647;
             // Written as a subtraction because 2147483648 does not fit an `int`, so the plain
             // negative literal would have a wider type.
             j["buildings"][6] = -2147483647 - 1;
         },
         [](const Data_Progress& d) {
             return d.buildings[0] == 100000 && d.buildings[4] == 1000 && d.buildings[6] == 0;
         },
         "buildings: 3 entries out of range"},
        {"delivered counts and a courier's tomatoes",
         [](Json& j) {
             j["buildingResources"][2]["resources"][0] = -1;
             j["buildingResources"][2]["resources"][1] = 20000000;
             j["buildingResources"][9]["resources"][2] = 5000;
             j["buildingResources"][19]["resources"] = std::vector<int>(30, 600);
         },
         [](const Data_Progress& d) {
             // Three rules meet here: deliveries at index 2 may reach 10000000 each, the entry at
             // index 9 stops at 1000, and index 19 has a shared total of 1000, so 600 leaves 400
             // for the next entry.
             return d.buildingResources[2].resources[0] == 0 &&
                    d.buildingResources[2].resources[1] == 10000000 &&
                    d.buildingResources[9].resources[2] == 1000 &&
                    d.buildingResources[19].resources[0] == 600 &&
                    d.buildingResources[19].resources[1] == 400 &&
                    d.buildingResources[19].resources[2] == 0;
         },
         "buildingResources[2].resources: 2 entries out of range"},
        {"the depot's pile",
         [](Json& j) { j["buildingResources"][18]["resources"] = std::vector<int>(30, 4000); },
         [](const Data_Progress& d) {
             const std::vector<int>& pile = d.buildingResources[18].resources;
             // The pile shares a total of 5000, so after 4000 the second entry keeps 1000 and the
             // rest nothing.
             return pile[0] == 4000 && pile[1] == 1000 && pile[2] == 0;
         },
         "buildingResources[18].resources: more than 5000 in all"},
        {"switches, stores and items on a belt",
         [](Json& j) {
             j["buildingsData"][12] = 3;
             j["buildingsData"][3] = 5000;
             j["buildingsData"][21] = 400;
             j["buildingsData2"][12] = 5000;
         },
         [](const Data_Progress& d) {
             // Index 12 is a switch in `buildingsData`, where 3 falls back to 0, but a count in
             // `buildingsData2`, where 5000 is cut to 1000. The 400 at index 21 is in range, which
             // is why the note speaks of two entries.
             return d.buildingsData[12] == 0 && d.buildingsData[3] == 1000 &&
                    d.buildingsData[21] == 400 && d.buildingsData2[12] == 1000;
         },
         "buildingsData: 2 entries out of range"},
        {"health below nothing or past full",
         [](Json& j) {
             j["humanHP"][0] = -3.0;
             j["humanHP"][1] = 1e30;
         },
         [](const Data_Progress& d) { return d.humanHP[0] == 0.0f && d.humanHP[1] == 50.0f; },
         "humanHP: 2 entries out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Full health is 50 here and has to match the value passed to `FromJson`, since that
        // argument is the upper limit for `humanHP`.
        Json j = Data_Progress::Fresh(50.0f).ToJson();
        c.edit(j);
        RecordCheck check;
        const Data_Progress d = Data_Progress::FromJson(j, 50.0f, check);
        EXPECT_TRUE(c.repaired(d));
        EXPECT_TRUE(check.Damaged());
        EXPECT_NE(check.Summary().find(c.noted), std::string::npos) << check.Summary();
    }
    // What play can reach stays as it is.
    Json j = Data_Progress::Fresh(50.0f).ToJson();
    // The limits themselves are allowed: 9999 for the level and 100000 for the research counter
    // must pass without a note.
    j["level"] = 9999;
    j["buildings"][0] = 100000;
    j["resources"][0] = 500;
    // A negative number is not wrong everywhere; -1 is a valid value at this index, so a blanket
    // lower limit of 0 would damage good records.
    j["buildingsData"][13] = -1;
    RecordCheck check;
    Data_Progress::FromJson(j, 50.0f, check);
    EXPECT_TRUE(check.Complete()) << check.Summary();
}

}  // namespace
}  // namespace outpost::testing
