/*
 * Drives a factory frame by frame in a built scene and checks how it turns hopper units into items
 * in storage slots. Saved records hold the level, the hopper units and the stock, so a test writes
 * those it needs, calls AddFactory, and runs a frame before it looks at results. From there the
 * tests follow engine speed, the production cycle, deliveries by the player or a conveyor,
 * restoring and crediting stock, and the sign for a full storage. The accessors read the scene by
 * child index, so they and the tree built in AddFactory must change together.
 */
#include "logistics/Factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LogisticsScene.h"
#include "construction/CostPanel.h"
#include "platform/Material.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "workforce/Engine.h"

namespace outpost::testing {
namespace {

// Index of oil in the arrays kept per resource kind, such as the hopper record and resourcesDelta.
constexpr int OIL = static_cast<int>(ResourceType::oil);
// Hopper models per input kind in the fixture; more than any hopper shows in these tests.
constexpr int HOPPER_MODELS = 12;

// What AddFactory needs for one case. The building field picks the record with the level and the
// stock, the hopper field the one with the input units. They are separate indices into the saved
// data, so swapping them would make Units and Stock read the wrong counters.
struct FactorySpec {
    ResourceType type = ResourceType::oil;
    BuildingType building = BuildingType::oil_factory;
    BuildingType hopper = BuildingType::plastic_factory_resources;
    int level = 1;
    // Items made from one delivered resource. The hopper record counts in these smaller units:
    // with p = 3 one oil adds 3 units, and a hopper with room for 10 oil is full at 30.
    int p = 1;
    int slots = 100;
};

FactorySpec Oil(int level) {
    return {ResourceType::oil,
            BuildingType::oil_factory,
            BuildingType::plastic_factory_resources,
            level,
            1,
            100};
}
FactorySpec Plastic(int level, int p = 1) {
    return {ResourceType::plastic,
            BuildingType::plastic_factory,
            BuildingType::plastic_factory_resources,
            level,
            p,
            100};
}
// The iron factory's level and stock sit under the harvester's building type, while its oil units
// sit under iron_factory_resources.
FactorySpec Iron(int level, int p = 1) {
    return {ResourceType::iron,
            BuildingType::harvester,
            BuildingType::iron_factory_resources,
            level,
            p,
            100};
}

// A factory at (20, 0, 0): the hopper's intake 1.3 above it, the storage slots 6 units
// behind it, the delivery point 4 units in front of it, far from where the avatar starts.
class FactoryTest : public LogisticsScene {
protected:
    static constexpr Vector3 FACTORY_POSITION{20, 0, 0};
    static constexpr Vector3 PLACE_OFFSET{0, 0, -4};

    // Writes the level into the saved data before the object exists, then builds the tree and
    // returns its Factory. The callback captures setup by reference, which works because
    // Instantiate is called before this method returns. Saved stock or units that should be there
    // from the start have to be set before this call.
    Factory* AddFactory(const FactorySpec& setup) {
        Data().buildings[static_cast<int>(setup.building)] = setup.level;
        belt = Material::Make("belt", Color::White(), "stripes");
        ObjectTemplate tmpl{
            "factory", [&](SceneObject& root) {
                Scene& s = root.GetScene();
                root.SetPosition(FACTORY_POSITION);
                root.AddComponent<Animator>();
                // Child order is fixed from here on: hopper 0, body 1, board 2, shablon 3, storage
                // 4, place 5, sign 6. The accessors below find the hopper, the board and the
                // template by these indices, so a new child has to go at the end.
                SceneObject* hopper = s.CreateObject("hopper", &root);
                // One group per resource kind. All models start active, which lets a test tell a
                // group the factory has updated from one it left alone.
                for (int r = 0; r < 4; ++r) {
                    SceneObject* group = s.CreateObject("group", hopper);
                    for (int j = 0; j < HOPPER_MODELS; ++j)
                        s.CreateObject("model", group)->SetLocalPosition({0, 1.3f, 0});
                }
                s.CreateObject("body", &root);
                SceneObject* board = s.CreateObject("board", &root);
                SceneObject* panelRoot = s.CreateObject("panel", board);
                s.CreateObject("plate", panelRoot)->AddComponent<SpriteRenderer>();
                // Takes up index 1 under the panel, so that the row with the label is child 2,
                // where BoardText looks for it.
                s.CreateObject("unused", panelRoot);
                SceneObject* row = s.CreateObject("row", panelRoot);
                s.CreateObject("label", row)->AddComponent<TextLabel>();
                s.CreateObject("icon", row)->AddComponent<SpriteRenderer>();
                board->AddComponent<CostPanel>()->isFactory = true;
                s.CreateObject("shablon", &root)->SetActive(false);
                SceneObject* storage = s.CreateObject("storage", &root);
                storage->SetLocalPosition({0, 0, 6});
                // Ten slots to a row, 0.6 apart. The integer division picks the row: slot 57 lands
                // at x = 4.2, z = 3.0 within the storage.
                for (int i = 0; i < setup.slots; ++i) {
                    s.CreateObject("slot", storage)
                        ->SetLocalPosition({0.6f * static_cast<float>(i % 10), 0,
                                            0.6f * static_cast<float>(i / 10)});
                }
                SceneObject* place = s.CreateObject("place", &root);
                place->SetLocalPosition(PLACE_OFFSET);
                auto* sign = s.CreateObject("sign", &root)->AddComponent<SpriteRenderer>();
                sign->SetEnabled(false);

                // The fields are filled in after AddComponent has returned, so nothing the
                // component does while it is being added can rely on them.
                auto* f = root.AddComponent<Factory>();
                f->resourceType = setup.type;
                f->buildingType = setup.building;
                f->factory_buildingType = setup.hopper;
                f->factory_produses_items_per_resource = setup.p;
                f->StorageTransform = storage;
                f->WarningSprite = sign;
                f->placeToResources = place;
                f->conveierMaterial = belt;
            }};
        return scene->Instantiate(tmpl)->GetComponent<Factory>();
    }

