/*
 * Drives resource items through a scripted scene frame by frame and checks where they end up: in
 * the backpack, at a building, in a factory or in the start pile. A test places an item, calls
 * Transfer for a pick-up or TransferOut for a hand-over, steps the scene with Run and reads back
 * positions, parents and shared counters. The collected flag and the carried counts change when a
 * pick-up starts, while the backpack's item list and a receiver's stock change when the flight
 * ends, so many checks stand on both sides of the last frame.
 */
#include "logistics/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LogisticsScene.h"
#include "logistics/Factory.h"

namespace outpost::testing {
namespace {

// World units an item flies in one 0.02 s frame.
constexpr float FLIGHT_STEP = Resource::FLIGHT_SPEED * STEP;

// Compares by component with an absolute tolerance, because positions built up from repeated steps
// carry float rounding. The default of 0.001 is small against a flight step of 0.4, so a flight
// that is a frame early or late still fails.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped before comparing. Both inputs must have unit length, otherwise the value is no longer
// the cosine of half the angle between them.
bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1 - 1e-5f;
}

class ResourceTest : public LogisticsScene {
protected:
    // The extra frame lets the scene's components start before a test body runs. Tests that add a
    // building or a factory later need a further Run for the same reason.
    void SetUp() override {
        LogisticsScene::SetUp();
        Run();  // everyone starts
    }

