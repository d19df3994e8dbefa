/*
 * Drives one GameManager through scenes built by the fixture and checks what its start, its unlock
 * rule and its per-frame work leave behind. A typical test writes a save record with Store, calls
 * Start so that the level reads it, advances time with Frames, then inspects scene objects, the
 * camera rig or the stored JSON. Writes through Data(), settings and cohorts after Start change
 * the live state that later calls on the level read. Throughout, buildings[3] is the oil factory's
 * level, buildings[0] the research counter and level the zero-based planet. The pile offsets and
 * ore counts are static functions and are tested without a scene.
 */
#include "level/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "level/GameManagerScene.h"
#include "platform/Interpolation.h"

using namespace outpost;
using namespace outpost::testing;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Alpha is compared as strictly as the colour channels, because the glass fade shows mainly in
// alpha.
void ExpectColor(Color actual, Color expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class GameManagerTest : public GameManagerScene {};

// ---- the unlock rule ----

struct UnlockCase {
    // Printed through SCOPED_TRACE, so a failing row can be told from the others that share the
    // same EXPECT.
    const char* what;
    BuildingType kind;
    int oilFactory;
    int research;
    int planet;
    bool board;
    int greenhouse;
    bool expected;
};

TEST_F(GameManagerTest, UnlockRuleFollowsEveryRowOfItsTable) {
    // Start has to come before the lists are replaced: waking fills them from the cohort's plan,
    // and these thresholds must be the ones in force when the rule is asked.
    Start();
    // Positions in the research sequence, one list per kind (couriers need three).
    settings->labUpgradesPlastic = {3};
    // No position occurs twice across the lists, so a rule that looked into another kind's list
    // would open at the wrong counter. A position counts as reached when the counter equals it:
    // greenhouse stays closed at 3 and opens at 4.
    settings->labUpgradesGreenhouse = {4};
    settings->labUpgradesSolar = {5};
    // The three couriers take entries 0, 1 and 2, so they open at counters 2, 6 and 9 and need no
    // oil factory.
    settings->labUpgradesCourier = {2, 6, 9};
    settings->labUpgradesConveyor = {7};
    settings->labUpgradesCarriage = {8};
    settings->labUpgradesWindfarm = {10};
    settings->labUpgradesIron = {1};

    using B = BuildingType;
    // Kinds that never open get generous inputs, so no threshold can explain the false. The others
    // are tried just below and exactly at their limit, and once without the oil factory where they
    // need it. The depot depends on the planet: planet 1 asks for the greenhouse and planet 2 for
    // the oil factory, while the board cohort moves both conditions one planet later, to planets 2
    // and 3.
    const UnlockCase cases[] = {
        {"the lab never", B::lab, 5, 99, 5, false, 5, false},
        {"the rocket never", B::rocket, 5, 99, 5, false, 5, false},
        {"the oil factory never", B::oil_factory, 5, 99, 5, false, 5, false},
        {"the carriage never", B::carriage, 5, 99, 5, false, 5, false},
        {"plastic stock never", B::plastic_factory_resources, 5, 99, 5, false, 5, false},
        {"iron stock never", B::iron_factory_resources, 5, 99, 5, false, 5, false},
        {"iron ore never", B::iron_ore, 5, 99, 5, false, 5, false},
        {"storage waits for the oil factory", B::rocket_storeage, 0, 99, 3, false, 0, false},
        {"storage with the oil factory", B::rocket_storeage, 1, 0, 0, false, 0, true},
        {"run panels wait for the oil factory", B::runPanels, 0, 99, 3, false, 0, false},
        {"run panels with the oil factory", B::runPanels, 1, 0, 0, false, 0, true},
        {"plastic before its research", B::plastic_factory, 1, 2, 1, false, 0, false},
        {"plastic after its research", B::plastic_factory, 1, 3, 1, false, 0, true},
        {"plastic without the oil factory", B::plastic_factory, 0, 3, 1, false, 0, false},
        {"greenhouse before its research", B::greenhouse, 1, 3, 1, false, 0, false},
        {"greenhouse after its research", B::greenhouse, 1, 4, 1, false, 0, true},
        {"greenhouse without the oil factory", B::greenhouse, 0, 4, 1, false, 0, false},
        {"second run panels at oil level 1", B::runPanels2, 1, 0, 0, false, 0, false},
        {"second run panels at oil level 2", B::runPanels2, 2, 0, 0, false, 0, true},
        {"solar before its research", B::solarPanels, 1, 4, 1, false, 0, false},
        {"solar needs no oil factory", B::solarPanels, 0, 5, 1, false, 0, true},
        {"first courier", B::courierFood1, 0, 2, 1, false, 0, true},
        {"second courier before", B::courierFood2, 0, 5, 1, false, 0, false},
        {"second courier", B::courierFood2, 0, 6, 1, false, 0, true},
        {"third courier before", B::courierFood3, 0, 8, 1, false, 0, false},
        {"third courier", B::courierFood3, 0, 9, 1, false, 0, true},
        {"conveyor without the oil factory", B::conveyor, 0, 7, 1, false, 0, false},
        {"conveyor", B::conveyor, 1, 7, 1, false, 0, true},
        {"rails before", B::rails, 1, 7, 1, false, 0, false},
        {"rails", B::rails, 1, 8, 1, false, 0, true},
        {"rails without the oil factory", B::rails, 0, 8, 1, false, 0, false},
        {"third run panels at oil level 2", B::runPanels3, 2, 0, 0, false, 0, false},
        {"third run panels at oil level 3", B::runPanels3, 3, 0, 0, false, 0, true},
        {"wind farm before", B::windFarm, 1, 9, 1, false, 0, false},
        {"wind farm", B::windFarm, 0, 10, 1, false, 0, true},
        {"depot on planet 1 without greenhouse", B::rv_resources, 1, 0, 1, false, 0, false},
        {"depot on planet 1 with greenhouse", B::rv_resources, 0, 0, 1, false, 1, true},
        {"depot on planet 0", B::rv_resources, 1, 0, 0, false, 1, false},
        {"depot on planet 2 with the oil factory", B::rv_resources, 1, 0, 2, false, 0, true},
        {"depot on planet 2 without it", B::rv_resources, 0, 0, 2, false, 1, false},
        {"board: depot on planet 1", B::rv_resources, 1, 0, 1, true, 1, false},
        {"board: planet 2 needs the greenhouse", B::rv_resources, 1, 0, 2, true, 0, false},
        {"board: planet 2 with the greenhouse", B::rv_resources, 0, 0, 2, true, 1, true},
        {"board: planet 3 with the oil factory", B::rv_resources, 1, 0, 3, true, 0, true},
        {"harvester without the oil factory", B::harvester, 0, 1, 5, false, 0, false},
        {"harvester before its research", B::harvester, 1, 0, 5, false, 0, false},
        {"harvester", B::harvester, 1, 1, 5, false, 0, true},
    };
    // The rows share one running level. Every row sets all five inputs, so nothing carries over
    // from the row before, and no frame runs between the writes and the call.
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        Data().buildings[3] = c.oilFactory;
        Data().buildings[0] = c.research;
        Data().level = c.planet;
        Data().buildings[6] = c.greenhouse;
        cohorts->cohortInfo.BOARD = c.board;
        EXPECT_EQ(level->GetIfItemGroupAvialable(c.kind), c.expected);
    }
}

