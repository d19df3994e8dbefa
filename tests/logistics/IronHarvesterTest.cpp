/*
 * Follows a harvester through its round: it tanks up from the iron factory's hopper, mines rocks,
 * returns to the dock and unloads into the factory's storage. A test sets the saved records and
 * the rocks first, then calls Harvester to build the vehicle, and runs frames until a state is
 * reached. Fuel, load and hopper oil are live records, so the accessors can both seed them and
 * show progress. The frame limits given to RunUntil are upper bounds, not expected durations.
 */
#include "logistics/IronHarvester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MachineScene.h"
#include "platform/Navigation.h"

namespace outpost::testing {
namespace {

// World position of the docked vehicle. The dock is placed short of it by the vehicle's local
// offset, so the two add up to HOME, and the rock offsets are measured from where the vehicle
// starts.
constexpr Vector3 HOME{16.52f, 0, -16.03f};
constexpr int HARVESTER = static_cast<int>(BuildingType::harvester);
constexpr int IRON_ORE = static_cast<int>(BuildingType::iron_ore);

// The harvester docked at its home beside an iron factory, and an ore field; level 1.
class IronHarvesterTest : public MachineScene {
protected:
    // The base has to set up the scene first, since both objects are created in it. The capacity
    // is written straight into the factory, and tests that need a full or closed storage lower it
    // before the vehicle is built.
    void SetUp() override {
        MachineScene::SetUp();
        ironFactory = AddIronFactory({12, 0, -22});
        ironFactory->STORAGE_MAX_VALUE = 20;
        field = scene->CreateObject("ore field");
    }

    SceneObject* AddRock(Vector3 offset) {
        SceneObject* rock = scene->CreateObject("rock", field);
        rock->SetPosition(HOME + offset);
        return rock;
    }

    // Builds the vehicle once the test has set the record up.
    IronHarvester* Harvester() {
        ObjectTemplate tmpl{
            "dock", [&](SceneObject& root) {
                Scene& s = root.GetScene();
                root.SetPosition(HOME - Vector3{0.57f, 0, 0.96f});
                SceneObject* vehicle = s.CreateObject("vehicle", &root);
                vehicle->SetLocalPosition({0.57f, 0, 0.96f});
                vehicle->SetLocalEulerAngles({0, -90, 0});
                // Child order matters here: fuel in 0, gauge holder 1, smoke 2 and 3, load 4.
                // Gauge starts at index 1 and goes down through frame and content to the fill.
                s.CreateObject("fuel in", vehicle)->SetLocalPosition({0, 1.2f, -0.5f});
                SceneObject* holder = s.CreateObject("gauge holder", vehicle);
                SceneObject* frame = s.CreateObject("frame", holder);
                SceneObject* content = s.CreateObject("content", frame);
                s.CreateObject("fill", content);
                auto* left = s.CreateObject("smoke l", vehicle)->AddComponent<ParticleEffect>();
                auto* right = s.CreateObject("smoke r", vehicle)->AddComponent<ParticleEffect>();
                SceneObject* load = s.CreateObject("load", vehicle);
                vehicle->AddComponent<NavAgent>()->speed = 4;
                auto* h = vehicle->AddComponent<IronHarvester>();
                h->factory = ironFactory;
                h->IronOreParent = field;
                h->FX_Smoke_L = left;
                h->FX_Smoke_R = right;
                h->Resources = load;
            }};
        harvester = scene->Instantiate(tmpl)->Child(0)->GetComponent<IronHarvester>();
        return harvester;
    }

    // Not the same counter as buildingsData[HARVESTER], which holds the iron factory's stock:
    // after a full trip the fuel is 0 and the stock 10.
    int& Fuel() { return Count(BuildingType::harvester); }
    int& LoadRecord() { return Data().buildingResources[HARVESTER].resources[7]; }
    int& HopperOil() { return Hopper(BuildingType::iron_factory_resources, OIL); }
    int Mined() { return Data().buildingsData[IRON_ORE]; }
    size_t Pieces() const { return harvester->Resources->ChildCount(); }
    NavAgent* Agent() const { return harvester->Object().GetComponent<NavAgent>(); }
    SceneObject* Gauge() const {
        return harvester->Object().Child(1)->Child(0)->Child(0)->Child(0);
    }
    // Checks each rock's destroyed flag instead of the child count, so a used-up rock that is
    // still listed under the field is not counted.
    int RocksLeft() const {
        return static_cast<int>(std::count_if(field->Children().begin(), field->Children().end(),
                                              [](SceneObject* r) { return !r->IsDestroyed(); }));
    }
    bool Docked() const {
        return Vector3::Distance(harvester->Object().LocalPosition(), {0.57f, 0, 0.96f}) < 1e-4f;
    }