    // Looks for the item by address in the backpack's list. That list is filled on landing, not
    // when the pick-up starts, so this tells an item in flight from a stacked one although both
    // have collected set.
    bool InBackpack(const Resource* item) const {
        for (const Ref<Resource>& r : backpack->items) {
            if (r.Get() == item) return true;
        }
        return false;
    }
};

// ---- capacity ----

struct CapacityCase {
    const char* name;
    ResourceType type;
    // The number is not an item count: with an override of 2 the cases expect a capacity of 10,
    // even at level 2, which would otherwise give 30.
    int customSize;     // tuning override, 0 = by backpack level
    int backpackLevel;  // capacities 10, 20, 30
    int tomatoes;       // carried before the pick-up
    // Counts places, not items: a tomato takes a place only when it opens a new box, while the
    // other kinds take one each.
    int occupied;       // RESOURCE_COUNT before the pick-up
    bool taken;
};

// The case's name, where a failure is reported.
void PrintTo(const CapacityCase& c, std::ostream* os) {
    *os << c.name;
}

class PickUpCapacity : public ResourceTest, public ::testing::WithParamInterface<CapacityCase> {};

// Sets the backpack to the case's fill, attempts one pick-up and compares the counters before a
// frame runs. The item lies at (20, 0, 20), out of the avatar's reach, so the direct Transfer call
// is the sole attempt to take it.
TEST_P(PickUpCapacity, TakesOnlyWhatFits) {
    const CapacityCase& c = GetParam();
    settings->data.custom_backpack_size = c.customSize;
    Data().backpack = c.backpackLevel;
    Carried(ResourceType::food) = c.tomatoes;
    // Boxes are built from the tomato count first. The occupied count is written afterwards so
    // that the case's number stands, whatever the recalculation leaves there.
    backpack->RecalculateFoodBoxes();
    backpack->RESOURCE_COUNT = c.occupied;
    // Tomatoes are refused outside the greenhouse, so the flag is set to leave capacity as the
    // reason for a refusal.
    player->isPlayerInGreenhouse = true;
    Data().buildingsData[static_cast<int>(BuildingType::greenhouse)] = 6;

    Resource* item =
        c.type == ResourceType::food
            ? scene->Instantiate(*TomatoTemplate(), {20, 0, 20}, Quaternion::Identity())
                  ->GetComponent<Resource>()
            : AddItem(c.type, {20, 0, 20});
    // Read after the item exists and before the transfer, so the checks below measure the change
    // made by this one call.
    const int before = Carried(c.type);
    const size_t boxesBefore = backpack->FoodBoxes.size();
    item->Transfer();

    EXPECT_EQ(item->collected, c.taken);
    EXPECT_EQ(Carried(c.type), before + (c.taken ? 1 : 0));
    if (c.type == ResourceType::food) {
        // The expected count follows the boxes that were really added. With 4 tomatoes and 10
        // places used, the tomato joins a box with room, no box is added and the count stays 10;
        // with none carried and 9 used, a box is created and the count becomes 10.
        const int boxesAdded = static_cast<int>(backpack->FoodBoxes.size() - boxesBefore);
        EXPECT_EQ(backpack->RESOURCE_COUNT, c.occupied + boxesAdded);
        EXPECT_EQ(Data().buildingsData[static_cast<int>(BuildingType::greenhouse)],
                  c.taken ? 5 : 6);
    } else {
        EXPECT_EQ(backpack->RESOURCE_COUNT, c.occupied + (c.taken ? 1 : 0));
        // Comparing each condition with the expected outcome checks both directions: a taken item
        // hangs under the backpack with its body and trigger removed, a refused one stays loose
        // and keeps both.
        EXPECT_EQ(item->Object().Parent() == &backpack->Object(), c.taken);
        EXPECT_EQ(item->Object().GetComponent<PhysicsBody>() == nullptr, c.taken);
        EXPECT_EQ(item->Object().GetComponent<BoxTrigger>() == nullptr, c.taken);
    }
}

// The cases sit around the limit: 9 and 10 for a capacity of 10, 19 and 20 for the second level.
// For tomatoes, 4 carried leave room in a box and 3 do not, which fits boxes of three; a full
// backpack therefore still accepts the fifth tomato but refuses the fourth.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickUpCapacity,
    ::testing::Values(
        CapacityCase{"OilWithRoom", ResourceType::oil, 0, 0, 0, 9, true},
        CapacityCase{"OilAtCapacity", ResourceType::oil, 0, 0, 0, 10, false},
        CapacityCase{"SecondLevelHoldsTwenty", ResourceType::plastic, 0, 1, 0, 19, true},
        CapacityCase{"SecondLevelFullAtTwenty", ResourceType::plastic, 0, 1, 0, 20, false},
        CapacityCase{"OverrideCapsAtTenOnAnyLevel", ResourceType::iron, 2, 2, 0, 10, false},
        CapacityCase{"OverrideWithRoom", ResourceType::iron, 2, 2, 0, 9, true},
        CapacityCase{"TomatoIntoBoxWithRoom", ResourceType::food, 0, 0, 4, 10, true},
        CapacityCase{"TomatoNeedsNewBoxNoRoom", ResourceType::food, 0, 0, 3, 10, false},
        CapacityCase{"FirstTomatoNoRoom", ResourceType::food, 0, 0, 0, 10, false},
        CapacityCase{"FirstTomatoMakesBox", ResourceType::food, 0, 0, 0, 9, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- refusals ----

TEST_F(ResourceTest, RefusesAfterTheLevelEndAndTomatoesOutsideTheGreenhouse) {
    Resource* tomato = scene->Instantiate(*TomatoTemplate(), {20, 0, 20}, Quaternion::Identity())
                           ->GetComponent<Resource>();
    // The tomato is tried before the level ends, so its refusal comes from the greenhouse flag;
    // the oil then shows the effect of the ended level.
    player->isPlayerInGreenhouse = false;
    tomato->Transfer();
    EXPECT_FALSE(tomato->collected);
    EXPECT_EQ(Carried(ResourceType::food), 0);

    Resource* oil = AddItem(ResourceType::oil, {20, 0, 20});
    level->gameEnded = true;
    oil->Transfer();
    EXPECT_FALSE(oil->collected);
    EXPECT_EQ(Carried(ResourceType::oil), 0);
    EXPECT_EQ(backpack->RESOURCE_COUNT, 0);
}

TEST_F(ResourceTest, LooseItemsAreTakenWhileTheScreenIsTouched) {
    // Only belts and carriages keep their items while the finger steers.
    input.Press({100, 100});
    // The press takes effect when a frame begins, so one frame must pass before the screen counts
    // as touched.
    Run();
    Resource* oil = AddItem(ResourceType::oil, {20, 0, 20});
    oil->Transfer();
    EXPECT_TRUE(oil->collected);
}

// ---- contact ----

TEST_F(ResourceTest, TouchingThePickableItemTakesItOnce) {
    // Both items lie 0.3 units from the avatar, so both are within reach. They differ in the
    // pickable flag, and the locked one must stay although it is just as near.
    Resource* locked = AddItem(ResourceType::plastic, {0.3f, 0, 0}, /*pickable=*/false);
    Resource* item = AddItem(ResourceType::oil, {0, 0, 0.3f});
    Run();
    EXPECT_FALSE(locked->collected);
    EXPECT_TRUE(item->collected);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    EXPECT_EQ(backpack->RESOURCE_COUNT, 1);
    // Thirty frames are far more than this short flight needs; the five frames after it would show
    // a second stacking or a second count.
    ASSERT_TRUE(RunUntil(30, [&] { return InBackpack(item); }));
    Run(5);
    EXPECT_EQ(backpack->items.size(), 1u);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
}

// An item cares about contacts with the avatar, whatever it is, and with couriers only when it
// is food: couriers walking through a pile of canisters are not tested against each of them.
TEST_F(ResourceTest, CaresAboutTheAvatarAndCouriersOnlyForFood) {
    struct Case {
        ResourceType type;
        const char* tag;
        bool cares;
    };
    const Case cases[] = {
        {ResourceType::oil, "Player", true},       {ResourceType::food, "Player", true},
        {ResourceType::food, "Courier", true},     {ResourceType::oil, "Courier", false},
        {ResourceType::plastic, "Courier", false}, {ResourceType::iron, "Courier", false},
        {ResourceType::food, "Worker", false},
    };
    // Contacts are asked about directly, without running a frame. One visitor is enough because
    // the answer follows from its tag and the item's kind.
    SceneObject* visitor = scene->CreateObject("visitor");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " and kind " + std::to_string(static_cast<int>(c.type)));
        visitor->SetTag(c.tag);
        EXPECT_EQ(AddItem(c.type, {20, 0, 20})->ListensForContactWith(*visitor), c.cares);
    }
}

TEST_F(ResourceTest, NothingIsTakenDuringACameraVisit) {
    CameraController* camera = AddCamera();
    Run();
    camera->busy = true;
    // The item lies within reach from the start. While the camera is busy neither the contact nor
    // a direct Transfer takes it. Once the camera is free one frame is enough, so a lasting
    // contact still counts and the avatar does not have to step away and return.
    Resource* item = AddItem(ResourceType::oil, {0, 0, 0.3f});
    Run(3);
    EXPECT_FALSE(item->collected);
    item->Transfer();
    EXPECT_FALSE(item->collected);
    camera->busy = false;
    Run();
    EXPECT_TRUE(item->collected);
}

// ---- flights ----

TEST_F(ResourceTest, FlightToTheBackpackMovesAtTwentyUnitsPerSecondAndLandsOnTheStack) {
    const Vector3 start{5.1f, 1, -0.5f};  // 5.1 units from the empty stack
    Resource* item = AddItem(ResourceType::oil, start);
    const Vector3 target = backpack->lastReourceTransform->Position();
    ASSERT_NEAR(Vector3::Distance(start, target), 5.1f, 1e-4f);
    const Vector3 direction = (target - start).Normalized();

    item->Transfer();  // the first step is taken at once
    ExpectNear(item->Object().Position(), start + direction * FLIGHT_STEP);
    // 13 steps of 0.4 reach 5.1; the 13th frame after the start finds the flight over.
    for (int frame = 1; frame < 13; ++frame) {
        Run();
        ASSERT_FALSE(InBackpack(item)) << "frame " << frame;
        // After frame n the item has made n + 1 steps, since the first was made by Transfer. At
        // frame 11 that is 12 * 0.4 = 4.8 units; at frame 12 it would be 5.2 and is cut to 5.1, so
        // the item is already at its place but not yet in the list.
        const float travelled = std::min(FLIGHT_STEP * static_cast<float>(frame + 1), 5.1f);
        ExpectNear(item->Object().Position(), start + direction * travelled);
    }
    Run();
    EXPECT_TRUE(InBackpack(item));
    ExpectNear(item->Object().Position(), target);
}

TEST_F(ResourceTest, FlightToTheBackpackFollowsAMovingAvatar) {
    const Vector3 start{4, 0, 0};
    Resource* item = AddItem(ResourceType::iron, start);
    item->Transfer();
    // The distance is measured once: the flight lasts as long, wherever the stack goes.
    const int frames =
        static_cast<int>(std::ceil(Vector3::Distance(start, {0, 1, -0.5f}) / FLIGHT_STEP));
    // From (4, 0, 0) to the stack at (0, 1, -0.5) is about 4.15 units, or 11 steps of 0.4. The
    // avatar walks 0.1 along z before each of the first ten frames and carries the goal 1 unit
    // away; the item must still land on frame 11, and at the moved stack rather than at the old
    // goal.
    for (int frame = 1; frame < frames; ++frame) {
        avatar->SetPosition(avatar->Position() + Vector3{0, 0, 0.1f});
        Run();
        ASSERT_FALSE(InBackpack(item));
    }
    Run();
    EXPECT_TRUE(InBackpack(item));
    ExpectNear(item->Object().Position(), backpack->Object().Position());
}

struct HandOverCase {
    const char* name;
    ResourceType type;
    // Selects the TransferOut call to make: without a receiver, to a building, or to the level,
    // which owns the start pile.
    enum Receiver { None, Site, LevelController } receiver;
    bool vibro;
    // Whether the item's object is gone once the flight is over; the start pile is the case that
    // keeps it.
    bool destroyed;
    // Haptic pulses expected by the end. They need the vibration setting, and neither the tomato
    // nor the start pile causes one.
    int pulses;
};

// The case's name, where a failure is reported.
void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOver : public ResourceTest, public ::testing::WithParamInterface<HandOverCase> {};

// Follows one hand-over frame by frame: nothing may reach the receiver while the item flies, and
// on arrival the stock, the haptics and the item's fate must match the case. The site stands far
// from the flight path, so a delivery has to come through the receiver argument.
TEST_P(HandOver, TellsTheReceiverOnlyOnArrival) {
    const HandOverCase& c = GetParam();
    Data().vibro = c.vibro;
    Building* site = AddSite(BuildingType::runPanels, {30, 0, 30}, 4);
    Run();
    SceneObject* holder = scene->CreateObject("holder");
    Resource* item = AddItem(c.type, {0, 0, 10});
    item->Object().SetParent(holder);
    // The reference turns empty when the object is destroyed, whereas the raw item pointer would
    // dangle. This is why the item itself is read at the end only in a case that keeps it.
    Ref<SceneObject> node = &item->Object();
    const Vector3 pos{0, 0, 13};  // 3 units: 8 steps of 0.4

    switch (c.receiver) {
        case HandOverCase::None:
            item->TransferOut(pos);
            break;
        case HandOverCase::Site:
            item->TransferOut(pos, site);
            break;
        case HandOverCase::LevelController:
            item->TransferOut(pos, level);
            break;
    }
    // Iron and the start pile keep their holder during the flight; the rest fly alone.
    const bool keepsParent =
        c.type == ResourceType::iron || c.receiver == HandOverCase::LevelController;
    EXPECT_EQ(item->Object().Parent(), keepsParent ? holder : nullptr);

    // Reads the saved stock anew on each call, in the slot of the item's own kind, so the same
    // expression serves before and after arrival.
    auto delivered = [&] {
        return Data()
            .buildingResources[static_cast<int>(BuildingType::runPanels)]
            .resources[static_cast<int>(c.type)];
    };
    // Three units need 7.5 steps, so eight. TransferOut makes the first, frame 7 makes the eighth
    // and puts the item on its goal, and the next frame delivers it. The stock must still be 0 on
    // frame 7, although by position the item has arrived.
    for (int frame = 1; frame < 8; ++frame) {
        Run();
        ASSERT_TRUE(node);
        EXPECT_EQ(delivered(), 0) << "frame " << frame;
        ExpectNear(node->Position(),
                   {0, 0, 10 + std::min(FLIGHT_STEP * static_cast<float>(frame + 1), 3.0f)});
    }
    Run();
    // A delivery is counted for the building alone; the two other choices must leave the site's
    // stock at 0.
    EXPECT_EQ(delivered(), c.receiver == HandOverCase::Site ? 1 : 0);
    EXPECT_EQ(haptics.pulses, c.pulses);
    EXPECT_EQ(!node, c.destroyed);
    if (!c.destroyed) {
        EXPECT_TRUE(item->canTrigger);
        ExpectNear(node->Position(), pos);
    }
}

// The first two cases differ in the vibration setting alone, and the tomato differs from the first
// case in kind alone, so a change in pulses has one cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOver,
    ::testing::Values(
        HandOverCase{"NoReceiver", ResourceType::oil, HandOverCase::None, true, true, 1},
        HandOverCase{"NoReceiverVibrationOff", ResourceType::oil, HandOverCase::None, false, true,
                     0},
        HandOverCase{"TomatoNeverTaps", ResourceType::food, HandOverCase::None, true, true, 0},
        HandOverCase{"IronKeepsItsHolderInFlight", ResourceType::iron, HandOverCase::None, true,
                     true, 1},
        HandOverCase{"Site", ResourceType::oil, HandOverCase::Site, true, true, 1},
        HandOverCase{"StartPile", ResourceType::oil, HandOverCase::LevelController, true, false,
                     0}),
    [](const auto& p) { return std::string(p.param.name); });