TEST_F(GameManagerTest, UnlockRuleTreatsAMissingResearchItemAsNeverDone) {
    Start();
    settings->labUpgradesCourier = {2};
    settings->labUpgradesWindfarm.clear();
    settings->labUpgradesIron.clear();
    // A counter of 50 lies far beyond the one remaining courier position, and the oil factory is
    // built as well, so a false below can only come from the missing list entry. An absent entry
    // must neither count as position 0 nor be read past the end of the list.
    Data().buildings[0] = 50;
    Data().buildings[3] = 1;
    EXPECT_TRUE(level->GetIfItemGroupAvialable(BuildingType::courierFood1));
    EXPECT_FALSE(level->GetIfItemGroupAvialable(BuildingType::courierFood2));
    EXPECT_FALSE(level->GetIfItemGroupAvialable(BuildingType::courierFood3));
    EXPECT_FALSE(level->GetIfItemGroupAvialable(BuildingType::windFarm));
    EXPECT_FALSE(level->GetIfItemGroupAvialable(BuildingType::harvester));
}

// ---- the start pile ----

TEST(GameManagerPile, OffsetsMakeRowsOfThreeFiveRowsALayer) {
    // Item n lies in column n % 3, row (n % 15) / 3 and layer n / 15, with steps of 0.625 along x
    // and z and 0.907 along y. For n = 29 that is column 2, row 4, layer 1, giving (1.25, 0.907,
    // 2.5). The pairs 14, 15 and 29, 30 cover the change to a new layer.
    const struct {
        int n;
        Vector3 offset;
    } cases[] = {
        {0, {0, 0, 0}},
        {1, {0.625f, 0, 0}},
        {2, {1.25f, 0, 0}},
        {3, {0, 0, 0.625f}},
        {14, {1.25f, 0, 2.5f}},
        {15, {0, 0.907f, 0}},
        {16, {0.625f, 0.907f, 0}},
        {29, {1.25f, 0.907f, 2.5f}},
        {30, {0, 1.814f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        ExpectNear(GameManager::PileOffset(c.n), c.offset);
    }
}

TEST_F(GameManagerTest, StartPileFliesInOneItemEveryTwentiethOfASecondAfterTheWalk) {
    Start();
    // The opening walk: toward (2, 0, 0.5) at speed 3, running at half pace.
    EXPECT_FALSE(level->gameStarted);
    ExpectNear(agent->Destination(), GameManager::OPENING_WALK_TARGET);
    EXPECT_FLOAT_EQ(agent->speed, 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), 0.5f);
    EXPECT_EQ(pile->ChildCount(), 0u);

    // Times are taken relative to this moment, because the clock need not stand at zero after
    // Start.
    const double walkStart = Now();
    std::vector<double> created;
    // Two seconds cover the whole sequence: the fifth item is made at about 0.8 + 4 * 0.05 = 1.0
    // s, which leaves a second for its flight to end before the landed state is checked.
    while (Now() < walkStart + 2) {
        Frames(1);
        // An item becomes a child of the pile when it is made, not when it lands, so the child
        // count dates its creation. Two items made in one frame would both get that frame's time.
        while (created.size() < pile->ChildCount())
            created.push_back(Now());
    }
    EXPECT_TRUE(level->gameStarted);
    EXPECT_FLOAT_EQ(agent->speed, 8);
    EXPECT_TRUE(agent->isStopped);

    // Planet 0: five oil.
    ASSERT_EQ(created.size(), 5u);
    // Creation can be seen only at frame ends, so both the first delay and the later gaps are
    // allowed one and a half frames of error.
    EXPECT_NEAR(created[0] - walkStart, 0.8, 1.5 * FRAME);
    for (size_t i = 1; i < created.size(); ++i)
        EXPECT_NEAR(created[i] - created[i - 1], 0.05, 1.5 * FRAME) << i;
    for (size_t n = 0; n < pile->ChildCount(); ++n) {
        SCOPED_TRACE(n);
        SceneObject* item = pile->Child(n);
        Resource* r = item->GetComponent<Resource>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->resourceType, ResourceType::oil);
        EXPECT_TRUE(r->canTrigger) << "landed in the pile, pickable";
        // An item at rest in the pile carries no physics body, so nothing can push it off its
        // computed place.
        EXPECT_FALSE(item->GetComponent<PhysicsBody>());
        ExpectNear(item->Position(), PILE_POSITION + GameManager::PileOffset(static_cast<int>(n)));
    }
}

