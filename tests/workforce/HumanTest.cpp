/*
 * Steps treadmill workers through simulated frames and checks where they stand, what they feed to
 * the factory and what they take from the backpack. Tests usually place a platform and a worker
 * with the fixture's helpers, advance the scene with Run, then read the worker, its bar, the level
 * lists and the factory directly. The cases follow a worker's life: taking its place at once or on
 * foot, being fed by the avatar, and leaving for the rocket. Timing checks count frames, so they
 * depend on the 0.02 s step unless a test passes its own.
 */
#include "workforce/Human.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "WorkforceScene.h"
#include "construction/Building.h"

namespace outpost::testing {
namespace {

// The tolerance applies to each axis separately, not to the distance between the points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Returns the z part of the facing, not an angle: 1 at 0 degrees, -1 at 180. It is flat near 180,
// so a tolerance of 1e-4 there still admits about 0.8 degrees, and it cannot tell 90 from 270.
float Yaw(const SceneObject& o) {
    // Compared through the facing, so 180 and -180 read the same.
    return o.Forward().z;
}

using HumanTest = WorkforceScene;

// ---- taking the place ----

TEST_F(HumanTest, RestoredWorkerRunsOnItsPlatformInTheFirstFrame) {
    Platform p = AddPlatform({5, 0, 2});
    Human* w = AddWorker(3, p);
    Run();

    ExpectNear(w->Object().Position(), {5, 0, 2});
    EXPECT_NEAR(Yaw(w->Object()), -1, 1e-4f);  // facing -z: 180 degrees
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, 1);
    EXPECT_TRUE(Attached(w));
    // The helper adds the contribution of one engine of output 1 to the idle speed. An engine
    // still at the template's 0.3 would give a different sum.
    EXPECT_FLOAT_EQ(factory->speed, FactorySpeedWith({1}));
    EXPECT_TRUE(p.sparks->ActiveSelf());
    EXPECT_EQ(p.mesh->materials, level->RunPlatformRunMaterials);
    EXPECT_FALSE(w->Object().GetComponent<NavAgent>()->Enabled());

    // The bar was made with the worker's number and registered its two display objects.
    HP_Bar* bar = BarOf(w);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->num, 3);
    EXPECT_EQ(bar->human.Get(), w);
    ASSERT_EQ(level->HP_bars.size(), 1u);
    ASSERT_EQ(level->FoodWarnings.size(), 1u);
    // Child order comes from the bar template: the frame is created first, the warning second.
    EXPECT_EQ(level->HP_bars[0].Get(), bar->Object().Child(0));
    EXPECT_EQ(level->FoodWarnings[0].Get(), bar->Object().Child(1));

    // The bar rides with the worker.
    ExpectNear(bar->Object().Position(), {5, 0, 2});
}

TEST_F(HumanTest, NewWorkerWalksThereAndAttachesOnlyAfterTheSettle) {
    Platform p = AddPlatform({4, 0, 0});
    Human* w = AddWorker(0, p, /*restored=*/false);
    Run();
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, TEMPLATE_ENGINE_SPEED);
    EXPECT_FALSE(Attached(w));
    EXPECT_FALSE(p.sparks->ActiveSelf());
    EXPECT_NE(p.mesh->materials, level->RunPlatformRunMaterials);
    // The start at (-4, 0, 4) is about 8.9 away, and one frame at speed 3.5 covers just 0.07, so a
    // worker placed at once would fail here.
    EXPECT_GT(Vector3::Distance(w->Object().Position(), {4, 0, 0}), 5);

    int arrived = -1, attached = -1;
    for (int frame = 1; frame <= 600 && attached < 0; ++frame) {
        Run();
        // Arrival is recorded once and before the attach check, so both may be noted in the same
        // frame without leaving arrived unset.
        if (arrived < 0 && Vector3::Distance(w->Object().Position(), {4, 0, 0}) <= 0.2f)
            arrived = frame;
        if (Attached(w)) attached = frame;
    }
    ASSERT_GT(arrived, 0) << "never reached the platform";
    ASSERT_GT(attached, 0);
    // 0.1 s of settling at 0.02 s a frame, counted from the frame the walk noticed arrival.
    EXPECT_GE(attached - arrived, 5);
    EXPECT_LE(attached - arrived, 7);

    ExpectNear(w->Object().Position(), {4, 0, 0}, 1e-4f);
    EXPECT_NEAR(Yaw(w->Object()), -1, 1e-4f);
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, 1);
    EXPECT_TRUE(p.sparks->ActiveSelf());
    EXPECT_EQ(p.mesh->materials, level->RunPlatformRunMaterials);
    EXPECT_FALSE(w->Object().GetComponent<NavAgent>()->Enabled());

    // Off the crowd, it stays on the belt.
    Run(50);
    ExpectNear(w->Object().Position(), {4, 0, 0}, 1e-4f);
}

