/*
 * Checks how the label given by `ads` and a stored override choose the player's cohort, and what
 * that choice changes. A start reads both: an override of -1 leaves the choice to the label, and
 * another value takes its place. The chosen number then sets `cohortInfo`, the level's plan and
 * the dropdown, while the tuning record's `cohort` keeps the number that belongs to the label.
 * Labels and stored settings must be set before `Start()`, and a label changed afterwards is
 * picked up by the next start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSceneFixture.h"

namespace outpost::testing {
namespace {

class CohortManagerTest : public DataSceneTest {
protected:
    // Stores the settings together with the version the host reports, so `host.version` must have
    // its final value before the call. Emptying the store belongs before it too, or the override
    // would be lost.
    void StartWithOverride(int cohortCustom) {
        Data_Settings stored;
        stored.cohortCustom = cohortCustom;
        store.SetString("version", host.version);
        store.SetString("gs", DumpJson(stored.ToJson()));
        Start();
    }
};

// The position in this list is the cohort number, so the order matters: the dropdown must show
// these options in this order, and its value is an index into them.
const std::vector<std::string> LABELS = {
    "CONTROL",
    "AB1_new_resource_and_buildings",
    "AB2_monowheel_at_2nd_planet",
    "AB3_faster_progression",
    "AB4_more_rewards_from_RV",
    "AB5_RV_1_min_FS_60_sec",
};

// Labels are matched with regard to case, so "ab3_faster_progression" falls back to cohort 0, as
// an unknown label does. An override outside the list also plays as cohort 0: with the AB2 label
// and override 9 the game uses plan 0 and the dropdown shows 0, yet the record keeps platform
// cohort 2 and override 9.
TEST_F(CohortManagerTest, LabelAndOverrideChooseTheCohort) {
    struct Case {
        std::string label;
        int cohortCustom;
        CohortInfo expected;
        int platformCohort;  // the tuning record's `cohort`
        int shown;           // the dropdown's option
    };
    //                                             num  RV   CHEAP  MORE   IRON   BOARD
    const Case cases[] = {
        {"CONTROL", -1, {0, 180, false, false, false, false}, 0, 0},
        {"AB1_new_resource_and_buildings", -1, {1, 180, false, false, true, false}, 1, 1},
        {"AB2_monowheel_at_2nd_planet", -1, {2, 180, false, false, false, true}, 2, 2},
        {"AB3_faster_progression", -1, {3, 180, true, false, false, false}, 3, 3},
        {"AB4_more_rewards_from_RV", -1, {4, 180, false, true, false, false}, 4, 4},
        {"AB5_RV_1_min_FS_60_sec", -1, {5, 60, false, false, false, false}, 5, 5},
        {"ab3_faster_progression", -1, {0, 180, false, false, false, false}, 0, 0},
        {"", -1, {0, 180, false, false, false, false}, 0, 0},
        {"CONTROL", 1, {1, 180, false, false, true, false}, 0, 1},
        {"AB4_more_rewards_from_RV", 0, {0, 180, false, false, false, false}, 4, 0},
        {"AB3_faster_progression", 5, {5, 60, false, false, false, false}, 3, 5},
        {"AB2_monowheel_at_2nd_planet", 9, {0, 180, false, false, false, false}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("label '" + c.label + "', override " + std::to_string(c.cohortCustom));
        store = MemoryStore{};
        ads.cohortLabel = c.label;
        StartWithOverride(c.cohortCustom);

        EXPECT_EQ(cohorts->cohortInfo, c.expected);
        EXPECT_EQ(level->levelInfo, Plan(c.expected.cohortNum));
        EXPECT_EQ(settings->data.cohort, c.platformCohort);
        EXPECT_EQ(settings->data.cohortCustom, c.cohortCustom) << "showing is not choosing";
        EXPECT_EQ(dropdown->options, LABELS);
        EXPECT_EQ(dropdown->value, c.shown);
    }
}

TEST_F(CohortManagerTest, FillingTheDropdownDoesNotReportAChoice) {
    int reported = 0;
    ads.cohortLabel = "AB3_faster_progression";
    Start();
    // Attached after the first start, so the count covers just the refill below.
    dropdown->onValueChanged = [&](int) { ++reported; };
    // A later start refills it; the handler stays quiet.
    cohorts->inited = false;
    // With `inited` cleared, this call fills the same dropdown a second time. Appending would
    // leave 12 options instead of 6.
    cohorts->Init();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(dropdown->value, 3);
    EXPECT_EQ(dropdown->options.size(), 6u) << "options are replaced, not appended";
}

TEST_F(CohortManagerTest, SwitchingCohortsClearsTheOldFlagAtOnce) {
    ads.cohortLabel = "AB4_more_rewards_from_RV";
    Start();
    ASSERT_TRUE(cohorts->cohortInfo.MORE_REWARD);
    cohorts->RecalculateCohortInfo(0);
    // A default `CohortInfo` equals cohort 0, with an interval of 180 and all flags off, so one
    // comparison shows that nothing of cohort 4 is left.
    EXPECT_EQ(cohorts->cohortInfo, CohortInfo{});
    EXPECT_EQ(level->levelInfo, Plan(0));
    cohorts->RecalculateCohortInfo(5);
    EXPECT_EQ(cohorts->cohortInfo.RVInterval, 60);
    // Coming from cohort 5, this also shows that the interval returns from 60 to its default and
    // that -1 is accepted as a cohort number.
    cohorts->RecalculateCohortInfo(-1);
    EXPECT_EQ(cohorts->cohortInfo, CohortInfo{});
}

// The key is "cohort_v" followed by the version, and it is written once for each version. It is a
// record of the first assignment and does not decide the cohort being played.
TEST_F(CohortManagerTest, FirstLabelOfEachVersionIsRecorded) {
    host.version = "1.0.0";
    ads.cohortLabel = "AB1_new_resource_and_buildings";
    Start();
    EXPECT_EQ(store.GetString("cohort_v1.0.0"), "AB1_new_resource_and_buildings");

    // The platform moves the player: the record keeps the first label, the game follows the
    // new one.
    ads.cohortLabel = "AB5_RV_1_min_FS_60_sec";
    Start();
    EXPECT_EQ(store.GetString("cohort_v1.0.0"), "AB1_new_resource_and_buildings");
    EXPECT_EQ(cohorts->cohortInfo.cohortNum, 5);

    host.version = "1.1.0";
    Start();
    EXPECT_EQ(store.GetString("cohort_v1.1.0"), "AB5_RV_1_min_FS_60_sec");
    EXPECT_EQ(store.GetString("cohort_v1.0.0"), "AB1_new_resource_and_buildings");
}

TEST_F(CohortManagerTest, InstanceAndInitOnce) {
    ads.cohortLabel = "AB2_monowheel_at_2nd_planet";
    Start();
    EXPECT_EQ(CohortManager::instance.Get(), cohorts);
    EXPECT_TRUE(cohorts->inited);
    ads.cohortLabel = "CONTROL";
    // The changed label would lead to cohort 0 if this call read it again.
    cohorts->Init();
    EXPECT_EQ(cohorts->cohortInfo.cohortNum, 2) << "a second Init changes nothing";
}

TEST_F(CohortManagerTest, MissingPlanKeepsTheCurrentOneAndSaysSo) {
    Start();
    // Three plans leave indexes 0 to 2, so cohort 4 has none. The lookup must not read past the
    // end; the level keeps plan 0 while the flags still switch to cohort 4, and a message names
    // the cohort.
    cohorts->levelInfos.resize(3);
    ::testing::internal::CaptureStderr();
    cohorts->RecalculateCohortInfo(4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(level->levelInfo, Plan(0));
    EXPECT_TRUE(cohorts->cohortInfo.MORE_REWARD);
    EXPECT_NE(err.find("cohort 4"), std::string::npos) << err;
}

}  // namespace
}  // namespace outpost::testing
