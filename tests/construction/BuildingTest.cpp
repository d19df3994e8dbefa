/*
 * Checks how a building site takes items from the backpack, levels up, attaches workers and
 * engines and opens its upgrade gate, in a scene that is stepped frame by frame. The record behind
 * Data() is input and output at once: tests set levels and delivered counts in it before the site
 * starts, and read the result from it afterwards. Items arrive either by flight, through Give and
 * Run, or at once through Fill, which needs no frames. A site is set up by AddSite and builds
 * itself in the first Run after that, so whatever it should find at its start has to be in place
 * by then.
 */
#include "construction/Building.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "logistics/Factory.h"
#include "logistics/LogisticsScene.h"
#include "platform/Json.h"
#include "platform/MeshRenderer.h"
#include "workforce/Engine.h"
#include "workforce/Human.h"

namespace outpost::testing {
namespace {

// The enum values serve as indexes into the lists of needed and delivered amounts, which have one
// entry per resource kind.
constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int PLASTIC = static_cast<int>(ResourceType::plastic);

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Adds access to the parts of a site by their place in the object tree. Child 0 of the site holds
// the slots and child 1 is the cost panel. Within a slot, child 0 is the finished piece, child 1
// what is shown while the slot is next to be built, and child 2 the anchor. A change in that order
// breaks these helpers.
class BuildingTest : public LogisticsScene {
protected:
    void SetUp() override {
        LogisticsScene::SetUp();
        // A resumed planet, so the backpack keeps what the tests give it.
        Data().buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    }

    // Returns a reference into the record, so tests can assign through it as well as read.
    int& LevelOf(BuildingType kind) { return Data().buildings[static_cast<int>(kind)]; }
    // The amounts delivered towards the next level, also as a reference; a level-up sets them back
    // to zero.
    std::vector<int>& DeliveredTo(BuildingType kind) {
        return Data().buildingResources[static_cast<int>(kind)].resources;
    }
    static SceneObject* Slot(Building* site, int i) { return site->Object().Child(0)->Child(i); }
    static SceneObject* Anchor(Building* site, int i) { return Slot(site, i)->Child(2); }
    static CostPanel* Panel(Building* site) {
        return site->Object().Child(1)->GetComponent<CostPanel>();
    }
    BoxTrigger* Volume(Building* site) { return site->Object().GetComponent<BoxTrigger>(); }

    // Items that have left the backpack since the last call, by kind, one entry per frame.
    std::vector<std::string> Departures(int frames) {
        // Compares the backpack before and after each frame: `o` for an oil that left, `p` for a
        // plastic, `.` for a frame without either. Within one frame oil is written first, so the
        // log does not tell the order of two items that leave together.
        std::vector<std::string> log;
        for (int f = 0; f < frames; ++f) {
            const int oil = Carried(ResourceType::oil);
            const int plastic = Carried(ResourceType::plastic);
            Run();
            std::string step;
            for (int n = oil - Carried(ResourceType::oil); n > 0; --n)
                step += "o";
            for (int n = plastic - Carried(ResourceType::plastic); n > 0; --n)
                step += "p";
            log.push_back(step.empty() ? "." : step);
        }
        return log;
    }

