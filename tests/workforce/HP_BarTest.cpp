/*
 * Runs a small workforce scene frame by frame and checks what a worker's health does to everything
 * tied to it: the bar and its fill, the warning sign, the engine and factory speed, the animator
 * and the running platform. Health sits in a numbered slot read through `Hp(num)`, and bar and
 * worker share that slot. Hunger lowers it as frames run, `Plus` and `Minus` change it on the
 * spot, and `canFeed` decides whether tomatoes may leave the backpack for the worker. Tests set
 * the tuning first, then place a worker, run frames and compare.
 */
#include "workforce/HP_Bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WorkforceScene.h"
#include "platform/Json.h"

namespace outpost::testing {
namespace {

constexpr Color RED{1, 0, 0, 1};
// The exact health values expected below hold only while no tomato reaches the worker, so those
// tests place it here. The feeding tests use the near spot.
constexpr Vector3 FAR_FROM_AVATAR{10, 0, 0};
constexpr Vector3 NEAR_AVATAR{1, 0, 0};

// Rounds instead of truncating, because a quotient such as 0.1 / 0.02 may come out just under 5 in
// floating point and would lose a frame.
int FramesFor(float seconds) {
    return static_cast<int>(std::lround(seconds / STEP));
}

class HP_BarTest : public WorkforceScene {
protected:
    // An app restart on the same store: the progress is saved as the app quits.
    void Restart() {
        // The quit has to come before the reset, since it is what writes the progress to the
        // store. Every pointer into the old scene is dead afterwards, so callers must add their
        // platforms and workers again.
        scene->SendQuit();
        scene.reset();
        WorkforceScene::SetUp();
    }

    // Runs until the next tomato leaves the backpack (at most `frames` frames) and returns the
    // worker's health as it was when that frame began; NAN when none left.
    float HpAtNextPull(int num, int frames) {
        // Health is read before the frame runs, because the frame itself takes hunger off and may
        // already act on the new value. The result can therefore lie one frame of hunger above the
        // value at which the pull was decided.
        for (int i = 0; i < frames; ++i) {
            const float before = Hp(num);
            const int tomatoes = Tomatoes();
            Run();
            if (Tomatoes() < tomatoes) return before;
        }
        // Any ordered comparison with NAN is false, so a caller's bound checks fail if no tomato
        // ever left.
        return NAN;
    }
};

// ---- the hunger timeline ----

struct TimelineRow {
    // Time since the worker was added, not since the previous row. Rows must be in ascending
    // order, as the loop runs only the difference.
    float seconds;
    bool barShown;
    bool red;
    float engineSpeed;
    bool sitting;
    bool canFeed;
};

TEST_F(HP_BarTest, AFullWorkerShowsTurnsRedSlowsAndSitsOnTime) {
    // Full 3, hunger 0.05 per second: below 1 after 40 s, at 0.25 after 55 s, empty at 60 s.
    const std::vector<TimelineRow> timeline = {
        {0.1f, false, false, 1, false, false},  {39.9f, false, false, 1, false, false},
        {40.1f, true, false, 1, false, true},   {54.9f, true, false, 1, false, true},
        {55.1f, true, true, 0.5f, false, true}, {59.9f, true, true, 0.5f, false, true},
        {60.1f, true, true, 0, true, true},     {70, true, true, 0, true, true},
    };
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 3);
    HP_Bar* bar = BarOf(w);
    int frame = 0;
    for (const TimelineRow& row : timeline) {
        SCOPED_TRACE(row.seconds);
        const int until = FramesFor(row.seconds);
        // From 39.9 s to 40.1 s, for example, this runs 2005 - 1995 = 10 frames.
        Run(until - frame);
        frame = until;

        // Health stops at zero: at 70 s the plain formula would give -0.5.
        EXPECT_NEAR(Hp(0), std::max(0.0f, 3 - 0.05f * row.seconds), 1e-3f);
        EXPECT_EQ(bar->BarShown(), row.barShown);
        EXPECT_EQ(ContentOf(bar)->ActiveSelf(), row.barShown);
        // The colour is compared only while the bar is visible.
        if (row.barShown) {
            EXPECT_EQ(FillOf(bar)->color == RED, row.red);
        }
        EXPECT_FLOAT_EQ(EngineOf(w)->speed, row.engineSpeed);
        EXPECT_NEAR(factory->speed, FactorySpeedWith({row.engineSpeed}), 1e-5f);
        EXPECT_EQ(bar->IsSitting(), row.sitting);
        EXPECT_EQ(bar->canFeed, row.canFeed);
        // The running pace follows the health value.
        EXPECT_NEAR(AnimatorOf(w)->GetFloat("speed"), Hp(0), 1e-5f);
        // The count adds up over the whole run, so finding 1 at both 60.1 s and 70 s shows that
        // the worker sits down once and not again in each starving frame.
        EXPECT_EQ(AnimatorOf(w)->FiredCount("Sit"), row.sitting ? 1 : 0);
        EXPECT_EQ(w->RunPlatformMesh->materials,
                  row.sitting ? level->RunPlatformStopMaterials : level->RunPlatformRunMaterials);
        // At 60.1 s the blink may be in a hidden phase, so either a visible sign or a running
        // blink counts as a warning.
        EXPECT_EQ(bar->WarningShown() || bar->WarningBlinking(), row.sitting);
    }
    EXPECT_FALSE(bar->WarningBlinking()) << "the blink is long over, the sign stays";
    EXPECT_TRUE(bar->WarningShown());
}

struct FillCase {
    const char* name;
    float hp;
    float x;
    bool red;
};

// The case's name, where a failure is reported.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillDisplay : public HP_BarTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillDisplay, TheFillSlidesInAndReddensAtAQuarter) {
    const FillCase& c = GetParam();
    Tune(3, 0, 1);  // no hunger: the value stays put
    HP_Bar* bar = BarOf(AddWorkerAt(FAR_FROM_AVATAR, c.hp));
    Run();
    EXPECT_NEAR(FillNodeOf(bar)->LocalPosition().x, c.x, 1e-6f);
    EXPECT_EQ(FillOf(bar)->color, c.red ? RED : Color::White());
}