    // Returns a reference into the live record, so a test can seed the count before the factory
    // exists or refill it later, and a read shows what the factory has left. It counts units, not
    // whole resources.
    int& Units(const FactorySpec& setup, int r = OIL) {
        return Data().buildingResources[static_cast<int>(setup.hopper)].resources[r];
    }
    // Saved count of finished items, also by reference. Tests compare it with the size of Storage
    // to check that the record follows the list.
    int& Stock(const FactorySpec& setup) {
        return Data().buildingsData[static_cast<int>(setup.building)];
    }
    static SceneObject* Slot(Factory* f, int i) {
        return f->StorageTransform->Child(static_cast<size_t>(i));
    }
    static SceneObject* Shablon(Factory* f) { return f->Object().Child(3); }
    static bool SignShown(Factory* f) { return f->WarningSprite->Enabled(); }
    static int HopperModelsShown(Factory* f, int r) {
        SceneObject* group = f->Object().Child(0)->Child(static_cast<size_t>(r));
        int shown = 0;
        for (SceneObject* m : group->Children())
            shown += m->ActiveSelf() ? 1 : 0;
        return shown;
    }
    static std::string BoardText(Factory* f) {
        return f->Object().Child(2)->Child(0)->Child(2)->Child(0)->GetComponent<TextLabel>()->text;
    }

    // Puts the avatar on the delivery point at (20, 0, -4). The extra shift runs along x alone, so
    // it equals the distance to that point.
    void StandAtDelivery(float extra = 0) {
        avatar->SetPosition(FACTORY_POSITION + PLACE_OFFSET + Vector3{extra, 0, 0});
    }

    // Frames run until the storage holds `count` items, at most `limit`; -1 if it never did.
    int FramesUntilStock(Factory* f, size_t count, int limit) {
        // The storage is checked before each frame is run, so a count that is already there gives
        // 0, and otherwise the result is the number of frames it took.
        for (int frame = 0; frame <= limit; ++frame) {
            if (f->Storage.size() >= count) return frame;
            Run();
        }
        return -1;
    }

