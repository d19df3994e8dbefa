#include "workforce/Courier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FoodScene.h"
#include "data/AfkController.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "sim/PlayFixture.h"

namespace outpost::testing {
namespace {

constexpr BuildingType C1 = BuildingType::courierFood1;
constexpr BuildingType C2 = BuildingType::courierFood2;

class CourierTest : public FoodScene {
protected:
    // A base the courier works in: greenhouse and first run-panel site built.
    void Built() {
        Level(BuildingType::greenhouse) = 1;
        Level(BuildingType::runPanels) = 1;
    }
    // Seconds of frames until `done`, at most `seconds`.
    bool RunFor(float seconds, const std::function<bool()>& done) {
        return RunUntil(static_cast<int>(seconds / STEP), done);
    }
    bool Near(const Courier* c, Vector3 p, float within = 0.4f) {
        return Ground(c->Object().Position(), p) <= within;
    }
};

// ---- choosing a worker ----

struct ChoiceCase {
    const char* name;
    std::vector<float> health;  // by list position
    std::vector<bool> busy;
    int chosen;  // list position, -1 for none
};

class CourierChoiceTest : public CourierTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CourierChoiceTest, ChoosesTheHungriestWorkerNoCourierServes) {
    const ChoiceCase& c = GetParam();
    std::vector<Human*> workers;
    for (size_t i = 0; i < c.health.size(); ++i) {
        Human* w =
            AddWorkerAt({4.0f * static_cast<float>(i), 0, 6}, c.health[i], static_cast<int>(i) + 2);
        w->busyByBot = c.busy[i];
        workers.push_back(w);
    }
    Courier* courier = AddCourier(C1);
    courier->getHungriestHuman();

