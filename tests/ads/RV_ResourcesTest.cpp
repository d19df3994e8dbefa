/*
 * Runs the ad depot through its cycle of landing, offer, video, reward crate and cooldown, and
 * checks what can be seen and what is saved. A test sets up saved values or the simulated ads,
 * calls Open, and then steps frames until a state is reached. DepotTest holds the shared steps:
 * PressUntilBoarded takes an offer as far as the running video, and State names the current phase.
 * Frame counts stand for time at 50 frames a second, so 100 frames are 2 s. The pile's grid is
 * checked by itself, without a scene.
 */
#include "ads/RV_Resources.h"

#include <gtest/gtest.h>

#include "ads/AdsScene.h"
#include "data/PriceManager.h"

namespace outpost::testing {
namespace {

// SetUp adds the ad manager but no depot, which leaves each test room to change the saved data or
// the ads before Open.
class DepotTest : public AdsScene {
protected:
    void SetUp() override {
        AdsScene::SetUp();
        AddAdManager();
    }

    // Starts the depot with no cooldown left unless the test set one.
    void Open() {
        AddDepot();
        // One frame lets the depot start; tests read its worker, pile and timer straight after.
        Frame();
    }

    // Stands on the switch, as the floor switch reports it every physics step, until the
    // worker has boarded (the offer is over).
    bool PressUntilBoarded(int limit = 1000) {
        // The press is part of the condition and so is repeated before each frame, because a press
        // made while nothing is offered is not remembered. It holds once the video is on screen
        // with its answer still 0.
        return FramesUntil(limit, [&] {
            depot->PressButton();
            return !Offering() && !WorkerShown() && depot->rv_answer == 0 &&
                   manager->adShowingRightNow;
        });
    }

    // The state an onlooker sees, by what is on screen.
    std::string State() {
        // The order of the checks matters, since several can hold at once: a worker is also shown
        // during an offer, and the cooldown already runs while the crate falls. The more specific
        // state is tested first.
        if (manager->adShowingRightNow) return "video";
        if (depot->FX->ActiveSelf()) return "flight";
        if (Offering()) return "offering";
        if (WorkerShown()) {
            NavAgent* a = Worker()->GetComponent<NavAgent>();
            // The worker walks with its agent enabled; shown with the agent off and no offer yet,
            // it is turning on the spot.
            return a->Enabled() ? "walking" : "turning";
        }
        if (depot->NewSend->ActiveSelf()) return "crate";
        if (Cooldown() > 0) return "cooldown";
        // Landed with the worker inside: the door swings (or has just swung).
        return "door";
    }
};

TEST_F(DepotTest, TheCycleGoesThroughItsStatesInOrder) {
    // A short cooldown set before Open makes the sequence begin with a visible "cooldown" phase.
    Cooldown() = 2;
    Open();
    std::vector<std::string> seen;
    auto note = [&] {
        const std::string s = State();
        // Repeats are dropped, so the list holds the changes of state and not one entry per frame.
        if (seen.empty() || seen.back() != s) seen.push_back(s);
    };
    // Until the crate has landed after one watched video.
    for (int i = 0; i < 4000 && !(Watched() == 1 && !depot->NewSend->ActiveSelf()); ++i) {
        // The player steps on the switch only once it is offered.
        if (Offering()) depot->PressButton();
        Frame();
        note();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"cooldown", "flight", "door", "walking", "turning",
                                              "offering", "walking", "door", "flight", "video",
                                              "crate", "cooldown"}));
    // The crate falls for 6 s of the cooldown; the sixth second may end with its landing.
    EXPECT_NEAR(Cooldown(), 180 - 6, 1);
    EXPECT_FALSE(depot->Rocket->ActiveSelf());
}

