#include "logistics/PlayerController.h"

#include <initializer_list>
#include <vector>

#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "platform/Animator.h"
#include "platform/Input.h"
#include "platform/Interpolation.h"
#include "platform/Material.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"

namespace outpost {

namespace {

using gates::AdShowing;
using gates::CameraBusy;
using gates::GameStarted;

// Input is ignored entirely while the level is over, the settings are open, a video plays or
// the game has lost its connection.
bool SteeringHeld() {
    GameManager* gm = GameManager::instance.Get();
    if (gm && gm->gameEnded) return true;
    UIManager* ui = UIManager::instance.Get();
    if (ui && ui->settingsOpened) return true;
    if (AdShowing()) return true;
    DataManager* dm = DataManager::instance.Get();
    return dm && !dm->internet.hasInternetConnection;
}

// Whether one of the avatar's volumes still touches `other`. The avatar carries more than one
// (its own, and the one construction sites feel); leaving the greenhouse counts once the last
// of them is out, so the glass does not flicker as they leave one after the other.
bool StillTouching(const SceneObject& self, const TriggerVolume& other) {
    if (other.IsDestroyed() || !other.IsActiveAndEnabled()) return false;
    std::vector<TriggerVolume*> volumes;
    self.GetComponents(volumes);
    for (const SceneObject* child : self.Children())
        child->GetComponents(volumes);
    for (const TriggerVolume* v : volumes) {
        if (v->IsActiveAndEnabled() && v->Overlaps(other)) return true;
    }
    return false;
}

void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* p = o.Get()) p->SetActive(shown);
}

}  // namespace

void PlayerController::Wake() {
    if (!instance) instance = this;
}

void PlayerController::Start() {
    Init();
}

void PlayerController::Init() {
    if (inited) return;
    inited = true;
    agent = Object().GetComponent<NavAgent>();
    Animator* a = Object().GetComponent<Animator>();
    // The controller may sit on the avatar's model rather than on the avatar itself.
    if (!a) a = Object().GetComponentInChildren<Animator>(true);
    animator = a;
    ResetTranport();
}

void PlayerController::ResetTranport() {
    enum class Vehicle { Foot, Board, Gyro, Suit };
    const CohortManager* cohorts = CohortManager::instance.Get();
    const bool withBoard = cohorts && cohorts->cohortInfo.BOARD;
    const DataManager* dm = DataManager::instance.Get();
    const int level = dm ? dm->data.backpack : 0;

    Vehicle vehicle;
    float factor;
    if (withBoard) {
        switch (level) {
            case 0:
                vehicle = Vehicle::Foot, factor = 1.0f;
                break;
            case 1:
                vehicle = Vehicle::Board, factor = 1.2f;
                break;
            case 2:
                vehicle = Vehicle::Gyro, factor = 1.4f;
                break;
            case 3:
                vehicle = Vehicle::Suit, factor = 1.7f;
                break;
            default:
                return;
        }
    } else {
        switch (level) {
            case 0:
                vehicle = Vehicle::Foot, factor = 1.0f;
                break;
            case 1:
                vehicle = Vehicle::Gyro, factor = 1.35f;
                break;
            case 2:
                vehicle = Vehicle::Suit, factor = 1.7f;
                break;
            default:
                return;
        }
    }

    const char* trigger = vehicle == Vehicle::Foot    ? "Move"
                          : vehicle == Vehicle::Board ? "Board"
                          : vehicle == Vehicle::Gyro  ? "Gyro"
                                                      : "IronMan";
    if (Animator* a = animator.Get()) a->SetTrigger(trigger);

    Show(board, vehicle == Vehicle::Board);
    Show(gyroscooter, vehicle == Vehicle::Gyro);
    for (const Ref<SceneObject>* part :
         {&ironMan1, &ironMan2, &ironMan3, &ironMan4, &ironMan5, &ironMan6})
        Show(*part, vehicle == Vehicle::Suit);
    speed = factor;
    boardBool = vehicle == Vehicle::Board;
    gyroscooterBool = vehicle == Vehicle::Gyro;

    // The suit has boots of the structures' first colour; everything else shows the player's.
    GameManager* gm = GameManager::instance.Get();
    Material* boots = gm ? gm->Player_boots_material.get() : nullptr;
    if (!boots) return;
    if (vehicle == Vehicle::Suit) {
        if (!gm->MainMaterialColors.empty()) boots->color = gm->MainMaterialColors[0];
    } else if (const GameSettings* gs = GameSettings::instance.Get()) {
        boots->color = gs->data.color_player_boots;
    }
}

