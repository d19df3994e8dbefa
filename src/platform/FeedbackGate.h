#pragma once

// Switches in front of the sound output and the haptics: every request passes through only
// while the player's switch says so. The session installs them around the real services,
// so a sound or a pulse from any caller, present or future, obeys the settings panel even if
// the caller forgets to ask first.

#include <functional>
#include <utility>

#include "platform/Services.h"

namespace outpost {

class GatedAudio final : public AudioPlayer {
public:
    GatedAudio(AudioPlayer& output, std::function<bool()> allowed)
        : output_(output), allowed_(std::move(allowed)) {}
    void Play(Clip clip, float pitch) override {
        if (allowed_ && allowed_()) output_.Play(clip, pitch);
    }

private:
    AudioPlayer& output_;
    std::function<bool()> allowed_;
};

class GatedHaptics final : public Haptics {
public:
    GatedHaptics(Haptics& motor, std::function<bool()> allowed)
        : motor_(motor), allowed_(std::move(allowed)) {}
    void LightPulse() override {
        if (allowed_ && allowed_()) motor_.LightPulse();
    }

private:
    Haptics& motor_;
    std::function<bool()> allowed_;
};

}  // namespace outpost