// No frame runs between the hand-over and the check: with no distance to cover, the delivery must
// happen inside TransferOut itself. An arrival put off to the next frame would fail here.
TEST_F(ResourceTest, ZeroLengthHandOverArrivesAtOnce) {
    Building* site = AddSite(BuildingType::runPanels, {30, 0, 30}, 4);
    Run();
    Resource* item = AddItem(ResourceType::oil, {1, 0, 1});
    item->TransferOut({1, 0, 1}, site);
    EXPECT_EQ(Data().buildingResources[static_cast<int>(BuildingType::runPanels)].resources[0], 1);
}

TEST_F(ResourceTest, LevelEndStopsHandOvers) {
    Building* site = AddSite(BuildingType::runPanels, {30, 0, 30}, 4);
    Run();
    const auto delivered = [&] {
        return Data().buildingResources[static_cast<int>(BuildingType::runPanels)].resources[0];
    };

    // Ended during the flight: the item goes, the receiver never hears of it.
    Resource* flying = AddItem(ResourceType::oil, {0, 0, 10});
    Ref<SceneObject> flyingNode = &flying->Object();
    flying->TransferOut({0, 0, 12}, site);
    // Two units take five steps. Three are done here, the first by TransferOut and two by these
    // frames, so the item is 1.2 units along when the level ends. The five frames after that would
    // have been enough to deliver it.
    Run(2);
    level->gameEnded = true;
    Run(5);
    EXPECT_FALSE(flyingNode);
    EXPECT_EQ(delivered(), 0);

    // Started after the end: nothing moves.
    Resource* lying = AddItem(ResourceType::oil, {0, 0, 10});
    lying->TransferOut({0, 0, 12}, site);
    // Ten frames are twice what this flight would need, so an item that had started would be seen
    // away from its place.
    Run(10);
    ExpectNear(lying->Object().Position(), {0, 0, 10});
    EXPECT_EQ(delivered(), 0);
}