    MaterialRef belt;
};

// ---- speed ----

struct OverallCase {
    int count;
    float value;
};

// The case's name, where a failure is reported.
void PrintTo(const OverallCase& c, std::ostream* os) {
    *os << c.count << " engines";
}

// GetOverallSpeedValue is static, so these cases need no scene and use the plain gtest base.
class OverallSpeed : public ::testing::TestWithParam<OverallCase> {};

// Engine k adds 1 - 0.06k to a base of 1: the first gives 1.94, the second adds 0.88 for 2.82, the
// third 0.82 for 3.64. The sixteenth still adds 0.04 and brings the sum to 8.84. A seventeenth
// would add a negative amount, so the value stays there for 17 and for 40.
TEST_P(OverallSpeed, EachEngineOfAKindAddsSixPercentLessThanThePreviousOne) {
    EXPECT_NEAR(Factory::GetOverallSpeedValue(GetParam().count), GetParam().value, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, OverallSpeed,
                         ::testing::Values(OverallCase{0, 1}, OverallCase{1, 1.94f},
                                           OverallCase{2, 2.82f}, OverallCase{3, 3.64f},
                                           OverallCase{4, 4.4f}, OverallCase{5, 5.1f},
                                           OverallCase{6, 5.74f}, OverallCase{8, 6.84f},
                                           OverallCase{10, 7.7f}, OverallCase{12, 8.32f},
                                           OverallCase{14, 8.7f}, OverallCase{16, 8.84f},
                                           OverallCase{17, 8.84f}, OverallCase{40, 8.84f}),
                         [](const ::testing::TestParamInfo<OverallCase>& c) {
                             // gtest wants parameter names that are unique and made of letters,
                             // digits and underscores. The counts in the table all differ, so the
                             // number is enough to tell the cases apart.
                             return std::to_string(c.param.count) + "Engines";
                         });

struct SpeedCase {
    const char* name;
    // Turns on the cohort flag and, together with it, a separate set of engine weights.
    bool ironAndWind;
    int level;
    // Kind and output of each engine. Outputs within a kind are averaged, so 0.5 and 0 count as
    // two engines at 0.25.
    std::vector<std::pair<EngineType, float>> engines;
    float speed;
};

// The case's name, where a failure is reported.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

// FactoryTest already brings in the gtest Test base, so only WithParamInterface is added;
// TestWithParam would bring in a second one.
class OilSpeed : public FactoryTest, public ::testing::WithParamInterface<SpeedCase> {};

// The speed is a base by level (0.2, 0.3, 0.4 for levels 1 to 3) plus, for each kind, its weight
// times the average output times GetOverallSpeedValue of its count. Two workers at 0.5 and 0 on
// level 2 give 0.3 + 0.1 * 0.25 * 2.82 = 0.3705. With the cohort flag the base is 0.2 even at
// level 3, and wind gets a weight; without the flag wind adds nothing.
TEST_P(OilSpeed, FollowsTheLevelAndTheAverageOutputOfEachEngineKind) {
    const SpeedCase& c = GetParam();
    if (c.ironAndWind) {
        cohorts->cohortInfo.IRON_AND_WIND = true;
        // Weights in the order human, solar, wind. The cases without the flag expect 0.1 for human
        // and 0.25 for solar.
        settings->engine_sppeds = {0.1f, 0.15f, 0.2f};
    }
    Factory* f = AddFactory(Oil(c.level));
    Run();
    // Engines join the list after the first frame and no further frame runs before the checks, so
    // it takes the explicit RecalculateSpeed call to bring them into the speed.
    for (const auto& [kind, output] : c.engines) {
        auto* e = scene->CreateObject("engine")->AddComponent<Engine>();
        e->engineType = kind;
        e->speed = output;
        f->engines.push_back(e);
    }
    f->RecalculateSpeed();
    EXPECT_NEAR(f->speed, c.speed, 1e-5f);
    EXPECT_NEAR(f->animator->GetFloat("speed"), c.speed, 1e-5f);
}

using E = EngineType;
INSTANTIATE_TEST_SUITE_P(
    Cases, OilSpeed,
    ::testing::Values(
        SpeedCase{"LevelOneAlone", false, 1, {}, 0.2f},
        SpeedCase{"LevelThreeAlone", false, 3, {}, 0.4f},
        SpeedCase{"IronCohortIgnoresTheLevel", true, 3, {}, 0.2f},
        SpeedCase{"OneWorker", false, 1, {{E::human, 1}}, 0.2f + 0.1f * 1.94f},
        SpeedCase{"TwoWorkers", false, 1, {{E::human, 1}, {E::human, 1}}, 0.2f + 0.1f * 2.82f},
        SpeedCase{"HungryAndStarvingWorkersAverage",
                  false,
                  2,
                  {{E::human, 0.5f}, {E::human, 0}},
                  0.3f + 0.25f * 0.1f * 2.82f},
        SpeedCase{"WorkerAndSolarPanel",
                  false,
                  1,
                  {{E::human, 1}, {E::solar, 1}},
                  0.2f + 0.1f * 1.94f + 0.25f * 1.94f},
        SpeedCase{"IronCohortWeighsThreeKinds",
                  true,
                  2,
                  {{E::human, 1}, {E::solar, 1}, {E::wind, 1}, {E::wind, 1}},
                  0.2f + 0.1f * 1.94f + 0.15f * 1.94f + 0.2f * 2.82f},
        SpeedCase{"WindOutsideItsCohortWeighsNothing", false, 1, {{E::wind, 1}}, 0.2f}),
    [](const auto& p) { return std::string(p.param.name); });

// The engine in the list is left out of the sum for this kind: level 2 plastic stays at 0.8, the
// same speed it has with no engine.
TEST_F(FactoryTest, PlasticAndIronFactoriesIgnoreEngines) {
    Factory* f = AddFactory(Plastic(2));
    Run();
    auto* e = scene->CreateObject("engine")->AddComponent<Engine>();
    f->engines.push_back(e);
    f->RecalculateSpeed();
    EXPECT_FLOAT_EQ(f->speed, 0.8f);
}

// ---- production ----

struct PaceCase {
    const char* name;
    FactorySpec setup;
    float seconds;  // between two items
};

// The case's name, where a failure is reported.
void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ProductionPace : public FactoryTest, public ::testing::WithParamInterface<PaceCase> {};

// A cycle takes 1 / speed seconds for oil (1 / 0.2 = 5) and 2.5 / speed for plastic (2.5 / 0.5 = 5
// at level 1, 2.5 / 0.8 = 3.125 at level 2).
TEST_P(ProductionPace, OneItemPerCycle) {
    const PaceCase& c = GetParam();
    // Just enough for the two parts the loop below waits for. It is set before the factory runs,
    // so that the first frame can take a unit and start the cycle.
    if (c.setup.type == ResourceType::plastic) Units(c.setup) = 2;
    Factory* f = AddFactory(c.setup);
    Run();
    // The oil factory's first canister comes out on its first tick; a plastic part needs its
    // cycle once the input is taken.
    const size_t first = c.setup.type == ResourceType::oil ? 1 : 0;
    ASSERT_EQ(f->Storage.size(), first);
    // Rounded to the nearest frame, since the float division may land just under a whole number: 5
    // s at 0.02 s a frame is 250. If the item does not come in time, FramesUntilStock gives -1 and
    // the comparison fails.
    const int expected = static_cast<int>(c.seconds / STEP + 0.5f);
    for (size_t n = first + 1; n <= first + 2; ++n) {
        const int frames = FramesUntilStock(f, n, expected + 5);
        EXPECT_NEAR(frames, expected, 1) << "item " << n;
        EXPECT_EQ(Stock(c.setup), static_cast<int>(n));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductionPace,
                         ::testing::Values(PaceCase{"OilLevelOne", Oil(1), 5},
                                           PaceCase{"OilLevelThree", Oil(3), 2.5f},
                                           PaceCase{"PlasticLevelOne", Plastic(1), 5},
                                           PaceCase{"PlasticLevelTwo", Plastic(2), 3.125f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Level 1 holds 20 items. 400 frames at speed 0.2 make 1.6 cycles, so AnimFloat passes 1 and keeps
// its value while the storage is full. Once an item leaves, that finished cycle is due at once,
// and a single frame refills the storage.
TEST_F(FactoryTest, FullOilStorageKeepsTheProgressForTheFirstFrameWithRoom) {
    const FactorySpec setup = Oil(1);
    Stock(setup) = 20;
    Factory* f = AddFactory(setup);
    Run(400);  // 8 s: more than a cycle
    EXPECT_EQ(f->Storage.size(), 20u);
    EXPECT_EQ(f->animator->GetFloat("play"), 0);
    EXPECT_GT(f->AnimFloat(), 1);

    f->RemoveResourceFormList(f->Storage.back().Get());
    EXPECT_EQ(Stock(setup), 19);
    Run();
    EXPECT_EQ(f->Storage.size(), 20u);
    EXPECT_EQ(Stock(setup), 20);
}

// The unit is consumed when the cycle starts, and the finished part then waits for room with
// ItemHasBeenTaken still true. If the flag were cleared early, the oil would be spent with no part
// to show for it. After an item leaves, one frame puts the part out and clears the flag; the
// hopper is empty by then, so no new unit sets it again.
TEST_F(FactoryTest, FullPlasticStorageHoldsTheFinishedPartBack) {
    const FactorySpec setup = Plastic(1);
    Stock(setup) = 20;
    Units(setup) = 1;
    Factory* f = AddFactory(setup);
    Run(300);  // 6 s: past the 5 s a part takes
    EXPECT_EQ(Units(setup), 0);
    EXPECT_TRUE(f->ItemHasBeenTaken());
    EXPECT_EQ(f->Storage.size(), 20u);

    f->RemoveResourceFormList(f->Storage.front().Get());
    Run();
    EXPECT_EQ(f->Storage.size(), 20u);
    EXPECT_FALSE(f->ItemHasBeenTaken());
}

// With 3 units to an oil, the template is stamped for the unit that opens a new oil, and the other
// two parts come without a stamp. At 5 s a part the units are taken at about 0, 5 and 10 s, which
// the checks at 7 s and 12 s count on.
TEST_F(FactoryTest, OneDeliveredOilMakesPPartsAndStampsTheTemplateOnce) {
    const FactorySpec setup = Plastic(1, 3);
    Units(setup) = 3;
    Factory* f = AddFactory(setup);
    Run();
    EXPECT_EQ(Units(setup), 2);
    EXPECT_TRUE(Shablon(f)->ActiveSelf());

    Run(350);  // 7 s: the first part is out, the second unit taken, the stamp long over
    EXPECT_EQ(f->Storage.size(), 1u);
    EXPECT_EQ(Units(setup), 1);
    EXPECT_FALSE(Shablon(f)->ActiveSelf());
    Run(250);  // 12 s: the third unit taken, still no new stamp
    EXPECT_EQ(Units(setup), 0);
    EXPECT_FALSE(Shablon(f)->ActiveSelf());
    // Only -1 would fail here. The third part is due at about 15 s, some 150 frames on, well
    // within the limit.
    EXPECT_GE(FramesUntilStock(f, 3, 300), 0);

    // The next delivered resource stamps again at its first unit.
    Units(setup) = 3;
    Run();
    EXPECT_TRUE(Shablon(f)->ActiveSelf());
}

// The checks fall at 102 frames (2.04 s, pressed), 147 frames (2.94 s, shortly before the hold
// ends) and 257 frames (5.14 s, after the part's 5 s). They all rest on speed 0.5, so another
// speed for level 1 would shift every one of them.
TEST_F(FactoryTest, TemplatePressesDownThenSlidesOut) {
    const FactorySpec setup = Plastic(1);  // speed 0.5
    Units(setup) = 1;
    Factory* f = AddFactory(setup);
    Run(102);  // a little over 2 s: down on the mould
    const Vector3 pressed = Shablon(f)->LocalPosition();
    // The press position on the mould, in the template's local space.
    EXPECT_NEAR(pressed.y, 2.54f, 1e-3f);
    EXPECT_NEAR(pressed.z, 0.85f, 1e-3f);
    Run(45);  // still holding (1 s at speed 0.5)
    EXPECT_NEAR(Shablon(f)->LocalPosition().y, 2.54f, 1e-3f);
    Run(110);
    EXPECT_FALSE(Shablon(f)->ActiveSelf());
    EXPECT_NEAR(Shablon(f)->LocalPosition().y, 1.3f, 1e-3f);
}

TEST_F(FactoryTest, PlasticBeltScrollsWithGameTime) {
    Factory* f = AddFactory(Plastic(1));
    Run(50);
    // The offset is tied to the game clock itself, so the expected value is taken from there: at 1
    // s it is -3.
    const float t = static_cast<float>(scene->GetTime().time);
    EXPECT_NEAR(f->conveierMaterial->mainTextureOffset.y, -3 * t, 1e-4f);
}

// The one item is the canister from the first tick. 300 frames are 6 s, more than two cycles of
// 2.5 s, so a factory still at work would hold 3.
TEST_F(FactoryTest, NothingIsMadeAfterTheLevelEnd) {
    Factory* f = AddFactory(Oil(3));
    Run();
    level->gameEnded = true;
    Run(300);
    EXPECT_EQ(f->Storage.size(), 1u);
}

// ---- the hopper ----

TEST_F(FactoryTest, HopperShowsWholeResourcesOnModelsAndBoard) {
    const FactorySpec setup = Plastic(1, 2);  // holds 5 oil
    Units(setup) = 7;
    Stock(setup) = 20;  // full: the first part is held back, so no further unit is taken
    Factory* f = AddFactory(setup);
    Run();
    // 7 units: one is taken for the first part, 6 units = 3 whole oil remain.
    EXPECT_EQ(Units(setup), 6);
    // Only whole oil is shown: 6 units at 2 to an oil light 3 models, and the board sets the same
    // 3 against the room for 5.
    EXPECT_EQ(HopperModelsShown(f, OIL), 3);
    EXPECT_EQ(BoardText(f), "3/5");
    EXPECT_EQ(f->costPanel->factory.Get(), f);
    // Kinds the factory does not take keep what the scene shows.
    EXPECT_EQ(HopperModelsShown(f, 1), HOPPER_MODELS);
}

// Units held plus units promised in resourcesDelta may not pass 30. An oil is 3 units, so 10 of
// the 15 are handed over and 5 stay in the backpack. If only landed items counted, more would be
// sent off while earlier ones were still in flight.
TEST_F(FactoryTest, UnloadsUntilHeldAndPromisedUnitsFillTheHopper) {
    // The iron factory never consumes its hopper while playing, so only deliveries move it.
    const FactorySpec setup = Iron(1, 3);  // holds 10 oil = 30 units
    Factory* f = AddFactory(setup);
    Run();
    Give(std::vector<ResourceType>(15, ResourceType::oil));
    StandAtDelivery();

    std::vector<int> handOverFrames;
    // 200 frames are 4 s, far longer than the half second or so that ten hand-overs need, which
    // leaves time for the last flights to land before the totals are checked.
    for (int frame = 0; frame < 200; ++frame) {
        const int before = Carried(ResourceType::oil);
        Run();
        if (Carried(ResourceType::oil) < before) handOverFrames.push_back(frame);
        // Flights take a while; what is under way already counts against the room.
        EXPECT_LE(Units(setup) + f->resourcesDelta[OIL], 30) << "frame " << frame;
    }
    EXPECT_EQ(Carried(ResourceType::oil), 5);
    EXPECT_EQ(Units(setup), 30);
    EXPECT_EQ(f->resourcesDelta[OIL], 0);
    ASSERT_EQ(handOverFrames.size(), 10u);
    EXPECT_EQ(handOverFrames.front(), 0);
    // A frame is 0.02 s, so 0.05 s is 2.5 frames and cannot be hit exactly. The bounds admit gaps
    // of 3 frames (0.06 s) and 4 frames (0.08 s).
    for (size_t i = 1; i < handOverFrames.size(); ++i) {
        const float gap = STEP * static_cast<float>(handOverFrames[i] - handOverFrames[i - 1]);
        // One item every 0.05 s, to the frame.
        EXPECT_GE(gap, 0.05f - 1e-6f);
        EXPECT_LE(gap, 0.05f + 2 * STEP);
    }
}

// After one frame the oil has left the backpack but is not in the hopper record yet; its 3 units
// are kept in resourcesDelta. When the flight ends they move over to the record, so the sum of the
// two is 3 at both checks.
TEST_F(FactoryTest, AFlyingItemCountsAsDeliveredAtOnce) {
    const FactorySpec setup = Iron(1, 3);
    Factory* f = AddFactory(setup);
    Run();
    Give({ResourceType::oil});
    StandAtDelivery();
    Run();
    EXPECT_EQ(Carried(ResourceType::oil), 0);
    EXPECT_EQ(Units(setup), 0);
    EXPECT_EQ(f->resourcesDelta[OIL], 3);
    Run(30);
    EXPECT_EQ(Units(setup), 3);
    EXPECT_EQ(f->resourcesDelta[OIL], 0);
}

struct UnloadGateCase {
    const char* name;
    float extraDistance;  // beyond the delivery point, along x
    bool touching;
    bool finished;
    bool unloads;
};

// The case's name, where a failure is reported.
void PrintTo(const UnloadGateCase& c, std::ostream* os) {
    *os << c.name;
}

class UnloadGate : public FactoryTest, public ::testing::WithParamInterface<UnloadGateCase> {};

// Unloading needs the avatar nearer than 3.5, no touch on the screen and a factory that is not
// finished. The limit itself is excluded, and 3.5 is exact as a float, so the AtTheLimit case does
// not hang on rounding. The hopper starts empty with room for 10 oil, so a refusal cannot come
// from lack of room.
TEST_P(UnloadGate, OnlyCloseAndStillAndOpen) {
    const UnloadGateCase& c = GetParam();
    const FactorySpec setup = Iron(1);
    Factory* f = AddFactory(setup);
    Run();
    f->finished = c.finished;
    Give({ResourceType::oil, ResourceType::oil});
    StandAtDelivery(c.extraDistance);
    if (c.touching) input.Press({100, 100});
    Run(10);
    EXPECT_EQ(Carried(ResourceType::oil) < 2, c.unloads);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadGate,
                         ::testing::Values(UnloadGateCase{"Close", 3.49f, false, false, true},
                                           UnloadGateCase{"AtTheLimit", 3.5f, false, false, false},
                                           UnloadGateCase{"Steering", 0, true, false, false},
                                           UnloadGateCase{"Finished", 0, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The avatar stands right on the delivery point, so distance cannot be what keeps the oil in the
// backpack.
TEST_F(FactoryTest, TheOilFactoryTakesNothingFromTheBackpack) {
    Factory* f = AddFactory(Oil(1));
    Run();
    Give({ResourceType::oil});
    avatar->SetPosition(f->placeToResources->Position());
    Run(10);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
}

// 18 units held and 2 promised make 20, the limit. The second offer would bring it to 22 and is
// refused while the first item is still flying. After the landing it is refused again, now because
// of the held units alone.
TEST_F(FactoryTest, ConveyorOfferIsRefusedOnceHeldAndPromisedUnitsFillTheHopper) {
    const FactorySpec setup = Iron(1, 2);  // 10 oil = 20 units
    Units(setup) = 18;
    Factory* f = AddFactory(setup);
    Run();

    Resource* first = AddItem(ResourceType::oil, {20, 1.3f, -3});
    Resource* second = AddItem(ResourceType::oil, {20, 1.3f, -3});
    EXPECT_TRUE(f->PlusFromConveyor(first));
    EXPECT_EQ(f->resourcesDelta[OIL], 2);
    EXPECT_FALSE(f->PlusFromConveyor(second));
    // The item is destroyed when it lands, so the pointer must not be used after the frames below.
    // The Ref turns empty at that point, which a plain pointer could not show.
    Ref<SceneObject> flying = &first->Object();
    Run(20);
    EXPECT_FALSE(flying);
    EXPECT_EQ(Units(setup), 20);
    EXPECT_EQ(f->resourcesDelta[OIL], 0);
    EXPECT_EQ(HopperModelsShown(f, OIL), 10);
    EXPECT_FALSE(f->PlusFromConveyor(second));
}

// GetResource takes one unit and tells whether there was one. On an empty hopper it returns false
// and leaves the record at 0 instead of going below. No frame runs after these calls, so they must
// update the models themselves.
TEST_F(FactoryTest, HarvesterFuelComesOneOilUnitAtATime) {
    const FactorySpec setup = Iron(1);
    Units(setup) = 2;
    Factory* f = AddFactory(setup);
    Run();
    EXPECT_TRUE(f->GetResource());
    EXPECT_TRUE(f->GetResource());
    EXPECT_FALSE(f->GetResource());
    EXPECT_EQ(Units(setup), 0);
    EXPECT_EQ(HopperModelsShown(f, OIL), 0);
}

// ---- restore and credit ----

struct RestoreCase {
    const char* name;
    FactorySpec setup;
    int saved;
    size_t restored;
    bool full;
};

// The case's name, where a failure is reported.
void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class Restore : public FactoryTest, public ::testing::WithParamInterface<RestoreCase> {};

// Capacity is 20 items a level: 30 saved at level 1 come back as 20, and 45 at level 2 as 40.
// Level 0 holds nothing and counts as full. The saved count is cut to match. An oil factory would
// not fit these numbers, as its first frame adds a canister when there is room.
TEST_P(Restore, RecreatesTheStockInTheFirstSlotsCutToCapacity) {
    const RestoreCase& c = GetParam();
    Stock(c.setup) = c.saved;
    Factory* f = AddFactory(c.setup);
    Run();
    ASSERT_EQ(f->Storage.size(), c.restored);
    // Goes through every slot in the scene, not just the restored ones, so an item placed too far
    // along or two items sharing a slot would show up.
    for (size_t i = 0; i < f->StorageTransform->ChildCount(); ++i)
        EXPECT_EQ(Slot(f, static_cast<int>(i))->ChildCount(), i < c.restored ? 1u : 0u) << i;
    // Restored items must be complete after one frame: at the slot's origin, with canTrigger set,
    // and linked to this factory.
    for (const Ref<SceneObject>& item : f->Storage) {
        EXPECT_EQ(item->LocalPosition(), Vector3::Zero());
        EXPECT_TRUE(item->GetComponent<Resource>()->canTrigger);
        EXPECT_EQ(item->GetComponent<Resource>()->factory.Get(), f);
    }
    EXPECT_EQ(SignShown(f), c.full);
    EXPECT_EQ(Stock(c.setup), static_cast<int>(c.restored));
}

INSTANTIATE_TEST_SUITE_P(Cases, Restore,
                         ::testing::Values(RestoreCase{"AboveCapacity", Plastic(1), 30, 20, true},
                                           RestoreCase{"BelowCapacity", Plastic(1), 5, 5, false},
                                           RestoreCase{"IronLevelTwo", Iron(2), 45, 40, true},
                                           RestoreCase{"UnbuiltHoldsNothing", Plastic(0), 3, 0,
                                                       true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct CreditCase {
    const char* name;
    FactorySpec setup;
    int stored;
    int units;
    int count;
    size_t items;  // in storage afterwards
    int unitsLeft;
    bool signShown;
};

// The case's name, where a failure is reported.
void PrintTo(const CreditCase& c, std::ostream* os) {
    *os << c.name;
}

class Credit : public FactoryTest, public ::testing::WithParamInterface<CreditCase> {};

// AddResources makes the smallest of the requested count, the free room and, except for oil, the
// units in the hopper. With 18 stored, 9 units and 5 asked for, the room for 2 decides, which
// leaves 20 items and 7 units.
TEST_P(Credit, MakesItemsWithinStorageAndInput) {
    const CreditCase& c = GetParam();
    Stock(c.setup) = c.stored;
    Factory* f = AddFactory(c.setup);
    Run();
    const size_t before = f->Storage.size();
    // Oil has one item more than was saved, from its first tick. The other kinds have no units yet
    // and make nothing.
    ASSERT_EQ(before, static_cast<size_t>(c.stored) +
                          (c.setup.type == ResourceType::oil && c.stored < 20 ? 1u : 0u));
    // Set after the first frame, which would otherwise take a unit for a plastic part and upset
    // the expected remainder.
    Units(c.setup) = c.units;
    f->AddResources(c.count);
    EXPECT_EQ(f->Storage.size(), c.items);
    EXPECT_EQ(Units(c.setup), c.unitsLeft);
    EXPECT_EQ(Stock(c.setup), static_cast<int>(c.items));
    EXPECT_EQ(SignShown(f), c.signShown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Credit,
    ::testing::Values(
        // The oil factory's first canister is already out: 10 + 1.
        CreditCase{"OilWithRoom", Oil(1), 10, 0, 5, 16, 0, false},
        // Full by count, but the thrown canister has not settled into its slot yet.
        CreditCase{"OilUpToCapacity", Oil(1), 17, 0, 5, 20, 0, false},
        CreditCase{"PlasticLimitedByOil", Plastic(1), 10, 2, 5, 12, 0, false},
        CreditCase{"PlasticWithoutOil", Plastic(1), 0, 0, 3, 0, 0, false},
        CreditCase{"PlasticLimitedByStorage", Plastic(1), 18, 9, 5, 20, 7, true},
        CreditCase{"IronTurnsFuelIntoIron", Iron(1), 0, 10, 4, 4, 6, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A new item goes to the lowest free slot, so slot order and list order can differ: here it sits
// in slot 2 but comes last in Storage. Slot 5, the first one after the restored items, stays
// empty.
TEST_F(FactoryTest, CreditFillsTheSlotThePlayerEmptied) {
    const FactorySpec setup = Iron(1);
    Stock(setup) = 5;
    Factory* f = AddFactory(setup);
    Run();
    SceneObject* taken = Slot(f, 2)->Child(0);
    taken->SetParent(nullptr);
    f->RemoveResourceFormList(taken);
    EXPECT_EQ(Stock(setup), 4);

    Units(setup) = 1;
    f->AddResources(1);
    ASSERT_EQ(Slot(f, 2)->ChildCount(), 1u);
    EXPECT_EQ(Slot(f, 2)->Child(0), f->Storage.back().Get());
    EXPECT_EQ(Slot(f, 5)->ChildCount(), 0u);
}

// ---- the storage-full sign ----

struct SignCase {
    const char* name;
    FactorySpec setup;
    int stored;
    bool shown;
};

// The case's name, where a failure is reported.
void PrintTo(const SignCase& c, std::ostream* os) {
    *os << c.name;
}

class FullSign : public FactoryTest, public ::testing::WithParamInterface<SignCase> {};

// The sign goes by the level's capacity, not by the 100 slots in the scene: 20 items fill level 1
// but only half of level 2. With a capacity of 0 there is no free slot to find, so the sign shows
// over an empty storage.
TEST_P(FullSign, ShowsWhileTheFirstCapacitySlotsAreTaken) {
    const SignCase& c = GetParam();
    Stock(c.setup) = c.stored;
    Factory* f = AddFactory(c.setup);
    Run();
    EXPECT_EQ(SignShown(f), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullSign,
                         ::testing::Values(SignCase{"NoCapacityCountsAsFull", Plastic(0), 0, true},
                                           SignCase{"OneFree", Plastic(1), 19, false},
                                           SignCase{"AllTaken", Plastic(1), 20, true},
                                           SignCase{"HalfOfLevelTwo", Plastic(2), 20, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// No frame runs after the first one, so each change of the sign has to come from the call just
// made: the removal, the credit or the new capacity.
TEST_F(FactoryTest, SignFollowsItemsLeavingAndAnUpgrade) {
    const FactorySpec setup = Plastic(1);
    Stock(setup) = 20;
    Factory* f = AddFactory(setup);
    Run();
    ASSERT_TRUE(SignShown(f));

    // An item leaves its slot as it is picked up, then the list lets go of it.
    SceneObject* taken = Slot(f, 7)->Child(0);
    taken->SetParent(nullptr);
    f->RemoveResourceFormList(taken);
    EXPECT_FALSE(SignShown(f));
    Units(setup) = 1;
    f->AddResources(1);
    EXPECT_TRUE(SignShown(f));

    Data().buildings[static_cast<int>(setup.building)] = 2;
    // Works from the level in the saved data, so it has to follow the write above. It also
    // refreshes the speed and the hopper's room: 0.8 and 10 oil at level 2, against 0.5 and 5 at
    // level 1.
    f->SetStorageMaxValue();
    EXPECT_EQ(f->STORAGE_MAX_VALUE, 40);
    EXPECT_FALSE(SignShown(f));
    EXPECT_FLOAT_EQ(f->speed, 0.8f);
    EXPECT_EQ(f->NEED_RESOURCES[OIL], 10);
}

// The saved count may fall only if the item was found in the list. Lowering it for a stray one
// would lose a stored part at the next restore.
TEST_F(FactoryTest, AnItemNotInStorageLeavesTheListAlone) {
    const FactorySpec setup = Plastic(1);
    Stock(setup) = 3;
    Factory* f = AddFactory(setup);
    Run();
    Resource* stray = AddItem(ResourceType::plastic, {0, 0, 30});
    f->RemoveResourceFormList(&stray->Object());
    EXPECT_EQ(f->Storage.size(), 3u);
    EXPECT_EQ(Stock(setup), 3);
}

}  // namespace
}  // namespace outpost::testing