TEST_F(GameManagerTest, StartPileFliesFromTheRocketStorage) {
    Start();
    while (pile->ChildCount() == 0)
        Frames(1);
    // Made in this frame: it has covered at most one frame of its 20 units a second.
    SceneObject* first = pile->Child(0);
    EXPECT_LE(Vector3::Distance(first->Position(), LANDING_POSITION), 20 * FRAME + 1e-3f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(first->LocalRotation(), Quaternion::Euler(-90, 180, 0))),
                1, 1e-5f);
}

TEST_F(GameManagerTest, LaterPlanetsStartWithThirteenOil) {
    Store([](Data_Progress& p) { p.level = 2; });
    Start();
    // The 13th item is made at about 0.8 + 12 * 0.05 = 1.4 s, so three seconds of frames let it
    // land too.
    Frames(180);
    EXPECT_EQ(pile->ChildCount(), 13u);
    // Rows of three, five rows a layer: the 13th lies in the fifth row.
    ExpectNear(pile->Child(12)->LocalPosition(), {0, 0, 2.5f});
}

TEST_F(GameManagerTest, RecalculateStartResourcesLaysTheChildrenOutAgain) {
    Start();
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = scene->CreateObject("item", pile);
        // All four start on one far spot, so an item the call skipped would be found there instead
        // of at the offset of its child index.
        o->SetLocalPosition({9, 9, 9});
    }
    level->RecalculateStartResources();
    for (size_t n = 0; n < pile->ChildCount(); ++n)
        ExpectNear(pile->Child(n)->LocalPosition(), GameManager::PileOffset(static_cast<int>(n)));
}

