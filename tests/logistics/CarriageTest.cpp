#include "logistics/Carriage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineScene.h"
#include "logistics/Button_F.h"

namespace outpost::testing {
namespace {

constexpr int ROCKET_STORAGE = static_cast<int>(BuildingType::rocket_storeage);

// Rails at (50, 0, 0) from an oil factory whose storage lies right by the wagon to a rocket
// storage 20 units further along; the switch is on. A later planet, so the rocket needs more
// oil than any test here brings.
class CarriageTest : public MachineScene {
protected:
    Carriage* Rails(int lvl) {
        Data().level = 4;
        Level(BuildingType::carriage) = lvl;
        oil = AddOilFactory({48, 0, -6});
        rocket = AddRocketStorage({50, 0, 22});
        carriage = AddCarriage(oil, rocket);
        return carriage;
    }
    float WagonZ() const { return carriage->Wagon()->LocalPosition().z; }
    int RocketOil() { return Data().buildingResources[ROCKET_STORAGE].resources[OIL]; }
    size_t Loaded() const { return carriage->Items().size(); }

    Factory* oil = nullptr;
    RocketStorage* rocket = nullptr;
    Carriage* carriage = nullptr;
};

struct LoadCase {
    const char* name;
    int level;
    int full;
};
std::string CaseName(const ::testing::TestParamInfo<LoadCase>& info) {
    return info.param.name;
}

class CarriageLoad : public CarriageTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CarriageLoad, TheWagonLeavesOnlyWhenFull) {
    Rails(GetParam().level)->Init();
    Stock(oil, 40);
    ASSERT_TRUE(RunUntil(3000, [&] { return WagonZ() > 0; }));
    EXPECT_EQ(Loaded(), static_cast<size_t>(GetParam().full));
    EXPECT_EQ(Count(BuildingType::carriage), GetParam().full);
    EXPECT_EQ(oil->Storage.size(), static_cast<size_t>(40 - GetParam().full));
}
INSTANTIATE_TEST_SUITE_P(Levels, CarriageLoad,
                         ::testing::Values(LoadCase{"Level1", 1, 12}, LoadCase{"Level2", 2, 24}),
                         CaseName);

TEST_F(CarriageTest, LoadsRidesUnloadsIntoTheRocketStorageAndComesBack) {
    Rails(1)->Init();
    Stock(oil, 12);
    const Vector3 wagonStart = carriage->Wagon()->Position();
    // Twelve items, one each 0.425 s.
    ASSERT_TRUE(RunUntil(400, [&] { return Loaded() == 12; }));
    EXPECT_NEAR(scene->GetTime().time, 11 * 0.425 + 0.3, 0.3);
    EXPECT_EQ(carriage->Items()[0]->Parent(), carriage->Wagon()->Child(1));
    EXPECT_NEAR(carriage->Wagon()->Position().z, wagonStart.z, 1e-5f) << "still loading";

    // Out: 20 units in 5 s of running time.
    ASSERT_TRUE(RunUntil(100, [&] { return WagonZ() > 0; }));
    Run(125);
    EXPECT_NEAR(WagonZ(), 10, 0.2f);
    ASSERT_TRUE(RunUntil(200, [&] { return Loaded() < 12; }));
    EXPECT_FLOAT_EQ(WagonZ(), 20);
    // One item each 0.05 s, newest first, each counted as promised when it leaves.
    Run(2);
    EXPECT_EQ(Loaded(), 11u);
    ASSERT_TRUE(RunUntil(100, [&] { return Loaded() == 0; }));
    EXPECT_EQ(Count(BuildingType::carriage), 0);
    ASSERT_TRUE(RunUntil(100, [&] { return RocketOil() == 12; }));

    // Back: 5 s again, then it waits at the factory for the next load.
    ASSERT_TRUE(RunUntil(400, [&] { return WagonZ() == 0; }));
    Run(200);
    EXPECT_FLOAT_EQ(WagonZ(), 0);
    EXPECT_EQ(RocketOil(), 12);
}

TEST_F(CarriageTest, TheLoadIsLaidOutThreeAcrossFourAlongThenALayerUp) {
    Count(BuildingType::carriage) = 13;
    Rails(2);
    oil->Object().SetActive(false);
    carriage->Init();
    ASSERT_EQ(Loaded(), 13u);
    struct Place {
        size_t i;
        Vector3 at;
    };
    for (const Place& p :
         {Place{0, {-0.625f, 0.75f, 0.95f}}, Place{4, {0, 0.75f, 0.325f}},
          Place{11, {0.625f, 0.75f, -0.925f}}, Place{12, {-0.625f, 1.657f, 0.95f}}}) {
        const Vector3 at = carriage->Items()[p.i]->LocalPosition();
        EXPECT_NEAR(at.x, p.at.x, 1e-4f) << p.i;
        EXPECT_NEAR(at.y, p.at.y, 1e-4f) << p.i;
        EXPECT_NEAR(at.z, p.at.z, 1e-4f) << p.i;
    }
}

TEST_F(CarriageTest, ARestoredFullLoadLeavesAtOnce) {
    Count(BuildingType::carriage) = 12;
    Rails(1)->Init();
    Stock(oil, 3);
    ASSERT_EQ(Loaded(), 12u);
    for (const Ref<SceneObject>& item : carriage->Items()) {
        EXPECT_TRUE(item->GetComponent<Resource>()->canTrigger);
        EXPECT_EQ(item->GetComponent<Resource>()->carriage.Get(), carriage);
    }
    Run(10);
    EXPECT_GT(WagonZ(), 0);
    EXPECT_EQ(oil->Storage.size(), 3u) << "a full wagon takes nothing";
    ASSERT_TRUE(RunUntil(400, [&] { return RocketOil() == 12; }));
}

TEST_F(CarriageTest, ARestoredPartLoadGoesOnLoading) {
    Count(BuildingType::carriage) = 10;
    Rails(1)->Init();
    Stock(oil, 1);
    Run(200);
    EXPECT_EQ(WagonZ(), 0);
    EXPECT_EQ(Count(BuildingType::carriage), 11);
    Stock(oil, 3);
    ASSERT_TRUE(RunUntil(200, [&] { return WagonZ() > 0; }));
    EXPECT_EQ(oil->Storage.size(), 2u);
    EXPECT_EQ(Count(BuildingType::carriage), 12);
}

TEST_F(CarriageTest, ASwitchedOffWagonStopsWhereItIsAndGoesOnWhenSwitchedOn) {
    Count(BuildingType::carriage) = 12;
    Rails(1)->Init();
    Button_F* button = AddSwitch(nullptr, carriage, {54, 0, -2});
    Run(60);
    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::carriage), -1);
    const float z = WagonZ();
    EXPECT_GT(z, 0);
    Run(300);
    EXPECT_FLOAT_EQ(WagonZ(), z);
    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::carriage), 0);
    Run(50);
    EXPECT_NEAR(WagonZ(), z + 4, 0.3f);
}

// The trip's clock is not moved to the end: the wagon turns back from where it was emptied
// and takes as long to return as it had ridden.
TEST_F(CarriageTest, AWagonEmptiedOnTheWayUnloadsNothingAndComesBack) {
    settings->data.custom_backpack_size = 5;
    Count(BuildingType::carriage) = 12;
    Rails(1)->Init();
    Run(60);
    const float z = WagonZ();
    ASSERT_GT(z, 0);
    // The player takes all of it, with the finger off the screen.
    while (!carriage->Items().empty())
        carriage->Items().back()->GetComponent<Resource>()->Transfer();
    EXPECT_EQ(Count(BuildingType::carriage), 0);
    EXPECT_EQ(Carried(ResourceType::oil), 12);
    Run(2);
    EXPECT_LT(WagonZ(), z);
    const double emptied = scene->GetTime().time;
    ASSERT_TRUE(RunUntil(400, [&] { return WagonZ() == 0; }));
    EXPECT_NEAR(scene->GetTime().time - emptied, z / 4, 0.1);
    EXPECT_EQ(RocketOil(), 0);
}

}  // namespace
}  // namespace outpost::testing
