#pragma once

// The rewarded-video depot: a landing pad with a shuttle rocket, a worker and a pick-up pile.
// One endless cycle (MainAnim): the rocket lands, the worker walks out to the floor switch and
// an offer panel shows the reward; once a video can be shown the switch turns blue, and when
// the player steps on it the worker boards, the rocket lifts off and the video plays. A video
// watched to the end drops a crate of the reward beside the depot, whose items join the pile.
// A cooldown then runs before the rocket comes back. The level end sends the depot away.
//
// Persistent state, in the progress record at the depot's building kind (18):
// buildingsData = cooldown seconds left, buildingsData2 = videos watched to the end,
// buildingResources = the items lying in the pile, by resource kind.
//
// Scene layout: `Storage` holds the pile's items; `NewSend` is the crate, whose child 0 is a
// fixed part and whose further children are the items it brings; the worker template's child 1
// is what shows him.

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class CostPanel;
class NavAgent;
class NavObstacle;
class UiImage;

class RV_Resources : public Component {
public:
    // The worker's stands and how close counts as arrived.
    static constexpr Vector3 SWITCH_STAND{19, 0, 0};
    static constexpr Vector3 DOOR_STAND{19, 0, 3.75f};
    static constexpr float ARRIVAL_DISTANCE = 0.2f;
    // The crate falls down this column, from CRATE_TOP to the ground, at CRATE_SPEED.
    static constexpr float CRATE_X = -5.54f;
    static constexpr float CRATE_Z = -15.63f;
    static constexpr float CRATE_TOP = 30;
    static constexpr float CRATE_SPEED = 5;
    static constexpr float CRATE_FALL_SECONDS = 6;
    // The rocket flies between the pad and this height.
    static constexpr float ROCKET_HEIGHT = 30;
    static constexpr float FLIGHT_SECONDS = 3;
    static constexpr float DOOR_OPEN_ANGLE = -100;
    static constexpr float DOOR_SECONDS = 0.3f;
    static constexpr float TURN_SECONDS = 0.15f;
    static constexpr float WORKER_YAW = 180;
    // Pile grid: PILE_ROW items a row, PILE_LAYER a layer.
    static constexpr int PILE_ROW = 5;
    static constexpr int PILE_LAYER = 25;
    static constexpr float PILE_STEP = 0.625f;
    static constexpr float PILE_LAYER_HEIGHT = 0.907f;
    // The introduction on the second level.
    static constexpr float INTRO_SECONDS = 20;
    static constexpr float INTRO_VISIT_SECONDS = 3;
    static constexpr float WORKER_VISIT_SECONDS = 2;
    static constexpr float CRATE_VISIT_SECONDS = 2;
    // No video to show: the offer asks again after this long.
    static constexpr float OFFER_RETRY_SECONDS = 3;
    // Cooldown after a video that was not watched to the end.
    static constexpr int FAILED_VIDEO_COOLDOWN = 5;
    static constexpr float START_MAX_RV_TIME = 180;
    static constexpr Color SWITCH_IDLE{0.5f, 0.5f, 0.5f, 1};
    static constexpr Color SWITCH_OFFERING{0.007843138f, 0.5647059f, 1, 1};

    // The floor switch's material; the depot sets its colour. Scene.
    MaterialRef buttonMaterial;
    static inline Ref<RV_Resources> instance;
    Ref<SceneObject> Rocket;
    // The depot worker, made by the cycle from the level controller's template.
    Ref<SceneObject> human;
    Ref<Animator> humanAnimator;
    Ref<NavAgent> humanAgent;
    Ref<SceneObject> Storage;
    Ref<SceneObject> NewSend;
    Ref<SceneObject> Door;
    Ref<SceneObject> ButtonTransform;
    Ref<SceneObject> FX;
    Ref<outpost::CostPanel> CostPanel;
    Ref<UiImage> TimerImage;
    Ref<NavObstacle> meshObstacle;
    // Length of the current cooldown, the divisor of the indicator's fill.
    float maxRVTime = START_MAX_RV_TIME;
    // Answer to the last video request: 0 none yet, 1 watched to the end, 2 not.
    int rv_answer = 0;
    // Set by the floor switch while the player stands on it; cleared when an offer begins.
    bool buttonPressed = false;

    void Wake() override;
    void Start() override;

    void PressButton();
    void RV_Complited(int answer);
    // A pile item is being picked up (it is still a child of Storage).
    void MinusResource(ResourceType resourceType);
    void RecalculateStorageResources();
    void SendResources();
    // The level end: stops the cycle and any falling crate and leaves.
    void ToTheRocket();

    // Local position of pile index `i`.
    static Vector3 PilePosition(int i);

private:
    Routine MainAnim();
    Routine SendAnim();
    Routine ToTheRocketCoroutine();
    Routine WalkTo(Vector3 stand);
    Routine SwingDoor(float from, float to);
    Routine Fly(float from, float to);

    SceneObject* MakeItem(ResourceType type, SceneObject* parent, bool canTrigger);
    void SetSwitchColour(Color c);
    void SetRocketHeight(float y);
    void SetFill(float f);
};

}  // namespace outpost
