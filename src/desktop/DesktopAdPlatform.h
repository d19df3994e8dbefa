#pragma once

// The ad platform of the window. A desktop game has no ad network, so this one plays its own
// rewarded "video": a clip drawn in code over the whole window, with a countdown and a close
// button. Watched to its end it reports completed; closed before, not completed. It also keeps
// the banner strip's state and the two small dialogs the platform owns (the rating prompt and
// the consent settings). Drawing is AdOverlay's; this class is the state and its timing, so it
// runs and is tested without a window.
//
// Reports go out from Pump, on the main loop, whatever the input that caused them (the close
// button is pressed while the window draws).

#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace outpost {

class DesktopAdPlatform final : public AdPlatform {
public:
    struct Options {
        // A video can be shown.
        bool fill = true;
        // Length of the clip, in seconds of real time.
        double videoSeconds = 30;
        // Consent rules apply to this player (the privacy control then opens the settings).
        bool consentApplies = false;
        std::string cohortLabel = "CONTROL";
    };

    explicit DesktopAdPlatform(Options options) : options_(std::move(options)) {}

    bool IsRewardedVideoAvailable() override { return options_.fill && !Playing(); }
    void ShowRewardedVideo(std::function<void(bool)> onComplete) override;
    void TryShowRatingPrompt() override { ratingOpen_ = true; }
    void ShowBanner() override { bannerShown_ = true; }
    void HideBanner() override { bannerShown_ = false; }
    void RequestConsentApplicability(std::function<void(bool)> onAnswer) override;
    void ShowConsentSettings() override { consentOpen_ = true; }
    std::string PlayerCohortLabel() override { return options_.cohortLabel; }
    void Pump(double unscaledTime) override;

    // For the overlay.
    bool Playing() const { return static_cast<bool>(video_); }
    // Seconds the clip has played, and the seconds left (never below 0).
    double Elapsed() const { return Playing() ? now_ - videoStart_ : 0; }
    double Remaining() const;
    double VideoSeconds() const { return options_.videoSeconds; }
    // The viewer closes the clip: reported at the next Pump, as completed only if it had
    // played to its end.
    void Close();
    bool BannerShown() const { return bannerShown_; }
    bool RatingOpen() const { return ratingOpen_; }
    void CloseRating() { ratingOpen_ = false; }
    bool ConsentOpen() const { return consentOpen_; }
    void CloseConsent() { consentOpen_ = false; }
    // The consent choices the settings dialog edits.
    bool personalisedAds = false;
    bool shareAnalytics = true;

private:
    Options options_;
    std::function<void(bool)> video_;
    double videoStart_ = 0;
    bool closeRequested_ = false;
    std::vector<std::function<void(bool)>> refused_;
    std::vector<std::function<void(bool)>> consentQuestions_;
    double now_ = 0;
    bool bannerShown_ = false;
    bool ratingOpen_ = false;
    bool consentOpen_ = false;
};

}  // namespace outpost
