/*
 * Turns a steering vector into one held touch: Update presses at the screen centre on the first
 * nonzero direction, moves that touch each frame after, and releases it once the direction is near
 * zero.
 */
#include "desktop/StickSteer.h"

#include <algorithm>
#include <cmath>

#include "desktop/SdlInput.h"

namespace outpost {

Vector2 StickSteer::KeyDirection(bool up, bool down, bool left, bool right) {
    Vector2 d{static_cast<float>(right) - static_cast<float>(left),
              static_cast<float>(up) - static_cast<float>(down)};
    float length = d.Length();
    return length > 0 ? d / length : Vector2{};
}

Vector2 StickSteer::PadDirection(int axisX, int axisY) {
    Vector2 d{static_cast<float>(axisX) / 32767.0f, -static_cast<float>(axisY) / 32767.0f};
    float length = d.Length();
    if (length < DEAD_ZONE) return {};
    // An axis of 19660 gives length 0.6, so (0.6 - 0.18) / 0.82 = 0.51. A diagonal push can exceed
    // length 1, hence the cap.
    float scaled = std::min((length - DEAD_ZONE) / (1 - DEAD_ZONE), 1.0f);
    return d * (scaled / length);
}

bool StickSteer::Update(SdlInput& input, Vector2 direction, float fullDrag) {
    if (direction.Length() <= 1e-4f) {
        Release(input);
        return false;
    }
    if (!holding_) {
        holding_ = true;
        centre_ = {input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.5f};
        // centre_ stays fixed until release.
        input.Press(centre_);
    }
    input.Move(centre_ + direction.ClampLength(1) * fullDrag);
    return true;
}

void StickSteer::Release(SdlInput& input) {
    if (!holding_) return;
    holding_ = false;
    input.Release(centre_);
}

}  // namespace outpost
