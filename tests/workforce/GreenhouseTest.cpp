#include "workforce/Greenhouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FoodScene.h"
#include "construction/Building.h"
#include "data/AfkController.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "sim/PlayFixture.h"

namespace outpost::testing {
namespace {

using GreenhouseTest = FoodScene;
using Ints = std::vector<int>;

TEST_F(GreenhouseTest, FirstCropHangsOneTomatoOnEachPlantAndCountsEight) {
    Level(BuildingType::greenhouse) = 1;
    Greenhouse* gh = AddGreenhouse(/*justInit=*/true);
    Show(gh);

    EXPECT_EQ(PlantCounts(*gh), (Ints{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Ripe(), 8);
    for (int i = 0; i < 8; ++i) {
        SceneObject* tomato = gh->tomatoList[i].front().Get();
        ASSERT_NE(tomato, nullptr);
        // On the plant's first place, at 1.3 times the template's size, knowing its plant.
        EXPECT_EQ(tomato->Parent(), gh->Plants()[i]->Child(0));
        EXPECT_FLOAT_EQ(tomato->LocalScale().x, 1.3f);
        EXPECT_EQ(tomato->GetComponent<Resource>()->treeNum, i);
    }
    // Plants 0-3 are the first bed's, 4-7 the second's.
    EXPECT_EQ(gh->Plants()[3].Get(), gh->Object().Child(0)->Child(0)->Child(3));
    EXPECT_EQ(gh->Plants()[4].Get(), gh->Object().Child(1)->Child(0)->Child(0));
}

TEST_F(GreenhouseTest, TheSiteGrowsTheFirstCropAtItsFirstLevelAndAddsOnePerPlantLater) {
    Greenhouse* gh = AddGreenhouse();
    Building* site =
        AddSite(BuildingType::greenhouse, {20, 0, 20}, 1, [gh](Building& b) { b.greenhouse = gh; });
    // The built piece is hidden in the content until the site shows it.
    SceneObject* built = site->Object().Child(0)->Child(0)->Child(0);
    built->SetActive(false);
    gh->Object().SetParent(built, false);
    gh->Object().SetActive(true);
    avatar->SetPosition({-30, 0, -30});
    Run();
    ASSERT_FALSE(gh->Object().ActiveInHierarchy());

    while (Level(BuildingType::greenhouse) < 1 && site->resourcesNeeded[1] > 0)
        site->Fill(1);
    ASSERT_EQ(Level(BuildingType::greenhouse), 1);
    Run();
    ASSERT_TRUE(gh->Object().ActiveInHierarchy());
    EXPECT_EQ(PlantCounts(*gh), Ints(8, 1));
    EXPECT_EQ(Ripe(), 8);

    while (Level(BuildingType::greenhouse) < 2 && site->resourcesNeeded[1] > 0)
        site->Fill(1);
    ASSERT_EQ(Level(BuildingType::greenhouse), 2);
    EXPECT_EQ(PlantCounts(*gh), Ints(8, 2));
    EXPECT_EQ(Ripe(), 16);
}

struct CapCase {
    const char* name;
    int level;
    int perPlant;
};

class GreenhouseCapTest : public FoodScene, public ::testing::WithParamInterface<CapCase> {};

TEST_P(GreenhouseCapTest, PlantsHoldTheLevelAndNeverMoreThanFive) {
    const CapCase& c = GetParam();
    Level(BuildingType::greenhouse) = c.level;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);
    for (int round = 0; round < 7; ++round)
        gh->Upgraded();

    EXPECT_EQ(PlantCounts(*gh), Ints(8, c.perPlant));
    EXPECT_EQ(Ripe(), 8 * c.perPlant);
}

INSTANTIATE_TEST_SUITE_P(Levels, GreenhouseCapTest,
                         ::testing::Values(CapCase{"Level0", 0, 0}, CapCase{"Level1", 1, 1},
                                           CapCase{"Level3", 3, 3}, CapCase{"Level5", 5, 5},
                                           CapCase{"Level7", 7, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GreenhouseTest, UpgradeAddsOneTomatoToEveryPlantAtOnce) {
    Level(BuildingType::greenhouse) = 2;
    Ripe() = 16;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);
    ASSERT_EQ(PlantCounts(*gh), Ints(8, 2));

    Level(BuildingType::greenhouse) = 3;
    gh->Upgraded();
    EXPECT_EQ(PlantCounts(*gh), Ints(8, 3));
    EXPECT_EQ(Ripe(), 24);
    // The new tomato hangs on the next place of its plant.
    EXPECT_EQ(gh->tomatoList[5][2]->Parent(), gh->Plants()[5]->Child(2));
}

TEST_F(GreenhouseTest, SavedCropIsDealtRoundRobinAndNotCountedAgain) {
    Level(BuildingType::greenhouse) = 2;
    Ripe() = 11;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);

    EXPECT_EQ(PlantCounts(*gh), (Ints{2, 2, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Ripe(), 11);
}

TEST_F(GreenhouseTest, SavedCountBeyondTheCapsFillsThePlantsAndStaysAsSaved) {
    Level(BuildingType::greenhouse) = 1;
    Ripe() = 30;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);

    EXPECT_EQ(PlantCounts(*gh), Ints(8, 1));
    EXPECT_EQ(Ripe(), 30);
}

struct GrowthCase {
    const char* name;
    uint64_t seed;
    int level;
    // Window in which an emptied plant ripens again.
    float earliest;
    float latest;
};

class GreenhouseGrowthTest : public FoodScene, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GreenhouseGrowthTest, AnEmptiedPlantRipensWithinItsWindow) {
    // Growth times are drawn from 10-20 s and progress runs at half speed at level 1, so the
    // tomato comes between 20 and 40 s; a bigger greenhouse grows proportionally faster.
    const GrowthCase& c = GetParam();
    random.Seed(c.seed);
    Level(BuildingType::greenhouse) = c.level;
    Ripe() = 8 * c.level - 1;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);
    // The round-robin leaves the last plant one short.
    ASSERT_EQ(gh->TomatoCount(7), c.level - 1);

    Run(static_cast<int>((c.earliest - 0.1f) / STEP));
    EXPECT_EQ(gh->TomatoCount(7), c.level - 1);
    EXPECT_EQ(Ripe(), 8 * c.level - 1);
    Run(static_cast<int>((c.latest - c.earliest + 0.3f) / STEP));
    EXPECT_EQ(gh->TomatoCount(7), c.level);
    EXPECT_EQ(Ripe(), 8 * c.level);
    // A full plant does not grow on.
    Run(static_cast<int>(45.0f / STEP));
    EXPECT_EQ(PlantCounts(*gh), Ints(8, c.level));
}

INSTANTIATE_TEST_SUITE_P(Cases, GreenhouseGrowthTest,
                         ::testing::Values(GrowthCase{"Level1Seed1", 1, 1, 20, 40},
                                           GrowthCase{"Level1Seed2", 2, 1, 20, 40},
                                           GrowthCase{"Level1Seed3", 3, 1, 20, 40},
                                           GrowthCase{"Level2", 1, 2, 10, 20},
                                           GrowthCase{"Level4", 1, 4, 5, 10}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GreenhouseTest, AvatarPicksTomatoesOnlyInsideTheGreenhouse) {
    Level(BuildingType::greenhouse) = 1;
    Greenhouse* gh = AddGreenhouse(true);
    Show(gh);
    SceneObject* inside = gh->Object().Child(2);
    SceneObject* tomato = gh->tomatoList[2].front().Get();

    // Touching the tomato through the glass: its volume is reached, the inner one is not.
    inside->SetActive(false);
    agent->Warp({tomato->Position().x, 0, tomato->Position().z});
    Run(10);
    EXPECT_FALSE(player->isPlayerInGreenhouse);
    EXPECT_FALSE(tomato->GetComponent<Resource>()->collected);
    EXPECT_EQ(gh->TomatoCount(2), 1);

    inside->SetActive(true);
    Run(10);
    EXPECT_TRUE(player->isPlayerInGreenhouse);
    EXPECT_EQ(gh->TomatoCount(2), 0);
    EXPECT_EQ(Ripe(), 7);
    EXPECT_EQ(Tomatoes(), 1);

    // The level controller sees the plants empty once every tomato is gone.
    level->Tick();
    EXPECT_TRUE(level->tomatoFound);
    for (auto& plant : gh->tomatoList)
        plant.clear();
    level->Tick();
    EXPECT_FALSE(level->tomatoFound);
}

// ---- on the real level ----

struct RealRestoreCase {
    const char* name;
    // Whether the store says when the player left: a time still to come credits nothing, no
    // record at all counts as the longest absence.
    bool leftRecorded;
    Ints perPlant;
    int ripe;
};

class RealLevelGreenhouse : public ::testing::TestWithParam<RealRestoreCase> {};

TEST_P(RealLevelGreenhouse, ASavedCropComesBackOnThePlants) {
    const RealRestoreCase& c = GetParam();
    Play play;
    Data_Progress record = Data_Progress::Fresh(3);
    record.buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    record.buildings[static_cast<int>(BuildingType::greenhouse)] = 2;
    record.buildingsData[static_cast<int>(BuildingType::greenhouse)] = 11;
    play.PutRecord(record);
    if (c.leftRecorded)
        play.game->Store().SetString(AfkController::AT_KEY, R"({"date":[9999,1,1,1,1,1]})");
    play.Start();
    play.Frames(2);

    Greenhouse* gh = Play::Level().greenhouse.Get();
    ASSERT_TRUE(gh);
    ASSERT_TRUE(gh->Object().ActiveInHierarchy());
    Ints counts;
    for (int i = 0; i < 8; ++i)
        counts.push_back(gh->TomatoCount(i));
    EXPECT_EQ(counts, c.perPlant);
    EXPECT_EQ(Play::Progress().buildingsData[static_cast<int>(BuildingType::greenhouse)], c.ripe);
    // Each is a food item with its sphere volume, hanging on its plant's place.
    SceneObject* tomato = gh->tomatoList[0][1].Get();
    ASSERT_TRUE(tomato);
    EXPECT_EQ(tomato->GetComponent<Resource>()->resourceType, ResourceType::food);
    EXPECT_TRUE(tomato->GetComponent<SphereTrigger>());
    EXPECT_EQ(tomato->Parent(), gh->Plants()[0]->Child(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealLevelGreenhouse,
    ::testing::Values(RealRestoreCase{"NoTimeAway", true, {2, 2, 2, 1, 1, 1, 1, 1}, 11},
                      RealRestoreCase{"LongAbsenceFillsThePlants", false, Ints(8, 2), 16}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace outpost::testing