// ---- start of a resumed planet ----

TEST_F(GameManagerTest, ResumedPlanetSkipsTheWalkAndThePile) {
    // A built oil factory is what marks the planet as resumed; the planet number stays 0 here.
    Store([](Data_Progress& p) { p.buildings[3] = 1; });
    Start();
    EXPECT_TRUE(level->gameStarted);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FLOAT_EQ(agent->speed, 8);
    ExpectNear(player->Object().Position(), GameManager::RESUMED_AVATAR_POSITION, 0.05f);
    // One second is longer than the 0.8 s after which a fresh planet makes its first item, so an
    // empty pile means that none was scheduled.
    Frames(60);
    EXPECT_EQ(pile->ChildCount(), 0u);
    // The first planet has no lab.
    EXPECT_FALSE(level->labStarted);
    EXPECT_FALSE(lab->ActiveSelf());
}

TEST_F(GameManagerTest, ResumedLaterPlanetShowsTheLab) {
    Store([](Data_Progress& p) {
        p.level = 1;
        p.buildings[3] = 1;
    });
    Start();
    EXPECT_TRUE(level->labStarted);
    EXPECT_TRUE(lab->ActiveSelf());
}

TEST_F(GameManagerTest, StartShowsExactlyTheBuiltStructures) {
    Store([](Data_Progress& p) {
        // The lab (research counter 0), the rocket and the oil factory (level 0) keep the
        // state the scene gives them.
        p.buildings[5] = 2;   // built, though the rule would not open it now
        p.buildings[16] = 1;  // built
        // Built, but the carriage's site shows with the rails it stands on: it keeps the
        // state the scene gives it as well.
        p.buildings[13] = 1;
    });
    Start();
    // Going through every kind catches a structure shown by mistake as well as one left hidden.
    // Kind 13 is expected to be inactive although its counter is 1.
    for (int k = 0; k < KINDS; ++k) {
        SCOPED_TRACE(k);
        const bool expected = k == 0 || k == 1 || k == 3 || k == 5 || k == 16;
        EXPECT_EQ(structures[k]->ActiveSelf(), expected);
    }
}

