#pragma once

// The figure that staffs the research lab. It has no hunger and no engine: it walks to its
// place in front of the lab (or is put there when a planet is resumed), stands idle and says
// it is in place, which is what lets the level controller show the lab. At the level end it
// runs to the rocket with everybody else and is removed.

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class NavAgent;

class HumanLab : public Component {
public:
    // Closer than this to its place, the worker stops walking and settles.
    static constexpr float ARRIVAL_DISTANCE = 0.2f;
    // The settle glides the last bit and turns to face the lab, in this many seconds.
    static constexpr float SETTLE_SECONDS = 0.1f;
    // Facing the lab.
    static constexpr float WORK_YAW = 180;
    // Closer than this to the rocket's gathering point counts as arrived.
    static constexpr float ROCKET_DISTANCE = 1;

    // The worker stands at its place; the level controller waits for it.
    bool readyToWork = false;

    void Start() override;

    void Init();
    // Walks to `endPos`, then stands idle there and reports ready.
    void RunToWorkPlace(Vector3 endPos);
    // Stands at `endPos` at once, idle and ready.
    void JustInit(Vector3 endPos);
    // Leaves for the rocket; the worker is removed once it arrives.
    void RunToRocket();

private:
    Routine WaitingForEndOfRun(Vector3 endPos);
    Routine RunToRocketCoroutine();
    void Leave();

    Ref<NavAgent> agent;
    Ref<Animator> animator;
    bool inited = false;
};

}  // namespace outpost