TEST_F(ResourceTest, LevelEndDuringAPickUpLeavesTheItemCountedButOffTheStack) {
    Resource* item = AddItem(ResourceType::plastic, {6, 0, 6});
    item->Transfer();
    // Transfer counts the pick-up at once, which is why the carried count is 1 although the item
    // does not join the list. The flight of about 8.9 units takes 23 steps; three are done when
    // the level ends, and 40 more frames leave ample time to land.
    Run(2);
    level->gameEnded = true;
    Run(40);
    // It finishes its flight and stays there, never stacked.
    EXPECT_FALSE(InBackpack(item));
    EXPECT_EQ(Carried(ResourceType::plastic), 1);
    ExpectNear(item->Object().Position(), backpack->lastReourceTransform->Position());
}

TEST_F(ResourceTest, ReceiverGoneDuringTheFlightDestroysTheItem) {
    Building* site = AddSite(BuildingType::runPanels, {30, 0, 30}, 4);
    Run();
    Resource* item = AddItem(ResourceType::oil, {0, 0, 10});
    Ref<SceneObject> node = &item->Object();
    item->TransferOut({0, 0, 12}, site);
    // The building goes after the flight has started, so on arrival the receiver no longer exists.
    // The item must not be left behind in that case; ten frames cover the five-step flight.
    scene->Destroy(&site->Object());
    Run(10);
    EXPECT_FALSE(node);
}

