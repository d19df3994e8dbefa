/*
 * Follows a lab worker through its two trips: from its start to the work place, where it settles
 * and becomes ready, and from there to the rocket, where it is removed. The fixture supplies the
 * worker template and the rocket's gathering point to the level, and the tests run frames while
 * watching `readyToWork` and the level's `humanLab` reference. That reference becoming empty is
 * the sign that the worker has left.
 */
#include "workforce/HumanLab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "level/GameManager.h"
#include "logistics/LogisticsScene.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"

namespace outpost::testing {
namespace {

class HumanLabTest : public LogisticsScene {
protected:
    static constexpr Vector3 WORKER_START{-4, 0, 4};
    static constexpr Vector3 ROCKET_END{8, 0, -6};

    void SetUp() override {
        LogisticsScene::SetUp();
        // The base set-up has to run first, as `level` is used here. The start position and the
        // yaw of 30 differ from the work place and its 180, so both the move and the turn can be
        // seen.
        level->HumanLabPrefab = std::make_shared<ObjectTemplate>(
            ObjectTemplate{"lab worker", [](SceneObject& root) {
                               root.SetPosition(WORKER_START);
                               root.SetLocalEulerAngles({0, 30, 0});
                               root.AddComponent<HumanLab>();
                               root.AddComponent<NavAgent>()->speed = 4;
                               root.AddComponent<Animator>();
                           }});
        SceneObject* end = scene->CreateObject("rocketEnd");
        end->SetPosition(ROCKET_END);
        level->RocketEndPos = end;
    }

    // Registers the worker with the level as well, because the rocket tests wait for that
    // reference to empty. `Node`, `Agent` and `Anim` go through `worker`, so they need this call
    // first and must not be used once the worker is gone.
    HumanLab* MakeWorker() {
        SceneObject* o = scene->Instantiate(*level->HumanLabPrefab);
        worker = o->GetComponent<HumanLab>();
        level->humanLab = worker;
        return worker;
    }
    SceneObject& Node() { return worker->Object(); }
    NavAgent* Agent() { return Node().GetComponent<NavAgent>(); }
    Animator* Anim() { return Node().GetComponent<Animator>(); }
    // `fmod` keeps the sign, so a yaw of -180 is brought to 180 and compares equal to it.
    float Yaw() {
        float y = std::fmod(Node().LocalEulerAngles().y, 360.0f);
        return y < 0 ? y + 360 : y;
    }

    HumanLab* worker = nullptr;
    const Vector3 place = GameManager::LAB_WORKER_PLACE;
};

TEST_F(HumanLabTest, WalksToItsPlaceThenSettlesFacingTheLab) {
    MakeWorker()->RunToWorkPlace(place);
    EXPECT_EQ(Anim()->GetFloat("speed"), 1);

    // -1 means not seen yet; each variable keeps the first frame in which its event was noticed.
    int arrivedAt = -1;
    int readyAt = -1;
    for (int frame = 0; frame < 1500 && readyAt < 0; ++frame) {
        Run();
        if (arrivedAt < 0 &&
            Vector3::Distance(Node().Position(), place) <= HumanLab::ARRIVAL_DISTANCE)
            arrivedAt = frame;
        if (worker->readyToWork) readyAt = frame;
        // Not ready while walking.
        if (arrivedAt < 0) {
            ASSERT_FALSE(worker->readyToWork);
        }
    }
    ASSERT_GE(arrivedAt, 0);
    ASSERT_GE(readyAt, 0);
    // The settle takes 0.1 s: five frames of 0.02 s, give or take the frame it is noticed in.
    EXPECT_GE(readyAt - arrivedAt, 4);
    EXPECT_LE(readyAt - arrivedAt, 8);
    EXPECT_LT(Vector3::Distance(Node().Position(), place), 1e-4f);
    EXPECT_NEAR(Yaw(), 180, 1e-2f);
    EXPECT_FALSE(Agent()->Enabled());
    EXPECT_EQ(Anim()->FiredCount("Idle"), 1);
}

TEST_F(HumanLabTest, JustInitStandsAtThePlaceAtOnce) {
    MakeWorker()->JustInit(place);
    EXPECT_TRUE(worker->readyToWork);
    EXPECT_LT(Vector3::Distance(Node().Position(), place), 1e-4f);
    EXPECT_NEAR(Yaw(), 180, 1e-2f);
    EXPECT_FALSE(Agent()->Enabled());
    EXPECT_EQ(Anim()->State(), "Idle");
    Run(30);
    // Nothing moves it afterwards.
    EXPECT_LT(Vector3::Distance(Node().Position(), place), 1e-4f);
}

TEST_F(HumanLabTest, TheLabShowsOnlyOnceTheWorkerHasSettled) {
    SceneObject* working = scene->CreateObject("working lab");
    working->SetActive(false);
    level->Lab = working;
    // `LabStart` provides the worker itself, so the fixture's `worker` stays null in this test.
    level->LabStart();
    ASSERT_TRUE(level->humanLab);
    HumanLab* w = level->humanLab.Get();
    bool shownEarly = false;
    ASSERT_TRUE(RunUntil(1500, [&] {
        // Checked along the way, since a lab shown too early could no longer be told apart at the
        // end.
        if (working->ActiveSelf() && !w->readyToWork) shownEarly = true;
        return working->ActiveSelf();
    }));
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(w->readyToWork);
    // A second start sends nobody else.
    level->LabStart();
    EXPECT_EQ(level->humanLab.Get(), w);
}

TEST_F(HumanLabTest, RunsToTheRocketAndIsGoneOnArrival) {
    MakeWorker()->JustInit(place);
    worker->RunToRocket();
    EXPECT_TRUE(Agent()->Enabled());
    EXPECT_EQ(Anim()->State(), "Move");
    // The worker is removed in the frame it arrives, so watch it through a weak reference.
    Ref<HumanLab> watched = worker;
    Vector3 last = Node().Position();
    // The agent walks 4 units per second, so the last position seen may lie 4 * 0.02 = 0.08 short
    // of the arrival distance.
    ASSERT_TRUE(RunUntil(2000, [&] {
        if (watched) last = watched->Object().Position();
        return !level->humanLab;
    }));
    // Seen last one frame before it arrived: within one frame of walking of the gathering point.
    EXPECT_LE(Vector3::Distance(last, ROCKET_END), HumanLab::ROCKET_DISTANCE + 4 * STEP);
    Run();
    EXPECT_FALSE(level->humanLab);
    EXPECT_FALSE(watched);
}

TEST_F(HumanLabTest, LeavingStopsASettleInProgress) {
    MakeWorker()->RunToWorkPlace(place);
    // No frame runs between the two orders, so the second must replace the walk to the work place
    // before it can end in a settle.
    worker->RunToRocket();
    Ref<HumanLab> watched = worker;
    bool becameReady = false;
    ASSERT_TRUE(RunUntil(2000, [&] {
        if (watched && watched->readyToWork) becameReady = true;
        return !level->humanLab;
    }));
    EXPECT_FALSE(becameReady);
}

}  // namespace
}  // namespace outpost::testing
