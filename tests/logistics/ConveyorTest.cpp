#include "logistics/Conveyor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineScene.h"

namespace outpost::testing {
namespace {

// A belt from an oil factory into a plastic factory, both built; the switch is on.
class ConveyorTest : public MachineScene {
protected:
    Conveyor* Belt(int lvl) {
        Level(BuildingType::conveyor) = lvl;
        oil = AddOilFactory();
        plastic = AddPlasticFactory();
        conveyor = AddConveyor(oil, plastic);
        return conveyor;
    }
    float Z(size_t i) const { return conveyor->Items().at(i)->LocalPosition().z; }
    // An item handed onto the belt at its entry, as a finished flight leaves it.
    SceneObject* Put() {
        SceneObject* item = scene->Instantiate(*level->ResourcePrefabs[OIL], {30, 1.67f, -3},
                                               Quaternion::Identity());
        item->GetComponent<Resource>()->conveyor = conveyor;
        conveyor->Fill(item);
        return item;
    }
    int HopperOil() { return Hopper(BuildingType::plastic_factory_resources, OIL); }

    Factory* oil = nullptr;
    Factory* plastic = nullptr;
    Conveyor* conveyor = nullptr;
};

struct LevelCase {
    const char* name;
    int level;
    float value;
};
std::string CaseName(const ::testing::TestParamInfo<LevelCase>& info) {
    return info.param.name;
}

class ConveyorPace : public ConveyorTest, public ::testing::WithParamInterface<LevelCase> {};

// From one item taken to the next: 0.2 s, then 6 s less 1.125 s per level down to 1.5 s.
TEST_P(ConveyorPace, OneItemPerLoadingPause) {
    Belt(GetParam().level)->Init();
    Stock(oil, 3);
    ASSERT_TRUE(RunUntil(100, [&] { return oil->Storage.size() == 2; }));
    const double first = scene->GetTime().time;
    ASSERT_TRUE(RunUntil(500, [&] { return oil->Storage.size() == 1; }));
    // Each of the two waits ends on a frame boundary.
    EXPECT_NEAR(scene->GetTime().time - first, GetParam().value, 0.045);
}
INSTANTIATE_TEST_SUITE_P(Levels, ConveyorPace,
                         ::testing::Values(LevelCase{"Level1", 1, 5.075f},
                                           LevelCase{"Level2", 2, 3.95f},
                                           LevelCase{"Level3", 3, 2.825f},
                                           LevelCase{"Level4", 4, 1.7f},
                                           LevelCase{"Level6", 6, 1.7f}),
                         CaseName);

class BeltSpeed : public ConveyorTest, public ::testing::WithParamInterface<LevelCase> {};

// Two seconds after landing at the entry (-3) an item has run 2 s at the level's speed.
TEST_P(BeltSpeed, ItemsRunAtTheLevelsSpeed) {
    Belt(GetParam().level)->Init();
    Put();
    Run(100);
    EXPECT_NEAR(Z(0), GetParam().value, 1e-3f);
    EXPECT_NEAR(conveyor->Items()[0]->LocalPosition().y, 1.67f, 1e-5f);
}
INSTANTIATE_TEST_SUITE_P(Levels, BeltSpeed,
                         ::testing::Values(LevelCase{"Level1", 1, -0.75f},
                                           LevelCase{"Level2", 2, 0.5f},
                                           LevelCase{"Level3", 3, 1.75f},
                                           LevelCase{"Level4", 4, 3}),
                         CaseName);

TEST_F(ConveyorTest, NothingHappensBeforeTheBeltIsBuilt) {
    Belt(0)->Init();
    Stock(oil, 2);
    Run(400);
    EXPECT_FALSE(conveyor->Inited());
    EXPECT_EQ(oil->Storage.size(), 2u);
}

TEST_F(ConveyorTest, TakesTheNewestItemAndLandsItAtTheEntry) {
    Belt(1)->Init();
    Stock(oil, 3);
    SceneObject* newest = oil->Storage.back().Get();
    ASSERT_TRUE(RunUntil(200, [&] { return conveyor->Items().size() == 1; }));
    EXPECT_EQ(conveyor->Items()[0].Get(), newest);
    EXPECT_EQ(newest->Parent(), conveyor->Object().Child(1));
    EXPECT_TRUE(newest->GetComponent<Resource>()->canTrigger);
    EXPECT_EQ(Count(BuildingType::conveyor), 1);
    EXPECT_EQ(Data().buildingsData[static_cast<int>(BuildingType::oil_factory)], 2);
}

TEST_F(ConveyorTest, AtTheFarEndTheItemGoesIntoTheHopper) {
    Belt(4)->Init();
    SceneObject* item = Put();
    Ref<SceneObject> watched = item;
    // 7.25 units at 3 units per second, then the flight into the hopper.
    Run(110);
    EXPECT_EQ(conveyor->Items().size(), 1u) << "still on its way at 2.2 s";
    ASSERT_TRUE(RunUntil(100, [&] { return conveyor->Items().empty(); }));
    EXPECT_NEAR(scene->GetTime().time, 2.44, 0.05);
    EXPECT_EQ(Count(BuildingType::conveyor), 0);
    ASSERT_TRUE(RunUntil(100, [&] { return HopperOil() == 1; }));
    Run(1);
    EXPECT_FALSE(watched) << "a delivered item is used up";
}

TEST_F(ConveyorTest, AFullHopperHoldsTheFirstItemAtTheEndAndTheRestQueueBehind) {
    Belt(4)->Init();
    // The plastic factory's level-1 hopper takes 5 oil units.
    Hopper(BuildingType::plastic_factory_resources, OIL) = 5;
    for (int i = 0; i < 3; ++i) {
        Put();
        Run(20);
    }
    Run(500);
    ASSERT_EQ(conveyor->Items().size(), 3u);
    EXPECT_NEAR(Z(0), 4.25f, 1e-4f);
    EXPECT_NEAR(Z(1), 3.6455f, 1e-3f);
    EXPECT_NEAR(Z(2), 3.0409f, 1e-3f);
    EXPECT_EQ(Count(BuildingType::conveyor), 3);

    // Room for one: the first goes, the next moves up and waits in its turn.
    Hopper(BuildingType::plastic_factory_resources, OIL) = 4;
    Run(1);
    EXPECT_EQ(conveyor->Items().size(), 2u);
    Run(200);
    ASSERT_EQ(conveyor->Items().size(), 2u);
    EXPECT_NEAR(Z(0), 4.25f, 1e-4f);
    EXPECT_EQ(HopperOil(), 5);
}

TEST_F(ConveyorTest, TheTwelfthItemStopsLoadingUntilOneIsPickedUp) {
    Belt(4)->Init();
    Hopper(BuildingType::plastic_factory_resources, OIL) = 5;
    Stock(oil, 20);
    ASSERT_TRUE(RunUntil(2000, [&] { return conveyor->Items().size() == 12; }));
    Run(500);
    EXPECT_EQ(conveyor->Items().size(), 12u);
    EXPECT_EQ(oil->Storage.size(), 8u);

    // The player takes the last one, with the finger off the screen.
    conveyor->Items().back()->GetComponent<Resource>()->Transfer();
    EXPECT_EQ(conveyor->Items().size(), 11u);
    EXPECT_EQ(Count(BuildingType::conveyor), 11);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    ASSERT_TRUE(RunUntil(200, [&] { return conveyor->Items().size() == 12; }));
    EXPECT_EQ(oil->Storage.size(), 7u);
}

TEST_F(ConveyorTest, TheSwitchStopsTheBeltItsTextureAndLoadingAndStartsThemAgain) {
    Belt(1)->Init();
    Button_F* button = AddSwitch(conveyor, nullptr, {36, 0, 0});
    Put();
    Run(50);
    Stock(oil, 5);

    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::conveyor), -1);
    const float z = Z(0);
    const Vector2 scroll = belt->mainTextureOffset;
    const size_t stock = oil->Storage.size();
    Run(500);
    EXPECT_FLOAT_EQ(Z(0), z) << "items keep their places";
    EXPECT_EQ(belt->mainTextureOffset, scroll);
    EXPECT_EQ(oil->Storage.size(), stock) << "nothing is loaded";

    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::conveyor), 0);
    Run(50);
    EXPECT_NEAR(Z(0), z + 1.125f, 0.03f);
    EXPECT_NE(belt->mainTextureOffset, scroll);
    ASSERT_TRUE(RunUntil(400, [&] { return oil->Storage.size() < stock; }));
}

