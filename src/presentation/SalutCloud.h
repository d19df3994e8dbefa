#pragma once

// One smoke puff of a firework: it drifts out from the burst in the plane of its launcher,
// shrinks away from a quarter of its clock on and removes itself after 1.25 s of game time.

#include <cstdint>

#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class SalutCloud : public Component {
public:
    // The puff's clock runs at this share of game time.
    static constexpr float CLOCK_RATE = 0.8f;

    // Set by the launcher.
    float main_scale = 1;
    // Drawn at start.
    float scale = 0;
    float maxX = 0, maxY = 0;
    // Seed of the puff's own random values; the launcher gives each puff its own.
    uint64_t randomSeed = 1;

    void Start() override;
    Routine Anim();
};

}  // namespace outpost
