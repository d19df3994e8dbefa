/*
 * Tests level plans on two sides: which items a plan's lab lists must hold, and how plans are read
 * from JSON. The rule tests start from one hand-built plan that passes and break it one edit at a
 * time. The parser tests feed JSON text to ParsePlans, which returns the plans or nothing and adds
 * its messages to a list passed in by the caller. The last two tests load the plans.json in the
 * assets directory and count its items directly, without calling PlanRuleProblems.
 */
#include "scene/PlanFile.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scene/LevelBuilder.h"
#include "scene/LevelContent.h"

using namespace outpost;

namespace {

// Matches by substring in any of the messages, so a test pins the telling words but neither the
// full wording nor the number of problems. An empty list mentions nothing.
bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems) {
        if (p.find(part) != std::string::npos) return true;
    }
    return false;
}

// Holds exactly as many of each item as the cases below need: one starting item, one of each
// building, three bots and two backpacks. Taking out any single item therefore breaks one rule;
// spare items here would let the removal cases pass unnoticed.
LevelInfo SoundPlan() {
    using L = LabItems;
    LevelInfo plan;
    plan.LabUpgrades1 = {L::oil};
    plan.LabUpgrades2 = {L::plastic, L::greenhouse, L::solar, L::conveyor, L::rails};
    plan.LabUpgrades3 = {L::bot, L::bot, L::bot, L::backpack, L::backpack};
    return plan;
}

TEST(PlanRules, ASoundPlanHasNoProblem) {
    EXPECT_TRUE(PlanRuleProblems(SoundPlan(), 0).empty());
}

TEST(PlanRules, EachMissingPieceIsNamed) {
    using L = LabItems;
    const struct {
        const char* what;
        // Changes the plan in place. Dropping the first entry of list 3, for example, leaves bot,
        // bot, backpack, backpack: one bot short, with the backpacks still sufficient.
        std::function<void(LevelInfo&)> edit;
        int cohort;
        const char* problem;
    } cases[] = {
        {"two starting items", [](LevelInfo& p) { p.LabUpgrades1.push_back(L::oil); }, 0, "list 1"},
        {"no starting item", [](LevelInfo& p) { p.LabUpgrades1.clear(); }, 0, "list 1"},
        {"no plastic", [](LevelInfo& p) { std::erase(p.LabUpgrades2, L::plastic); }, 0, "plastic"},
        {"no greenhouse", [](LevelInfo& p) { std::erase(p.LabUpgrades2, L::greenhouse); }, 0,
         "greenhouse"},
        {"no solar", [](LevelInfo& p) { std::erase(p.LabUpgrades2, L::solar); }, 0, "solar"},
        {"no conveyor", [](LevelInfo& p) { std::erase(p.LabUpgrades2, L::conveyor); }, 0,
         "conveyor"},
        {"no rails", [](LevelInfo& p) { std::erase(p.LabUpgrades2, L::rails); }, 0, "rails"},
        {"two bots", [](LevelInfo& p) { p.LabUpgrades3.erase(p.LabUpgrades3.begin()); }, 0, "bot"},
        {"one backpack", [](LevelInfo& p) { p.LabUpgrades3.pop_back(); }, 0, "backpack"},
        {"iron outside its cohort", [](LevelInfo& p) { p.LabUpgrades4 = {L::iron}; }, 0, "iron"},
        {"wind outside its cohort", [](LevelInfo& p) { p.LabUpgrades4 = {L::windfarm}; }, 3,
         "windfarm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new plan for each case, so that edits don't add up.
        LevelInfo plan = SoundPlan();
        c.edit(plan);
        std::vector<std::string> problems = PlanRuleProblems(plan, c.cohort);
        // Exactly one problem shows that the edit didn't trip a neighbouring rule as well. It is
        // an ASSERT because problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    // The same two items that are refused in the cases above are accepted together in their own
    // cohort.
    LevelInfo iron = SoundPlan();
    iron.LabUpgrades4 = {L::iron, L::windfarm};
    EXPECT_TRUE(PlanRuleProblems(iron, IRON_AND_WIND_COHORT).empty());
}

TEST(PlanFile, ParsesSixPlansByItemName) {
    std::string text = R"({"plans": [)";
    for (int n = 0; n < 6; ++n) {
        // The comma goes before every plan but the first, which keeps the array valid JSON. The
        // third list ends in a bare 3 among the names: an item may also be given by its number.
        text += std::string(n ? "," : "") +
                R"({"lists": [["oil"], ["plastic", "greenhouse", "solar", "conveyor", "rails"],
                             ["bot", "bot", "bot", "backpack", 3]]})";
    }
    text += "]}";
    std::vector<std::string> problems;
    auto plans = ParsePlans(*ParseJson(text), "plans.json", problems);
    ASSERT_TRUE(plans);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(plans->size(), 6u);
    // The 3 came out as backpack, here in the fifth plan.
    EXPECT_EQ((*plans)[4].LabUpgrades3.back(), LabItems::backpack);
    // Only three lists were given; the remaining ones stay empty.
    EXPECT_TRUE((*plans)[4].LabUpgrades10.empty());
}