// ---- the start pile ----

TEST_F(ResourceTest, PickingFromTheStartPileLaysThePileOutWhileTheItemIsStillInIt) {
    SceneObject* pile = scene->CreateObject("pile");
    pile->SetPosition({10, 0, 10});
    level->StartResources = pile;
    std::vector<Resource*> items;
    for (int n = 0; n < 3; ++n) {
        Resource* item = AddItem(ResourceType::oil, {10, 0, 10});
        // The item becomes a child of the pile before the hand-over because a flight to the level
        // keeps its parent, and the layout works on the pile's children. The goal is a world
        // position, so the pile's own position is added to the offset.
        item->Object().SetParent(pile);
        item->TransferOut(pile->Position() + GameManager::PileOffset(n), level);
        items.push_back(item);
    }
    Run(5);
    for (int n = 0; n < 3; ++n)
        ExpectNear(items[n]->Object().LocalPosition(), GameManager::PileOffset(n));

    // The layout lags one pick-up behind. When item 0 is picked, item 1 still counts as the second
    // child; when item 2 is picked, item 0 has left and item 1 counts as the first.
    items[0]->Transfer();
    // The first item is still a child of the pile while it lays out: the others stay put.
    ExpectNear(items[1]->Object().LocalPosition(), GameManager::PileOffset(1));
    items[2]->Transfer();
    // Only now the gap closes.
    ExpectNear(items[1]->Object().LocalPosition(), GameManager::PileOffset(0));
}