TEST_F(DepotTest, LandingOpensTheDoorAndTheWorkerWaitsAtTheSwitchFacingIt) {
    Open();
    EXPECT_TRUE(depot->ButtonTransform->ActiveSelf());
    ASSERT_TRUE(Worker());
    EXPECT_FALSE(WorkerShown());
    EXPECT_EQ(depot->TimerImage->FillAmount(), 0);
    ASSERT_TRUE(FramesUntil(1000, [&] { return Offering(); }));
    // The door has swung to 100 degrees, past a right angle, hence DoorAngle and not an Euler
    // read-back.
    EXPECT_NEAR(DoorAngle(), -100, 0.01f);
    EXPECT_EQ(RocketHeight(), 0);
    EXPECT_LE(Vector3::Distance(Worker()->Position(), {19, 0, 0}), 0.2f);
    EXPECT_NEAR(Worker()->LocalEulerAngles().y, 180, 0.01f);
    // Agent and obstacle trade places: the waiting worker's agent is off while the obstacle on the
    // same spot is on.
    EXPECT_TRUE(depot->meshObstacle->Enabled());
    EXPECT_FALSE(Worker()->GetComponent<NavAgent>()->Enabled());
}

TEST_F(DepotTest, APressWhileTheWorkerWalksOutIsForgottenButStandingOnTheSwitchBoards) {
    Open();
    ASSERT_TRUE(FramesUntil(1000, [&] { return WorkerShown(); }));
    depot->PressButton();
    ASSERT_TRUE(FramesUntil(1000, [&] { return Offering(); }));
    // Two seconds of standing offer show that the early press was not kept for later.
    Frames(100);
    EXPECT_TRUE(Offering());
    EXPECT_TRUE(WorkerShown());
    // Pressed in the frame the offer begins: the worker boards at once.
    depot->PressButton();
    Frame();
    EXPECT_FALSE(Offering());
    EXPECT_EQ(depot->TimerImage->FillAmount(), 1);
}

TEST_F(DepotTest, WithoutAVideoTheOfferAsksAgainEvery3sAndStaysGrey) {
    ads.videoAvailable = false;
    Open();
    ASSERT_TRUE(FramesUntil(1000, [&] { return State() == "turning"; }));
    // The worker has time to finish turning, yet the switch stays grey because no video can be
    // shown.
    Frames(20);
    EXPECT_FALSE(Offering());
    // A press on the grey switch has no effect either: once a video is there, the offer still
    // appears and waits.
    depot->PressButton();
    Frames(100);
    EXPECT_FALSE(Offering());
    ads.videoAvailable = true;
    // The next look comes within 3 s.
    Frames(140);
    EXPECT_TRUE(Offering());
}

TEST_F(DepotTest, AVideoNotWatchedToTheEndGivesA5sCooldownAndNothing) {
    ads.completeVideos = false;
    Open();
    ASSERT_TRUE(PressUntilBoarded());
    ASSERT_TRUE(FramesUntil(50, [&] { return !manager->adShowingRightNow; }));
    // The answer arrives with the end of the video; one more frame lets the depot act on it.
    Frame();
    EXPECT_EQ(Cooldown(), 5);
    // The timer's fill is the cooldown divided by this value, so it has to change along with the
    // cooldown: 5 / 5 is a full ring.
    EXPECT_EQ(depot->maxRVTime, 5);
    EXPECT_EQ(Watched(), 0);
    EXPECT_EQ(Pile(ResourceType::oil) + Pile(ResourceType::plastic), 0);
    EXPECT_FALSE(depot->NewSend->ActiveSelf());
    EXPECT_EQ(depot->NewSend->ChildCount(), 1u);
    EXPECT_EQ(depot->TimerImage->FillAmount(), 1);
    // Counted down against 5 s, then the rocket is back.
    Frames(60);
    EXPECT_FLOAT_EQ(depot->TimerImage->FillAmount(), 4 / 5.0f);
    ASSERT_TRUE(FramesUntil(300, [&] { return depot->FX->ActiveSelf(); }));
    EXPECT_EQ(Cooldown(), 0);
}

TEST_F(DepotTest, TheWholeCycleStandsStillWhileTheVideoPlays) {
    ads.videoSeconds = 20;
    Open();
    ASSERT_TRUE(PressUntilBoarded());
    const float height = RocketHeight();
    const double gameTime = scene->GetTime().time;
    // 900 frames are 18 s of the 20 s video. It then ends within the 200 frames below, although
    // game time has not moved.
    Frames(900);
    EXPECT_TRUE(manager->adShowingRightNow);
    EXPECT_EQ(depot->rv_answer, 0);
    EXPECT_EQ(RocketHeight(), height);
    EXPECT_EQ(scene->GetTime().time, gameTime);
    ASSERT_TRUE(FramesUntil(200, [&] { return depot->rv_answer != 0; }));
    EXPECT_EQ(depot->rv_answer, 1);
}

