#pragma once

// One spark of a firework: it shoots up and out from the burst, then falls to 2 units below
// it while shrinking away, and removes itself after 2 units of its own clock (2 to 3 1/3
// seconds, as its clock runs at 0.6 to 1 times game time). Colours its own copy of its
// material, so the sparks of one burst differ.

#include <cstdint>

#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class SalutPart : public Component {
public:
    // Set by the launcher.
    float main_scale = 1;
    Color color = Color::White();
    Vector3 startPos;
    // Drawn at start.
    float scale = 0;
    float maxX = 0, maxZ = 0, maxY = 0;
    float speed = 1;
    // Seed of the spark's own random values; the launcher gives each spark its own.
    uint64_t randomSeed = 1;

    void Start() override;
    Routine Anim();

    static float HalfSmoothTo(float x, float y, float t);
    static float HalfSmoothFrom(float x, float y, float t);

    // Where the spark stands, relative to the burst, and its size at clock t (x and z stop
    // moving at t = 0.75; `xz` carries their last values in and out).
    Vector3 Offset(float t, Vector2& xz) const;
    float ScaleAt(float t) const;
};

}  // namespace outpost
