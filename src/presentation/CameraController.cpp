#include "presentation/CameraController.h"

#include <cmath>

#include "data/Data_Settings.h"
#include "data/GameSettings.h"
#include "logistics/PlayerController.h"
#include "platform/Interpolation.h"

namespace outpost {

const Data_Settings& CameraController::Settings() {
    static const Data_Settings defaults{};
    const GameSettings* gs = GameSettings::instance.Get();
    return gs ? gs->data : defaults;
}

SceneObject* CameraController::AvatarNode() {
    PlayerController* player = PlayerController::instance.Get();
    return player ? &player->Object() : nullptr;
}

void CameraController::Wake() {
    if (!instance) instance = this;
    Object().SetPosition(startPos);
}

void CameraController::Start() {
    Target = AvatarNode();
}

void CameraController::Tick() {
    if (camShakeBool) {
        if (camShakeFloat < camShakeTime) {
            camShakeFloat += GetScene().GetTime().deltaTime;
            camShakeFloat1 = std::sin(camShakeFloat * kPi / camShakeTime);
            const float amplitude = Lerp(SHAKE_AMPLITUDE_MIN, SHAKE_AMPLITUDE_MAX, camShakeDelta);
            camShakeVecotor3 = {
                0, amplitude * camShakeFloat1 * std::sin(camShakeFloat * SHAKE_CARRIER), 0};
        } else {
            camShakeBool = false;
            camShakeVecotor3 = Vector3::Zero();
        }
    }

    // A target destroyed mid-visit leaves the rig where it is until the visit ends.
    SceneObject* target = Target.Get();
    if (!target) return;
    const Data_Settings& s = Settings();
    // Read every frame, so the tuning panel's sliders move the rig at once.
    const Vector3 goal =
        target->Position() + Vector3{s.cam_delta_pos_x, s.cam_delta_pos_y, s.cam_delta_pos_z};
    // The shaken position is what the next frame eases from.
    Object().SetPosition(Lerp(Object().Position(), goal, delay) + camShakeVecotor3);
}

void CameraController::Shake(float value) {
    camShakeDelta = value;
    camShakeTime = SHAKE_CLOCK_END;
    camShakeFloat = SHAKE_CLOCK_START;
    camShakeFloat1 = 0;
    camShakeBool = true;
}

void CameraController::ShowObject(SceneObject* node) {
    ShowObject(node, DEFAULT_VISIT_SECONDS);
}

void CameraController::ShowObject(SceneObject* node, float waitTime) {
    if (!Settings().UI_cam_transitions) return;
    // A missing structure has nothing to show; holding the hand-overs for it would only stall
    // the player.
    if (!node) return;
    // The rig's only routines are visits. A visit cut short restores nothing: the new one sets
    // the same state and its end brings the avatar back.
    StopAllRoutines();
    StartRoutine(Visit(node, waitTime));
}

Routine CameraController::Visit(Ref<SceneObject> node, float waitTime) {
    delay = VISIT_DELAY;
    busy = true;
    Target = node;
    co_await Wait::Seconds(waitTime);
    Target = AvatarNode();
    busy = false;
    delay = FOLLOW_DELAY;
}

}  // namespace outpost
