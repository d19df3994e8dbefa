#include "workforce/Greenhouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FoodScene.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"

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

class GreenhouseGrowthTest : public FoodScene, public ::testing::WithParamInterface<int> {};

TEST_P(GreenhouseGrowthTest, EmptiedPlantRipensAfterTwiceItsGrowthTime) {
    // Plant 7 starts empty at level 1; its growth time is drawn from 10-20 s and progress
    // runs at half speed, so the tomato comes between 20 and 40 s.
    random.Seed(static_cast<uint64_t>(GetParam()));
    Level(BuildingType::greenhouse) = 1;
    Ripe() = 7;
    Greenhouse* gh = AddGreenhouse();
    Show(gh);
    ASSERT_EQ(gh->TomatoCount(7), 0);

    Run(static_cast<int>(19.9f / STEP));
    EXPECT_EQ(gh->TomatoCount(7), 0);
    EXPECT_EQ(Ripe(), 7);
    Run(static_cast<int>(20.2f / STEP));
    EXPECT_EQ(gh->TomatoCount(7), 1);
    EXPECT_EQ(Ripe(), 8);
    // A full plant does not grow on.
    Run(static_cast<int>(45.0f / STEP));
    EXPECT_EQ(PlantCounts(*gh), Ints(8, 1));
}

INSTANTIATE_TEST_SUITE_P(Seeds, GreenhouseGrowthTest, ::testing::Values(1, 2, 3),
                         [](const auto& p) { return "Seed" + std::to_string(p.param); });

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

}  // namespace
}  // namespace outpost::testing