    // Reads the level from the text in the store and not from memory, so it shows whether the
    // record was really written. Gives -1, which is no valid level, when the text cannot be
    // parsed.
    int SavedLevel(BuildingType kind) {
        const std::optional<Json> saved = ParseJson(store.GetString("sv3"));
        if (!saved) return -1;
        return (*saved)["buildings"][static_cast<int>(kind)].get<int>();
    }
};

// ---- delivery ----

TEST_F(BuildingTest, TakesOneItemPerPaceCountingWhatIsInFlight) {
    // Rails cost 5 oil and 5 plastic; items fly 12.5 units (32 frames), so most are still in
    // the air while the site goes on taking.
    anchorOffset = {0, 1, 12};
    Run();
    // Three more of each kind than the rails need, so that taking too many would show.
    Give(std::vector<ResourceType>(8, ResourceType::oil));
    Give(std::vector<ResourceType>(8, ResourceType::plastic));
    AddSite(BuildingType::rails, {0, 0, 0}, 1);

    // Ten items with four frames between them leave in frames 0 to 36. Going on to frame 43 leaves
    // room for an eleventh at frame 40, which must not come.
    const std::vector<std::string> log = Departures(44);
    std::string taken;
    std::vector<int> frames;
    for (size_t f = 0; f < log.size(); ++f) {
        if (log[f] == ".") continue;
        taken += log[f];
        frames.push_back(static_cast<int>(f));
    }
    // All the missing oil first, then the plastic, and never more than is missing.
    EXPECT_EQ(taken, "oooooppppp");
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0], 0);
    // A countdown of 0.05 s in 0.02 s steps: the next item goes on the fourth step.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i] - frames[i - 1], 4) << i;

    // The last item leaves in frame 36 and flies for 32, so it lands at about frame 68; 44 + 40 =
    // 84 frames are enough to see the level-up.
    Run(40);
    EXPECT_EQ(Carried(ResourceType::oil), 3);
    EXPECT_EQ(Carried(ResourceType::plastic), 3);
    EXPECT_EQ(LevelOf(BuildingType::rails), 1);
}

TEST_F(BuildingTest, TakesNothingWhileTheScreenIsTouched) {
    Run();
    Give({ResourceType::oil, ResourceType::oil});
    AddSite(BuildingType::runPanels, {0, 0, 0}, 4);
    input.Press({300, 300});
    EXPECT_EQ(Departures(10), std::vector<std::string>(10, "."));
    input.Release();
    // One frame is enough: a touch holds the deliveries back but leaves no delay behind.
    EXPECT_EQ(Departures(1), std::vector<std::string>{"o"});
}

TEST_F(BuildingTest, TakesNothingDuringACameraVisit) {
    CameraController* camera = AddCamera();
    Run();
    Give({ResourceType::oil});
    AddSite(BuildingType::runPanels, {0, 0, 0}, 4);
    // Set by hand in place of a real visit; the site has to respect the flag itself.
    camera->busy = true;
    EXPECT_EQ(Departures(6), std::vector<std::string>(6, "."));
    camera->busy = false;
    EXPECT_EQ(Departures(1), std::vector<std::string>{"o"});
}

TEST_F(BuildingTest, ComingBackLetsTheNextItemGoAtOnce) {
    anchorOffset = {0, 1, 12};
    Run();
    Give({ResourceType::oil, ResourceType::oil});
    AddSite(BuildingType::rails, {0, 0, 0}, 1);
    EXPECT_EQ(Departures(1), std::vector<std::string>{"o"});
    // Far outside the volume. A single frame there has to be enough for the site to notice that
    // the avatar has left.
    avatar->SetPosition({30, 0, 30});
    EXPECT_EQ(Departures(1), std::vector<std::string>{"."});
    avatar->SetPosition({0, 0, 0});
    // Without the exit the countdown would still run for two more steps.
    EXPECT_EQ(Departures(1), std::vector<std::string>{"o"});
}

TEST_F(BuildingTest, ASiteThatNeedsNothingNeverTakesNorLevelsUp) {
    // This kind has no cost at level 0. Nothing missing must not be read as complete, or the site
    // would level up as soon as it started.
    AddSite(BuildingType::courierFood1, {0, 0, 0}, 1);
    Run();
    Give({ResourceType::oil, ResourceType::plastic});
    Run(30);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    EXPECT_EQ(Carried(ResourceType::plastic), 1);
    EXPECT_EQ(LevelOf(BuildingType::courierFood1), 0);
}

// One kind of site and the point its items are expected to reach.
struct DestinationCase {
    const char* name;
    BuildingType kind;
    bool toSlot;  // to the slot being built, else to its anchor
};

