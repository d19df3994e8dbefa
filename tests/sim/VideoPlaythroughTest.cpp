// The depot on the real level with the autopilot watching every video it is offered: what the
// cohorts that change the depot make of two planets.

#include <gtest/gtest.h>

#include "sim/PlayFixture.h"

namespace outpost::testing {
namespace {

struct DepotFigures {
    long long videos = 0;
    long long granted = 0;
    long long collected = 0;
};

DepotFigures PlayTwoPlanets(const char* cohortLabel) {
    PlayOptions options;
    options.cohortLabel = cohortLabel;
    options.ads = AdOptions{};
    Play play(options);
    play.Start();
    play.WithAutopilot();
    play.pilot->watchVideos = true;
    DepotFigures figures;
    for (int planet = 0; planet < 2; ++planet) {
        EXPECT_TRUE(play.FinishPlanet(planet, 3600))
            << cohortLabel << ": " << play.pilot->Activity();
    }
    figures.videos = play.pilot->VideosWatched();
    figures.granted = play.pilot->DepotItemsGranted();
    figures.collected = play.pilot->DepotItemsCollected();
    return figures;
}

TEST(VideoPlaythrough, MoreRewardsAndShorterCooldownsShowOverTwoPlanets) {
    const DepotFigures control = PlayTwoPlanets("CONTROL");
    const DepotFigures moreRewards = PlayTwoPlanets("AB4_more_rewards_from_RV");
    const DepotFigures oneMinute = PlayTwoPlanets("AB5_RV_1_min_FS_60_sec");

    // The depot opens on the second planet; the autopilot watches and collects.
    ASSERT_GE(control.videos, 1);
    ASSERT_GE(moreRewards.videos, 1);
    EXPECT_GT(control.collected, 0);
    // How many videos fit in a planet depends on how long it takes, so the rewards compare
    // per video.
    EXPECT_GT(static_cast<double>(moreRewards.granted) / static_cast<double>(moreRewards.videos),
              static_cast<double>(control.granted) / static_cast<double>(control.videos));
    EXPECT_GT(oneMinute.videos, control.videos);
}

TEST(VideoPlaythrough, AHeadlessVideoTakesItsLengthOnTheSessionsClockHoweverFastItRuns) {
    PlayOptions options;
    AdOptions ads;
    ads.videoSeconds = 30;
    options.ads = ads;
    Play play(options);
    play.Start();
    Host& host = *play.game->Svc().host;
    const LocalDateTime before = host.Now();
    bool answered = false, completed = false;
    play.game->Ads().ShowRewardedVideo([&](bool c) {
        answered = true;
        completed = c;
        // Read while the report is delivered, as the ad manager does.
        EXPECT_NEAR(SecondsBetween(before, host.Now()), 30, 1.0 / 60 + 1e-6);
    });
    play.Seconds(29.9);
    EXPECT_FALSE(answered);
    play.Seconds(0.2);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace outpost::testing