TEST_F(GameManagerTest, StartCreditsTheTimeAwayToTheBuiltStructures) {
    // 90 seconds away with the oil factory at level 2 holding 10 items: full at 40.
    store.SetString("at", R"({"date":[2026,1,1,11,58,30]})");
    Store([](Data_Progress& p) {
        p.buildings[3] = 2;
        p.buildingsData[3] = 10;
        p.buildings[6] = 1;
        p.buildingsData[6] = 3;
    });
    Start();
    // This pins the cap, not the rate: the credit for the time away must stop at 40 instead of
    // adding to the 10 without limit.
    EXPECT_EQ(Data().buildingsData[3], 40);
    EXPECT_EQ(Data().buildingsData[6], 8) << "eight plants of one tomato at level 1";
}

// ---- openings and their camera visits ----

TEST_F(GameManagerTest, FirstOpeningsVisitForThreeSecondsExceptStorageFirstPanelsAndDepot) {
    Store([](Data_Progress& p) { p.buildings[3] = 2; });
    Start();
    for (BuildingType k :
         {BuildingType::rocket_storeage, BuildingType::runPanels, BuildingType::runPanels2}) {
        EXPECT_TRUE(Kind(k)->ActiveSelf()) << static_cast<int>(k);
        EXPECT_TRUE(Data().itemShowed[static_cast<size_t>(k)]) << static_cast<int>(k);
    }
    // Only the second run panels are visited, for three seconds.
    ASSERT_TRUE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), Kind(BuildingType::runPanels2))
        << (rig->Target ? rig->Target->Name() : "none");
    const double begun = Now();
    // The ten-second limit turns a visit that never ends into a failed duration check instead of a
    // hanging test.
    while (rig->busy && Now() < begun + 10)
        Frames(1);
    EXPECT_NEAR(Now() - begun, 3, 2 * FRAME);
}

TEST_F(GameManagerTest, DepotOpensWithoutAVisit) {
    Store([](Data_Progress& p) {
        p.level = 2;
        // Oil level 1 keeps the second run panels closed, and the research counter of 0 keeps the
        // researched kinds closed, so no other opening could start a visit that hides what the
        // depot does.
        p.buildings[3] = 1;
        // Everything else the oil factory opens has been shown before.
        p.itemShowed[2] = p.itemShowed[4] = true;
    });
    Start();
    EXPECT_TRUE(Kind(BuildingType::rv_resources)->ActiveSelf());
    EXPECT_TRUE(Data().itemShowed[18]);
    EXPECT_FALSE(rig->busy);
}

TEST_F(GameManagerTest, RunPanelsShownOnAnEarlierPlanetGetAOneSecondVisit) {
    Store([](Data_Progress& p) {
        p.level = 1;
        p.buildings[3] = 3;
        for (int k : {2, 4, 7, 16})
            p.itemShowed[k] = true;
    });
    Start();
    EXPECT_TRUE(Kind(BuildingType::runPanels2)->ActiveSelf());
    EXPECT_TRUE(Kind(BuildingType::runPanels3)->ActiveSelf());
    // Two visits in one call: the second replaces the first.
    ASSERT_TRUE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), Kind(BuildingType::runPanels3));
    const double begun = Now();
    while (rig->busy && Now() < begun + 10)
        Frames(1);
    // One second rules out both the three seconds of a first opening and the two that queued
    // visits would take.
    EXPECT_NEAR(Now() - begun, 1, 2 * FRAME);
}

TEST_F(GameManagerTest, OtherStructuresShownBeforeOpenWithoutAVisit) {
    Store([](Data_Progress& p) {
        p.level = 1;
        p.buildings[3] = 1;
        p.buildings[0] = 1;  // the plastic research (position 1) is done
        for (int k : {2, 4, 5, 18})
            p.itemShowed[k] = true;
    });
    Start();
    EXPECT_TRUE(Kind(BuildingType::plastic_factory)->ActiveSelf());
    EXPECT_FALSE(rig->busy);
}