TEST_F(ConveyorTest, ARestoredCountOfTwentyRecreatesThirteenItemsAndKeepsTheCount) {
    Level(BuildingType::conveyor) = 1;
    Count(BuildingType::conveyor) = 20;
    Belt(1);
    plastic->Object().SetActive(false);
    conveyor->Init();
    ASSERT_EQ(conveyor->Items().size(), 13u);
    EXPECT_NEAR(Z(0), 4.25f, 1e-5f);
    EXPECT_NEAR(Z(6), 0.925f, 1e-4f);
    EXPECT_NEAR(Z(12), -2.4f, 1e-5f);
    EXPECT_EQ(Count(BuildingType::conveyor), 20);
    for (const Ref<SceneObject>& item : conveyor->Items()) {
        const Resource* r = item->GetComponent<Resource>();
        EXPECT_TRUE(r->canTrigger);
        EXPECT_EQ(r->conveyor.Get(), conveyor);
        EXPECT_FALSE(item->GetComponent<PhysicsBody>());
    }
    // An inactive target takes nothing, and the belt goes on holding its load.
    Run(300);
    EXPECT_EQ(conveyor->Items().size(), 13u);
}

// The unloading does not ask the switch: an item restored at the far end of a stopped belt
// still goes into the hopper, the others keep their places.
TEST_F(ConveyorTest, ARestoredItemAtTheEndOfAStoppedBeltIsStillHandedOver) {
    Count(BuildingType::conveyor) = 3;
    Switch(BuildingType::conveyor) = -1;
    Belt(1)->Init();
    Run(5);
    ASSERT_EQ(conveyor->Items().size(), 2u);
    EXPECT_EQ(Count(BuildingType::conveyor), 2);
    const float z = Z(0);
    Run(300);
    EXPECT_EQ(conveyor->Items().size(), 2u);
    EXPECT_FLOAT_EQ(Z(0), z);
    EXPECT_EQ(HopperOil(), 1);
}

}  // namespace
}  // namespace outpost::testing