// ---- settling and placing ----

TEST_F(ResourceTest, OilBecomesPickableAFifthOfASecondAfterItIsMade) {
    Resource* oil = AddItem(ResourceType::oil, {10, 0, 0}, /*pickable=*/false);
    oil->TimerToCanTrigger();
    // At 0.02 s a frame, 0.2 s is ten frames. The checks stand at 9 and 11, leaving the tenth out
    // so that rounding in the timer cannot decide the result.
    Run(9);
    EXPECT_FALSE(oil->canTrigger);
    Run(2);
    EXPECT_TRUE(oil->canTrigger);

    Resource* plastic = AddItem(ResourceType::plastic, {12, 0, 0}, /*pickable=*/false);
    plastic->TimerToCanTrigger();
    // Plastic has no such wait here: the flag is set within the call, before a frame runs.
    EXPECT_TRUE(plastic->canTrigger);
}

TEST_F(ResourceTest, JustInitAndInitToBackPackPlaceWithoutAFlight) {
    SceneObject* slot = scene->CreateObject("slot");
    slot->SetPosition({3, 0, 3});
    Resource* stored = AddItem(ResourceType::oil, {4, 1, 4}, /*pickable=*/false);
    stored->Object().SetParent(slot);
    stored->Object().SetLocalEulerAngles({10, 20, 30});
    // JustInit takes the item to the origin of its parent, here to the slot at (3, 0, 3), so the
    // parent must be set first. The item also loses its body and becomes pickable.
    stored->JustInit();
    Run();
    ExpectNear(stored->Object().Position(), {3, 0, 3});
    EXPECT_TRUE(stored->canTrigger);
    EXPECT_EQ(stored->Object().GetComponent<PhysicsBody>(), nullptr);

    Resource* carried = AddItem(ResourceType::iron, {2, 0, 2});
    // Unlike JustInit, this leaves the item where it is in the world: the parent changes, and the
    // trigger and body are removed.
    carried->InitToBackPack();
    EXPECT_EQ(carried->Object().Parent(), &backpack->Object());
    ExpectNear(carried->Object().Position(), {2, 0, 2});
    EXPECT_EQ(carried->Object().GetComponent<BoxTrigger>(), nullptr);
    EXPECT_EQ(carried->Object().GetComponent<PhysicsBody>(), nullptr);
}

