#pragma once

// Steering without a touch: the arrow keys, WASD or a game controller's left stick give a
// direction, and this turns it into the very touch a drag on the screen would be. The touch
// goes down at the middle of the screen and is held at the point the stick points to, a full
// stick reaching as far as a full-deflection drag does; letting go of the stick releases it.
// So the game sees one input, whatever steers it.

#include "platform/Math.h"

namespace outpost {

class SdlInput;

class StickSteer {
public:
    // Stick values smaller than this are a resting stick's noise, not a direction.
    static constexpr float DEAD_ZONE = 0.18f;

    // The direction of the held keys (y up the screen), of length 1 or 0.
    static Vector2 KeyDirection(bool up, bool down, bool left, bool right);
    // A controller stick's axes (-32768..32767, y down as SDL counts) as a direction of
    // length up to 1, rescaled past the dead zone so a small push still creeps.
    static Vector2 PadDirection(int axisX, int axisY);

    // Feeds this frame's direction. `fullDrag` is the drag, in pixels, that gives full
    // deflection. Returns whether the stick holds the touch now.
    bool Update(SdlInput& input, Vector2 direction, float fullDrag);
    // Lets go of the touch if the stick holds it (the window lost focus, a pointer took over).
    void Release(SdlInput& input);
    bool Holding() const { return holding_; }

private:
    bool holding_ = false;
    Vector2 centre_;
};

}  // namespace outpost
