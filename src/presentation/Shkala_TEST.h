#pragma once

// A seven-segment test gauge: fills one more of its first seven children every 0.8 s of game
// time and starts empty again after the seventh.

#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Shkala_TEST : public Component {
public:
    static constexpr int SEGMENTS = 7;
    static constexpr float STEP_SECONDS = 0.8f;

    void Start() override;
    Routine Anim();
};

}  // namespace outpost