// The fill's x is -0.0092 times the missing part of one health: 0.26 gives -0.0092 * 0.74 =
// -0.006808. Health above one is treated as a full bar, so 2 gives 0. Red includes the quarter
// itself, which is why 0.25 and 0.26 are both listed.
INSTANTIATE_TEST_SUITE_P(Values, FillDisplay,
                         ::testing::Values(FillCase{"Half", 0.5f, -0.0046f, false},
                                           FillCase{"JustAboveAQuarter", 0.26f, -0.006808f, false},
                                           FillCase{"AQuarter", 0.25f, -0.0069f, true},
                                           FillCase{"Empty", 0, -0.0092f, true},
                                           FillCase{"AboveOne", 2, 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct VisibilityCase {
    const char* name;
    float hpMax;
    float hp;
    bool shown;
};

// The case's name, where a failure is reported.
void PrintTo(const VisibilityCase& c, std::ostream* os) {
    *os << c.name;
}

class BarVisibility : public HP_BarTest, public ::testing::WithParamInterface<VisibilityCase> {};

// The threshold is one unit of health, not a share of the maximum: 1 of 100 keeps the bar hidden,
// while 0.99 of 100 shows it. In a fresh worker's first frame `canFeed` follows the same
// threshold.
TEST_P(BarVisibility, ShownOnlyBelowOneWhateverTheMaximum) {
    const VisibilityCase& c = GetParam();
    Tune(c.hpMax, 0, 1);
    HP_Bar* bar = BarOf(AddWorkerAt(FAR_FROM_AVATAR, c.hp));
    Run();
    EXPECT_EQ(bar->BarShown(), c.shown);
    EXPECT_EQ(ContentOf(bar)->ActiveSelf(), c.shown);
    EXPECT_EQ(bar->canFeed, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarVisibility,
                         ::testing::Values(VisibilityCase{"MaxOneFull", 1, 1, false},
                                           VisibilityCase{"MaxOneHungry", 1, 0.99f, true},
                                           VisibilityCase{"MaxThreeAtOne", 3, 1, false},
                                           VisibilityCase{"MaxHundredAtOne", 100, 1, false},
                                           VisibilityCase{"MaxHundredHungry", 100, 0.99f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HP_BarTest, TimeStandingStillFreezesHunger) {
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 2);
    Run();
    const float before = Hp(0);
    // Frames still run but no game time passes in them, so health must stay exactly equal, not
    // merely close.
    scene->GetTime().timeScale = 0;
    Run(500);
    EXPECT_EQ(Hp(0), before);
    // The frame goes on: the bar still follows its worker.
    w->Object().SetPosition({12, 0, 0});
    Run();
    EXPECT_NEAR(BarOf(w)->Object().Position().x, 12, 1e-5f);
    scene->GetTime().timeScale = 1;
    // 50 frames of 0.02 s are one second, which costs 0.05 health.
    Run(50);
    EXPECT_NEAR(Hp(0), before - 0.05f, 1e-4f);
}

TEST_F(HP_BarTest, NothingChangesOnceTheLevelHasEnded) {
    // Half health leaves room in both directions, so hunger, `Plus` and `Minus` would each show up
    // if the ended level let them through.
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 0.5f);
    Run();
    const float before = Hp(0);
    level->gameEnded = true;
    Run(100);
    BarOf(w)->Plus();
    BarOf(w)->Minus();
    EXPECT_EQ(Hp(0), before);
}

TEST_F(HP_BarTest, ABarWithoutAWorkerOnlyFollowsAndShowsItsSlot) {
    Run();
    // Half health puts this bar's fill at -0.005, a full slide of 0.01 times the missing half. A
    // bar with a worker would stand at -0.0046.
    Hp(7) = 0.5f;
    SceneObject* node = scene->CreateObject("post");
    node->SetPosition({3, 0, 3});
    HP_Bar* bar = scene->Instantiate(*level->HP_Bar_Prefab)->GetComponent<HP_Bar>();
    bar->num = 7;
    bar->objectToFollow = node;
    bar->followObject = true;
    Run(100);
    EXPECT_EQ(Hp(7), 0.5f) << "no worker, no hunger";
    EXPECT_NEAR(bar->Object().Position().x, 3, 1e-5f);
    // Its own, wider art and an untouched colour; the frame keeps the template's state.
    EXPECT_NEAR(FillNodeOf(bar)->LocalPosition().x, -0.005f, 1e-6f);
    EXPECT_EQ(FillOf(bar)->color, Color::White());
    EXPECT_TRUE(bar->BarShown());
    node->SetPosition({-2, 0, 1});
    Run();
    EXPECT_NEAR(bar->Object().Position().x, -2, 1e-5f);
}

struct FollowCase {
    const char* name;
    // Moves something after the bar has settled over its target.
    std::function<void(SceneObject& target, SceneObject& bar, SceneObject& holder)> move;
};

// The case's name, where a failure is reported.
void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class BarFollow : public HP_BarTest, public ::testing::WithParamInterface<FollowCase> {};

// The bar hangs under a holder, so moving or turning the holder carries the bar off its target
// although neither was touched. The bar must therefore restore its world position in each frame,
// and not only when the target moves.
TEST_P(BarFollow, AFollowingBarIsBackOverItsTargetInTheNextFrame) {
    Run();
    SceneObject* target = scene->CreateObject("post");
    target->SetPosition({3, 0, 3});
    SceneObject* holder = scene->CreateObject("holder");
    holder->SetPosition({1, 0, 0});
    HP_Bar* bar = scene->Instantiate(*level->HP_Bar_Prefab, holder)->GetComponent<HP_Bar>();
    bar->num = 7;
    bar->objectToFollow = target;
    bar->followObject = true;
    Run(3);
    GetParam().move(*target, bar->Object(), *holder);
    Run();
    // The target is read after the frame, so a bar that lags one frame behind it fails the
    // `TargetMoves` case.
    const Vector3 want = target->Position();
    EXPECT_NEAR(bar->Object().Position().x, want.x, 1e-5f);
    EXPECT_NEAR(bar->Object().Position().y, want.y, 1e-5f);
    EXPECT_NEAR(bar->Object().Position().z, want.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Movers, BarFollow,
    ::testing::Values(FollowCase{"TargetMoves",
                                 [](SceneObject& post, SceneObject&, SceneObject&) {
                                     post.SetPosition({-2, 0, 1});
                                 }},
                      FollowCase{"BarIsMovedAway",
                                 [](SceneObject&, SceneObject& b, SceneObject&) {
                                     b.SetPosition({9, 1, 9});
                                 }},
                      FollowCase{"HolderMoves",
                                 [](SceneObject&, SceneObject&, SceneObject& h) {
                                     h.SetPosition({-4, 2, 5});
                                 }},
                      FollowCase{"HolderTurns",
                                 [](SceneObject&, SceneObject&, SceneObject& h) {
                                     h.SetEulerAngles({0, 90, 0});
                                 }}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- starving ----

TEST_F(HP_BarTest, AWorkerRestoredStarvingStopsSitsAndBlinksInItsFirstFrame) {
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 0);
    HP_Bar* bar = BarOf(w);
    Run();
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, 0);
    EXPECT_NEAR(factory->speed, FactorySpeedWith({0}), 1e-6f);
    EXPECT_TRUE(bar->IsSitting());
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Sit"), 1);
    EXPECT_EQ(w->RunPlatformMesh->materials, level->RunPlatformStopMaterials);
    // The blink must already be running here, or the loop below would end at once with a single
    // state recorded.
    ASSERT_TRUE(bar->WarningBlinking());

    // Shown, hidden, shown, hidden, shown: 0.05 s each, ending shown.
    std::vector<bool> states = {bar->WarningShown()};
    // Only changes are recorded, so the list holds phases and not frames. The limit of 100 frames
    // keeps a blink that never ends from hanging the test.
    int frames = 0;
    while (bar->WarningBlinking() && frames < 100) {
        Run();
        ++frames;
        if (bar->WarningShown() != states.back()) states.push_back(bar->WarningShown());
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true}));
    // Four changes at 0.05 s each make 0.2 s. The upper bound leaves slack because 0.05 s is not a
    // whole number of 0.02 s frames: at three frames per phase the blink lasts 0.24 s.
    EXPECT_GE(frames * STEP, 0.2f - 1e-4f);
    EXPECT_LT(frames * STEP, 0.3f);

    Run(100);
    EXPECT_TRUE(bar->WarningShown()) << "the sign stays until a tomato lands";
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Sit"), 1);
}

struct StandUpCase {
    const char* name;
    float heal;
    float engineSpeed;
};

// The case's name, where a failure is reported.
void PrintTo(const StandUpCase& c, std::ostream* os) {
    *os << c.name;
}

class StandUp : public HP_BarTest, public ::testing::WithParamInterface<StandUpCase> {};

// `heal` is the health one tomato gives without a greenhouse. Starting from zero it is also the
// health after landing, which picks the engine speed: 1 above a quarter, 0.5 at a quarter or
// below.
TEST_P(StandUp, OneTomatoBringsASittingWorkerBackToRunning) {
    const StandUpCase& c = GetParam();
    Tune(3, 0.05f, c.heal);
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 0);
    HP_Bar* bar = BarOf(w);
    // 20 frames are 0.4 s, longer than the blink, so the sign stands still and can be checked
    // reliably.
    Run(20);
    ASSERT_TRUE(bar->IsSitting());
    ASSERT_TRUE(bar->WarningShown());

    bar->Plus();
    // No frame has run since `Plus`, so standing up, the sign, the engine and the factory all have
    // to change within that call.
    EXPECT_FALSE(bar->IsSitting());
    EXPECT_FALSE(bar->WarningShown());
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, c.engineSpeed);
    EXPECT_NEAR(factory->speed, FactorySpeedWith({c.engineSpeed}), 1e-6f);
    EXPECT_EQ(w->RunPlatformMesh->materials, level->RunPlatformRunMaterials);
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Move"), 1);
    // One more frame lets the regular update judge the new health. It must agree with what `Plus`
    // set and not sit the worker down again.
    Run();
    EXPECT_FALSE(bar->IsSitting());
    EXPECT_FLOAT_EQ(EngineOf(w)->speed, c.engineSpeed);
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Sit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Portions, StandUp,
                         ::testing::Values(StandUpCase{"ToOne", 1, 1},
                                           StandUpCase{"ToAQuarter", 0.25f, 0.5f},
                                           StandUpCase{"BelowAQuarter", 0.2f, 0.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HP_BarTest, AFillingTomatoStopsTheBlinkWhichComesBackWithTheNextStarving) {
    Human* w = AddWorkerAt(FAR_FROM_AVATAR, 0);
    HP_Bar* bar = BarOf(w);
    Run();
    ASSERT_TRUE(bar->WarningBlinking());
    for (int i = 0; i < 3; ++i)
        bar->Plus();
    EXPECT_FLOAT_EQ(Hp(0), 3);
    EXPECT_FALSE(bar->WarningBlinking());
    EXPECT_FALSE(bar->WarningShown());
    // 0.6 s is longer than a whole blink, so leftover steps of the stopped one would show up here.
    Run(30);
    EXPECT_FALSE(bar->WarningShown()) << "a stopped blink never shows the sign again";

    // One frame of hunger takes 0.05 * 0.02 = 0.001, so this value reaches zero in the very next
    // frame.
    Hp(0) = 0.0001f;
    Run();
    EXPECT_TRUE(bar->WarningBlinking());
    EXPECT_TRUE(bar->WarningShown());
    EXPECT_TRUE(bar->IsSitting());
    EXPECT_EQ(AnimatorOf(w)->FiredCount("Sit"), 2);
}

// ---- tomatoes landing ----

struct PlusCase {
    const char* name;
    int greenhouse;
    float hp;
    float delta;
    float hpAfter;
    float deltaAfter;
};

// The case's name, where a failure is reported.
void PrintTo(const PlusCase& c, std::ostream* os) {
    *os << c.name;
}

class Landing : public HP_BarTest, public ::testing::WithParamInterface<PlusCase> {};

// `delta_hp` is the healing still on its way, and a landing takes its own portion off it. Each
// greenhouse level in these cases adds a fifth to the portion: level 2 heals 1.4, so 0.5 becomes
// 1.9 and 3 in flight becomes 1.6. Neither value leaves its range: 2.5 + 1.4 stops at the maximum
// of 3, 1 - 1.4 stops at 0, and 9 in flight ends at 4 instead of 8.
TEST_P(Landing, ATomatoHealsWithTheGreenhouseBonusAndSettlesWhatWasInFlight) {
    const PlusCase& c = GetParam();
    Tune(3, 0, 1);
    Data().buildings[static_cast<int>(BuildingType::greenhouse)] = c.greenhouse;
    HP_Bar* bar = BarOf(AddWorkerAt(FAR_FROM_AVATAR, c.hp));
    Run();
    bar->delta_hp = c.delta;
    bar->Plus();
    EXPECT_NEAR(Hp(0), c.hpAfter, 1e-5f);
    EXPECT_NEAR(bar->delta_hp, c.deltaAfter, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Landing,
                         ::testing::Values(PlusCase{"NoGreenhouse", 0, 0.5f, 1, 1.5f, 0},
                                           PlusCase{"GreenhouseTwo", 2, 0.5f, 1, 1.9f, 0},
                                           PlusCase{"GreenhouseTwoMoreInFlight", 2, 0.5f, 3, 1.9f,
                                                    1.6f},
                                           PlusCase{"CappedAtTheMaximum", 2, 2.5f, 1, 3, 0},
                                           PlusCase{"InFlightCeiling", 0, 0.5f, 9, 1.5f, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HP_BarTest, MinusTakesOnePortion) {
    Tune(3, 0, 1);
    Data().buildings[static_cast<int>(BuildingType::greenhouse)] = 1;
    HP_Bar* bar = BarOf(AddWorkerAt(FAR_FROM_AVATAR, 2));
    Run();
    // The greenhouse bonus counts here too: a portion is 1.2, so 2 drops to 0.8 and the second
    // call stops at zero instead of -0.4. The bar appears without a frame in between.
    bar->Minus();
    EXPECT_NEAR(Hp(0), 0.8f, 1e-5f);
    EXPECT_TRUE(bar->BarShown());
    bar->Minus();
    EXPECT_EQ(Hp(0), 0);
}

// ---- the feeding lock ----

TEST_F(HP_BarTest, AWorkerFedFullIsNotFedAgainBeforeItIsBackDownToOne) {
    Tune(3, 1, 1);  // fast hunger: from full to 1 in 2 s
    Run();
    SetTomatoes(10);
    Human* w = AddWorkerAt(NEAR_AVATAR, 0.9f);
    HP_Bar* bar = BarOf(w);
    // Waiting for `delta_hp` to reach zero makes sure that no tomato is still flying, so the
    // backpack count and the lock are settled.
    ASSERT_TRUE(RunUntil(200, [&] { return Hp(0) > 2.5f && bar->delta_hp == 0; }));
    EXPECT_EQ(Tomatoes(), 7);
    EXPECT_FALSE(bar->canFeed);

    // Hungry enough to take food again long before 1, but locked until then.
    const float hp = HpAtNextPull(0, FramesFor(4));
    EXPECT_LE(hp, 1);
    // The pace timer left from the last pull still runs out first: 4 frames at most.
    EXPECT_GT(hp, 1 - 6 * STEP);
    EXPECT_EQ(Tomatoes(), 6);
}

TEST_F(HP_BarTest, AWorkerLoadedAtOneOrMoreIsNotFedBeforeItDropsBelowOne) {
    Tune(3, 1, 1);
    Run();
    SetTomatoes(10);
    HP_Bar* bar = BarOf(AddWorkerAt(NEAR_AVATAR, 2));
    Run();
    EXPECT_FALSE(bar->canFeed);
    // Hunger takes 0.02 per frame, so the pull must come between 0.96 and 1. The bounds are
    // tighter than in the test above because no earlier pull has left a pace timer running.
    const float hp = HpAtNextPull(0, FramesFor(3));
    EXPECT_LT(hp, 1);
    EXPECT_GT(hp, 1 - 2 * STEP);
}

// ---- health across a restart ----

TEST_F(HP_BarTest, HealthGoesOnWhereItStoppedAfterARestart) {
    const Platform p = AddPlatform(FAR_FROM_AVATAR);
    // A slot other than the first shows that the value is saved and restored under the worker's
    // own number.
    Hp(6) = 3;
    AddWorker(6, p);
    Run(FramesFor(20));
    ASSERT_NEAR(Hp(6), 2, 1e-3f);

    Restart();
    // The tuning is set again for the rebuilt scene, so that the next second costs 0.05 as before.
    Tune(3, 0.05f, 1);
    EXPECT_NEAR(Hp(6), 2, 1e-3f) << "read back from the store";
    Human* w = AddWorker(6, AddPlatform(FAR_FROM_AVATAR));
    Run(FramesFor(1));
    EXPECT_NEAR(Hp(6), 1.95f, 1e-3f);
    // The restored 1.95 is above one, so the worker comes back locked and its bar hidden.
    EXPECT_FALSE(BarOf(w)->canFeed);
    EXPECT_FALSE(BarOf(w)->BarShown());

    // The value written every frame is what the next save stores.
    scene->SendQuit();
    // Reads the saved text itself, so a value that was only kept in memory would not pass.
    const std::optional<Json> stored = ParseJson(store.GetString("sv3"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_NEAR((*stored)["humanHP"][6].get<float>(), 1.95f, 1e-3f);
}

}  // namespace
}  // namespace outpost::testing
