/*
 * Runs a treadmill worker from arrival to departure. Init finds its components and creates the
 * hunger bar; the walking entry reaches BeginWork through a routine and the placed entry goes
 * there directly, and BeginWork puts the worker's engine on the factory's list. From then on Tick
 * pulls tomatoes for the bar, with the bar's count of food in flight as the state the two share.
 * RunToRocket undoes the work set-up and ends in Leave, at once or after a second routine.
 */
#include "workforce/Human.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Backpack.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "platform/Animator.h"
#include "platform/Input.h"
#include "platform/Interpolation.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/Services.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "workforce/Engine.h"
#include "workforce/HP_Bar.h"

namespace outpost {

namespace {

using gates::AdShowing;
using gates::CameraBusy;

}  // namespace

// Does nothing when RunToWorkPlace or StartWorking has already run Init, because of the guard
// there.
void Human::Start() {
    Init();
}

void Human::Init() {
    if (inited) return;
    inited = true;
    SceneObject& self = Object();

    // Any of these components may be absent, so each later use checks its reference first.
    agent = self.GetComponent<NavAgent>();
    animator = self.GetComponent<Animator>();
    if (Animator* a = animator.Get()) a->SetFloat("speed", 1);

    GameManager* gm = GameManager::instance.Get();
    if (gm && gm->HP_Bar_Prefab) {
        SceneObject* barObject = GetScene().Instantiate(*gm->HP_Bar_Prefab);
        if (HP_Bar* bar = barObject->GetComponent<HP_Bar>()) {
            hp_Bar = bar;
            // These lists let the display settings switch the frame and the sign as whole objects,
            // apart from the bar's own showing and hiding.
            if (SceneObject* frame = barObject->Child(0)) gm->HP_bars.push_back(frame);
            if (SceneObject* warning = barObject->Child(1)) gm->FoodWarnings.push_back(warning);
            // The slot number is copied once, so a later change of the worker's num would not
            // reach the bar.
            bar->num = num;
            bar->objectToFollow = &self;
            bar->followObject = true;
            bar->human = this;
        } else {
            // A template without the bar component would only leave a stray picture behind.
            GetScene().Destroy(barObject);
        }
    }

    engine = self.GetComponent<Engine>();
    if (UIManager* ui = UIManager::instance.Get()) ui->Recalculate_Debug_UI();
}

void Human::StartWorking(Vector3 endPos) {
    Init();
    BeginWork(endPos);
}

void Human::RunToWorkPlace(Vector3 endPos) {
    Init();
    if (NavAgent* a = agent.Get()) a->SetDestination(endPos);
    StartRoutine(WaitingForEndOfRun(endPos));
}

Routine Human::WaitingForEndOfRun(Vector3 endPos) {
    // The distance is taken in three dimensions, so a height difference between the worker's
    // origin and endPos counts towards the limit too. There is no timeout.
    co_await Wait::While([this, endPos] {
        return Vector3::Distance(Object().Position(), endPos) > ARRIVAL_DISTANCE;
    });

    // A short settle onto the exact spot, turning to the belt's direction. The yaw is blended
    // as a plain number, not along the shorter arc, so the turn is always the same way round.
    SceneObject& self = Object();
    const Vector3 startPos = self.Position();
    const float startYaw = self.LocalEulerAngles().y;
    float t = 0;
    while (t < SETTLE_SECONDS) {
        t += GetScene().GetTime().deltaTime;
        // The last step may pass 1: frames of 0.04 s give 0.4, 0.8 and 1.2. BeginWork then sets
        // the exact place and yaw, so the end does not depend on the frame rate.
        const float u = t / SETTLE_SECONDS;
        self.SetPosition(Lerp(startPos, endPos, u));
        // From a yaw of 350 to an angle of 0, the half-way point is 175: the worker turns back
        // through the whole 350 degrees.
        self.SetLocalEulerAngles({0, Lerp(startYaw, angle, u), 0});
        co_await Wait::NextFrame();
    }
    BeginWork(endPos);
}

// Meant to run once per worker, since the engine is appended without looking for an earlier entry.
void Human::BeginWork(Vector3 endPos) {
    SceneObject& self = Object();
    self.SetPosition(endPos);
    self.SetLocalEulerAngles({0, angle, 0});

    if (Engine* e = engine.Get()) {
        e->speed = 1;
        if (Factory* f = factory.Get()) {
            f->engines.push_back(e);
            // Comes after the push so that the new engine is on the list when the speed is worked
            // out.
            f->RecalculateSpeed();
        }
    }
    if (SceneObject* sparks = sparksCrator.Get()) sparks->SetActive(true);
    GameManager* gm = GameManager::instance.Get();
    if (MeshRenderer* mesh = RunPlatformMesh.Get(); mesh && gm)
        mesh->materials = gm->RunPlatformRunMaterials;
    // Off the walkable surface's control, so the crowd never pushes the worker off its belt.
    if (NavAgent* a = agent.Get()) a->SetEnabled(false);
}

void Human::Tick() {
    HP_Bar* bar = hp_Bar.Get();
    if (!bar || !bar->canFeed) return;
    // A held touch stops feeding, but the countdown keeps its value until the touch ends.
    if (Svc().input && Svc().input->TouchHeld()) return;
    if (CameraBusy() || AdShowing()) return;

    const GameSettings* gs = GameSettings::instance.Get();
    DataManager* dm = DataManager::instance.Get();
    // The slot number must be a valid index before humanHP is read below.
    if (!gs || !dm || num < 0 || num >= static_cast<int>(dm->data.humanHP.size())) return;
    // Counting what is already flying here keeps quick pulls from overfilling the worker.
    if (gs->hp_max_val_human <= dm->data.humanHP[num] + bar->delta_hp) return;

    PlayerController* player = PlayerController::instance.Get();
    if (!player ||
        Vector3::Distance(Object().Position(), player->Object().Position()) >= FEED_DISTANCE) {
        // Out of range the countdown is cleared, so the first tomato goes out without a delay when
        // the avatar comes back.
        countAnimFloat = 0;
        return;
    }
    // The pull waits for the frame after the countdown runs out. With frames of 0.02 s, 0.05 falls
    // to 0.03, 0.01 and -0.01, and the next tomato leaves in the fourth frame.
    if (countAnimFloat > 0) {
        countAnimFloat -= GetScene().GetTime().deltaTime;
        return;
    }
    Backpack* backpack = Backpack::instance.Get();
    // The portion counts as in flight only when the backpack reports success; the interval below
    // is charged either way.
    if (backpack && backpack->MinusFood(bar, Object().Position() + FOOD_LANDING_OFFSET))
        bar->delta_hp += gs->food_healing_hp_human;
    countAnimFloat = FEED_INTERVAL;
}

void Human::RunToRocket() {
    Init();
    // A walk or settle still under way would otherwise reach BeginWork later and put the engine
    // back on the factory's list.
    StopAllRoutines();
    if (Animator* a = animator.Get()) a->SetTrigger("Move");
    // BeginWork switched the agent off; it has to be on again before it gets a destination below.
    if (NavAgent* a = agent.Get()) a->SetEnabled(true);

    // Without its bar the worker takes no more food, as Tick stops at its first check.
    if (HP_Bar* bar = hp_Bar.Get()) GetScene().Destroy(&bar->Object());

    // The whole list goes, solar and wind engines included: the factory stops with the level.
    if (Factory* f = factory.Get()) {
        f->engines.clear();
        f->RecalculateSpeed();
    }

    GameManager* gm = GameManager::instance.Get();
    SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
    if (NavAgent* a = agent.Get(); a && gathering) a->SetDestination(gathering->Position());
    if (MeshRenderer* mesh = RunPlatformMesh.Get(); mesh && gm)
        mesh->materials = gm->RunPlatformStopMaterials;

    if (!gathering) {
        // With nowhere to gather the worker leaves at once, so the launch does not wait for it.
        Leave();
        return;
    }
    StartRoutine(RunToRocketCoroutine());
}

Routine Human::RunToRocketCoroutine() {
    // The gathering point is looked up on each check, so the wait also ends if the point
    // disappears, and the worker leaves from where it is.
    co_await Wait::While([this] {
        GameManager* gm = GameManager::instance.Get();
        SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
        return gathering &&
               Vector3::Distance(Object().Position(), gathering->Position()) > ROCKET_DISTANCE;
    });
    Leave();
}

// The worker takes itself off the level's list before its object is destroyed, so the list keeps
// no entry for a departed worker.
void Human::Leave() {
    if (GameManager* gm = GameManager::instance.Get()) {
        auto& list = gm->HumanList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const Ref<Human>& h) { return h.Get() == this; }),
                   list.end());
    }
    GetScene().Destroy(&Object());
}

}  // namespace outpost