// ---- factories ----

// An inert factory (it makes nothing of its kind) with a storage of three slots at (10, 0, 0).
class FactoryLinkTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        SceneObject* o = scene->CreateObject("factory");
        o->SetPosition({10, 0, 0});
        // The slots are children of the storage, so slot i stands at (10 + i, 0, 2) in the world.
        // Their order as children is the order in which a free one is searched for.
        SceneObject* storage = scene->CreateObject("storage", o);
        storage->SetLocalPosition({0, 0, 2});
        for (int i = 0; i < 3; ++i)
            scene->CreateObject("slot", storage)->SetLocalPosition({static_cast<float>(i), 0, 0});
        factory = o->AddComponent<Factory>();
        factory->resourceType = ResourceType::food;
        factory->buildingType = BuildingType::plastic_factory;
        // Delivered material is kept under this second building type, apart from the factory's own
        // entry; Hopper reads it there.
        factory->factory_buildingType = BuildingType::plastic_factory_resources;
        factory->StorageTransform = storage;
        // The fields are set before the frame that starts the factory, so it starts with its kind
        // and storage in place.
        Run();
    }

    SceneObject* Slot(int i) const { return factory->StorageTransform->Child(i); }
    int Hopper(ResourceType t) {
        return Data()
            .buildingResources[static_cast<int>(BuildingType::plastic_factory_resources)]
            .resources[static_cast<int>(t)];
    }
    // Adds the link to the factory that a plain AddItem does not set. Through it the item finds
    // the storage in which to look for a slot.
    Resource* Made(ResourceType type, Vector3 position) {
        Resource* item = AddItem(type, position, /*pickable=*/false);
        item->factory = factory;
        return item;
    }

    Factory* factory = nullptr;
};

TEST_F(FactoryLinkTest, SettlesIntoTheFirstFreeSlot) {
    // A slot counts as taken when it has a child, so an empty object is enough to fill slot 0 and
    // send the search on to slot 1.
    scene->CreateObject("taken", Slot(0));
    Resource* item = Made(ResourceType::plastic, {12, 0, 3});
    // The starting turn of 170 degrees gives the later rotation check its meaning: an item that
    // was never turned would match identity without being reset.
    item->Object().SetEulerAngles({0, 170, 0});
    item->TimerToCanTrigger();
    EXPECT_TRUE(item->canTrigger);
    // It rests for 0.6 s where it lies, then moves into its slot in 0.15 s.
    Run(29);
    EXPECT_EQ(item->Object().Parent(), nullptr);
    // The first 29 frames are 0.58 s, just short of the rest. Another 12 make 0.82 s, past the
    // 0.75 s at which the move is over.
    Run(12);
    EXPECT_EQ(item->Object().Parent(), Slot(1));
    ExpectNear(item->Object().LocalPosition(), Vector3::Zero());
    EXPECT_TRUE(SameRotation(item->Object().LocalRotation(), Quaternion::Identity()));
    EXPECT_EQ(item->Object().GetComponent<PhysicsBody>(), nullptr);
}

TEST_F(FactoryLinkTest, AFullStorageIsTriedAgainEveryHalfSecond) {
    for (int i = 0; i < 3; ++i)
        scene->CreateObject("taken", Slot(i));
    Resource* item = Made(ResourceType::plastic, {12, 0, 3});
    item->TimerToCanTrigger();
    // 1.6 s cover the first try after 0.6 s and at least one more, 0.5 s later. The item stays
    // loose but pickable in the meantime.
    Run(80);
    EXPECT_EQ(item->Object().Parent(), nullptr);
    EXPECT_TRUE(item->canTrigger);
    scene->Destroy(Slot(2)->Child(0));
    // At worst the next try is 25 frames off, and the move into the slot takes 0.15 s, about 8
    // frames; 10 leave a small margin.
    Run(25 + 10);
    EXPECT_EQ(item->Object().Parent(), Slot(2));
}

