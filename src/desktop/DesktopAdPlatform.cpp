/*
 * Holds requests until Pump answers them, so no callback runs inside the call that asked for it; a
 * clip's length is measured between the times Pump is given.
 */
#include "desktop/DesktopAdPlatform.h"

#include <algorithm>

namespace outpost {

void DesktopAdPlatform::ShowRewardedVideo(std::function<void(bool)> onComplete) {
    if (!onComplete) return;
    if (!options_.fill || Playing()) {
        // Still answered exactly once, as not completed, from the main loop.
        refused_.push_back(std::move(onComplete));
        return;
    }
    video_ = std::move(onComplete);
    videoStart_ = now_;
    closeRequested_ = false;
}

void DesktopAdPlatform::RequestConsentApplicability(std::function<void(bool)> onAnswer) {
    if (onAnswer) consentQuestions_.push_back(std::move(onAnswer));
}

double DesktopAdPlatform::Remaining() const {
    return Playing() ? std::max(0.0, options_.videoSeconds - Elapsed()) : 0;
}

void DesktopAdPlatform::Close() {
    if (Playing()) closeRequested_ = true;
}

void DesktopAdPlatform::Pump(double unscaledTime) {
    now_ = unscaledTime;
    // Each queue is emptied before its callbacks run: a callback may well ask again.
    auto questions = std::move(consentQuestions_);
    consentQuestions_.clear();
    for (auto& answer : questions)
        answer(options_.consentApplies);
    auto refused = std::move(refused_);
    refused_.clear();
    for (auto& done : refused)
        done(false);

    if (!Playing()) return;
    const bool ended = Elapsed() >= options_.videoSeconds;
    if (!ended && !closeRequested_) return;
    // The callback is moved out and video_ emptied before the call, because Playing() reads video_
    // and the callback may start the next clip. Reaching the full length wins over a close
    // request: with 30 seconds set, closing at 12 reports false, at 30 true.
    auto done = std::move(video_);
    video_ = nullptr;
    closeRequested_ = false;
    done(ended);
}

}  // namespace outpost
