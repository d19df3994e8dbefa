/*
 * Pauses the game around a rewarded video and settles the result, and also runs the rating step,
 * the banner request and the connectivity check. ShowRewarded stops scene time, notes the depot
 * and the host's clock, and gives the platform a callback. That callback restarts time, answers
 * the depot through rv_answer and, for a completed video, turns the elapsed seconds into items for
 * the factories.
 */
#include "ads/AdManager.h"

#include <cmath>
#include <limits>

#include "ads/AirPlaneWindow.h"
#include "ads/RV_Resources.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "platform/KeyValueStore.h"
#include "platform/Navigation.h"
#include "platform/Services.h"
#include "presentation/UIManager.h"

namespace outpost {

namespace {

bool AdsOn() {
    // Missing settings count as ads switched off.
    GameSettings* gs = GameSettings::instance.Get();
    return gs && gs->data.ads;
}

}  // namespace

void AdManager::Wake() {
    // The first manager to wake keeps the role; a later one does not replace it.
    if (!instance) instance = this;
}

void AdManager::Start() {
    adShowingRightNow = false;
    if (CohortManager* cohorts = CohortManager::instance.Get()) cohorts->Init();
    KeyValueStore* store = Svc().store;
    rateUsShowed = store && store->HasKey(RATE_US_KEY);
    StartRoutine(InterstitialTimer());
}

Routine AdManager::InterstitialTimer() {
    KeyValueStore* store = Svc().store;
    bool rate = !rateUsShowed;
    if (rate) {
        DataManager* dm = DataManager::instance.Get();
        if (dm && dm->data.level == 0) {
            co_await Wait::Seconds(RATE_US_FIRST_LEVEL_SECONDS);
        } else if (store && store->HasKey(RATE_US_KEY)) {
            rate = false;
        } else {
            co_await Wait::Seconds(RATE_US_OTHER_LEVEL_SECONDS);
        }
    }
    if (rate) {
        if (AdsOn() && Svc().ads) Svc().ads->TryShowRatingPrompt();
        // Stored even when ads are off and no prompt was tried, so the next start skips the step
        // either way.
        if (store) store->SetInt(RATE_US_KEY, 1);
    }
    if (AdsOn() && Svc().ads) Svc().ads->ShowBanner();
}

void AdManager::StopAvatar() {
    PlayerController* player = PlayerController::instance.Get();
    if (!player) return;
    if (NavAgent* agent = player->agent.Get()) agent->SetVelocity({0, 0, 0});
}

void AdManager::ShowRewarded(RV_Resources* depot) {
    if (!depot) return;
    // The flag, the depot and the start time must all be set before the platform is asked, since
    // the answer may come within this very call.
    adShowingRightNow = true;
    rV_Resources = depot;
    GetScene().GetTime().timeScale = 0;
    StopAvatar();
    // Scene time stands still during the video, so its length is taken from the host's clock.
    afkTime = Svc().host ? Svc().host->Now() : LocalDateTime{};
    AdPlatform* platform = Svc().ads;
    if (!platform) {
        // Without a platform there is nothing to watch: answered at once, as a failed play.
        RewardedVideoCompleteCallback_rV_Resources(false);
        return;
    }
    // The callback may come after this manager is gone with its scene; it then does nothing.
    Ref<AdManager> self = this;
    platform->ShowRewardedVideo([self](bool completed) {
        if (AdManager* m = self.Get(); m && !m->IsDestroyed())
            m->RewardedVideoCompleteCallback_rV_Resources(completed);
    });
}

int AdManager::CreditItems(int seconds) {
    // Rounds to the nearest item: 30 seconds give 18, and 31 give 18.6, so 19.
    return static_cast<int>(std::lround(static_cast<float>(seconds) * CREDIT_PER_SECOND));
}

void AdManager::RewardedVideoCompleteCallback_rV_Resources(bool completed) {
    GetScene().GetTime().timeScale = 1;
    adShowingRightNow = false;
    StopAvatar();

    double elapsed = Svc().host ? SecondsBetween(afkTime, Svc().host->Now()) : 0;
    constexpr double MAX = std::numeric_limits<int>::max();
    // NaN has to go first, because it fails both comparisons in clamp and would pass through. The
    // clamp then keeps the cast to int in range.
    if (std::isnan(elapsed)) elapsed = 0;
    elapsed = std::clamp(elapsed, -MAX, MAX);
    const int s = static_cast<int>(std::trunc(elapsed));

    RV_Resources* depot = rV_Resources.Get();
    if (completed) {
        // A nonzero answer ends the depot's wait: 1 for a completed video, 2 for a failed one. The
        // factories are credited even if the depot is gone.
        if (depot) depot->rv_answer = 1;
        const int n = CreditItems(s);
        if (GameManager* gm = GameManager::instance.Get()) {
            // Copied: a factory's production may touch the level controller's lists.
            const std::vector<Ref<Factory>> factories = gm->Factories;
            for (const Ref<Factory>& f : factories) {
                if (Factory* factory = f.Get()) factory->AddResources(n);
            }
        }
    } else if (depot) {
        depot->rv_answer = 2;
    }
}

void AdManager::CheckInternetConnection() {
    DataManager* dm = DataManager::instance.Get();
    const bool connected = Svc().host && Svc().host->IsNetworkReachable();
    if (dm) dm->internet.hasInternetConnection = connected;
    CheckShouldDisableGame();
}

void AdManager::CheckShouldDisableGame() {
    DataManager* dm = DataManager::instance.Get();
    // Without a data manager the game counts as connected, so the window is closed rather than
    // shown.
    const bool connected = !dm || dm->internet.hasInternetConnection;
    UIManager* ui = UIManager::instance.Get();
    AirPlaneWindow* window = ui ? ui->airPlaneWindow.Get() : nullptr;
    if (!window) return;
    if (connected)
        window->Close();
    else
        window->Show();
}

Routine AdManager::CheckInternetConnectionCoroutine(float _time) {
    co_await Wait::Seconds(_time);
    CheckInternetConnection();
    // Each check starts a new routine for the next one, so one call keeps repeating; a second call
    // would add a second chain.
    StartRoutine(CheckInternetConnectionCoroutine(INTERNET_CHECK_SECONDS));
}

}  // namespace outpost