TEST_F(GameManagerTest, AnOpenStructureIsNotOpenedAgain) {
    Store([](Data_Progress& p) { p.buildings[3] = 2; });
    Start();
    // Five seconds outlast the three-second visit that Start began. The second run panels are now
    // marked as shown, so opening them again would start a one-second visit; an idle rig proves
    // that the call passed over a structure already active.
    Frames(300);
    ASSERT_FALSE(rig->busy);
    level->CheckIfWeCanOpenNewObject();
    EXPECT_FALSE(rig->busy);
}

// ---- the iron-ore field ----

struct OreCase {
    int cohort;
    int planet;
    int mined;
    int shown;
};

TEST_F(GameManagerTest, IronOreFieldShowsThePlanetsCountLessTheMinedPieces) {
    // Ten pieces more than the largest count of 500, so even the richest planet has a surplus to
    // remove. It must be set before Start builds the field.
    oreCount = 510;
    // Of the cohorts tried, only cohort 1 gets ore. On planet 5, 20 mined of 120 leaves 100, and
    // 130 mined leaves 0 rather than a negative count.
    const OreCase cases[] = {
        {0, 7, 0, 0},    {1, 4, 0, 0},    {1, 5, 0, 120}, {1, 5, 20, 100},
        {1, 6, 0, 200},  {1, 7, 0, 350},  {1, 8, 0, 400}, {1, 9, 0, 500},
        {1, 10, 0, 500}, {1, 15, 3, 497}, {1, 5, 130, 0}, {3, 9, 0, 0},
    };
    for (const OreCase& c : cases) {
        SCOPED_TRACE("cohort " + std::to_string(c.cohort) + " planet " + std::to_string(c.planet) +
                     " mined " + std::to_string(c.mined));
        Cohort(c.cohort);
        Store([&](Data_Progress& p) {
            p.level = c.planet;
            p.buildingsData[21] = c.mined;
        });
        Start();
        Frames(1);
        ASSERT_EQ(static_cast<int>(ore->ChildCount()), c.shown);
        // The mined pieces are the first ones of the mining order.
        if (c.shown > 0) {
            // With 20 pieces mined, the first child left is ore_20, so a resumed field continues
            // where mining stopped.
            EXPECT_EQ(ore->Child(0)->Name(), "ore_" + std::to_string(c.mined));
        }
    }
}

TEST(GameManagerOre, CountsPerPlanet) {
    // Nothing before planet 5, and a constant 500 from planet 9 on.
    const int counts[] = {0, 0, 0, 0, 0, 120, 200, 350, 400, 500, 500, 500};
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ(GameManager::IronOreCount(p), counts[p]) << p;
}

// ---- the greenhouse glass ----

