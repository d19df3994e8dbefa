#pragma once

// The one bridge between the game and the advertising and publishing platform. It plays the
// depot's rewarded videos with the whole game paused (time scale 0, the avatar held still) and
// credits every factory with production for the wall-clock time the video took; it runs the
// once-per-install rating step and the banner request, both only while the tuning setting
// `ads` is on; and it owns the connectivity check behind the no-connection window.
//
// `adShowingRightNow` is the gate every item hand-over and the avatar's steering respect.

#include "platform/Handle.h"
#include "platform/Host.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class RV_Resources;

class AdManager : public Component {
public:
    // Share of the video's seconds each factory is credited with, in items.
    static constexpr float CREDIT_PER_SECOND = 0.6f;
    // The rating step comes this long into the first level, and this long into any other.
    static constexpr float RATE_US_FIRST_LEVEL_SECONDS = 90;
    static constexpr float RATE_US_OTHER_LEVEL_SECONDS = 4;
    static constexpr const char* RATE_US_KEY = "rateUs";
    // The periodic connectivity check repeats at this interval once started.
    static constexpr float INTERNET_CHECK_SECONDS = 5;

    static inline Ref<AdManager> instance;
    // The rating step already ran before this scene started.
    bool rateUsShowed = false;
    // A rewarded video plays.
    bool adShowingRightNow = false;
    // The depot that asked for the video playing now.
    Ref<RV_Resources> rV_Resources;
    // When the current video was requested.
    LocalDateTime afkTime;

    void Wake() override;
    void Start() override;

    // Plays a rewarded video for `rV_Resources`; the answer goes to its `rv_answer`.
    void ShowRewarded(RV_Resources* rV_Resources);
    // The platform's completion report for that video.
    void RewardedVideoCompleteCallback_rV_Resources(bool completed);

    void CheckInternetConnection();
    void CheckShouldDisableGame();
    Routine CheckInternetConnectionCoroutine(float _time);

    // Items each factory gets for a video of `seconds` whole seconds.
    static int CreditItems(int seconds);

private:
    Routine InterstitialTimer();
    void StopAvatar();
};

}  // namespace outpost