// The name goes into the test's name, the label is what the ad platform reports, and the cooldown
// is in seconds.
struct CohortCase {
    const char* name;
    const char* label;
    int cooldown;
};

class CohortCooldown : public DepotTest, public ::testing::WithParamInterface<CohortCase> {
protected:
    // Set in the constructor, which gtest runs before SetUp, so the label is in place when the ad
    // manager is added.
    CohortCooldown() { ads.cohortLabel = GetParam().label; }
};

TEST_P(CohortCooldown, AWatchedVideoStartsTheCohortsCooldownAndCountsTheVideo) {
    Open();
    ASSERT_TRUE(PressUntilBoarded());
    ASSERT_TRUE(FramesUntil(50, [&] { return depot->rv_answer != 0; }));
    Frame();
    EXPECT_EQ(Cooldown(), GetParam().cooldown);
    EXPECT_EQ(depot->maxRVTime, static_cast<float>(GetParam().cooldown));
    EXPECT_EQ(Watched(), 1);
}

// Two labels keep the 180 s and one shortens it to 60. The names are given separately because
// gtest wants them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cohorts, CohortCooldown,
                         ::testing::Values(CohortCase{"Control", "CONTROL", 180},
                                           CohortCase{"MoreRewards", "AB4_more_rewards_from_RV",
                                                      180},
                                           CohortCase{"OneMinute", "AB5_RV_1_min_FS_60_sec", 60}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DepotTest, TheRewardIsBankedAtOnceAndFallsAsACrateOntoThePile) {
    Open();
    // Changing the record after Open creates no item, so the pile later holds oil + plastic
    // objects while the record counts one oil more.
    Pile(ResourceType::oil) = 1;  // one already lies there (made by hand below)
    const std::vector<int> reward = PriceManager::GetRVResources();
    const int oil = reward[0], plastic = reward[1];
    // More than 25 items are needed so that child 26, checked below, exists and starts the second
    // layer.
    ASSERT_GT(oil + plastic, 25);
    depot->SendResources();
    EXPECT_EQ(Pile(ResourceType::oil), oil + 1);
    EXPECT_EQ(Pile(ResourceType::plastic), plastic);
    SceneObject* crate = depot->NewSend.Get();
    ASSERT_EQ(crate->ChildCount(), static_cast<size_t>(1 + oil + plastic));
    EXPECT_TRUE(crate->ActiveSelf());
    // The fixed part on top of the stack; the items on the pile grid, none pickable yet.
    EXPECT_NEAR(crate->Child(0)->LocalPosition().y, (oil + plastic) / 25.0f * 0.907f, 1e-4f);
    EXPECT_EQ(crate->Child(1)->GetComponent<Resource>()->resourceType, ResourceType::oil);
    EXPECT_EQ(crate->Child(static_cast<size_t>(oil + 1))->GetComponent<Resource>()->resourceType,
              ResourceType::plastic);
    EXPECT_FALSE(crate->Child(1)->GetComponent<Resource>()->canTrigger);
    // Child 0 is the fixed part, so child 26 is item 25 of the grid.
    EXPECT_EQ(crate->Child(26)->LocalPosition(), RV_Resources::PilePosition(25));
    EXPECT_EQ(crate->Child(1)->GetComponent<Resource>()->rv_resources.Get(), depot);

    // 5 units a second from a height of 30.
    Frames(100);
    // 100 frames are 2 s, so the crate has come down 10 to a height of 20. The tolerance allows
    // for one frame's fall of 0.1.
    EXPECT_NEAR(crate->Position().y, 30 - 5 * 2.0f, 0.11f);
    EXPECT_NEAR(crate->Position().x, -5.54f, 1e-4f);
    EXPECT_NEAR(crate->Position().z, -15.63f, 1e-4f);
    ASSERT_TRUE(FramesUntil(300, [&] { return !crate->ActiveSelf(); }));
    EXPECT_NEAR(crate->Position().x, -5.54f, 1e-4f);
    EXPECT_EQ(crate->Position().y, 0);
    EXPECT_NEAR(crate->Position().z, -15.63f, 1e-4f);
    // On landing the items change parent from crate to pile and become pickable, and the crate
    // keeps its fixed part for the next reward.
    EXPECT_EQ(crate->ChildCount(), 1u);
    SceneObject* pile = depot->Storage.Get();
    ASSERT_EQ(pile->ChildCount(), static_cast<size_t>(oil + plastic));
    for (size_t i = 0; i < pile->ChildCount(); ++i) {
        EXPECT_EQ(pile->Child(i)->LocalPosition(), RV_Resources::PilePosition(static_cast<int>(i)));
        EXPECT_TRUE(pile->Child(i)->GetComponent<Resource>()->canTrigger);
    }
}