// The case's name, where a failure is reported.
void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.name;
}

class Destination : public BuildingTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(Destination, ItemsFlyToTheSlotOrItsAnchor) {
    const DestinationCase& c = GetParam();
    // Puts the anchor well away from the slot; with both at one point the test could not tell them
    // apart.
    anchorOffset = {0, 2, 3};
    Building* site = AddSite(c.kind, {0, 0, 0}, 2);
    Run();
    Resource* item = Give({ResourceType::oil})[0];
    // The reference turns empty when the item is destroyed on arrival, which is what ends the
    // loop. A plain pointer would be left dangling.
    Ref<SceneObject> node = &item->Object();
    Vector3 last;
    for (int f = 0; f < 60 && node; ++f) {
        // Read before the step, because the item is gone after the frame in which it arrives. The
        // last value kept is therefore its final position.
        last = node->Position();
        Run();
    }
    EXPECT_FALSE(node);
    ExpectNear(last, c.toSlot ? Slot(site, 0)->Position() : Anchor(site, 0)->Position());
    // The delivery counts on arrival, once the item itself no longer exists.
    EXPECT_EQ(DeliveredTo(c.kind)[OIL], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Destination,
    ::testing::Values(DestinationCase{"RunPanels", BuildingType::runPanels, true},
                      DestinationCase{"SolarPanels", BuildingType::solarPanels, true},
                      DestinationCase{"Rails", BuildingType::rails, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- level-up ----

TEST_F(BuildingTest, LevelUpShowsTheNextSlotAndSaves) {
    Building* site = AddSite(BuildingType::rails, {0, 0, 0}, 3);
    // Moves the avatar out of the volume, so that the deliveries in this test come from Fill
    // alone.
    avatar->SetPosition({30, 0, 30});
    Run();
    ExpectNear(Panel(site)->Object().Position(), Anchor(site, 0)->Position());
    ExpectNear(Volume(site)->size, site->colliderSize[0]);

    // Nine of the ten items needed. The level must stay at 0 until the last one, and the panel
    // must show exactly that one as missing.
    for (int n = 0; n < 5; ++n)
        site->Fill(OIL);
    for (int n = 0; n < 4; ++n)
        site->Fill(PLASTIC);
    EXPECT_EQ(LevelOf(BuildingType::rails), 0);
    EXPECT_EQ(site->resourcesNeeded[PLASTIC], 1);
    // The tenth item. The level-up happens inside this call, so the checks below need no Run in
    // between.
    site->Fill(PLASTIC);

    EXPECT_EQ(LevelOf(BuildingType::rails), 1);
    // The new level has to be in the store at once, not just in memory.
    EXPECT_EQ(SavedLevel(BuildingType::rails), 1);
    // The delivered amounts start again from zero and the full price of the next slot is asked,
    // here 5 oil.
    EXPECT_EQ(DeliveredTo(BuildingType::rails), std::vector<int>(30, 0));
    EXPECT_EQ(site->resourcesNeeded[OIL], 5);
    // Slot 0 now shows its finished piece, and slot 1 takes over the look of the slot to be built.
    EXPECT_TRUE(Slot(site, 0)->Child(0)->ActiveSelf());
    EXPECT_FALSE(Slot(site, 0)->Child(1)->ActiveSelf());
    EXPECT_FALSE(Slot(site, 1)->Child(0)->ActiveSelf());
    EXPECT_TRUE(Slot(site, 1)->Child(1)->ActiveSelf());
    // The panel, the delivery point and the volume have to move on together; otherwise items would
    // fly to a slot that is already finished.
    ExpectNear(Panel(site)->Object().Position(), Anchor(site, 1)->Position());
    ExpectNear(site->CurrentItemPos(), Anchor(site, 1)->Position());
    ExpectNear(Volume(site)->size, site->colliderSize[1]);
    ExpectNear(Volume(site)->center, site->colliderPositions[1]);
    EXPECT_FALSE(site->AllUpToDate());

    // The last slot: the panel goes and the volume stays as it was.
    for (int step = 1; step < 3; ++step) {
        for (int n = 0; n < 5; ++n)
            site->Fill(OIL);
        for (int n = 0; n < 5; ++n)
            site->Fill(PLASTIC);
    }
    EXPECT_EQ(LevelOf(BuildingType::rails), 3);
    EXPECT_TRUE(site->AllUpToDate());
    EXPECT_FALSE(Panel(site)->Object().ActiveSelf());
    // Level 3 would be index 3, past the three slots, so the volume keeps entry 2, the one of the
    // last slot.
    ExpectNear(Volume(site)->size, site->colliderSize[2]);
    EXPECT_TRUE(Slot(site, 2)->Child(0)->ActiveSelf());
}

TEST_F(BuildingTest, AFinishedSlotSiteTakesNoMore) {
    Building* site = AddSite(BuildingType::rails, {0, 0, 0}, 1);
    Run();
    for (int n = 0; n < 5; ++n)
        site->Fill(OIL);
    for (int n = 0; n < 5; ++n)
        site->Fill(PLASTIC);
    ASSERT_TRUE(site->AllUpToDate());
    // Given after the site is complete and with the avatar standing in it, so a site that still
    // took items would be caught.
    Give({ResourceType::oil, ResourceType::plastic});
    Run(60);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    EXPECT_EQ(Carried(ResourceType::plastic), 1);
}

struct PauseCase {
    const char* name;
    BuildingType kind;
    // Counted in frames of 0.02 s after the level-up.
    int pausedFrames;  // frames after the level-up that still pause deliveries
};

// The case's name, where a failure is reported.
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradePause : public BuildingTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(UpgradePause, DeliveriesPauseAfterALevelUp) {
    const PauseCase& c = GetParam();
    Building* site = AddSite(c.kind, {0, 0, 0}, 3);
    Run();
    // A copy, so the loop keeps to the first level's price even when the last Fill levels the site
    // up.
    const std::vector<int> cost = site->NEED_RESOURCES;
    for (int k = 0; k < 30; ++k) {
        for (int n = 0; n < cost[k]; ++n)
            site->Fill(k);
    }
    ASSERT_EQ(LevelOf(c.kind), 1);
    EXPECT_TRUE(site->UpgradePausing());
    // For the half second, 24 frames are 0.48 s and still pause, while two more make 0.52 s and do
    // not. Run panels get 0 frames here, so their pause is checked straight after the level-up and
    // must be over two frames later.
    Run(c.pausedFrames);
    EXPECT_TRUE(site->UpgradePausing());
    Run(2);
    EXPECT_FALSE(site->UpgradePausing());
}

// GoogleTest builds the test name from the returned text, which may hold just letters, digits and
// underscores. The case names keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradePause,
                         ::testing::Values(PauseCase{"HalfASecond", BuildingType::rails, 24},
                                           PauseCase{"OneFrameOnRunPanels", BuildingType::runPanels,
                                                     0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BuildingTest, RebuildsItselfFromTheRecordAtStart) {
    // Level 1 with 2 oil already delivered: the first slot must stand finished, the second be
    // under way, and 5 - 2 = 3 oil still be asked for.
    LevelOf(BuildingType::rails) = 1;
    DeliveredTo(BuildingType::rails)[OIL] = 2;
    Building* site = AddSite(BuildingType::rails, {0, 0, 0}, 3);
    Run();
    EXPECT_TRUE(Slot(site, 0)->Child(0)->ActiveSelf());
    EXPECT_TRUE(Slot(site, 1)->Child(1)->ActiveSelf());
    EXPECT_EQ(site->resourcesNeeded[OIL], 3);
    EXPECT_EQ(site->resourcesNeeded[PLASTIC], 5);
    ExpectNear(Panel(site)->Object().Position(), Anchor(site, 1)->Position());

    // Two more oil and the rest of the plastic still in the backpack: only what is missing
    // leaves it.
    Give(std::vector<ResourceType>(6, ResourceType::oil));
    // Three of the six oils leave, and 2 + 3 = 5 are on record. The plastic is still missing, so
    // no level-up follows and the 5 stays instead of going back to zero.
    Run(100);
    EXPECT_EQ(Carried(ResourceType::oil), 3);
    EXPECT_EQ(DeliveredTo(BuildingType::rails)[OIL], 5);
}

TEST_F(BuildingTest, HarvesterPanelsNeverListIronOrTheLoad) {
    // Amounts on record at indexes 7 and 3 must not show up as a remainder on the panel, neither
    // positive nor negative, while the oil is asked for as usual.
    DeliveredTo(BuildingType::harvester)[7] = 25;
    DeliveredTo(BuildingType::harvester)[3] = 2;
    Building* site = AddSite(BuildingType::harvester, {0, 0, 0}, 1);
    Run();
    EXPECT_EQ(site->resourcesNeeded[3], 0);
    EXPECT_EQ(site->resourcesNeeded[7], 0);
    EXPECT_EQ(site->resourcesNeeded[OIL], 10);
}

TEST_F(BuildingTest, TintFollowsTheLevelOnUpgradableKinds) {
    // Makes a new material on each call. Sites that shared one would overwrite each other's tint.
    auto mat = [] { return std::make_shared<Material>(); };
    LevelOf(BuildingType::plastic_factory) = 2;
    LevelOf(BuildingType::greenhouse) = 7;
    LevelOf(BuildingType::rails) = 2;
    level->greenhouseFloat = 0.25f;
    Building* plastic = AddSite(BuildingType::plastic_factory, {30, 0, 0}, 1,
                                [&](Building& b) { b.mainMat = mat(); });
    Building* greenhouse = AddSite(BuildingType::greenhouse, {0, 0, 30}, 1, [&](Building& b) {
        b.mainMat = mat();
        b.mainMat1 = mat();
    });
    Building* rails =
        AddSite(BuildingType::rails, {-30, 0, 0}, 3, [&](Building& b) { b.mainMat = mat(); });
    Run();
    // The colour index is one below the level, so level 2 takes entry 1.
    EXPECT_EQ(plastic->mainMat->color, level->MainMaterialColors[1]);
    // Beyond the colour list: the last colour; the glass at half transparency.
    EXPECT_EQ(greenhouse->mainMat->color, level->MainMaterialColors[2]);
    EXPECT_EQ(greenhouse->mainMat1->color, (Color{0, 0, 1, 0.5f}));
    // Rails are not among the tinted kinds, so their material stays white even at level 2.
    EXPECT_EQ(rails->mainMat->color, Color::White());
}

// ---- workers and engines ----

class WorkerTest : public BuildingTest {
protected:
    // Runs the base first, because `level` and `scene` are needed for the worker template and the
    // factory.
    void SetUp() override {
        BuildingTest::SetUp();
        level->HumanPrefab =
            std::make_shared<ObjectTemplate>(ObjectTemplate{"worker", [](SceneObject& root) {
                                                                // The starting point of a new worker, far from the
                                                                // sites used here. It tells a worker that was placed
                                                                // on its platform from one that still has to walk.
                                                                root.SetPosition({-10, 0, -10});
                                                                root.AddComponent<NavAgent>();
                                                                root.AddComponent<Animator>();
                                                                root.AddComponent<Engine>()->speed =
                                                                    0;
                                                                root.AddComponent<Human>();
                                                            }});
        // Not running: the tests only look at what the sites attach to it.
        SceneObject* o = scene->CreateObject("factory");
        factory = o->AddComponent<Factory>();
        o->SetActive(false);
    }

    // Each slot's built piece is a run platform with a renderer and a spark emitter.
    Building* AddRunPanels(BuildingType kind) {
        // The factory is handed over in the setup callback, and the pieces are fitted before the
        // test calls Run, so the site finds both when it starts.
        Building* site = AddSite(kind, {20, 0, 0}, 4, [&](Building& b) { b.factory = factory; });
        for (int i = 0; i < 4; ++i) {
            SceneObject* piece = Slot(site, i)->Child(0);
            // The order of the two objects that follow matters: `base` becomes child 0 and
            // `sparks` child 1, and child 1 is where the spark emitter is expected.
            piece->AddComponent<MeshRenderer>();
            scene->CreateObject("base", piece);
            scene->CreateObject("sparks", piece);
        }
        return site;
    }

    std::vector<Human*> Workers() const {
        std::vector<Human*> workers;
        for (const Ref<Human>& h : level->HumanList)
            workers.push_back(h.Get());
        return workers;
    }

    Factory* factory = nullptr;
};

TEST_F(WorkerTest, ARestoredRunPanelSiteHasItsWorkersOnThePlatforms) {
    // Three of the four platforms are built, so three workers are expected and the fourth platform
    // stays without one.
    LevelOf(BuildingType::runPanels2) = 3;
    Building* site = AddRunPanels(BuildingType::runPanels2);
    Run();
    const std::vector<Human*> workers = Workers();
    ASSERT_EQ(workers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SceneObject* piece = Slot(site, i)->Child(0);
        // The second site's hunger slots start at 4.
        EXPECT_EQ(workers[i]->num, 4 + i);
        // Each worker has to be tied to its own platform; a mix-up would make the wrong platform
        // react to it.
        EXPECT_EQ(workers[i]->factory.Get(), factory);
        EXPECT_EQ(workers[i]->RunPlatformMesh.Get(), piece->GetComponent<MeshRenderer>());
        EXPECT_EQ(workers[i]->sparksCrator.Get(), piece->Child(1));
        EXPECT_FLOAT_EQ(workers[i]->angle, 180);
        // After a single frame a restored worker already stands on its platform instead of walking
        // there from the template's position.
        ExpectNear(workers[i]->Object().Position(), piece->Position());
    }
}

TEST_F(WorkerTest, ALevelUpSendsExactlyOneWorkerToTheNewPlatform) {
    // One platform is already built, so the start brings one worker. A level-up that went through
    // the built slots again would end with three workers and not two.
    LevelOf(BuildingType::runPanels) = 1;
    Building* site = AddRunPanels(BuildingType::runPanels);
    Run();
    ASSERT_EQ(Workers().size(), 1u);
    for (int n = 0; n < 5; ++n)
        site->Fill(OIL);  // level 1 to 2 costs 5 oil
    ASSERT_EQ(LevelOf(BuildingType::runPanels), 2);
    const std::vector<Human*> workers = Workers();
    ASSERT_EQ(workers.size(), 2u);
    EXPECT_EQ(workers[1]->num, 1);
    // It walks there from where the template puts it.
    ExpectNear(workers[1]->Object().Position(), {-10, 0, -10}, 0.5f);
    // Allows up to 800 frames, which is 16 s of game time, for the whole walk to the second
    // platform.
    EXPECT_TRUE(RunUntil(800, [&] {
        return Vector3::Distance(workers[1]->Object().Position(),
                                 Slot(site, 1)->Child(0)->Position()) < 1e-3f;
    }));
}

TEST_F(WorkerTest, SolarSlotsPowerTheFactoryOncePerSlot) {
    LevelOf(BuildingType::solarPanels) = 1;
    Building* site = AddSite(BuildingType::solarPanels, {0, 0, 20}, 3,
                             [&](Building& b) { b.factory = factory; });
    std::vector<Engine*> engines;
    // All three slots get an engine although just the first one is built; those of unbuilt slots
    // must not reach the factory yet.
    for (int i = 0; i < 3; ++i) {
        engines.push_back(Slot(site, i)->AddComponent<Engine>());
        engines.back()->engineType = EngineType::solar;
    }
    Run();
    ASSERT_EQ(factory->engines.size(), 1u);
    EXPECT_EQ(factory->engines[0].Get(), engines[0]);
    // A second call must not register the engine of slot 0 again, or that slot would count twice.
    site->CheckSolar();
    EXPECT_EQ(factory->engines.size(), 1u);

    for (int n = 0; n < 100; ++n)
        site->Fill(OIL);
    for (int n = 0; n < 60; ++n)
        site->Fill(PLASTIC);
    ASSERT_EQ(LevelOf(BuildingType::solarPanels), 2);
    // The new engine is added behind the old one, so the order in the factory follows the order of
    // the slots.
    ASSERT_EQ(factory->engines.size(), 2u);
    EXPECT_EQ(factory->engines[1].Get(), engines[1]);
}

// ---- upgrade gate ----

struct GateCase {
    const char* name;
    // The planet goes into Data().level. `level` below is the level of the building and is stored
    // elsewhere in the record.
    int planet;
    BuildingType kind;
    int level;
    // Set as the level of the lab.
    int research;
    int runPanels;
    // The research needed, looked up by the building's present level. At level 1, {0, 2, 5} asks
    // for a lab level of 2 or more.
    std::vector<int> thresholds;
    bool sceneOpened;  // what the scene gives the panel
    // `opened` and `shown` are kept apart because a gate can be open while its board stays hidden.
    bool opened;
    bool shown;
};

// The case's name, where a failure is reported.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeGate : public BuildingTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(UpgradeGate, OpensByResearchOnLaterPlanets) {
    const GateCase& c = GetParam();
    Data().level = c.planet;
    LevelOf(c.kind) = c.level;
    LevelOf(BuildingType::lab) = c.research;
    LevelOf(BuildingType::runPanels) = c.runPanels;
    // Both lists get the same thresholds, so a case can use either factory kind without saying
    // which list applies.
    settings->labUpgradesOil = c.thresholds;
    settings->labUpgradesPlastic = c.thresholds;
    SceneObject* board = scene->CreateObject("upgradePanel");
    board->SetPosition({0, 3, 5});
    auto* panel = board->AddComponent<UpgradePanel>();
    panel->opened = c.sceneOpened;
    // Board and flag start out in agreement, so a difference between them at the end is the work
    // of the site.
    board->SetActive(c.sceneOpened);
    // The panel is set in the callback because the gate is evaluated when the site starts.
    AddSite(c.kind, {0, 0, 0}, 1, [&](Building& b) { b.UpgradePanel = panel; });
    Run();
    EXPECT_EQ(panel->opened, c.opened);
    EXPECT_EQ(board->ActiveSelf(), c.shown);
}

// Traced for plastic at level 1 with {0, 2, 5}: entry 1 is 2, so research 3 opens the gate and
// research 1 closes it, even if the scene had it open. At level 3 the list has no entry 3 and the
// gate closes in spite of research 9. The oil factory also needs a run panel, and at level 5 the
// gate is open but the board is not shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeGate,
    ::testing::Values(
        // On the first planet the scene's state stands, whatever the research.
        GateCase{"FirstPlanetKeepsOpen",
                 0,
                 BuildingType::plastic_factory,
                 1,
                 9,
                 1,
                 {0, 0, 0},
                 true,
                 true,
                 true},
        GateCase{"FirstPlanetKeepsClosed",
                 0,
                 BuildingType::plastic_factory,
                 1,
                 9,
                 1,
                 {0, 0, 0},
                 false,
                 false,
                 false},
        GateCase{
            "Researched", 1, BuildingType::plastic_factory, 1, 3, 0, {0, 2, 5}, false, true, true},
        GateCase{"NotYetResearched",
                 1,
                 BuildingType::plastic_factory,
                 1,
                 1,
                 0,
                 {0, 2, 5},
                 true,
                 false,
                 false},
        GateCase{"PastTheEndOfTheList",
                 1,
                 BuildingType::plastic_factory,
                 3,
                 9,
                 0,
                 {0, 2, 5},
                 true,
                 false,
                 false},
        GateCase{"OilFactoryWaitsForRunPanels",
                 1,
                 BuildingType::oil_factory,
                 1,
                 9,
                 0,
                 {0, 1},
                 true,
                 false,
                 false},
        GateCase{"OilFactoryWithRunPanels",
                 1,
                 BuildingType::oil_factory,
                 1,
                 9,
                 1,
                 {0, 1},
                 false,
                 true,
                 true},
        GateCase{"NeverShownFromLevelFive",
                 1,
                 BuildingType::plastic_factory,
                 5,
                 9,
                 0,
                 {0, 0, 0, 0, 0, 0, 0},
                 false,
                 true,
                 false},
        GateCase{
            "KindWithoutAList", 1, BuildingType::rails, 1, 9, 0, {0, 0, 0}, true, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BuildingTest, UpgradesTakeItemsOnlyWhileThePanelIsOpen) {
    Data().level = 1;
    LevelOf(BuildingType::plastic_factory) = 1;
    // At level 1 the gate asks for research 2, and the lab starts at 0, so the panel closes in the
    // first frame.
    settings->labUpgradesPlastic = {0, 2};
    SceneObject* board = scene->CreateObject("upgradePanel");
    board->SetPosition({0, 3, 5});
    auto* panel = board->AddComponent<UpgradePanel>();
    Building* site = AddSite(BuildingType::plastic_factory, {0, 0, 0}, 1,
                             [&](Building& b) { b.UpgradePanel = panel; });
    Run();
    ASSERT_FALSE(panel->opened);
    Give(std::vector<ResourceType>(3, ResourceType::oil));
    // Twenty frames would be time for several items at the usual pace, so three left means the
    // closed gate held them back.
    Run(20);
    EXPECT_EQ(Carried(ResourceType::oil), 3);

    // Research done: the level controller re-evaluates the gate; the next refresh of the site
    // moves its delivery point onto the panel.
    LevelOf(BuildingType::lab) = 2;
    site->RecalculateUpdatePanel();
    site->Recalculate();
    ASSERT_TRUE(panel->opened);
    // Items leave from the end of the list, so the last one is the one to follow.
    Resource* top = backpack->items.back().Get();
    Ref<SceneObject> node = &top->Object();
    Vector3 last;
    for (int f = 0; f < 60 && node; ++f) {
        last = node->Position();
        Run();
    }
    // Upgrades are delivered to the board at (0, 3, 5) and not to the building, which stands at
    // the origin.
    ExpectNear(last, board->Position());
    EXPECT_LT(Carried(ResourceType::oil), 3);
}

TEST_F(BuildingTest, BuildingTheOilFactoryOnALaterPlanetShowsTheLabOnce) {
    CameraController* camera = AddCamera();
    SceneObject* lab = scene->CreateObject("lab");
    // The lab is the one entry, at index 0, the same index as the flag checked in itemShowed
    // below.
    level->ALL_BUILDINGS = {lab};
    Data().level = 1;
    // Takes back the level 1 that the fixture gives this factory. Without that, the five oils
    // would go towards an upgrade and not towards the first building.
    LevelOf(BuildingType::oil_factory) = 0;
    Building* site = AddSite(BuildingType::oil_factory, {0, 0, 0}, 1);
    Run();
    for (int n = 0; n < 5; ++n)
        site->Fill(OIL);
    EXPECT_EQ(LevelOf(BuildingType::oil_factory), 1);
    EXPECT_TRUE(level->labStarted);
    // Kept in the record and not in the scene, next to the levels.
    EXPECT_TRUE(Data().itemShowed[0]);
    // The visit is under way as soon as the last Fill returns, without another frame.
    EXPECT_TRUE(camera->busy);
    EXPECT_EQ(camera->Target.Get(), lab);
}

}  // namespace
}  // namespace outpost::testing
