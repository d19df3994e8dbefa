#pragma once

// The wind-farm rotor: turns about its local x axis at 60 degrees per second of game time,
// standing at -90 degrees of yaw as its model expects.

#include "platform/Scene.h"

namespace outpost {

class WindfarmRotate : public Component {
public:
    static constexpr float DEGREES_PER_SECOND = 60;

    void Tick() override;
};

}  // namespace outpost