    if (c.chosen < 0) {
        EXPECT_EQ(courier->HumanNum(), -1);
        return;
    }
    EXPECT_EQ(courier->HumanNum(), c.chosen + 2);
    EXPECT_TRUE(workers[c.chosen]->busyByBot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CourierChoiceTest,
    ::testing::Values(ChoiceCase{"LowestHealthWins", {0.6f, 0.2f, 0.9f}, {false, false, false}, 1},
                      ChoiceCase{"EqualHealthTheLaterOne", {0.5f, 0.5f}, {false, false}, 1},
                      ChoiceCase{"ServedOneIsSkipped", {0.2f, 0.8f}, {true, false}, 1},
                      ChoiceCase{"BarHiddenIsNoCandidate", {1.0f, 2.5f}, {false, false}, -1},
                      ChoiceCase{"AllServed", {0.1f, 0.3f}, {true, true}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- the loop ----

TEST_F(CourierTest, WaitsAfterTheWayOutUntilGreenhouseAndRunPanelsStand) {
    Level(BuildingType::greenhouse) = 1;
    Courier* courier = AddCourier(C1);
    ASSERT_TRUE(RunFor(20, [&] { return Near(courier, Route(0)[1]); }));
    Run(static_cast<int>(5 / STEP));
    EXPECT_TRUE(Near(courier, Route(0)[1]));

    Level(BuildingType::runPanels) = 1;
    EXPECT_TRUE(RunFor(20, [&] { return Near(courier, Route(0)[2]); }));
}

TEST_F(CourierTest, WaitingCourierTakesNoTomatoEvenInsideTheGreenhouse) {
    // The greenhouse stands around the waiting point after the way out: its inner volume and
    // a ripe tomato touch the courier while it waits for the first run-panel site.
    Level(BuildingType::greenhouse) = 2;
    Ripe() = 1;
    Greenhouse* gh = AddGreenhouse();
    gh->Object().SetPosition(Route(0)[1] + Vector3{0.5f, 0, 1.5f});
    Show(gh);
    const Ref<SceneObject> tomatoRef = gh->tomatoList[0].front();
    tomatoRef->SetPosition(Route(0)[1] + Vector3{0, 0.5f, 0});
    level->tomatoFound = true;

    Courier* courier = AddCourier(C1);
    ASSERT_TRUE(RunFor(20, [&] { return Near(courier, Route(0)[1]); }));
    Run(static_cast<int>(3 / STEP));
    EXPECT_TRUE(courier->isInGreenhouse);
    ASSERT_TRUE(tomatoRef) << "the tomato was taken";
    EXPECT_FALSE(tomatoRef->GetComponent<Resource>()->collected);
    EXPECT_EQ(Load(C1), 0);
    EXPECT_EQ(Ripe(), 1);
}

TEST_F(CourierTest, CollectsInTheGreenhouseAndFeedsParkedBehindTheWorker) {
    Built();
    Greenhouse* gh = AddGreenhouse(true);
    Show(gh);
    level->tomatoFound = true;
    const Vector3 at{2, 0, 6};
    Human* worker = AddWorkerAt(at, 0.5f, 4);
    Courier* courier = AddCourier(C1);

    // Tomatoes within reach jump in inside the greenhouse, at most three (one box at level 0).
    ASSERT_TRUE(RunFor(60, [&] { return Load(C1) > 0; }));
    EXPECT_TRUE(courier->isInGreenhouse);
    ASSERT_TRUE(RunFor(60, [&] { return courier->HumanNum() == 4; }));
    EXPECT_TRUE(worker->busyByBot);
    EXPECT_GE(Load(C1), 1);
    EXPECT_LE(Load(C1), 3);
    EXPECT_EQ(Ripe(), 8 - Load(C1));

    // It parks 2.75 units from the worker along world -z, then feeds.
    const float before = Hp(4);
    ASSERT_TRUE(RunFor(30, [&] { return Hp(4) > before + 0.5f; }));
    EXPECT_LE(Ground(courier->Object().Position(), at + Vector3{0, 0, -2.75f}), 0.4f);
}

TEST_F(CourierTest, HandsOverOneTomatoPerTwentiethOfASecondUntilTheWorkerIsFull) {
    // Four tomatoes of 1.2 (greenhouse level 1), a worker short of about 2.5: three land
    // 0.05 s apart; the third fills it and the fourth stays in the boxes, although hunger
    // lowers the value again before the next test.
    Built();
    Load(C1) = 4;
    Human* worker = AddWorkerAt({2, 0, 6}, 0.5f, 4);
    Courier* courier = AddCourier(C1);
    float before = 0;
    ASSERT_TRUE(RunFor(60, [&] {
        if (Load(C1) < 4) return true;
        before = Hp(4);
        return false;
    }));
    EXPECT_NEAR(Hp(4) - before, 1.2f, 0.01f);
    EXPECT_EQ(courier->FoodBoxes.size(), 1u);
    const double first = scene->GetTime().time;

    ASSERT_TRUE(RunFor(1, [&] { return Load(C1) < 3; }));
    EXPECT_NEAR(scene->GetTime().time - first, 0.06, 0.011);  // 0.05 s, rounded up to frames
    ASSERT_TRUE(RunFor(1, [&] { return Load(C1) < 2; }));
    EXPECT_FLOAT_EQ(Hp(4), 3);

    Run(static_cast<int>(1 / STEP));
    EXPECT_EQ(Load(C1), 1);
    EXPECT_LT(Hp(4), 3);
    EXPECT_FALSE(worker->busyByBot);
    EXPECT_EQ(courier->HumanNum(), -1);
}

TEST_F(CourierTest, EmptyingOnAWorkerThatNeedsMoreReleasesItAndGoesBackForMore) {
    Built();
    Load(C1) = 2;
    Human* worker = AddWorkerAt({2, 0, 6}, 0.2f, 4);
    Courier* courier = AddCourier(C1);
    ASSERT_TRUE(RunFor(60, [&] { return Load(C1) == 0; }));
    EXPECT_GT(Hp(4), 2.4f);
    EXPECT_LT(Hp(4), 2.6f);
    Run(5);
    EXPECT_FALSE(worker->busyByBot);
    // Back by the departure point to the waiting spot.
    EXPECT_TRUE(RunFor(30, [&] { return Near(courier, Route(0)[4]); }));
    EXPECT_TRUE(RunFor(30, [&] { return Near(courier, Route(0)[2]); }));
}

TEST_F(CourierTest, RestartsWithItsLoadAndBoxes) {
    Built();
    Load(C1) = 4;
    Courier* courier = AddCourier(C1);
    Run();
    ASSERT_EQ(courier->FoodBoxes.size(), 2u);
    SceneObject* second = courier->FoodBoxes[1].Get();
    EXPECT_TRUE(second->Child(0)->ActiveSelf());
    EXPECT_FALSE(second->Child(1)->ActiveSelf());
    EXPECT_FLOAT_EQ(second->LocalPosition().y, 1.35f);
    EXPECT_EQ(second->Parent(), courier->Object().Child(3));
    // With nobody hungry it goes on toward the workers and waits loaded.
    Run(static_cast<int>(20 / STEP));
    EXPECT_EQ(Load(C1), 4);
    EXPECT_TRUE(Near(courier, Route(0)[4]));
}

TEST_F(CourierTest, TwoCouriersNeverServeTheSameWorker) {
    Built();
    Load(C1) = 3;
    Load(C2) = 3;
    AddWorkerAt({2, 0, 6}, 0.4f, 4);
    AddWorkerAt({8, 0, 6}, 0.6f, 5);
    Courier* first = AddCourier(C1);
    Courier* second = AddCourier(C2);

    bool shared = false;
    RunFor(40, [&] {
        shared = shared || (first->HumanNum() >= 0 && first->HumanNum() == second->HumanNum());
        return Load(C1) == 0 && Load(C2) == 0;
    });
    EXPECT_FALSE(shared);
    EXPECT_EQ(Load(C1) + Load(C2), 0);
    // Each got three tomatoes of 1.2 and was full on the third.
    EXPECT_GT(Hp(4), 2.8f);
    EXPECT_GT(Hp(5), 2.8f);
}

TEST_F(CourierTest, LaunchWaitsForTheCouriersToReachTheRocket) {
    Built();
    Courier* courier = AddCourier(C1);
    Run(10);
    ASSERT_EQ(level->CourierList.size(), 1u);
    courier->ToTheRocket();
    EXPECT_EQ(level->CourierList.size(), 1u);
    ASSERT_TRUE(RunFor(30, [&] { return level->CourierList.empty(); }));
    Run();
    EXPECT_TRUE(scene->Find("courier") == nullptr);
}

// ---- on the real level ----

TEST(RealLevelCourier, TakesTomatoesFromTheGreenhouseAndFeedsParkedBehindTheWorker) {
    // Planet 3 resumed: the first courier researched, the greenhouse standing with its crop,
    // one hungry worker; nobody touches the screen.
    Play play;
    Data_Progress record = Data_Progress::Fresh(3);
    record.level = 2;
    record.buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    record.buildings[static_cast<int>(BuildingType::runPanels)] = 1;
    record.buildings[static_cast<int>(BuildingType::lab)] = 5;
    record.buildings[static_cast<int>(BuildingType::greenhouse)] = 1;
    record.buildingsData[static_cast<int>(BuildingType::greenhouse)] = 8;
    record.humanHP[0] = 0.5f;
    play.PutRecord(record);
    play.game->Store().SetString(AfkController::AT_KEY, R"({"date":[9999,1,1,1,1,1]})");
    play.Start();
    play.Frames(2);
    ASSERT_EQ(Play::Level().CourierList.size(), 1u);
    Courier* courier = Play::Level().CourierList[0].Get();
    ASSERT_TRUE(courier);
    ASSERT_EQ(Play::Level().HumanList.size(), 1u);
    const Vector3 park = Play::Level().HumanList[0]->Object().Position() + Vector3{0, 0, -2.75f};

    const int ripe = Play::Progress().buildingsData[static_cast<int>(BuildingType::greenhouse)];
    bool parked = false;
    ASSERT_TRUE(play.Until(
        [&] {
            if (courier->Load() > 0 && Play::Progress().humanHP[0] > 1)
                parked = parked || Vector3::Distance(courier->Object().Position(), park) <= 0.4f;
            return Play::Progress().humanHP[0] > 2;
        },
        120));
    EXPECT_TRUE(parked) << "fed from elsewhere than its parking point";
    EXPECT_LT(Play::Progress().buildingsData[static_cast<int>(BuildingType::greenhouse)], ripe);
}

}  // namespace
}  // namespace outpost::testing
