/*
 * Draws a puff's shade, size, tilt and drift from its own seed, then plays them out in a routine
 * whose clock runs from 0 to 1 and ends by destroying the object.
 */
#include "presentation/SalutCloud.h"

#include <algorithm>

#include "platform/Interpolation.h"
#include "platform/Random.h"
#include "platform/SpriteRenderer.h"
#include "presentation/Epicmoment.h"

namespace outpost {

void SalutCloud::Start() {
    // The order of the draws is part of the look: moving or adding one changes what the same seed
    // gives.
    Random random(randomSeed);
    const float grey = random.Range(0, 1);
    if (auto* sprite = Object().GetComponent<SpriteRenderer>())
        sprite->color = Lerp(Color::White(), Color{0.75f, 0.75f, 0.75f, 1}, grey);
    scale = main_scale * random.Range(0.4f, 0.5f);
    Object().SetLocalScale(Vector3::One() * scale);
    Object().SetLocalEulerAngles({0, 0, random.Range(0, 360)});
    maxX = main_scale * random.Range(-1, 1);
    maxY = main_scale * random.Range(-1, 1);
    StartRoutine(Anim());
}

Routine SalutCloud::Anim() {
    float t = 0;
    for (;;) {
        t += GetScene().GetTime().deltaTime * CLOCK_RATE;
        // The drift ends at 0.75 on the clock, and the position is left alone after that.
        if (t < 0.75f)
            Object().SetLocalPosition({Epicmoment::HalfSmoothTo(0, maxX, t / 0.75f),
                                       Epicmoment::HalfSmoothTo(0, maxY, t / 0.75f), 0});
        // Shrinks evenly from 0.25 to 1, so at t = 0.625 half the size is left; the max stops a
        // late frame from turning the scale negative.
        if (t > 0.25f)
            Object().SetLocalScale(Vector3::One() *
                                   std::max(0.0f, scale * (1 - (t - 0.25f) / 0.75f)));
        if (t >= 1) {
            GetScene().Destroy(&Object());
            co_return;
        }
        co_await Wait::NextFrame();
    }
}

}  // namespace outpost