void PlayerController::Tick() {
    const Input* input = Svc().input;
    if (!input) return;
    // The touch start is kept even while steering is held back, so a drag that began during
    // an ad does not jump when the ad ends.
    if (input->TouchDown()) mousePos = input->TouchPosition();
    if (SteeringHeld()) return;

    const bool started = GameStarted();
    if (input->TouchHeld()) {
        const float fullWidth = input->ScreenWidth() * FULL_DEFLECTION_WIDTH;
        const Vector2 drag = input->TouchPosition() - mousePos;
        deltaMousePos = (fullWidth > 0 ? drag / fullWidth : Vector2{}).ClampLength(1);
        animStateRun = deltaMousePos.Length();
        if (started) {
            if (!CameraBusy()) {
                if (NavAgent* a = agent.Get()) {
                    // The same rotation every frame; made once, it costs no sines.
                    static const Quaternion steer = Quaternion::Euler(0, STEER_YAW, 0);
                    const Vector3 direction = steer * Vector3{deltaMousePos.x, 0, deltaMousePos.y};
                    a->SetVelocity(direction * RUN_SPEED * speed);
                }
            }
            const float dt = GetScene().GetTime().deltaTime;
            if (gyroscooterBool) {
                gyroscooterFloat += dt * animStateRun * WHEEL_SPEED;
                if (SceneObject* w = gyroscooterCircle1.Get())
                    w->SetLocalEulerAngles({gyroscooterFloat, 0, 0});
                if (SceneObject* w = gyroscooterCircle2.Get())
                    w->SetLocalEulerAngles({-gyroscooterFloat, 0, 0});
            }
            if (boardBool) {
                boardFloat += dt * animStateRun * WHEEL_SPEED;
                if (SceneObject* w = boardCircle1.Get()) w->SetLocalEulerAngles({boardFloat, 0, 0});
                if (SceneObject* w = boardCircle2.Get())
                    w->SetLocalEulerAngles({-boardFloat, 0, 0});
            }
        }
    } else {
        // No velocity is written: the level start has stopped the agent's path following, so
        // it brakes to rest with its own acceleration. An agent nobody stopped would keep the
        // last velocity; it is asked to stop once, as the finger lifts.
        animStateRun = Lerp(animStateRun, 0.0f, RUN_FADE);
        NavAgent* a = agent.Get();
        if (started && input->TouchUp() && a && !a->isStopped) a->SetVelocity(Vector3::Zero());
    }
    if (started) {
        if (Animator* a = animator.Get()) runSpeed_.Of(*a) = animStateRun;
    }
}

void PlayerController::OnContactStay(TriggerVolume& other) {
    if (!other.Object().CompareTag("gh") || isPlayerInGreenhouse) return;
    isPlayerInGreenhouse = true;
    if (GameManager* gm = GameManager::instance.Get()) gm->GreenHouse(true);
}

void PlayerController::OnContactExit(TriggerVolume& other) {
    if (!other.Object().CompareTag("gh") || !isPlayerInGreenhouse) return;
    if (StillTouching(Object(), other)) return;
    isPlayerInGreenhouse = false;
    if (GameManager* gm = GameManager::instance.Get()) gm->GreenHouse(false);
}

bool PlayerController::ListensForContactWith(const SceneObject& other) const {
    return other.CompareTag("gh");
}

}  // namespace outpost