TEST_F(HumanTest, RunPanelSiteRestoresItsWorkersThroughTheHooks) {
    Data().buildings[static_cast<int>(BuildingType::runPanels2)] = 2;
    // Health is set before the site creates its workers. The two values lie on either side of the
    // point where a bar appears, which tells the slots apart below.
    Hp(4) = 2.5f;
    Hp(5) = 0.5f;
    // The callback gives each slot's piece the layout AddPlatform builds: a renderer, then the
    // belt, then inactive sparks. The creation order matters to code that finds them by child
    // index.
    Building* site = AddSite(BuildingType::runPanels2, {0, 0, 10}, 3, [this](Building& b) {
        b.factory = factory;
        SceneObject* slots = b.Object().Child(0);
        for (SceneObject* slot : slots->Children()) {
            SceneObject* piece = slot->Child(0);
            piece->AddComponent<MeshRenderer>();
            slot->GetScene().CreateObject("belt", piece);
            slot->GetScene().CreateObject("sparks", piece)->SetActive(false);
        }
    });
    Run();

    ASSERT_EQ(level->HumanList.size(), 2u);
    SceneObject* slots = site->Object().Child(0);
    // The saved count of 2 gives two workers, numbered from 4; worker i stands on the piece in
    // slot i.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Human* w = level->HumanList[i].Get();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->num, 4 + i);
        EXPECT_EQ(BarOf(w)->num, 4 + i);
        ExpectNear(w->Object().Position(), slots->Child(i)->Child(0)->Position());
        EXPECT_TRUE(Attached(w));
    }
    // Each bar reads its own slot: the second worker's shows.
    EXPECT_FALSE(BarOf(level->HumanList[0].Get())->BarShown());
    EXPECT_TRUE(BarOf(level->HumanList[1].Get())->BarShown());
}

// ---- feeding by the avatar ----

struct FeedCase {
    // Also becomes part of the generated test name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    float distance;
    bool touching;
    bool fed;
};