    Factory* ironFactory = nullptr;
    SceneObject* field = nullptr;
    IronHarvester* harvester = nullptr;
};

// Two rocks lie 5 away, and the one added earlier wins the tie; the one at 8 loses although its
// index is the lowest. The 100 fuel lets the vehicle leave without hopper oil. Once the first
// target is used up, distances run from there: about 7.1 to the third rock and 9.4 to the one at
// 8.
TEST_F(IronHarvesterTest, HeadsForTheNearestRockAndTheLowerIndexAmongEquals) {
    Level(BuildingType::harvester) = 1;
    Fuel() = 100;
    AddRock({8, 0, 0});
    SceneObject* second = AddRock({0, 0, 5});
    SceneObject* third = AddRock({5, 0, 0});
    Harvester();
    Run(60);
    EXPECT_NEAR(Vector3::Distance(Agent()->Destination(), second->Position()), 0, 1e-4f);
    EXPECT_FALSE(Agent()->isStopped);
    ASSERT_FALSE(harvester->DiagnosticLog().empty());
    EXPECT_EQ(harvester->DiagnosticLog().back(), "IRONHARVESTER_1");

    // Two pieces from it, then from there the nearest one left.
    ASSERT_TRUE(RunUntil(1500, [&] { return RocksLeft() == 2; }));
    EXPECT_EQ(Mined(), 1);
    Run(5);
    EXPECT_EQ(harvester->LoadCount(), 2);
    EXPECT_NEAR(Vector3::Distance(Agent()->Destination(), third->Position()), 0, 1e-4f);
}

// Ten canisters of 10 fuel fill the tank to 100. A piece costs 5 * 2 = 10 fuel, so the tank lasts
// for 10 pieces, and at 2 pieces a rock that uses up 5 of the 6 rocks. The gauge fill moves from x
// = -0.01 when empty to 0 when full.
TEST_F(IronHarvesterTest, AFullLevelOneTankMinesTenPiecesFromFiveRocksThenDocksAndUnloads) {
    Level(BuildingType::harvester) = 1;
    HopperOil() = 10;
    for (int i = 0; i < 6; ++i)
        AddRock({2.0f + 2.0f * static_cast<float>(i), 0, 2});
    Harvester();
    Run(2);
    EXPECT_NEAR(Gauge()->LocalPosition().x, -0.01f, 1e-6f) << "an empty tank";

    // Ten canisters from the hopper, 10 fuel each, before it leaves.
    ASSERT_TRUE(RunUntil(200, [&] { return Fuel() == 100; }));
    EXPECT_EQ(HopperOil(), 0);
    EXPECT_EQ(harvester->FuelOnItsWay(), 0);
    EXPECT_NEAR(Gauge()->LocalPosition().x, 0, 1e-6f);
    // Five mining steps of 2 fuel make a piece.
    ASSERT_TRUE(RunUntil(1000, [&] { return harvester->LoadCount() == 1; }));
    EXPECT_EQ(Fuel(), 90);
    EXPECT_EQ(LoadRecord(), 1);

    ASSERT_TRUE(RunUntil(5000, [&] { return harvester->LoadCount() == 0 && Docked(); }));
    EXPECT_EQ(Fuel(), 0);
    EXPECT_EQ(RocksLeft(), 1);
    EXPECT_EQ(Mined(), 5);
    // The vehicle was built facing -90 degrees, which is the same heading as 270.
    EXPECT_NEAR(harvester->Object().LocalEulerAngles().y, 270, 1e-3f);
    ASSERT_TRUE(RunUntil(100, [&] { return ironFactory->Storage.size() == 10; }));
    EXPECT_EQ(Data().buildingsData[HARVESTER], 10) << "the factory's stock";
    // The pieces are in the list already; these frames give them time to arrive in their slots.
    Run(50);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ironFactory->StorageTransform->Child(i)->ChildCount(), 1u) << i;
    // Back at the dock it tanks up for the next trip, from a hopper that is empty now.
    EXPECT_EQ(Fuel(), 0);
}

// Slots 0 and 1 are stocked and slot 0 is emptied again, so a capacity of 4 leaves room for three
// of the four pieces, in slots 0, 2 and 3. The fourth waits aboard until slot 2 is freed. Slot 4
// exists in the scene but lies beyond the capacity, so it must stay empty.
TEST_F(IronHarvesterTest, UnloadsIntoTheLowestFreeSlotsAndWaitsWhileTheStorageIsFull) {
    settings->data.custom_backpack_size = 5;
    Level(BuildingType::harvester) = 1;
    LoadRecord() = 4;
    ironFactory->STORAGE_MAX_VALUE = 4;
    Stock(ironFactory, 2);
    Harvester();
    Run(1);
    // The player takes the item in slot 0 while the harvester restores its load.
    ironFactory->StorageTransform->Child(0)->Child(0)->GetComponent<Resource>()->Transfer();
    ASSERT_TRUE(RunUntil(200, [&] { return ironFactory->Storage.size() == 4; }));
    Run(100);
    EXPECT_EQ(ironFactory->Storage.size(), 4u);
    EXPECT_EQ(LoadRecord(), 1);
    EXPECT_EQ(Pieces(), 1u);
    for (int slot : {0, 1, 2, 3})
        EXPECT_EQ(ironFactory->StorageTransform->Child(slot)->ChildCount(), 1u) << slot;
    EXPECT_EQ(ironFactory->StorageTransform->Child(4)->ChildCount(), 0u);

    // The player frees a slot: the last piece goes there.
    ironFactory->StorageTransform->Child(2)->Child(0)->GetComponent<Resource>()->Transfer();
    ASSERT_TRUE(RunUntil(100, [&] { return LoadRecord() == 0; }));
    Run(20);
    EXPECT_EQ(ironFactory->StorageTransform->Child(2)->ChildCount(), 1u);
    EXPECT_EQ(Data().resources[IRON], 2);
}

// With no rocks the two restored pieces are still unloaded before the harvester ends up finished.
// The 500 extra frames would show it setting off or taking oil later on.
TEST_F(IronHarvesterTest, WithNoRockLeftItUnloadsAndStaysAtTheDock) {
    Level(BuildingType::harvester) = 1;
    LoadRecord() = 2;
    HopperOil() = 10;
    Harvester();
    ASSERT_TRUE(RunUntil(200, [&] { return harvester->Finished(); }));
    Run(500);
    EXPECT_EQ(LoadRecord(), 0);
    EXPECT_EQ(ironFactory->Storage.size(), 2u);
    EXPECT_EQ(HopperOil(), 10) << "no fuel taken";
    EXPECT_TRUE(Docked());
}

// A capacity of 0 keeps the load aboard. Pieces lie two to a layer at x = -0.5 and 0.5, so the
// third starts a second layer at y = 0.6. Taking the first moves the other two into the bottom
// layer. No frame runs after Transfer, so the record and the layout must be updated within that
// call.
TEST_F(IronHarvesterTest, ThePlayerTakesFromTheLoadAndTheCountAndLayoutFollow) {
    Level(BuildingType::harvester) = 1;
    LoadRecord() = 3;
    ironFactory->STORAGE_MAX_VALUE = 0;
    Harvester();
    Run(60);
    ASSERT_EQ(Pieces(), 3u);
    EXPECT_NEAR(harvester->Resources->Child(2)->LocalPosition().y, 0.6f, 1e-5f);
    harvester->Resources->Child(0)->GetComponent<Resource>()->Transfer();
    EXPECT_EQ(LoadRecord(), 2);
    ASSERT_EQ(Pieces(), 2u);
    EXPECT_NEAR(harvester->Resources->Child(0)->LocalPosition().x, -0.5f, 1e-5f);
    EXPECT_NEAR(harvester->Resources->Child(1)->LocalPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(harvester->Resources->Child(1)->LocalPosition().y, 0, 1e-5f);
    EXPECT_EQ(Data().resources[IRON], 1);
}

}  // namespace
}  // namespace outpost::testing
