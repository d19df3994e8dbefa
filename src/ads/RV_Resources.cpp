/*
 * Runs a rocket depot that trades a watched video for items. MainAnim is one endless cycle of
 * cooldown, landing, the worker's walk to the switch, the offer, boarding, lift-off and the video.
 * Two flags let outside calls move it on: buttonPressed ends the offer wait and rv_answer ends the
 * video wait. The progress record holds the pile's counts, and the item objects under Storage show
 * them. ToTheRocket stops the cycle and plays only the departure.
 */
#include "ads/RV_Resources.h"

#include <cmath>

#include "ads/AdManager.h"
#include "construction/CostPanel.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Interpolation.h"
#include "platform/Motion.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "presentation/CameraController.h"

namespace outpost {

namespace {

constexpr size_t DEPOT = static_cast<size_t>(BuildingType::rv_resources);

// The depot's entry of a per-building list, or none when the list is too short.
int* DepotEntry(std::vector<int>& list) {
    return DEPOT < list.size() ? &list[DEPOT] : nullptr;
}

// Points into the live progress record, so fetch it anew after a wait instead of keeping it: the
// record may have been replaced meanwhile.
std::vector<int>* PileCounts() {
    Data_Progress* p = Progress();
    if (!p || DEPOT >= p->buildingResources.size()) return nullptr;
    return &p->buildingResources[DEPOT].resources;
}

void Visit(SceneObject* node, float seconds) {
    CameraController* camera = CameraController::instance.Get();
    if (camera && node) camera->ShowObject(node, seconds);
}

}  // namespace

void RV_Resources::Wake() {
    if (!instance) instance = this;
}

void RV_Resources::Start() {
    // Started before the checks below, so the cycle runs even when there is no storage or record
    // to show a pile from.
    StartRoutine(MainAnim());

    SceneObject* storage = Storage.Get();
    std::vector<int>* pile = PileCounts();
    if (!storage || !pile) return;
    // Rebuilds the visible pile from the recorded counts, one object per item. The break gives up
    // on one kind only; the next kinds are still made.
    for (size_t t = 0; t < pile->size(); ++t) {
        for (int k = 0; k < (*pile)[t]; ++k) {
            // A kind with no item template (a damaged record) has nothing to show.
            if (!MakeItem(static_cast<ResourceType>(t), storage, true)) break;
        }
    }
    RecalculateStorageResources();
}

void RV_Resources::PressButton() {
    buttonPressed = true;
}

void RV_Resources::RV_Complited(int answer) {
    rv_answer = answer;
}

void RV_Resources::MinusResource(ResourceType resourceType) {
    std::vector<int>* pile = PileCounts();
    const size_t t = static_cast<size_t>(resourceType);
    if (pile && t < pile->size()) (*pile)[t] -= 1;
    // Lays the remaining items out again by child order, which closes any gap.
    RecalculateStorageResources();
}

Vector3 RV_Resources::PilePosition(int i) {
    // Items fill a row along x, then rows along z, then layers upward. Taking off two steps puts
    // the third place of a row at x = 0. Item 0 sits half a layer height up, and item PILE_LAYER,
    // the first of the second layer, one and a half.
    const float x = static_cast<float>(i % PILE_ROW) * PILE_STEP - 2 * PILE_STEP;
    const float y = static_cast<float>(i / PILE_LAYER) * PILE_LAYER_HEIGHT + PILE_LAYER_HEIGHT / 2;
    // The remainder is taken first, giving the place within the layer, and the division then gives
    // its row.
    const float z = static_cast<float>(i % PILE_LAYER / PILE_ROW) * PILE_STEP - 2 * PILE_STEP;
    return {x, y, z};
}

void RV_Resources::RecalculateStorageResources() {
    SceneObject* storage = Storage.Get();
    if (!storage) return;
    for (size_t i = 0; i < storage->ChildCount(); ++i)
        storage->Child(i)->SetLocalPosition(PilePosition(static_cast<int>(i)));
}

SceneObject* RV_Resources::MakeItem(ResourceType type, SceneObject* parent, bool canTrigger) {
    GameManager* gm = GameManager::instance.Get();
    const size_t t = static_cast<size_t>(type);
    // Gives null for a kind outside the template list or with an empty template; callers use that
    // to stop or to leave the item uncounted.
    if (!gm || t >= gm->ResourcePrefabs.size() || !gm->ResourcePrefabs[t]) return nullptr;
    SceneObject* o = GetScene().Instantiate(*gm->ResourcePrefabs[t]);
    // The pile places its items by hand, so the copy must not keep a body that physics could move.
    if (PhysicsBody* body = o->GetComponent<PhysicsBody>()) GetScene().Destroy(body);
    Resource* item = o->GetComponent<Resource>();
    if (item) item->canTrigger = canTrigger;
    o->SetParent(parent, false);
    o->SetLocalEulerAngles({-90, 180, 0});
    if (item) item->rv_resources = this;
    return o;
}

void RV_Resources::SendResources() {
    // Holds a count per item kind: {0, 3} would bank three items of kind 1.
    const std::vector<int> reward = PriceManager::GetRVResources();
    std::vector<int>* pile = PileCounts();
    SceneObject* crate = NewSend.Get();
    int total = 0;
    for (size_t t = 0; t < reward.size(); ++t) {
        for (int k = 0; k < reward[t]; ++k) {
            // Banked at once: the reward is the player's before the crate lands.
            if (pile && t < pile->size()) (*pile)[t] += 1;
            if (crate && MakeItem(static_cast<ResourceType>(t), crate, false)) ++total;
        }
    }
    if (crate) {
        // Child 0 of the crate is its lid, so item n is child n + 1. Writing the test as n + 1 <
        // count also keeps an empty crate from wrapping the unsigned count below zero.
        for (size_t n = 0; n + 1 < crate->ChildCount(); ++n)
            crate->Child(n + 1)->SetLocalPosition(PilePosition(static_cast<int>(n)));
        // The lid rides on the load. The division is in floating point, so half a layer of items
        // lifts it by half a layer height.
        if (SceneObject* lid = crate->Child(0))
            lid->SetLocalPosition(
                {0, static_cast<float>(total) / PILE_LAYER * PILE_LAYER_HEIGHT, 0});
    }
    // The items were made with canTrigger false; SendAnim turns it on once they are in storage.
    StartRoutine(SendAnim());
}

Routine RV_Resources::SendAnim() {
    if (SceneObject* crate = NewSend.Get()) crate->SetActive(true);
    Visit(NewSend.Get(), CRATE_VISIT_SECONDS);
    float t = 0;
    do {
        t += GetScene().GetTime().deltaTime;
        // Height follows from the total time fallen, not from the last position, so frame length
        // does not change the speed. The crate is looked up each frame because it may vanish
        // during a wait.
        if (SceneObject* crate = NewSend.Get())
            crate->SetPosition({CRATE_X, CRATE_TOP - CRATE_SPEED * t, CRATE_Z});
        co_await Wait::NextFrame();
    } while (t < CRATE_FALL_SECONDS);

    SceneObject* crate = NewSend.Get();
    SceneObject* storage = Storage.Get();
    if (crate) {
        // The last frame rarely ends exactly at ground level, so the height is set outright.
        crate->SetPosition({CRATE_X, 0, CRATE_Z});
        crate->SetActive(false);
        if (storage) {
            // Each move takes a child out of the crate and shifts the rest down, so the next item
            // is again child 1. The lid stays for the next delivery.
            while (crate->ChildCount() > 1)
                crate->Child(1)->SetParent(storage, true);
        }
    }
    RecalculateStorageResources();
    if (storage) {
        // Covers everything in storage, including the items that have just arrived.
        for (SceneObject* child : storage->Children()) {
            if (Resource* item = child->GetComponent<Resource>()) item->canTrigger = true;
        }
    }
}

void RV_Resources::SetSwitchColour(Color c) {
    if (buttonMaterial) buttonMaterial->color = c;
}

void RV_Resources::SetRocketHeight(float y) {
    if (SceneObject* rocket = Rocket.Get()) {
        Vector3 p = rocket->LocalPosition();
        rocket->SetLocalPosition({p.x, y, p.z});
    }
}

void RV_Resources::SetFill(float f) {
    if (UiImage* image = TimerImage.Get()) image->SetFillAmount(f);
}

Routine RV_Resources::SwingDoor(float from, float to) {
    Ref<SceneObject> door = Door;
    co_await MotionOver(GetScene(), DOOR_SECONDS, [door, from, to](float u) {
        if (SceneObject* d = door.Get()) d->SetLocalEulerAngles({LerpAngle(from, to, u), 0, 0});
    });
    // Sets the exact end angle, so the next swing starts from a known position.
    if (SceneObject* d = door.Get()) d->SetLocalEulerAngles({to, 0, 0});
}

Routine RV_Resources::Fly(float from, float to) {
    if (SceneObject* fx = FX.Get()) fx->SetActive(true);
    co_await MotionOver(GetScene(), FLIGHT_SECONDS,
                        [this, from, to](float u) { SetRocketHeight(SmoothStep(from, to, u)); });
    if (SceneObject* fx = FX.Get()) fx->SetActive(false);
    // Ends exactly at the target height, whatever the last step of the motion gave.
    SetRocketHeight(to);
}

Routine RV_Resources::WalkTo(Vector3 stand) {
    if (Animator* a = humanAnimator.Get()) a->SetTrigger("Move");
    // The obstacle goes off before the agent comes on, so that it does not block the worker's own
    // path. MainAnim reverses this once he has arrived.
    if (NavObstacle* o = meshObstacle.Get()) o->SetEnabled(false);
    if (NavAgent* a = humanAgent.Get()) {
        a->SetEnabled(true);
        a->SetDestination(stand);
    }
    // A worker who is gone has nowhere to walk: the wait ends rather than hang the cycle.
    co_await Wait::Until([this, stand] {
        SceneObject* h = human.Get();
        // The wait has no time limit, so the stand must be reachable to within ARRIVAL_DISTANCE.
        return !h || Vector3::Distance(h->Position(), stand) <= ARRIVAL_DISTANCE;
    });
}

Routine RV_Resources::MainAnim() {
    // 1. The introduction on the second level.
    if (Data_Progress* p = Progress(); p && p->level == 1) {
        co_await Wait::Seconds(INTRO_SECONDS);
        if (CameraController* camera = CameraController::instance.Get())
            camera->ShowObject(&Object());
    }

    // 2. Set-up.
    if (SceneObject* plate = ButtonTransform.Get()) plate->SetActive(true);
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->HumanRVPrefab) {
        SceneObject* h = GetScene().Instantiate(*gm->HumanRVPrefab);
        human = h;
        humanAnimator = h->GetComponent<Animator>();
        humanAgent = h->GetComponent<NavAgent>();
        if (Animator* a = humanAnimator.Get()) a->SetFloat("speed", 1);
        // Child 1 is the worker's visible model. It stays hidden while he is aboard, and
        // ToTheRocketCoroutine reads the same switch to tell whether he is outside.
        if (SceneObject* model = h->Child(1)) model->SetActive(false);
    }
    if (SceneObject* rocket = Rocket.Get()) rocket->SetActive(true);
    SetSwitchColour(SWITCH_IDLE);

