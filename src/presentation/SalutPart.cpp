/*
 * Gives a spark its own colour, size, tilt, reach and pace, then moves it along a curve in world
 * space. Start makes all the random draws; Anim advances the clock and asks Offset and ScaleAt for
 * the pose, so the path itself depends only on the clock and the drawn values.
 */
#include "presentation/SalutPart.h"

#include <algorithm>
#include <memory>

#include "platform/MeshRenderer.h"
#include "presentation/Epicmoment.h"

namespace outpost {

float SalutPart::HalfSmoothTo(float x, float y, float t) {
    return Epicmoment::HalfSmoothTo(x, y, t);
}

float SalutPart::HalfSmoothFrom(float x, float y, float t) {
    return Epicmoment::HalfSmoothFrom(x, y, t);
}

void SalutPart::Start() {
    if (auto* mesh = Object().GetComponent<MeshRenderer>(); mesh && mesh->SharedMaterial()) {
        // Its own copy: the template's material is shared by every spark.
        auto own = std::make_shared<Material>(*mesh->SharedMaterial());
        own->color = color;
        mesh->SetSharedMaterial(own);
    }
    Random random(randomSeed);
    scale = main_scale * random.Range(0.075f, 0.125f);
    Object().SetLocalScale(Vector3::One() * scale);
    // Separate declarations fix the order of the draws, so a seed always gives the same tilt.
    const float ex = random.Range(0, 360), ey = random.Range(0, 360), ez = random.Range(0, 360);
    Object().SetLocalEulerAngles({ex, ey, ez});
    maxX = main_scale * random.Range(-1, 1);
    maxZ = main_scale * random.Range(-1, 1);
    maxY = main_scale * random.Range(1, 1.8f);
    speed = random.Range(0.6f, 1);
    StartRoutine(Anim());
}

// The rise to maxY takes the first quarter of the clock and the fall to -2 the remaining 1.75.
// Both halves are at rest where they meet, so the top has no jerk. With maxY = 1, t = 1.125 is
// halfway through the fall and gives 1 - 3 * 0.3125 = 0.0625.
Vector3 SalutPart::Offset(float t, Vector2& xz) const {
    if (t < 0.75f) xz = {HalfSmoothTo(0, maxX, t / 0.75f), HalfSmoothTo(0, maxZ, t / 0.75f)};
    const float y =
        t < 0.25f ? HalfSmoothTo(0, maxY, 4 * t) : HalfSmoothFrom(maxY, -2, (t - 0.25f) / 1.75f);
    return {xz.x, y, xz.y};
}

// Full size up to t = 0.5, half at 1.25, nothing at 2; the max covers a last frame that
// overshoots.
float SalutPart::ScaleAt(float t) const {
    return t > 0.5f ? std::max(0.0f, scale * (1 - (t - 0.5f) / 1.5f)) : scale;
}

Routine SalutPart::Anim() {
    float t = 0;
    // Lives outside the loop because Offset stops writing it from t = 0.75 and reuses the last
    // values.
    Vector2 xz;
    for (;;) {
        t += GetScene().GetTime().deltaTime * speed;
        const Vector3 offset = Offset(t, xz);
        if (t > 0.5f) Object().SetLocalScale(Vector3::One() * ScaleAt(t));
        Object().SetPosition(startPos + offset);
        if (t >= 2) {
            GetScene().Destroy(&Object());
            co_return;
        }
        co_await Wait::NextFrame();
    }
}

}  // namespace outpost
