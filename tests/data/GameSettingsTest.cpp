/*
 * Runs the settings component inside a fake level scene and checks how its record is loaded from
 * the store, repaired, saved and turned into cohort-dependent arrays. A test first puts the
 * version, the record text and the cohort label in place, then calls Start(), and then looks at
 * both the live `settings->data` and the text left in the store. The store outlives the scenes, so
 * a second Start() acts as the next launch on the same data. Start() also rebuilds the components,
 * so nothing may hold on to the earlier `settings` object across it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataSceneFixture.h"

namespace outpost::testing {
namespace {

// The stored form of a fresh tuning record, written from the record's table: every member by
// name, in order, with its default. The cohort is still -1 in storage after a first start,
// since the record is saved before the cohort selector runs; `ads` is stored off.
const char* const FRESH_GS = R"({"cohort":-1,"cohortCustom":-1,"custom_backpack_size":0,
"custom_backpack_column":10,"debug_mode_showed":false,"UI_resources":true,"UI_level_name":true,
"UI_HP_bars":true,"UI_food_warnings":true,"UI_storage_warnings":true,"UI_joystick":true,
"UI_sparks":true,"ads":false,"UI_building_lab":true,"UI_building_rocket":true,
"UI_building_rocket_storage":true,"UI_building_oil":true,"UI_building_plastic":true,
"UI_building_run_panel_1":true,"UI_building_run_panel_2":true,"UI_building_run_panel_3":true,
"UI_building_greenhouse":true,"UI_building_solar_1":true,"UI_building_solar_2":true,
"UI_building_courier1":true,"UI_building_courier2":true,"UI_building_courier3":true,
"UI_building_conveyor":true,"UI_building_rails":true,"UI_cam_transitions":true,
"cam_delta_pos_x":-10,"cam_delta_pos_y":20,"cam_delta_pos_z":-17.4,"cam_delta_rot_x":40,
"cam_delta_rot_y":30,"cam_delta_rot_z":0,"cam_size":17,"color_custom_ground":false,
"color_ground":{"r":0.26666668,"g":0.3254902,"b":0.34901962,"a":1},
"color_player_suit":{"r":0.92,"g":0.92,"b":0.92,"a":1},"color_player_head":{"r":0,"g":0,"b":0,"a":1},
"color_player_boots":{"r":0.92,"g":0.92,"b":0.92,"a":1},
"color_worker_suit":{"r":0.92,"g":0.92,"b":0.92,"a":1},"color_worker_head":{"r":0,"g":0,"b":0,"a":1},
"color_worker_boots":{"r":0.92,"g":0.92,"b":0.92,"a":1},"skin_player":0,"skin_worker":0,
"color_level_1":{"r":0,"g":0,"b":0,"a":0},"color_level_2":{"r":0,"g":0,"b":0,"a":0},
"color_level_3":{"r":0,"g":0,"b":0,"a":0},"color_level_4":{"r":0,"g":0,"b":0,"a":0},
"color_level_5":{"r":0,"g":0,"b":0,"a":0},"backpack_add_slots":0,"backpack_row_num":10,
"transport_num":0,"speed_hp_damage":0,"speed_courier":0,"speed_run_panels":1,"speed_solar":1,
"speed_plastic":1,"speed_conveyor":1,"speed_carriage":1,"food_heals":0,"food_appears_speed":1})";

// Lists the keys in iteration order, so two records can be compared for the order of their members
// and not just for their values.
std::vector<std::string> MemberNames(const Json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it)
        names.push_back(it.key());
    return names;
}

class GameSettingsTest : public DataSceneTest {};

TEST_F(GameSettingsTest, FirstStartStoresVersionAndTheFreshRecordInOrder) {
    host.version = "2.3.4";
    Start();

    EXPECT_EQ(store.GetString("version"), "2.3.4");
    std::optional<Json> gs = Stored("gs");
    ASSERT_TRUE(gs);
    // Parsing the table drops the line breaks of the raw string, so its layout can be changed
    // freely without affecting the comparison.
    const Json expected = *ParseJson(FRESH_GS);
    // Names are compared before values, so an added, missing or moved member shows up as a short
    // list of keys ahead of the full record dump.
    EXPECT_EQ(MemberNames(*gs), MemberNames(expected));
    EXPECT_EQ(*gs, expected);
    // Floats keep their short form, as a float serialiser writes them.
    EXPECT_NE(store.GetString("gs").find("\"cam_delta_pos_z\":-17.4,"), std::string::npos)
        << store.GetString("gs");

    Data_Settings fresh;
    fresh.ads = false;
    // The live record has moved on from the stored one: storage still holds -1, while memory holds
    // the cohort that the selector has since filled in.
    fresh.cohort = 0;
    EXPECT_EQ(settings->data, fresh);
    EXPECT_TRUE(settings->inited);
    EXPECT_EQ(GameSettings::instance.Get(), settings);
}

TEST_F(GameSettingsTest, EditedRecordSurvivesARestartExceptAds) {
    Start();
    settings->data.cam_size = 3.5f;
    settings->data.cohortCustom = 2;
    settings->data.UI_sparks = false;
    settings->data.color_ground = {0.1f, 0.2f, 0.3f, 0.4f};
    settings->data.ads = true;
    settings->SaveData();
    // Taken by value, because the next Start() destroys the scene that owns this `settings`
    // object.
    Data_Settings edited = settings->data;

    Start();
    edited.ads = false;
    // The override saved above (cohortCustom 2) does not leak into this member, which keeps the
    // cohort of the platform's label.
    edited.cohort = 0;
    EXPECT_EQ(settings->data, edited);
}

TEST_F(GameSettingsTest, OnlyANewOrUnknownVersionDiscardsTheRecord) {
    struct Case {
        const char* name;
        std::optional<std::string> storedVersion;
        bool kept;
    };
    const Case cases[] = {
        {"same version", "1.0.0", true},
        {"new version", "0.9.0", false},
        {"no version stored", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning over the member empties it without changing its address. The scene of the
        // previous case is still alive at this point and goes away inside Start(), after the new
        // content has been written.
        store = MemoryStore{};
        host.version = "1.0.0";
        Data_Settings edited;
        edited.cam_size = 5;
        store.SetString("gs", DumpJson(edited.ToJson()));
        if (c.storedVersion) store.SetString("version", *c.storedVersion);

        Start();
        // 5 is the edited value and 17 the default, so this one number tells whether the record
        // was loaded or dropped.
        EXPECT_EQ(settings->data.cam_size, c.kept ? 5.0f : 17.0f);
        EXPECT_EQ(store.GetString("version"), "1.0.0");
        EXPECT_FALSE(store.HasKey("gs.bad")) << "a discarded record is not damage";
    }
}

TEST_F(GameSettingsTest, CohortSetsEngineSpeedsAndBackpackSizes) {
    struct Case {
        const char* label;
        std::vector<float> speeds;
        std::vector<int> sizes;
    };
    // Each experiment differs from CONTROL in at most one array: AB1 has three engine speeds in
    // place of two, and AB2 inserts a backpack size of 15. AB3 changes neither, so its row guards
    // against an accidental difference.
    const Case cases[] = {
        {"CONTROL", {0.1f, 0.25f}, {10, 20, 30}},
        {"AB1_new_resource_and_buildings", {0.1f, 0.15f, 0.2f}, {10, 20, 30}},
        {"AB2_monowheel_at_2nd_planet", {0.1f, 0.25f}, {10, 15, 20, 30}},
        {"AB3_faster_progression", {0.1f, 0.25f}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        store = MemoryStore{};
        ads.cohortLabel = c.label;
        Start();
        EXPECT_EQ(settings->engine_sppeds, c.speeds);
        EXPECT_EQ(settings->backpackSize, c.sizes);
    }
}

TEST_F(GameSettingsTest, OverrideFromTheStoredRecordDecidesTheArrays) {
    Data_Settings stored;
    stored.cohortCustom = 1;
    // The version must match the host's, or the record would be discarded together with the
    // override under test.
    store.SetString("version", host.version);
    store.SetString("gs", DumpJson(stored.ToJson()));
    ads.cohortLabel = "AB2_monowheel_at_2nd_planet";
    Start();
    // Three speeds and three sizes fit cohort 1 alone. Had the platform's AB2 label decided, there
    // would be two speeds and four sizes. The label still shows in `data.cohort`, which stays 2.
    EXPECT_EQ(settings->engine_sppeds.size(), 3u);
    EXPECT_EQ(settings->backpackSize.size(), 3u);
    EXPECT_EQ(settings->data.cohort, 2);
}

TEST_F(GameSettingsTest, InstanceFollowsTheReloadedScene) {
    Start();
    // A second reference to the old component, kept to show that it turns empty when its scene
    // goes, while `instance` moves on to the new one.
    Ref<GameSettings> before = GameSettings::instance;
    ASSERT_TRUE(before);
    Reload();
    EXPECT_FALSE(before) << "the old holder went with the old scene";
    EXPECT_EQ(GameSettings::instance.Get(), settings);
    EXPECT_TRUE(settings->inited);
    scene.reset();
    EXPECT_FALSE(GameSettings::instance);
}

TEST_F(GameSettingsTest, BrokenRecordIsKeptAsBackupAndDefaultsUsed) {
    struct Case {
        const char* name;
        std::string text;
        float camSize;  // what survives
        int cohortCustom;
    };
    // Damage is handled member by member where the text parses as an object: a bad member falls
    // back to its default or is brought into range, and its neighbours survive. For example,
    // cam_size 1000 becomes 40 and 0.01 becomes 1, while "big" gives the default 17. 4294967296 is
    // 2^32, which a 32-bit integer cannot hold, so cohortCustom stays -1. Text that is refused as
    // a whole loses even its good members, as the deeply nested case shows: its cam_size of 2
    // comes back as 17.
    const Case cases[] = {
        {"not JSON", "{\"cam_size\": 3,", 17, -1},
        {"not an object", "[1, 2, 3]", 17, -1},
        {"wrong member types", R"({"cam_size":"big","cohortCustom":4,"ads":1})", 17, 4},
        {"colour of the wrong shape", R"({"cam_size":2,"color_ground":[1,2,3]})", 2, -1},
        {"integer out of range", R"({"cam_size":2,"cohortCustom":4294967296})", 2, -1},
        {"camera size past the panel's range", R"({"cam_size":1000,"cohortCustom":2})", 40, 2},
        {"camera size below it", R"({"cam_size":0.01})", 1, -1},
        {"backpack size past the panel's range",
         R"({"cam_size":2,"custom_backpack_size":-5,"custom_backpack_column":100000})", 2, -1},
        {"nested deeper than any record",
         "{\"cam_size\":2,\"x\":" + std::string(300, '[') + std::string(300, ']') + "}", 17, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = MemoryStore{};
        store.SetString("version", host.version);
        store.SetString("gs", c.text);

        ::testing::internal::CaptureStderr();
        Start();
        // Ends the capture before anything is checked. GoogleTest allows one stderr capture at a
        // time, so each pass of the loop must close its own.
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(store.GetString("gs.bad"), c.text);
        EXPECT_EQ(settings->data.cam_size, c.camSize);
        EXPECT_EQ(settings->data.cohortCustom, c.cohortCustom);
        EXPECT_EQ(settings->data.color_ground, Data_Settings{}.color_ground);
        EXPECT_GE(settings->data.custom_backpack_size, 0);
        EXPECT_LE(settings->data.custom_backpack_column, 100);
        EXPECT_NE(err.find("\"gs\""), std::string::npos) << err;
        EXPECT_NE(err.find("gs.bad"), std::string::npos) << err;
        // One newline means one log line per broken record, however many members were bad.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The stored record is readable again.
        ASSERT_TRUE(Stored("gs"));
        RecordCheck check;
        Data_Settings::FromJson(*Stored("gs"), check);
        EXPECT_TRUE(check.Complete()) << check.Summary();
    }
}

TEST_F(GameSettingsTest, MissingMembersKeepDefaultsWithoutBackup) {
    store.SetString("version", host.version);
    // An incomplete object counts as a valid record: the absent members take their defaults and no
    // backup is written, unlike the damaged texts above.
    store.SetString("gs", R"({"cam_size":4})");
    Start();
    EXPECT_EQ(settings->data.cam_size, 4.0f);
    EXPECT_EQ(settings->data.cam_delta_pos_z, -17.4f);
    EXPECT_FALSE(store.HasKey("gs.bad"));
}

}  // namespace
}  // namespace outpost::testing