    for (;;) {
        // 3. Cooldown.
        for (;;) {
            Data_Progress* p = Progress();
            int* left = p ? DepotEntry(p->buildingsData) : nullptr;
            // The seconds left live in the progress record, not in a local, so a cooldown resumes
            // from the recorded count. With 3 left the dial shows 3, 2 and 1 parts of maxRVTime,
            // one second each. No record or no entry means no cooldown.
            if (!left || *left <= 0) break;
            SetFill(static_cast<float>(*left) / maxRVTime);
            co_await Wait::Seconds(1);
            // Read again: the record is replaced whole when it is reset.
            p = Progress();
            if (int* again = p ? DepotEntry(p->buildingsData) : nullptr) *again -= 1;
        }

        // 4. Landing.
        SetFill(0);
        // Raised before it is switched on, so the rocket is not seen at its old height.
        SetRocketHeight(ROCKET_HEIGHT);
        if (SceneObject* rocket = Rocket.Get()) rocket->SetActive(true);
        co_await Fly(ROCKET_HEIGHT, 0);

        // 5. The door opens.
        Visit(human.Get(), WORKER_VISIT_SECONDS);
        co_await SwingDoor(0, DOOR_OPEN_ANGLE);

        // 6. The worker walks out.
        if (SceneObject* h = human.Get()) {
            if (SceneObject* model = h->Child(1)) model->SetActive(true);
            h->SetLocalEulerAngles({0, WORKER_YAW, 0});
        }
        co_await WalkTo(SWITCH_STAND);

        // 7. At the switch.
        if (NavAgent* a = humanAgent.Get()) a->SetEnabled(false);
        if (NavObstacle* o = meshObstacle.Get()) o->SetEnabled(true);
        if (outpost::CostPanel* panel = CostPanel.Get()) {
            panel->Object().SetActive(true);
            panel->Recalculate(PriceManager::GetRVResources());
        }
        if (Animator* a = humanAnimator.Get()) a->SetTrigger("Idle");
        {
            // Turns him from whatever heading the walk left him with to the fixed one at the
            // switch.
            const float from = human ? human->LocalEulerAngles().y : WORKER_YAW;
            Ref<SceneObject> worker = human;
            co_await MotionOver(GetScene(), TURN_SECONDS, [worker, from](float u) {
                if (SceneObject* h = worker.Get())
                    h->SetLocalEulerAngles({0, LerpAngle(from, WORKER_YAW, u), 0});
            });
            if (SceneObject* h = human.Get()) h->SetLocalEulerAngles({0, WORKER_YAW, 0});
        }

        // 8. The offer.
        for (;;) {
            // Availability is asked again after each pause, because a video may become ready
            // later. The break leaves only this loop, not the cycle.
            AdPlatform* ads = Svc().ads;
            if (ads && ads->IsRewardedVideoAvailable()) {
                SetSwitchColour(SWITCH_OFFERING);
                // Cleared just before the wait, so a press made before the offer does not count.
                buttonPressed = false;
                co_await Wait::Until([this] { return buttonPressed; });
                break;
            }
            co_await Wait::Seconds(OFFER_RETRY_SECONDS);
        }

        // 9. Boarding.
        SetSwitchColour(SWITCH_IDLE);
        if (Animator* a = humanAnimator.Get()) a->SetTrigger("Move");
        if (outpost::CostPanel* panel = CostPanel.Get()) panel->Object().SetActive(false);
        SetFill(1);
        co_await WalkTo(DOOR_STAND);

        // 10. The door closes behind him.
        if (NavAgent* a = humanAgent.Get()) a->SetEnabled(false);
        if (SceneObject* h = human.Get()) {
            if (SceneObject* model = h->Child(1)) model->SetActive(false);
        }
        if (NavObstacle* o = meshObstacle.Get()) o->SetEnabled(true);
        co_await SwingDoor(DOOR_OPEN_ANGLE, 0);

        // 11. Lift-off.
        co_await Fly(0, ROCKET_HEIGHT);
        if (SceneObject* rocket = Rocket.Get()) rocket->SetActive(false);

        // 12. The video.
        rv_answer = 0;
        if (AdManager* ads = AdManager::instance.Get()) {
            ads->ShowRewarded(this);
        } else {
            // No ad manager in the scene: nothing can be watched.
            rv_answer = 2;
        }
        co_await Wait::While([this] { return rv_answer == 0; });

        // 13. The answer.
        Data_Progress* p = Progress();
        if (rv_answer == 1) {
            SendResources();
            const CohortManager* cohorts = CohortManager::instance.Get();
            // Without a cohort manager the next offer comes after 180 seconds.
            const int interval = cohorts ? cohorts->cohortInfo.RVInterval : 180;
            // Set together with the counter, so the dial starts full: interval / interval = 1.
            maxRVTime = static_cast<float>(interval);
            if (int* left = p ? DepotEntry(p->buildingsData) : nullptr) *left = interval;
            // buildingsData holds the depot's seconds left, while buildingsData2 counts its
            // completed videos.
            if (int* watched = p ? DepotEntry(p->buildingsData2) : nullptr) *watched += 1;
        } else {
            // A failed video pays nothing and leaves the count of videos alone, but still starts a
            // cooldown before the next landing.
            maxRVTime = FAILED_VIDEO_COOLDOWN;
            if (int* left = p ? DepotEntry(p->buildingsData) : nullptr)
                *left = FAILED_VIDEO_COOLDOWN;
        }
    }
}

void RV_Resources::ToTheRocket() {
    // Stopping comes first, so that MainAnim no longer moves the worker, door or rocket while the
    // departure does.
    StopAllRoutines();
    StartRoutine(ToTheRocketCoroutine());
}

Routine RV_Resources::ToTheRocketCoroutine() {
    if (!human) co_return;
    // A hidden model means he is already aboard, so the walk is skipped.
    if (SceneObject* model = human->Child(1); model && model->ActiveSelf()) {
        co_await WalkTo(DOOR_STAND);
        if (SceneObject* h = human.Get()) {
            if (SceneObject* m = h->Child(1)) m->SetActive(false);
        }
    }
    co_await SwingDoor(DOOR_OPEN_ANGLE, 0);
    co_await Fly(0, ROCKET_HEIGHT);
    if (SceneObject* rocket = Rocket.Get()) rocket->SetActive(false);
}

}  // namespace outpost