// The case's name, where a failure is reported.
void PrintTo(const FeedCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedingDistance : public HumanTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(FeedingDistance, AStillAvatarCloseEnoughFeeds) {
    const FeedCase& c = GetParam();
    Run();
    SetTomatoes(5);
    // Health 0.5 of 3 leaves room for food, so a refusal must come from distance or touch, not
    // from a full worker.
    Human* w = AddWorkerAt({c.distance, 0, 0}, 0.5f);
    if (c.touching) input.Press(input.TouchPosition());
    Run(10);

    EXPECT_EQ(Tomatoes() < 5, c.fed);
    if (!c.fed) {
        EXPECT_FLOAT_EQ(BarOf(w)->delta_hp, 0);
    }
}

// 3.4 feeds and 3.5 does not, which pins the reach as a strict less-than.
INSTANTIATE_TEST_SUITE_P(Cases, FeedingDistance,
                         ::testing::Values(FeedCase{"Close", 1, false, true},
                                           FeedCase{"JustInside", 3.4f, false, true},
                                           FeedCase{"AtTheLimit", 3.5f, false, false},
                                           FeedCase{"Far", 8, false, false},
                                           FeedCase{"CloseButTouching", 1, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HumanTest, ThreePortionsInFlightFillAWorkerAndNoMoreAreTaken) {
    Run();
    SetTomatoes(10);
    // Counting food in flight, the worker stands near 0.9, 1.9 and 2.9 before the three pulls,
    // each below 3. After the third it expects about 3.9, so a fourth is refused.
    Human* w = AddWorkerAt({3, 0, 0}, 0.9f);
    HP_Bar* bar = BarOf(w);

    std::vector<int> pulls;
    int last = Tomatoes();
    float highest = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        Run();
        // The peak is tracked frame by frame because hunger lowers the health again before the
        // loop ends.
        highest = std::max(highest, Hp(0));
        if (Tomatoes() != last) {
            EXPECT_EQ(Tomatoes(), last - 1) << "one tomato per frame at most";
            pulls.push_back(frame);
            last = Tomatoes();
            // The food already flying is counted, so the worker never asks past its maximum.
            EXPECT_LT(Hp(0) + bar->delta_hp - 1, 3);
        }
    }
    ASSERT_EQ(pulls.size(), 3u);
    EXPECT_EQ(pulls[1] - pulls[0], 4);  // 0.05 s at 0.02 s a frame
    EXPECT_EQ(pulls[2] - pulls[1], 4);
    EXPECT_EQ(Tomatoes(), 7);
    // All three landed: filled to the maximum, nothing in flight, feeding locked.
    EXPECT_FLOAT_EQ(highest, 3);
    EXPECT_FLOAT_EQ(bar->delta_hp, 0);
    EXPECT_FALSE(bar->canFeed);
}

struct PaceCase {
    float step;
    int framesBetween;
};

// The case's name, where a failure is reported.
void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << "step " << c.step << " s";
}

class FeedingPace : public HumanTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(FeedingPace, OneTomatoPerFiftyMilliseconds) {
    const PaceCase& c = GetParam();
    // From 0.5 to 3 there is room for 25 portions of 0.1, more than the 12 tomatoes, so the timer
    // alone sets the pace.
    Tune(3, 0.05f, 0.1f);  // small portions: room for many tomatoes
    Run();
    SetTomatoes(12);
    AddWorkerAt({1, 0, 0}, 0.5f);

    std::vector<int> pulls;
    int last = Tomatoes();
    // The slowest case needs 17 frames for five pulls: the first, then four gaps of 4.
    for (int frame = 1; frame <= 40 && pulls.size() < 5; ++frame) {
        scene->Frame(c.step);
        if (Tomatoes() != last) pulls.push_back(frame), last = Tomatoes();
    }
    ASSERT_EQ(pulls.size(), 5u);
    EXPECT_EQ(pulls[0], 1) << "the first tomato goes at once";
    for (size_t i = 1; i < pulls.size(); ++i)
        EXPECT_EQ(pulls[i] - pulls[i - 1], c.framesBetween) << i;
}

// The gaps equal 0.05 divided by the step, rounded up, plus one frame: 2.5 gives 4, 2 gives 3, and
// 0.5 gives 2.
INSTANTIATE_TEST_SUITE_P(Steps, FeedingPace,
                         ::testing::Values(PaceCase{0.02f, 4}, PaceCase{0.025f, 3},
                                           PaceCase{0.1f, 2}));

TEST_F(HumanTest, WalkingAwayRestartsThePace) {
    Tune(3, 0.05f, 0.1f);
    Run();
    SetTomatoes(12);
    Human* w = AddWorkerAt({1, 0, 0}, 0.5f);
    Run();
    ASSERT_EQ(Tomatoes(), 11);
    Run();  // the 0.05 s timer is running
    // The worker is moved out of reach and back (as if the avatar had walked off).
    w->Object().SetPosition({10, 0, 0});
    Run();
    w->Object().SetPosition({1, 0, 0});
    Run();
    // This is the fourth frame since the worker was added. With the timer left running, the second
    // tomato would not go before the fifth.
    EXPECT_EQ(Tomatoes(), 10) << "out of reach the timer is cleared, so the next one goes at once";
}

TEST_F(HumanTest, AnEmptyBackpackOnlyRestartsTheTimer) {
    Run();
    Human* w = AddWorkerAt({1, 0, 0}, 0.5f);
    // Tries in its first frame and again 4 frames later, both times with nothing to take.
    Run(5);
    EXPECT_FLOAT_EQ(BarOf(w)->delta_hp, 0);
    SetTomatoes(1);
    // These are frames 6 to 8; the last failed try was in frame 5, so the next falls in frame 9.
    Run(3);
    EXPECT_EQ(Tomatoes(), 1) << "the failed try restarted the 0.05 s timer";
    Run();
    EXPECT_EQ(Tomatoes(), 0);
}

TEST_F(HumanTest, TimeStandingStillHoldsThePace) {
    Tune(3, 0.05f, 0.1f);
    Run();
    SetTomatoes(12);
    AddWorkerAt({1, 0, 0}, 0.5f);
    Run();
    ASSERT_EQ(Tomatoes(), 11);
    scene->GetTime().timeScale = 0;
    // Sixty frames would be 1.2 s of unscaled time, enough for many pulls if the timer ignored the
    // time scale.
    Run(60);
    EXPECT_EQ(Tomatoes(), 11) << "the 0.05 s between tomatoes are game time";
    scene->GetTime().timeScale = 1;
    Run(4);
    EXPECT_EQ(Tomatoes(), 10);
}

// ---- leaving for the rocket ----

TEST_F(HumanTest, LeavingDetachesEveryEngineRemovesTheBarAndWalksToTheRocket) {
    Platform p = AddPlatform({2, 0, 2});
    Human* w = AddWorkerAt({0, 0, 0}, 2);
    Human* w2 = AddWorker(1, p);
    // A solar engine on the same factory goes too.
    SceneObject* solarSlot = scene->CreateObject("solar");
    auto* solar = solarSlot->AddComponent<Engine>();
    solar->engineType = EngineType::solar;
    factory->engines.push_back(solar);
    Run();
    ASSERT_EQ(factory->engines.size(), 3u);
    // Both references are taken before the call, since they must outlive the objects to show when
    // those go. The bar is marked destroyed at once, but its reference reads empty only after the
    // next frame.
    const Ref<SceneObject> bar = &BarOf(w)->Object();
    const Ref<SceneObject> self = &w->Object();

    w->RunToRocket();
    EXPECT_TRUE(bar->IsDestroyed());
    // One worker's call empties the whole list, including the second worker's engine and the solar
    // one, and the speed falls back to idle without a frame in between.
    EXPECT_TRUE(factory->engines.empty());
    EXPECT_FLOAT_EQ(factory->speed, idleFactorySpeed);
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Move"), 1);
    auto* agentOfWorker = w->Object().GetComponent<NavAgent>();
    EXPECT_TRUE(agentOfWorker->Enabled());
    ExpectNear(agentOfWorker->Destination(), ROCKET_END);
    EXPECT_EQ(w->RunPlatformMesh->materials, level->RunPlatformStopMaterials);
    // The second worker has not been told yet and keeps its belt running.
    EXPECT_EQ(p.mesh->materials, level->RunPlatformRunMaterials);

    Run();
    EXPECT_FALSE(bar);
    // Reaching the rocket destroys the worker. The way is 10 long, about 143 frames at speed 3.5,
    // so 600 leaves ample room.
    ASSERT_TRUE(RunUntil(600, [&] { return !self; })) << "never reached the rocket";
    ASSERT_EQ(level->HumanList.size(), 1u);
    EXPECT_EQ(level->HumanList[0].Get(), w2);
}

TEST_F(HumanTest, LeavingInterruptsTheWalkToThePlatform) {
    Platform p = AddPlatform({6, 0, 6});
    Human* w = AddWorker(0, p, /*restored=*/false);
    // Five frames cover about 0.35 of a walk of roughly 10, so the worker is still far from its
    // platform when it is called away.
    Run(5);
    const Ref<SceneObject> self = &w->Object();
    w->RunToRocket();
    ASSERT_TRUE(RunUntil(900, [&] { return !self; }));
    // Leaving clears the list at the start, so an engine found here would have been attached later
    // by a walk that kept going.
    EXPECT_TRUE(factory->engines.empty()) << "the interrupted walk never attached its engine";
    EXPECT_FALSE(p.sparks->ActiveSelf());
    EXPECT_TRUE(level->HumanList.empty());
}

}  // namespace
}  // namespace outpost::testing