TEST_F(GameManagerTest, GlassFadesToClearInHalfASecondAndBack) {
    Store([](Data_Progress& p) { p.buildings[6] = 2; });
    Start();
    // Opaque at start, tinted by the greenhouse level's colour.
    ExpectColor(glass1->color, {1, 1, 1, 1});
    ExpectColor(glass2->color, {0.039215688f, 0.40784314f, 0.5294118f, 128.0f / 255});
    ExpectColor(glass3->color, {0, 1, 0, 1});

    level->GreenHouse(true);
    const double begun = Now();
    // greenhouseBool stays true while a fade runs, and greenhouseFloat is its clock in seconds,
    // going from 0 for opaque to 0.5 for clear.
    while (level->greenhouseBool && Now() < begun + 5)
        Frames(1);
    EXPECT_NEAR(Now() - begun, 0.5, 2.5 * FRAME);
    EXPECT_FLOAT_EQ(level->greenhouseFloat, 0.5f);
    // The first glass keeps a little alpha when clear, while the other two vanish completely.
    ExpectColor(glass1->color, {1, 1, 1, 0.13333334f});
    ExpectColor(glass2->color, {0.039215688f, 0.40784314f, 0.5294118f, 0});
    ExpectColor(glass3->color, {0, 1, 0, 0});

    level->GreenHouse(false);
    Frames(15);
    // The way back counts down from 0.5, so 15 frames, a quarter of a second, leave it near 0.25.
    EXPECT_NEAR(level->greenhouseFloat, 0.25f, 1.5 * FRAME);
    // Doubling the clock maps 0 to 0.5 onto the blend range 0 to 1. At 0.25 the blend is one half
    // and alpha about 0.567.
    ExpectColor(glass1->color,
                Lerp(Color{1, 1, 1, 1}, Color{1, 1, 1, 0.13333334f}, 2 * level->greenhouseFloat));
    while (level->greenhouseBool && Now() < begun + 5)
        Frames(1);
    EXPECT_FLOAT_EQ(level->greenhouseFloat, 0);
    ExpectColor(glass3->color, {0, 1, 0, 1});
}

TEST_F(GameManagerTest, RunningBeltScrollsWithGameTime) {
    Start();
    Frames(90);
    const float t = static_cast<float>(Now());
    EXPECT_NEAR(beltRun->mainTextureOffset.x, 0, 1e-6f);
    // The offset follows from the absolute time and is not wrapped into 0 to 1: at 1.5 s it is -9.
    EXPECT_NEAR(beltRun->mainTextureOffset.y, -6 * t, 1e-3f);
    // Entry 0 of the running materials stays put.
    EXPECT_EQ(beltFrame->mainTextureOffset, Vector2{});
}

// ---- analytics, wake ----

TEST_F(GameManagerTest, StartReportsTheLevelToAnalytics) {
    Store([](Data_Progress& p) { p.level = 4; });
    Start();
    EXPECT_TRUE(analytics.initialized);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].status, Analytics::Status::Start);
    // Planets are stored from 0 but reported from 1, so planet 4 becomes Level 5.
    EXPECT_EQ(analytics.events[0].text, "Level 5");
    EXPECT_EQ(GameManager::ProgressionText(0), "Level 1");
}

TEST_F(GameManagerTest, WakeKeepsTheScreenOnAndRegistersOnce) {
    Start();
    EXPECT_TRUE(host.keepAwake);
    EXPECT_EQ(host.targetFrameRate, 60);
    EXPECT_EQ(GameManager::instance.Get(), level);
    auto* second = scene->CreateObject("second")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.Get(), level);
    EXPECT_NE(second, level);
}

// ---- the research plan ----