TEST_F(DepotTest, ARewardOfNothingStillDropsAnEmptyCrate) {
    Open();
    Data().level = 0;
    ads.cohortLabel = "CONTROL";
    // No items: only the fixed part falls, at height 0 in the crate.
    depot->NewSend->Child(0)->SetLocalPosition({0, 5, 0});
    // Without prefabs no items can be made, whatever the size of the reward.
    level->ResourcePrefabs = {};
    depot->SendResources();
    EXPECT_EQ(depot->NewSend->ChildCount(), 1u);
    EXPECT_EQ(depot->NewSend->Child(0)->LocalPosition(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(depot->NewSend->ActiveSelf());
}

struct PileCase {
    int index;
    Vector3 position;
};

// PilePosition is static and needs no depot, so these cases run without the scene.
class PileGrid : public ::testing::TestWithParam<PileCase> {};

TEST_P(PileGrid, FiveByFiveALayer) {
    const Vector3 p = RV_Resources::PilePosition(GetParam().index);
    EXPECT_NEAR(p.x, GetParam().position.x, 1e-5f);
    EXPECT_NEAR(p.y, GetParam().position.y, 1e-5f);
    EXPECT_NEAR(p.z, GetParam().position.z, 1e-5f);
}

// Items lie 0.625 apart, filling x first, then z, then the next layer 0.907 higher. Item 57 is in
// layer 2 (57 / 25) with 7 left over, so row 1 and column 2: x 0, z -0.625, y 0.4535 + 2 * 0.907 =
// 2.2675.
INSTANTIATE_TEST_SUITE_P(
    Layout, PileGrid,
    ::testing::Values(PileCase{0, {-1.25f, 0.4535f, -1.25f}}, PileCase{4, {1.25f, 0.4535f, -1.25f}},
                      PileCase{5, {-1.25f, 0.4535f, -0.625f}}, PileCase{12, {0, 0.4535f, 0}},
                      PileCase{24, {1.25f, 0.4535f, 1.25f}},
                      PileCase{25, {-1.25f, 1.3605f, -1.25f}}, PileCase{57, {0, 2.2675f, -0.625f}}),
    [](const auto& p) { return "Item" + std::to_string(p.param.index); });

TEST_F(DepotTest, ThePileComesBackFromTheRecordAndShrinksAsItemsAreTaken) {
    // Written before Open, because the depot builds the pile from the record when it starts, oil
    // first and then plastic.
    Pile(ResourceType::oil) = 3;
    Pile(ResourceType::plastic) = 24;
    Open();
    SceneObject* pile = depot->Storage.Get();
    ASSERT_EQ(pile->ChildCount(), 27u);
    for (size_t i = 0; i < pile->ChildCount(); ++i) {
        auto* item = pile->Child(i)->GetComponent<Resource>();
        EXPECT_EQ(item->resourceType, i < 3 ? ResourceType::oil : ResourceType::plastic);
        EXPECT_TRUE(item->canTrigger);
        EXPECT_EQ(item->rv_resources.Get(), depot);
        EXPECT_FALSE(item->Object().GetComponent<PhysicsBody>());
        EXPECT_EQ(pile->Child(i)->LocalPosition(), RV_Resources::PilePosition(static_cast<int>(i)));
    }
    // Compares where the forward axis points, because at a pitch of 90 degrees several sets of
    // Euler angles describe the same turn.
    const Vector3 turned = pile->Child(0)->LocalRotation() * Vector3::Forward();
    const Vector3 expected = Quaternion::Euler(-90, 180, 0) * Vector3::Forward();
    EXPECT_LT(Vector3::Distance(turned, expected), 1e-4f);

    // The player picks the first oil up, as its contact with the avatar does: counted off,
    // and the pile laid out again once the item has left it.
    settings->data.custom_backpack_size = 4;
    pile->Child(0)->GetComponent<Resource>()->Transfer();
    // The record drops at once, while the item itself needs some frames to leave the pile and
    // reach the player.
    EXPECT_EQ(Pile(ResourceType::oil), 2);
    Frames(40);
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    ASSERT_EQ(pile->ChildCount(), 26u);
    // The layout goes by child index, so it is redone after the item has gone: the 26 left move up
    // into places 0 to 25 and close the gap.
    depot->RecalculateStorageResources();
    EXPECT_EQ(pile->Child(0)->LocalPosition(), RV_Resources::PilePosition(0));
    EXPECT_EQ(pile->Child(25)->LocalPosition(), RV_Resources::PilePosition(25));
}

TEST_F(DepotTest, OnTheSecondLevelTheCycleBeginsAfter20s) {
    Data().level = 1;
    Open();
    EXPECT_FALSE(Worker());
    EXPECT_FALSE(depot->ButtonTransform->ActiveSelf());
    // With the frame in Open this makes 996 frames, 19.92 s, just short of the 20 s; the ten
    // frames after it cross the mark.
    Frames(995);
    EXPECT_FALSE(Worker());
    Frames(10);
    EXPECT_TRUE(Worker());
    EXPECT_TRUE(depot->ButtonTransform->ActiveSelf());
}

TEST_F(DepotTest, ACooldownResumedAfterARestartCountsAgainst180) {
    Cooldown() = 90;
    Open();
    // 90 of 180 s left. The full length is not taken from the 90, which would show a full ring.
    EXPECT_FLOAT_EQ(depot->TimerImage->FillAmount(), 0.5f);
    // After a restart the rocket stands on the ground during the cooldown, unlike the cooldown
    // after a flight, when it is hidden.
    EXPECT_TRUE(depot->Rocket->ActiveSelf());
    EXPECT_EQ(RocketHeight(), 0);
    Frames(51);
    EXPECT_EQ(Cooldown(), 89);
}

TEST_F(DepotTest, TheLevelEndWalksTheWaitingWorkerBackAndTheRocketLeaves) {
    Open();
    ASSERT_TRUE(FramesUntil(1000, [&] { return Offering(); }));
    // Called in mid-offer, this runs the boarding without a press: the worker walks back to where
    // it came out, the door shuts and the rocket takes off.
    depot->ToTheRocket();
    ASSERT_TRUE(FramesUntil(500, [&] { return !WorkerShown(); }));
    EXPECT_LE(Vector3::Distance(Worker()->Position(), {19, 0, 3.75f}), 0.2f);
    ASSERT_TRUE(FramesUntil(100, [&] { return depot->FX->ActiveSelf(); }));
    EXPECT_NEAR(DoorAngle(), 0, 0.01f);
    ASSERT_TRUE(FramesUntil(200, [&] { return !depot->Rocket->ActiveSelf(); }));
    // The rocket is hidden at the top of its flight and stays at height 30.
    EXPECT_EQ(RocketHeight(), 30);
    EXPECT_FALSE(depot->FX->ActiveSelf());
    // Nothing more: no offer, no landing.
    depot->PressButton();
    // Ten seconds are ample for a new landing or a video to show up if the cycle were still
    // running.
    Frames(500);
    EXPECT_FALSE(depot->Rocket->ActiveSelf());
    EXPECT_FALSE(manager->adShowingRightNow);
}

TEST_F(DepotTest, TheLevelEndDuringTheCooldownLiftsTheRocketAtOnce) {
    Cooldown() = 100;
    Open();
    Frames(5);
    depot->ToTheRocket();
    Frame();
    // Within one frame the departure has to show, either by the flames or by a door that is no
    // longer fully open.
    EXPECT_TRUE(depot->FX->ActiveSelf() || DoorAngle() > -100);
    ASSERT_TRUE(FramesUntil(200, [&] { return !depot->Rocket->ActiveSelf(); }));
    EXPECT_EQ(RocketHeight(), 30);
    // Counting stopped with the cycle, a fraction of a second in.
    EXPECT_EQ(Cooldown(), 100);
}

}  // namespace
}  // namespace outpost::testing
