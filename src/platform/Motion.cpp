/*
 * Coroutine that hands a callback its progress, one step per frame.
 */
#include "platform/Motion.h"

#include "platform/Interpolation.h"
#include "platform/Scene.h"

namespace outpost {

Routine MotionOver(Scene& scene, float duration, std::function<void(float)> apply) {
    float t = 0;
    // A duration of 0 skips the loop, so nothing divides by zero.
    while (t < duration) {
        t += scene.GetTime().deltaTime;
        apply(Clamp01(t / duration));
        co_await Wait::NextFrame();
    }
    apply(1.0f);
}

}  // namespace outpost
