/*
 * Exercises the ad manager against scripted services: the reward for a watched video, the pause
 * around it, the rating step with its banner, the connectivity check and two small ad-related
 * components. Tests move two clocks separately: host.now is set by hand for the reward, while
 * frames of 0.02 s drive the scripted video, the game time and the waits. Much of the checking is
 * done just before and just after a moment in time, so the frame counts belong to the waits they
 * surround.
 */
#include "ads/AdManager.h"

#include <gtest/gtest.h>

#include "ads/AdsScene.h"
#include "ads/AirPlaneWindow.h"
#include "ads/DeactivateIfAndroid.h"
#include "ads/PrivacyPolicyButton.h"
#include "platform/Motion.h"

namespace outpost::testing {
namespace {

// A depot that only receives answers: disabled, so its own cycle never starts.
class AdManagerTest : public AdsScene {
protected:
    void SetUp() override {
        AdsScene::SetUp();
        AddAdManager();
        AddDepot()->SetEnabled(false);
        factory = AddPlasticFactory();
        // One frame lets the new components start before a test body runs.
        Frame();
    }

    size_t Parts() const { return factory->Storage.size(); }

    Factory* factory = nullptr;
};

// A video's length by the host clock and the number of items the factory should receive for it.
struct CreditCase {
    const char* name;
    double seconds;
    size_t items;
};

class VideoCredit : public AdManagerTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(VideoCredit, EveryFactoryGetsSixTenthsOfTheVideosWholeSecondsRounded) {
    const CreditCase& c = GetParam();
    const size_t before = Parts();
    manager->ShowRewarded(depot);
    // Only the host clock moves between request and report; no frame runs, so the credit must come
    // from that clock.
    host.now = AddSeconds(start, c.seconds);
    ads.FinishVideo(true);
    EXPECT_EQ(depot->rv_answer, 1);
    EXPECT_EQ(Parts() - before, c.items);
}

// Items are 0.6 times the whole seconds, rounded to nearest: 4 s gives 2.4, so 2, and 31 s gives
// 18.6, so 19. Without dropping the fraction first, 9.99 s would give 5.994 and so 6 instead of 5.
INSTANTIATE_TEST_SUITE_P(Table, VideoCredit,
                         ::testing::Values(CreditCase{"S0", 0, 0}, CreditCase{"S1", 1, 1},
                                           CreditCase{"S2", 2, 1}, CreditCase{"S4", 4, 2},
                                           CreditCase{"S5", 5, 3}, CreditCase{"S30", 30, 18},
                                           CreditCase{"S31", 31, 19}, CreditCase{"S32", 32, 19},
                                           // Whole seconds only: 9.99 s is 9 s, 5.4 items.
                                           CreditCase{"S9_99", 9.99, 5},
                                           // The clock turned back: nothing.
                                           CreditCase{"ClockBack", -20, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// The request is made 0.25 s after the start to show where counting begins: 12.9 s since the
// request is 12 whole seconds and 7 items, while 13.15 s since the start would be 13 seconds and 8
// items. The video's own 5 s would give 3.
TEST_F(AdManagerTest, ALateReportCountsTheWallClockSecondsUpToIt) {
    ads.videoSeconds = 5;
    const size_t before = Parts();
    host.now = AddSeconds(start, 0.25);
    manager->ShowRewarded(depot);
    // The platform reports the 5 s video only 12.9 s after the request.
    host.now = AddSeconds(start, 13.15);
    ASSERT_TRUE(FramesUntil(300, [&] { return !ads.VideoPlaying(); }));
    EXPECT_EQ(depot->rv_answer, 1);
    EXPECT_EQ(Parts() - before, 7u);  // 12 s x 0.6 = 7.2
}

// Thirty seconds would earn 18 items if watched to the end. The depot gets answer 2 instead of 1,
// and the pause must be lifted all the same.
TEST_F(AdManagerTest, AVideoNotWatchedToTheEndGrantsNothing) {
    const size_t before = Parts();
    manager->ShowRewarded(depot);
    host.now = AddSeconds(start, 30);
    ads.FinishVideo(false);
    EXPECT_EQ(depot->rv_answer, 2);
    EXPECT_EQ(Parts(), before);
    EXPECT_FALSE(manager->adShowingRightNow);
    EXPECT_EQ(scene->GetTime().timeScale, 1);
}

// A request with no depot to answer must leave the game running, with neither the flag nor the
// pause set.
TEST_F(AdManagerTest, WithoutADepotNothingPlays) {
    manager->ShowRewarded(nullptr);
    EXPECT_FALSE(manager->adShowingRightNow);
    EXPECT_FALSE(ads.VideoPlaying());
    EXPECT_EQ(scene->GetTime().timeScale, 1);
}

// Waits on game time while it runs: a timed wait and a motion.
class Waiter : public Component {
public:
    void Start() override {
        StartRoutine(Wait());
        StartRoutine(Move());
    }
    Routine Wait() {
        // Wait is also a member function of this class, but a name before :: is looked up among
        // types and namespaces only, so this still reaches the platform's Wait.
        co_await Wait::Seconds(0.5f);
        waited = true;
    }
    // Keeps the latest progress value, so a test can tell whether the motion has moved on.
    Routine Move() {
        co_await MotionOver(GetScene(), 1, [this](float u) { moved = u; });
    }
    bool waited = false;
    float moved = 0;
};

TEST_F(AdManagerTest, AVideoPausesTheGameUntilItsReport) {
    auto* waiter = scene->CreateObject("waiter")->AddComponent<Waiter>();
    // Starts both routines before the video, so the pause catches them already under way.
    Frame();
    const float movedBefore = waiter->moved;
    // The agent is given a speed so that the zero velocity checked below can only come from the
    // request.
    agent->SetVelocity({3, 0, 0});
    const double gameTime = scene->GetTime().time;

    ads.videoSeconds = 10;
    manager->ShowRewarded(depot);
    EXPECT_TRUE(manager->adShowingRightNow);
    EXPECT_EQ(scene->GetTime().timeScale, 0);
    EXPECT_EQ(agent->Velocity(), (Vector3{0, 0, 0}));

    // Stops short of the 10 s video. At normal time scale the waiter's 0.5 s would have been over
    // after about 25 frames.
    Frames(450);  // 9 s of real time
    EXPECT_TRUE(ads.VideoPlaying());
    EXPECT_FALSE(waiter->waited);
    EXPECT_EQ(waiter->moved, movedBefore);
    // Compared for equality on purpose: game time must not advance at all during the video.
    EXPECT_EQ(scene->GetTime().time, gameTime);

    // Brings the total to 10.2 s, just past the end of the video.
    Frames(60);
    EXPECT_FALSE(ads.VideoPlaying());
    EXPECT_FALSE(manager->adShowingRightNow);
    EXPECT_EQ(scene->GetTime().timeScale, 1);
    // Another 0.6 s of game time, enough for the rest of the half-second wait.
    Frames(30);
    EXPECT_TRUE(waiter->waited);
    EXPECT_GT(waiter->moved, movedBefore);
}

// ---- the rating step and the banner ----

struct RatingCase {
    const char* name;
    int level;
    bool adsOn;
    // The key "rateUs" is already in the store when the scene starts.
    bool keyBefore;
    // When "rateUs" appears (-1: it was there already), and what is asked of the platform.
    float rateAfter;
    int prompts;
    int banners;
};

// Built on AdsScene directly, because the level, the ads setting and the key have to be in place
// before the manager is created.
class RatingStep : public AdsScene, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingStep, RunsOnceAfterItsWaitAndAsksOnlyWhileAdsAreOn) {
    const RatingCase& c = GetParam();
    Data().level = c.level;
    settings->data.ads = c.adsOn;
    if (c.keyBefore) store.SetInt("rateUs", 1);
    AddAdManager();
    Frame();
    if (c.rateAfter > 0) {
        // Frames of 0.02 s: the wait ends in the first frame past it.
        const int before = static_cast<int>(c.rateAfter / STEP) - 2;
        Frames(before);
        EXPECT_FALSE(store.HasKey("rateUs"));
        EXPECT_EQ(ads.ratingPrompts, 0);
        EXPECT_EQ(ads.bannerRequests, 0);
        Frames(4);
        EXPECT_EQ(store.GetInt("rateUs"), 1);
    } else {
        // With the key already there no wait is expected, so the banner has to be requested within
        // these frames.
        Frames(2);
    }
    EXPECT_EQ(ads.ratingPrompts, c.prompts);
    EXPECT_EQ(ads.bannerRequests, c.banners);
    EXPECT_EQ(ads.bannerShown, c.banners > 0);
    // Never again in this scene.
    Frames(300);
    // The 300 frames are 6 s, longer than the 4 s wait of the later levels, so a step that
    // repeated there would show up in the counts.
    EXPECT_EQ(ads.ratingPrompts, c.prompts);
    EXPECT_EQ(ads.bannerRequests, c.banners);
}

// An existing key skips the wait and the prompt but not the banner. Ads switched off suppress the
// prompt and the banner, yet the key is still written after the wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatingStep,
    ::testing::Values(RatingCase{"FirstLevelWaits90s", 0, true, false, 90, 1, 1},
                      RatingCase{"OtherLevelsWait4s", 3, true, false, 4, 1, 1},
                      RatingCase{"AdsOffWritesTheKeyAndAsksNothing", 0, false, false, 90, 0, 0},
                      RatingCase{"AdsOffOnALaterLevel", 1, false, false, 4, 0, 0},
                      RatingCase{"UsedUpGivesTheBannerAtOnce", 0, true, true, -1, 0, 1},
                      RatingCase{"UsedUpWithAdsOff", 2, false, true, -1, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdManagerTest, TheRatingWaitStandsStillDuringAVideo) {
    // A level other than the first gives the short 4 s wait. The manager made in SetUp started
    // under other data, so it is removed and a new one takes its place.
    Data().level = 2;
    store.DeleteKey("rateUs");
    scene->Destroy(&manager->Object());
    Frame();
    AddAdManager();
    Frame();
    ads.videoSeconds = 20;
    manager->ShowRewarded(depot);
    // On real time the 4 s wait would be long over by now, so a missing key shows that it stands
    // still.
    Frames(500);  // 10 s of real time, paused
    EXPECT_FALSE(store.HasKey("rateUs"));
    // The first 500 frames finish the 20 s video; the other 100 are the 2 s of game time that
    // follow.
    Frames(600);
    ASSERT_FALSE(manager->adShowingRightNow);
    // About 2 s of game time have passed since the video ended.
    EXPECT_FALSE(store.HasKey("rateUs"));
    // Five more seconds bring the game time since the video to about 7 s, past the 4 s wait.
    Frames(250);
    EXPECT_TRUE(store.HasKey("rateUs"));
}

// ---- connectivity ----

TEST_F(AdManagerTest, TheCheckRecordsReachabilityAndRepeatsEvery5sOnceStarted) {
    // The argument is the delay before the first check: after 45 frames, 0.9 s, the old state
    // still stands, and after 55 frames, 1.1 s, the lost connection is recorded.
    host.reachable = false;
    manager->StartRoutine(manager->CheckInternetConnectionCoroutine(1));
    Frames(45);
    EXPECT_TRUE(progress->internet.hasInternetConnection);
    Frames(10);
    EXPECT_FALSE(progress->internet.hasInternetConnection);
    // The next check is due 5 s after the first, at about 6 s. At 295 frames, 5.9 s, the old
    // result still holds; at 305 frames, 6.1 s, the restored connection is seen.
    host.reachable = true;
    Frames(240);
    EXPECT_FALSE(progress->internet.hasInternetConnection);
    Frames(10);
    EXPECT_TRUE(progress->internet.hasInternetConnection);
}

TEST_F(AdManagerTest, TheNoConnectionWindowRemovesItselfSoTheCheckFindsNone) {
    SceneObject* window = scene->CreateObject("no_connection");
    SceneObject* panel = scene->CreateObject("panel", window);
    panel->SetActive(false);
    ui->airPlaneWindow = window->AddComponent<AirPlaneWindow>();
    // Shown and closed through its panel while it lives.
    ui->airPlaneWindow->Show();
    EXPECT_TRUE(panel->ActiveSelf());
    ui->airPlaneWindow->Close();
    EXPECT_FALSE(panel->ActiveSelf());
    Frames(2);
    // The reference turns empty once the window's object is gone.
    EXPECT_FALSE(ui->airPlaneWindow);
    host.reachable = false;
    // With no window left to show, the check must still record the lost connection.
    manager->CheckInternetConnection();
    EXPECT_FALSE(progress->internet.hasInternetConnection);
}

// ---- the privacy button ----

struct PrivacyCase {
    const char* name;
    bool applies;
    // Whether a frame passes, and with it the platform's consent answer, before the button is
    // pressed.
    bool answerFirst;
    int consentScreens;
    size_t pagesOpened;
};

class PrivacyPress : public AdsScene, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PrivacyPress, OpensConsentSettingsWhereTheyApplyAndThePageOtherwise) {
    const PrivacyCase& c = GetParam();
    ads.consentApplies = c.applies;
    SceneObject* o = scene->CreateObject("privacy");
    auto* button = o->AddComponent<UiButton>();
    o->AddComponent<PrivacyPolicyButton>();
    int raised = 0;
    PrivacyPolicyButton::buttonClicked.push_back([&raised] { ++raised; });
    // Started in this frame; the platform answers at the next frame's start.
    scene->Frame(STEP);
    // Without this frame the press comes while the answer is still open, and the button is
    // expected to open the page as if consent did not apply.
    if (c.answerFirst) Frame();
    button->Click();
    // The listener list is static and the callback holds a reference to a local variable, so it is
    // emptied before the first check that could leave the test early.
    PrivacyPolicyButton::buttonClicked.clear();
    EXPECT_EQ(ads.consentScreens, c.consentScreens);
    // Has to stop the test on a mismatch, because the first entry is read next.
    ASSERT_EQ(host.openedUrls.size(), c.pagesOpened);
    if (c.pagesOpened) {
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(host.openedUrls[0].rfind("https://", 0), 0u);
    }
    // The click event is raised exactly once, whichever way the press was answered.
    EXPECT_EQ(raised, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivacyPress,
                         ::testing::Values(PrivacyCase{"ConsentApplies", true, true, 1, 0},
                                           PrivacyCase{"ConsentDoesNotApply", false, true, 0, 1},
                                           PrivacyCase{"PressBeforeTheAnswer", true, false, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdManagerTest, DeactivateIfAndroidHidesItsObjectAtStart) {
    SceneObject* o = scene->CreateObject("ios_only");
    o->AddComponent<DeactivateIfAndroid>();
    // Adding the component changes nothing yet; the object is hidden in the first frame, when the
    // component starts.
    EXPECT_TRUE(o->ActiveSelf());
    Frame();
    EXPECT_FALSE(o->ActiveSelf());
}

}  // namespace
}  // namespace outpost::testing