TEST_F(FactoryLinkTest, APickUpWhileSettlingLeavesTheSlotFree) {
    Resource* item = Made(ResourceType::oil, {6, 0, 0});
    item->TimerToCanTrigger();
    Run(12);  // past the first 0.2 s
    ASSERT_TRUE(item->canTrigger);
    item->Transfer();
    // The pick-up comes at 0.24 s, before the 0.6 s rest is over. These 60 frames run beyond both
    // the flight and the time at which the item would have settled, so a settling that went on
    // would show up as a child in a slot.
    Run(60);
    EXPECT_TRUE(InBackpack(item));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Slot(i)->ChildCount(), 0u) << i;
}

TEST_F(FactoryLinkTest, PlasticSlidesOutAndBecomesPickableAfterOneAndAHalfSeconds) {
    Resource* item = Made(ResourceType::plastic, {10, 0, 0});
    item->MoveResource();
    // The sideways offset is read back from the item because the test does not know its exact
    // value, and is held to 0.38 at most. It must then stay the same for the whole slide.
    const float x = item->Object().Position().x - 10;
    EXPECT_LE(std::fabs(x), 0.38f);
    for (int frame = 1; frame <= 74; ++frame) {
        Run();
        ASSERT_FALSE(item->canTrigger) << frame;
        // MoveResource makes the first step itself, hence frame + 1. The slide runs from z 0.23 to
        // -2.5 in 2 s: at frame 49, t is 1 s and z is 0.23 - 2.73 * 0.5 = -1.135. At frame 74, t
        // reaches 1.5 s and the item is still locked.
        const float t = STEP * static_cast<float>(frame + 1);
        ExpectNear(item->Object().Position(), {10 + x, 1.48f, 0.23f + (-2.5f - 0.23f) * t * 0.5f});
    }
    Run(2);
    EXPECT_TRUE(item->canTrigger);
    // With these, 102 frames have passed, two beyond the 2 s slide.
    Run(26);
    // Off the chute: it drops and starts settling.
    ExpectNear(item->Object().Position(), {10 + x, 1.48f, -2.5f});
    EXPECT_FALSE(item->Object().GetComponent<PhysicsBody>()->isKinematic);
    // 1.2 s cover the 0.6 s rest and the 0.15 s move into the first slot, which is free because
    // the storage is empty.
    Run(60);
    EXPECT_EQ(item->Object().Parent(), Slot(0));
}

struct FactoryHandOverCase {
    const char* name;
    ResourceType type;
    // True when the piece stays in the storage slot as an object; the factory's stock grows in
    // either case.
    bool kept;
    int pulses;
};

// The case's name, where a failure is reported.
void PrintTo(const FactoryHandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class FactoryHandOver : public FactoryLinkTest,
                        public ::testing::WithParamInterface<FactoryHandOverCase> {};

TEST_P(FactoryHandOver, FillsTheFactoryOnArrival) {
    const FactoryHandOverCase& c = GetParam();
    Data().vibro = true;
    Resource* item = AddItem(c.type, {10, 0, 6});
    // As the harvester leaves an iron piece: already in its slot, flying there.
    item->Object().SetParent(Slot(1));
    Ref<SceneObject> node = &item->Object();
    // The parent set above matters for iron alone: it keeps its parent in flight and so ends
    // inside the slot, while oil and tomatoes are destroyed on arrival.
    item->TransferOut(Slot(1)->Position(), factory);
    EXPECT_EQ(Hopper(c.type), 0);
    // From (10, 0, 6) to slot 1 at (11, 0, 2) is about 4.12 units, or 11 steps of 0.4, so 20
    // frames are enough to arrive.
    Run(20);
    EXPECT_EQ(Hopper(c.type), 1);
    EXPECT_EQ(haptics.pulses, c.pulses);
    EXPECT_EQ(static_cast<bool>(node), c.kept);
    if (c.kept) {
        EXPECT_EQ(node->Parent(), Slot(1));
        ExpectNear(node->LocalPosition(), Vector3::Zero());
        EXPECT_TRUE(item->canTrigger);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryHandOver,
                         ::testing::Values(FactoryHandOverCase{"Oil", ResourceType::oil, false, 1},
                                           FactoryHandOverCase{"Iron", ResourceType::iron, true, 1},
                                           FactoryHandOverCase{"Tomato", ResourceType::food, false,
                                                               0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace outpost::testing
