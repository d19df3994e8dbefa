#pragma once

// A power spark: runs along its emitter's path at 10 units per second (5 while the emitter
// runs slowly) and hides at the path's end until the emitter sends it again. Sparks are never
// created or destroyed while playing; the emitter reuses its children in turn.

#include <cstddef>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Spline;
class SparkCreator;

class Spark : public Component {
public:
    static constexpr float RUN_SPEED = 10;

    // Set by the emitter at its start.
    Ref<Spline> path;
    float dist = 0;
    Ref<SparkCreator> sparkCreator;
    // Distance travelled along the path.
    float animFloat = 0;

    void Tick() override;

private:
    // Where along the path the last pose was found, so the next search starts there; a
    // spark sent again from the start only costs the path one full search.
    size_t span_ = 0;
};

}  // namespace outpost
