#pragma once

// The player's avatar: steered by dragging a finger as on an on-screen stick, moved by its
// navigation agent, and riding faster vehicles as the backpack is upgraded.

#include "platform/Animator.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class NavAgent;

class PlayerController : public Component {
public:
    // Agent speed at full deflection on foot; vehicles multiply it by `speed`.
    static constexpr float RUN_SPEED = 6;
    // Yaw of the camera rig: a drag to the right of the screen walks to the right of the screen.
    static constexpr float STEER_YAW = 30;
    // Fraction of the screen width that gives full deflection.
    static constexpr float FULL_DEFLECTION_WIDTH = 0.1f;
    // Share of the run value that fades per frame once the touch is released.
    static constexpr float RUN_FADE = 0.06f;
    // Wheel degrees per second at full run.
    static constexpr float WHEEL_SPEED = 1100;

    Ref<Animator> animator;
    Ref<NavAgent> agent;
    bool isPlayerInGreenhouse = false;
    Ref<SceneObject> gyroscooter;
    Ref<SceneObject> board;
    Ref<SceneObject> ironMan1;
    Ref<SceneObject> ironMan2;
    Ref<SceneObject> ironMan3;
    Ref<SceneObject> ironMan4;
    Ref<SceneObject> ironMan5;
    Ref<SceneObject> ironMan6;
    Ref<SceneObject> gyroscooterCircle1;
    Ref<SceneObject> gyroscooterCircle2;
    Ref<SceneObject> boardCircle1;
    Ref<SceneObject> boardCircle2;
    // Where the current touch began, in screen pixels.
    Vector2 mousePos;
    // The current drag deflection, length at most 1.
    Vector2 deltaMousePos;
    // Run value sent to the animation controller, 0 to 1.
    float animStateRun = 0;
    static inline Ref<PlayerController> instance;
    bool gyroscooterBool = false;
    bool boardBool = false;
    bool inited = false;
    // Speed factor of the current vehicle.
    float speed = 1;
    float gyroscooterFloat = 0;
    float boardFloat = 0;

    void Wake() override;
    void Start() override;
    // Steering by drag.
    void Tick() override;
    void OnContactStay(TriggerVolume& other) override;
    void OnContactExit(TriggerVolume& other) override;
    // Only the greenhouse matters to the avatar; covers every tag the contact hooks react to.
    bool ListensForContactWith(const SceneObject& other) const override;

    // Takes the agent and the animation controller, then picks the vehicle; once only.
    void Init();
    // Picks the vehicle for the current backpack level.
    void ResetTranport();

private:
    // Set every frame of play.
    AnimatorParameter runSpeed_{"speed"};
};

}  // namespace outpost
