#pragma once

// A power source of a factory: a worker on a treadmill, a solar panel or a wind turbine. The
// oil factory weighs each kind with its own factor and averages the output factors of the
// engines of that kind, so hunger reaches the factory only through `speed`.

#include "data/Enums.h"
#include "platform/Scene.h"

namespace outpost {

class Engine : public Component {
public:
    EngineType engineType = EngineType::human;
    // Output factor: 1 full, 0.5 for a hungry worker, 0 for a starving one. Solar and wind
    // engines always give 1.
    float speed = 1;

    // Solar and wind engines run at full output from their start. A worker's engine keeps the
    // template's value until the worker takes its place, which sets it.
    void Start() override;
};

}  // namespace outpost
