#pragma once

// A firework launcher. Once in its life, when its object is first active, it waits `delay`
// seconds, turns to face the camera and bursts into 30 coloured sparks and 12 smoke puffs,
// created as its children; two frames later it hides its own child 0 (the flash of its
// template, placed before the pieces). The pieces run and remove themselves.
//
// The pieces draw their random values from the launcher's own seeded source, never from the
// game's, so a celebration changes nothing that plays after it.

#include <cstdint>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Salut : public Component {
public:
    static constexpr int SPARKS = 30;
    static constexpr int CLOUDS = 12;

    // Scene.
    float main_scale = 1;
    std::vector<Color> colors;
    Ref<SceneObject> cam;
    TemplateRef CloudPrefab;
    TemplateRef PartPrefab;
    float delay = 0;

    void Start() override;
    Routine Anim();

private:
    Random random_;
};

}  // namespace outpost