TEST(PlanFile, RefusesWhatIsNotSixPlansOfKnownItems) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {R"([1, 2])", "\"plans\""},
        {R"({"plans": [{"lists": [["oil"]]}]})", "expected 6 plans"},
        {R"({"plans": [1, 2, 3, 4, 5, 6]})", "plan 0"},
        {R"({"plans": [{"lists": [["oil"], ["wood"]]}, {}, {}, {}, {}, {}]})", "unknown item"},
        {R"({"plans": [{"lists": [[], [], [], [], [], [], [], [], [], [], []]}, {}, {}, {}, {}, {}]})",
         "at most 10"},
    };
    // The cases go from the outside in: no plans key, too few plans, a plan that isn't an object,
    // an unknown item name, and eleven lists where ten are allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        EXPECT_FALSE(ParsePlans(*ParseJson(c.text), "plans.json", problems));
        // The message is built only on failure, which may be because there are no problems at all,
        // hence the check before problems[0].
        EXPECT_TRUE(Mentions(problems, c.problem)) << (problems.empty() ? "" : problems[0]);
        EXPECT_TRUE(Mentions(problems, "plans.json"));
    }
}

TEST(PlanFile, AWrongCohortLabelIsNamedButKept) {
    std::string text = R"({"plans": [)";
    for (int n = 0; n < 6; ++n) {
        // All six plans carry the same label, which is right for plan 0 and wrong for plan 1.
        text += std::string(n ? "," : "") + R"({"cohort": "CONTROL", "lists": [["oil"]]})";
    }
    text += "]}";
    std::vector<std::string> problems;
    auto plans = ParsePlans(*ParseJson(text), "plans.json", problems);
    // A wrong label is reported, yet the plans are still returned, unlike the refusals above.
    ASSERT_TRUE(plans);
    EXPECT_TRUE(
        Mentions(problems, "plan 1: \"cohort\" should be \"AB1_new_resource_and_buildings\""));
    EXPECT_FALSE(Mentions(problems, "plan 0: \"cohort\""));
}

// The plans the game ships, counted here on their own rather than by the rules above.
TEST(PlanFile, TheGamesPlansMeetTheUnlockRuleForEveryCohort) {
    std::string error;
    std::optional<Json> json = ReadJsonFile(DefaultAssetsDir() + "/plans.json", error);
    ASSERT_TRUE(json) << error;
    std::vector<std::string> problems;
    auto plans = ParsePlans(*json, "plans.json", problems);
    ASSERT_TRUE(plans);
    // front() is evaluated only when the expectation fails, that is, when there is a problem to
    // show.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(plans->size(), 6u);
    for (int cohort = 0; cohort < 6; ++cohort) {
        SCOPED_TRACE(cohort);
        const LevelInfo& plan = (*plans)[cohort];
        std::array<int, LAB_ITEMS_COUNT> n{};
        // Lists are numbered from 1, so the last one is LIST_COUNT itself.
        for (int l = 1; l <= LevelInfo::LIST_COUNT; ++l) {
            for (LabItems item : plan.List(l))
                ++n[static_cast<size_t>(item)];
        }
        const auto count = [&](LabItems item) { return n[static_cast<size_t>(item)]; };
        EXPECT_EQ(plan.LabUpgrades1.size(), 1u);
        EXPECT_GE(count(LabItems::plastic), 1);
        EXPECT_GE(count(LabItems::greenhouse), 1);
        EXPECT_GE(count(LabItems::solar), 1);
        EXPECT_GE(count(LabItems::conveyor), 1);
        EXPECT_GE(count(LabItems::rails), 1);
        EXPECT_GE(count(LabItems::bot), 3);
        EXPECT_GE(count(LabItems::backpack), 2);
        // Written as a plain 1, so this count doesn't follow IRON_AND_WIND_COHORT if that changes.
        // The comparisons below work both ways: iron and windfarm must be present in this cohort
        // and absent from the others.
        const bool ironAndWind = cohort == 1;
        EXPECT_EQ(count(LabItems::iron) > 0, ironAndWind);
        EXPECT_EQ(count(LabItems::windfarm) > 0, ironAndWind);
        // Upgrades stop at level 5: more than five items of a kind would research nothing.
        for (size_t k = 0; k < LAB_ITEMS_COUNT; ++k)
            EXPECT_LE(n[k], 5) << "kind " << k;
        // The plastic factory opens on planet 1, the first planet with a lab.
        EXPECT_TRUE(std::find(plan.LabUpgrades2.begin(), plan.LabUpgrades2.end(),
                              LabItems::plastic) != plan.LabUpgrades2.end());
    }
}

TEST(PlanFile, TheIronCohortOpensTheHarvesterBeforeResearchAsksForIron) {
    // Research c (after c items) asks for iron from c = 14 on in this cohort, and the ore field
    // appears on planet 5: the harvester item must be done by then and not before planet 5.
    std::string error;
    std::optional<Json> json = ReadJsonFile(DefaultAssetsDir() + "/plans.json", error);
    ASSERT_TRUE(json) << error;
    std::vector<std::string> problems;
    auto plans = ParsePlans(*json, "plans.json", problems);
    ASSERT_TRUE(plans);
    const LevelInfo& plan = (*plans)[IRON_AND_WIND_COHORT];
    // Counts the items listed before the first iron, across list boundaries: with lists of 1, 5
    // and 5 items, an iron opening list 4 would be at position 11.
    int position = 0;
    int firstIron = -1, firstIronList = -1;
    for (int l = 1; l <= LevelInfo::LIST_COUNT && firstIron < 0; ++l) {
        for (LabItems item : plan.List(l)) {
            if (item == LabItems::iron) {
                firstIron = position;
                firstIronList = l;
                // Leaves only the inner loop; the outer one stops because firstIron is no longer
                // negative.
                break;
            }
            ++position;
        }
    }
    // A plan without iron would pass here with -1, but fails the next check, where -1 - 1 is not
    // 5.
    EXPECT_LE(firstIron, 14);
    // List l belongs to planet l - 1, so the first iron has to be in list 6.
    EXPECT_EQ(firstIronList - 1, 5) << "researched on planet 5";
}

}  // namespace
