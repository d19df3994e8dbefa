#pragma once

// The haptic pulse on the desktop: a short rumble of the game controller in use, when one is
// connected and can rumble; nothing otherwise. Pulses are counted either way.

#include <SDL.h>

#include "platform/Services.h"

namespace outpost {

class SdlHaptics final : public Haptics {
public:
    // A light tap: low and high motors at these strengths (0..65535) for this long.
    static constexpr Uint16 LOW_MOTOR = 0x3000;
    static constexpr Uint16 HIGH_MOTOR = 0x5000;
    static constexpr Uint32 PULSE_MS = 35;

    void LightPulse() override;
    // The controller to rumble, or null. Not owned; the window closes it after clearing it here.
    void SetController(SDL_GameController* controller) { controller_ = controller; }
    int Pulses() const { return pulses_; }

private:
    SDL_GameController* controller_ = nullptr;
    int pulses_ = 0;
};

}  // namespace outpost
