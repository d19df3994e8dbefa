#include "desktop/SdlHaptics.h"

namespace outpost {

void SdlHaptics::LightPulse() {
    ++pulses_;
    // A controller without motors refuses; the pulse is simply not felt.
    if (controller_) SDL_GameControllerRumble(controller_, LOW_MOTOR, HIGH_MOTOR, PULSE_MS);
}

}  // namespace outpost