TEST_F(GameManagerTest, SetLabInfoBuildsTheSequencePositionsAndPictures) {
    LevelInfo plan;
    plan.LabUpgrades1 = {LabItems::oil};
    plan.LabUpgrades2 = {LabItems::plastic, LabItems::bot, LabItems::backpack};
    plan.LabUpgrades3 = {LabItems::bot, LabItems::oil};
    // Every cohort gets the same plan, so the result does not depend on which one the scene picks.
    plans.assign(CohortManager::COHORT_COUNT, plan);
    Start();
    level->LabOilSprites = {"oil_a", "oil_b"};
    level->LabPlasticSprites = {"plastic_a"};
    level->LabBotSprites = {"bot_a"};
    level->LabBackpackSprites = {"board", "gyro"};
    // Waking has already filled these lists, so they are emptied to make the positions below come
    // from this call alone.
    for (auto* list : {&settings->labUpgradesOil, &settings->labUpgradesPlastic,
                       &settings->labUpgradesCourier, &settings->labUpgradesBackpack})
        list->clear();
    level->SetLabInfo();

    EXPECT_EQ(level->LabUpgrades,
              (std::vector<LabItems>{LabItems::oil, LabItems::plastic, LabItems::bot,
                                     LabItems::backpack, LabItems::bot, LabItems::oil}));
    // One entry per item after the starting one, so entry i describes position i + 1. Items of the
    // second list carry planet 1 and those of the third planet 2.
    EXPECT_EQ(level->labLevels, (std::vector<int>{1, 1, 1, 2, 2}));
    EXPECT_EQ(settings->labUpgradesOil, (std::vector<int>{0, 5}));
    EXPECT_EQ(settings->labUpgradesPlastic, (std::vector<int>{1}));
    EXPECT_EQ(settings->labUpgradesCourier, (std::vector<int>{2, 4}));
    EXPECT_EQ(settings->labUpgradesBackpack, (std::vector<int>{3}));
    // The starting item has no picture; couriers all show the first; outside the board cohort
    // the backpack pictures start at the second.
    EXPECT_EQ(level->LabSprites,
              (std::vector<std::string>{"plastic_a", "bot_a", "gyro", "bot_a", "oil_b"}));
    // Couriers do not advance their picture counter, while the single backpack item moved its own
    // from 1 to 2.
    EXPECT_EQ(level->labUpgradesCounts[static_cast<size_t>(LabItems::bot)], 0);
    EXPECT_EQ(level->labUpgradesCounts[static_cast<size_t>(LabItems::backpack)], 2);

    cohorts->cohortInfo.BOARD = true;
    level->SetLabInfo();
    // Still index 2 after a second call, so the pictures are rebuilt and not appended.
    EXPECT_EQ(level->LabSprites[2], "board");
}

TEST_F(GameManagerTest, WakeFillsThePositionListsFromTheCohortsPlan) {
    Start();
    EXPECT_EQ(settings->labUpgradesOil, (std::vector<int>{0}));
    EXPECT_EQ(settings->labUpgradesPlastic, (std::vector<int>{1}));
    EXPECT_EQ(settings->labUpgradesCourier, (std::vector<int>{3, 7, 8}));
    EXPECT_EQ(settings->labUpgradesBackpack, (std::vector<int>{9, 10}));
    EXPECT_EQ(level->labLevels.size(), level->LabUpgrades.size() - 1);
}

// ---- test operations ----

TEST_F(GameManagerTest, TestOperationsMovePlanetSaveAndReload) {
    Store([](Data_Progress& p) {
        p.level = 3;
        p.buildings[5] = 2;
    });
    Start();
    level->TEST_NEXT_LEVEL();
    EXPECT_TRUE(scene->ReloadPending());
    // The record is read from the store before the reload runs, which shows that the new planet
    // was saved first. The reload itself waits for the next frame.
    std::optional<Json> saved = ParseJson(store.GetString("sv3"));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["level"], 4);
    EXPECT_EQ((*saved)["buildings"][5], 2) << "the structures of the planet stay";
    EXPECT_TRUE(store.HasKey("gs"));

    Frames(1);  // the reload
    EXPECT_EQ(Data().level, 4);
    level->TEST_PREVIOUS_LEVEL();
    EXPECT_EQ(ParseJson(store.GetString("sv3")).value()["level"], 3);
    Frames(1);

    Store([](Data_Progress& p) { p.level = 0; });
    Start();
    level->TEST_PREVIOUS_LEVEL();
    // Going back from planet 0 stays at 0 and does not store a negative planet.
    EXPECT_EQ(ParseJson(store.GetString("sv3")).value()["level"], 0);
    Frames(1);

    // Changed in memory only, so finding 17 in the store shows that the replay saves the running
    // state before it reloads.
    Data().buildingsData[3] = 17;
    level->TEST_REPLAY();
    EXPECT_TRUE(scene->ReloadPending());
    EXPECT_EQ(ParseJson(store.GetString("sv3")).value()["buildingsData"][3], 17);
}

}  // namespace
