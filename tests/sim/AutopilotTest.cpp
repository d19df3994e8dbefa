// The autopilot on the real level: its drag walks the avatar where it means to, it goes round
// structures, feeds hungry workers, fills a hopper only when its output is wanted, and empties
// a backpack full of what nobody takes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "construction/Building.h"
#include "data/AfkController.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "sim/PlayFixture.h"
#include "workforce/Human.h"

namespace outpost::testing {
namespace {

constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);
constexpr int RUN_PANELS = static_cast<int>(BuildingType::runPanels);
constexpr int PLASTIC_FACTORY = static_cast<int>(BuildingType::plastic_factory);
constexpr int PLASTIC_HOPPER = static_cast<int>(BuildingType::plastic_factory_resources);
constexpr int ROCKET_STORAGE = static_cast<int>(BuildingType::rocket_storeage);
constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int PLASTIC = static_cast<int>(ResourceType::plastic);
constexpr int FOOD = static_cast<int>(ResourceType::food);

// A planet resumed with its oil factory standing (the rocket storage and the first run-panel
// site are open), and what the test adds.
Data_Progress Resumed(int planet = 0) {
    Data_Progress p = Data_Progress::Fresh(3);
    p.level = planet;
    p.buildings[OIL_FACTORY] = 1;
    return p;
}

PlayerController& Avatar() {
    return *PlayerController::instance;
}

// ---- steering ----

struct DragCase {
    Vector3 heading;
    float deflection;
};

TEST(AutopilotDrag, WalksTheAvatarAlongTheHeadingAtTheAskedPace) {
    Play play;
    play.Start();
    play.Seconds(2);
    ASSERT_TRUE(play.Level().gameStarted);
    const std::vector<DragCase> cases = {
        {{1, 0, 0}, 1},  {{0, 0, 1}, 1},        {{-1, 0, 0}, 1},
        {{0, 0, -1}, 1}, {{0.6f, 0, -0.8f}, 1}, {{-0.8f, 0, 0.6f}, 0.5f},
    };
    const float width = play.Input().ScreenWidth();
    const Vector2 press{width * 0.5f, play.Input().ScreenHeight() * 0.5f};
    for (const DragCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading (" << c.heading.x << ", " << c.heading.z
                                          << "), deflection " << c.deflection);
        // The finger goes down in one frame and drags from the next.
        play.Input().Press(press);
        play.Frames(1);
        play.Input().Move(press + Autopilot::DragFor(c.heading, c.deflection, width));
        // The agent comes up to speed, then 10 frames are measured.
        play.Frames(12);
        const Vector3 from = Avatar().Object().Position();
        play.Frames(10);
        const Vector3 moved = Avatar().Object().Position() - from;
        const float speed = Vector3::GroundDistance(moved, {}) / (10 * HEADLESS_FRAME);
        EXPECT_NEAR(speed, PlayerController::RUN_SPEED * c.deflection, 0.3f);
        const Vector3 want = c.heading.Normalized();
        EXPECT_GT(
            (moved.x * want.x + moved.z * want.z) / std::max(speed * 10 * HEADLESS_FRAME, 1e-3f),
            std::cos(3 * kDeg2Rad));
        play.Input().Release();
        play.Seconds(0.5);
    }
}

// ---- choosing and walking ----

// A full backpack, so that the first thing to do is the run-panel site's three oil; null when
// the site is not there to build.
SceneObject* StartWithOilForTheRunPanels(Play& play) {
    Data_Progress record = Resumed();
    record.resources[OIL] = 10;
    play.PutRecord(record);
    play.Start();
    play.Frames(2);
    SceneObject* panels = play.Level().ALL_BUILDINGS[RUN_PANELS].Get();
    return panels && panels->ActiveInHierarchy() ? panels : nullptr;
}

// The middle of a site's volume on the ground, with the volume's world bounds.
Vector3 SiteCentre(const BoxTrigger& box, Vector3& lo, Vector3& hi) {
    box.WorldBounds(lo, hi);
    return {(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
}

TEST(Autopilot, GoesRoundAStructureToTheSiteBehindIt) {
    Play play;
    SceneObject* panels = StartWithOilForTheRunPanels(play);
    ASSERT_TRUE(panels);

    // North of the oil factory, with the factory's hall between the avatar and the site.
    Vector3 lo, hi;
    const Vector3 site = SiteCentre(*panels->GetComponent<BoxTrigger>(), lo, hi);
    const Vector3 factory = play.Level().ALL_BUILDINGS[OIL_FACTORY]->Position();
    const Vector3 start = factory + (factory - site).Normalized() * 3.2f;
    ASSERT_TRUE(Avatar().agent->Warp(start));
    const float direct = Vector3::GroundDistance(Avatar().Object().Position(), site);
    const float around = play.GetScene().Nav().PathLength(Avatar().Object().Position(), site);
    ASSERT_GT(around, direct + 0.5f) << "the factory no longer stands in the way";

    play.WithAutopilot();
    EXPECT_TRUE(play.Until([] { return Play::Progress().buildings[RUN_PANELS] >= 1; }, 15))
        << play.pilot->Activity() << " at (" << Avatar().Object().Position().x << ", "
        << Avatar().Object().Position().z << ")";
    // One worker has come for the new treadmill.
    play.Frames(1);
    EXPECT_EQ(play.Level().HumanList.size(), 1u);
}

TEST(Autopilot, FollowsASiteWhoseVolumeMovedWhileItWalkedThere) {
    Play play;
    SceneObject* panels = StartWithOilForTheRunPanels(play);
    ASSERT_TRUE(panels);
    const BoxTrigger* box = panels->GetComponent<BoxTrigger>();
    Vector3 lo, hi;
    const Vector3 site = SiteCentre(*box, lo, hi);

    // Heading for the site, which then moves to well behind the avatar.
    play.WithAutopilot();
    play.Frames(2);
    ASSERT_EQ(Play::Progress().buildings[RUN_PANELS], 0);
    const Vector3 at = Avatar().Object().Position();
    const Vector3 away = at + (at - site).Normalized() * (hi.x - lo.x + hi.z - lo.z + 2);
    Vector3 ground;
    ASSERT_TRUE(play.GetScene().Nav().ClosestPoint(away, ground, 0.1f));
    panels->SetPosition(panels->Position() + (away - site));
    box->WorldBounds(lo, hi);
    ASSERT_FALSE(at.x > lo.x && at.x < hi.x && at.z > lo.z && at.z < hi.z);

    // The oil goes in where the volume is now.
    Vector3 end;
    EXPECT_TRUE(play.Until(
        [&end] {
            end = Avatar().Object().Position();
            return Play::Progress().buildings[RUN_PANELS] >= 1;
        },
        15))
        << play.pilot->Activity() << " at (" << end.x << ", " << end.z << ")";
    // By the volume (the avatar's own one overlaps it), nowhere near where it was.
    const Vector3 moved = SiteCentre(*box, lo, hi);
    EXPECT_LT(Vector3::GroundDistance(end, moved), 1.5f) << "(" << end.x << ", " << end.z << ")";
}

TEST(Autopilot, GivesUpAnItemItCannotReachAndGoesOnWithTheRest) {
    Play play;
    play.PutRecord(Resumed());
    play.Start();
    play.Frames(2);
    // An oil canister in the middle of the oil factory's hall, where no walk can touch it.
    const Vector3 hall = play.Level().ALL_BUILDINGS[OIL_FACTORY]->Position() + Vector3{0, 0.3f, 0};
    SceneObject* item = play.GetScene().Instantiate(*play.Level().ResourcePrefabs[OIL], hall,
                                                    Quaternion::Identity());
    ASSERT_TRUE(item);
    if (PhysicsBody* body = item->GetComponent<PhysicsBody>()) play.GetScene().Destroy(body);
    Resource* stray = item->GetComponent<Resource>();
    ASSERT_TRUE(stray);
    stray->canTrigger = true;
    Ref<Resource> strayRef = stray;
    // The avatar next to the hall, on the side away from the factory's storage: the stray
    // canister is the nearest thing to pick up.
    ASSERT_TRUE(Avatar().agent->Warp(hall + Vector3{0, 0, 2.6f}));

    play.WithAutopilot();
    // Three oil for the first treadmill, five for the second: the factory's output, picked up
    // while the stray canister is tried, given up and tried again.
    EXPECT_TRUE(play.Until([] { return Play::Progress().buildings[RUN_PANELS] >= 2; }, 120))
        << play.pilot->Activity();
    ASSERT_TRUE(strayRef);
    EXPECT_FALSE(strayRef->collected);
}

TEST(Autopilot, FeedsAHungryWorkerWithTheTomatoesCarried) {
    Play play;
    Data_Progress record = Resumed();
    record.buildings[RUN_PANELS] = 1;
    record.humanHP[0] = 0.5f;
    record.resources[FOOD] = 3;
    play.PutRecord(record);
    play.Start();
    play.WithAutopilot();
    ASSERT_TRUE(play.Until([] { return Play::Progress().resources[FOOD] == 0; }, 30))
        << play.pilot->Activity();
    play.Seconds(1);
    // Three tomatoes of one health each, landed on the worker rather than elsewhere.
    EXPECT_GT(Play::Progress().humanHP[0], 3.0f - 0.2f);
}

TEST(Autopilot, PicksTomatoesInTheGreenhouseAndFeedsTheHungryWorkers) {
    Play play;
    Data_Progress record = Resumed();
    record.buildings[RUN_PANELS] = 2;
    record.buildings[static_cast<int>(BuildingType::greenhouse)] = 1;
    record.buildingsData[static_cast<int>(BuildingType::greenhouse)] = 8;
    record.humanHP[0] = 0.8f;
    record.humanHP[1] = 0.3f;
    play.PutRecord(record);
    play.game->Store().SetString(AfkController::AT_KEY, R"({"date":[9999,1,1,1,1,1]})");
    play.Start();
    play.WithAutopilot();

    ASSERT_TRUE(play.Until(
        [] {
            const std::vector<float>& hp = Play::Progress().humanHP;
            return hp[0] > 2 && hp[1] > 2;
        },
        90))
        << play.pilot->Activity();
    // The tomatoes came off the plants, not out of thin air.
    EXPECT_LT(Play::Progress().buildingsData[static_cast<int>(BuildingType::greenhouse)], 8);
}

struct HopperCase {
    int planet;
    bool fed;
};

// The case's name, where a failure is reported.
void PrintTo(const HopperCase& c, std::ostream* os) {
    *os << "planet " << c.planet << (c.fed ? ", fed" : ", hungry");
}

class AutopilotHopper : public ::testing::TestWithParam<HopperCase> {};

TEST_P(AutopilotHopper, FillsTheHopperOnlyWhenItsOutputIsWanted) {
    // On planet 0 nothing asks for plastic; on planet 1 the rocket does.
    const HopperCase c = GetParam();
    Play play;
    Data_Progress record = Resumed(c.planet);
    record.buildings[PLASTIC_FACTORY] = 1;
    // The run-panel site is built out, so the oil has nowhere else to go but the rocket.
    record.buildings[RUN_PANELS] = 4;
    record.resources[OIL] = 5;
    play.PutRecord(record);
    play.Start();
    play.WithAutopilot();
    auto fed = [] {
        const Data_Progress& p = Play::Progress();
        Factory* plastic = nullptr;
        for (const Ref<Factory>& f : GameManager::instance->Factories) {
            if (f && f->resourceType == ResourceType::plastic) plastic = f.Get();
        }
        return p.buildingResources[PLASTIC_HOPPER].resources[OIL] > 0 ||
               (plastic &&
                ((plastic->resourcesDelta.size() > OIL && plastic->resourcesDelta[OIL] > 0) ||
                 plastic->ItemHasBeenTaken()));
    };
    EXPECT_EQ(play.Until(fed, 20), c.fed) << play.pilot->Activity();
}

INSTANTIATE_TEST_SUITE_P(Planets, AutopilotHopper,
                         ::testing::Values(HopperCase{0, false}, HopperCase{1, true}),
                         [](const ::testing::TestParamInfo<HopperCase>& tested) {
                             return "planet" + std::to_string(tested.param.planet);
                         });

TEST(Autopilot, EmptiesABackpackFullOfWhatNobodyTakesAtTheRocketStorage) {
    Play play;
    Data_Progress record = Resumed();
    record.resources[PLASTIC] = 10;
    play.PutRecord(record);
    play.Start();
    play.WithAutopilot();
    ASSERT_TRUE(play.Until([] { return Play::Progress().resources[PLASTIC] == 0; }, 30))
        << play.pilot->Activity();
    play.Seconds(1);
    EXPECT_EQ(Play::Progress().buildingResources[ROCKET_STORAGE].resources[PLASTIC], 10);
    // With room again it goes back to work: oil comes off the factory's storage.
    EXPECT_TRUE(play.Until([] { return Play::Progress().resources[OIL] > 0; }, 30))
        << play.pilot->Activity();
}

// ---- the machines ----

constexpr int CONVEYOR = static_cast<int>(BuildingType::conveyor);
constexpr int CARRIAGE = static_cast<int>(BuildingType::carriage);
constexpr int RAILS = static_cast<int>(BuildingType::rails);
constexpr int IRON = static_cast<int>(ResourceType::iron);
constexpr int IRON_ORE = static_cast<int>(BuildingType::iron_ore);

struct SwitchCase {
    const char* name;
    int planet;
    int machine;
    int from;
    int to;
};

class AutopilotSwitch : public ::testing::TestWithParam<SwitchCase> {};

// The belt runs while plastic is wanted (the rocket asks for it from planet 1), the carriage
// while the rocket wants oil.
TEST_P(AutopilotSwitch, StepsOnTheSwitchOfAMachineInTheWrongState) {
    const SwitchCase c = GetParam();
    Play play;
    Data_Progress record = Resumed(c.planet);
    record.buildings[PLASTIC_FACTORY] = 1;
    record.buildings[CONVEYOR] = 1;
    record.buildings[RAILS] = 1;
    record.buildings[CARRIAGE] = 1;
    record.buildingsData[c.machine] = c.from;
    play.PutRecord(record);
    play.Start();
    ASSERT_EQ(Play::Progress().buildingsData[c.machine], c.from);
    play.WithAutopilot();
    ASSERT_TRUE(play.Until([&] { return Play::Progress().buildingsData[c.machine] == c.to; }, 30))
        << play.pilot->Activity();
}

INSTANTIATE_TEST_SUITE_P(
    Machines, AutopilotSwitch,
    ::testing::Values(SwitchCase{"BeltOnForPlastic", 1, CONVEYOR, -1, 0},
                      SwitchCase{"BeltOffWithoutPlasticWanted", 0, CONVEYOR, 0, -1},
                      SwitchCase{"CarriageOnForTheRocketsOil", 1, CARRIAGE, -1, 0}),
    [](const ::testing::TestParamInfo<SwitchCase>& tested) {
        return std::string(tested.param.name);
    });

TEST(Autopilot, KeepsTheLastIronOfAPlanetForTheRocket) {
    Play play({"", "AB1_new_resource_and_buildings"});
    Data_Progress record = Resumed(5);
    // Every research done, so every site that takes iron is open; two rocks left.
    record.buildings[0] = 40;
    record.buildingsData[IRON_ORE] = 118;
    record.resources[IRON] = 10;
    play.PutRecord(record);
    play.Start();
    ASSERT_EQ(Play::Progress().resources[IRON], 10);
    play.WithAutopilot();
    ASSERT_TRUE(play.Until([] { return Play::Progress().resources[IRON] == 0; }, 60))
        << play.pilot->Activity();
    play.Seconds(1);
    EXPECT_EQ(Play::Progress().buildingResources[ROCKET_STORAGE].resources[IRON], 10);
}

}  // namespace
}  // namespace outpost::testing
