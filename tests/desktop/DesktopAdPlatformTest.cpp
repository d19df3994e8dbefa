/*
 * Drives the desktop ad platform with a hand-fed clock and checks when its callbacks answer. Pump
 * takes the current time, not a step, and a clip starts at the time last pumped. Requests, and
 * closing a clip, only record what happened; the answer arrives in a later Pump.
 */
#include "desktop/DesktopAdPlatform.h"

#include <gtest/gtest.h>

#include <optional>

namespace outpost {
namespace {

class DesktopAds : public ::testing::Test {
protected:
    // Options() is static because it runs before any member of the fixture is constructed.
    DesktopAds() : ads(Options()) {}
    static DesktopAdPlatform::Options Options() {
        DesktopAdPlatform::Options o;
        o.videoSeconds = 15;
        return o;
    }
    void Show() {
        ads.ShowRewardedVideo([this](bool completed) {
            ++answers;
            answer = completed;
        });
    }

    DesktopAdPlatform ads;
    int answers = 0;
    // Empty until the callback runs, which tells no answer yet from an answer of false.
    std::optional<bool> answer;
};

TEST_F(DesktopAds, AClipPlayedToItsEndIsReportedCompletedOnceFromThePump) {
    ads.Pump(2);
    Show();
    EXPECT_TRUE(ads.Playing());
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.Pump(10);
    // Started at 2 and 15 seconds long, the clip ends at 17, so 7 remain at 10.
    EXPECT_DOUBLE_EQ(ads.Remaining(), 7);
    EXPECT_EQ(answers, 0);
    ads.Pump(17);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, true);
    EXPECT_FALSE(ads.Playing());
    // A pump long after the end must not repeat the answer.
    ads.Pump(40);
    EXPECT_EQ(answers, 1);
}

TEST_F(DesktopAds, ClosingBeforeTheEndReportsNotCompletedAtTheNextPump) {
    ads.Pump(0);
    Show();
    ads.Pump(5);
    ads.Close();
    EXPECT_EQ(answers, 0);  // never from inside the drawing
    ads.Pump(5.02);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, false);
}

TEST_F(DesktopAds, ARequestThatCannotPlayIsStillAnsweredOnce) {
    DesktopAdPlatform::Options o;
    o.fill = false;
    DesktopAdPlatform empty(o);
    EXPECT_FALSE(empty.IsRewardedVideoAvailable());
    std::optional<bool> got;
    empty.ShowRewardedVideo([&](bool c) { got = c; });
    EXPECT_FALSE(got);
    empty.Pump(1);
    // An empty optional is not equal to false, so this also proves the callback ran.
    EXPECT_EQ(got, false);
    EXPECT_FALSE(empty.Playing());
}

TEST_F(DesktopAds, BannerDialogsAndConsentKeepTheirState) {
    ads.ShowBanner();
    EXPECT_TRUE(ads.BannerShown());
    ads.HideBanner();
    EXPECT_FALSE(ads.BannerShown());
    ads.TryShowRatingPrompt();
    ads.ShowConsentSettings();
    EXPECT_TRUE(ads.RatingOpen() && ads.ConsentOpen());
    ads.CloseRating();
    ads.CloseConsent();
    EXPECT_FALSE(ads.RatingOpen() || ads.ConsentOpen());
    std::optional<bool> applies;
    ads.RequestConsentApplicability([&](bool a) { applies = a; });
    EXPECT_FALSE(applies);
    ads.Pump(1);
    EXPECT_EQ(applies, false);
}

}  // namespace
}  // namespace outpost
