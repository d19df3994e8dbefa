/*
 * Drives the food courier from one number, the tomatoes carried, which is kept in the progress
 * record and read again at each use. Init finds the scene objects and the route, shows the saved
 * load and starts MainAnim. That routine moves with GoTo, claims a worker through
 * getHungriestHuman and hands over tomatoes with MinusFood, which lowers the number and has
 * RecalculateFood redraw boxes and counters from it. The claim is the worker's own busyByBot flag,
 * which keeps couriers apart and is dropped when the visit ends. ToTheRocket stops all of this and
 * replaces it with a last run that removes the courier.
 */
#include "workforce/Courier.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "presentation/UIManager.h"
#include "workforce/Greenhouse.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"

namespace outpost {

namespace {

constexpr int FOOD = static_cast<int>(ResourceType::food);
constexpr auto GREENHOUSE = static_cast<size_t>(BuildingType::greenhouse);
constexpr auto RUN_PANELS = static_cast<size_t>(BuildingType::runPanels);
// MainAnim indexes points 0 to 4 without a bounds test, so Init has to fill in this many even when
// the route is incomplete.
constexpr int ROUTE_POINTS = 5;

int Level(size_t kind) {
    return BuildingLevel(static_cast<int>(kind));
}

// Without a game manager the level counts as still running, and TomatoFound below reports that no
// tomato is ripe.
bool GameEnded() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->gameEnded;
}

bool TomatoFound() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->tomatoFound;
}

}  // namespace

// ---- load ----

int* Courier::LoadSlot() const {
    // The result points into the progress record's own vector, so it is used at once and not held
    // across a wait. It is null when there is no record, the kind has no entry, or the entry is
    // too short to have a food place.
    Data_Progress* data = Progress();
    const auto kind = static_cast<size_t>(buildingType);
    if (!data || kind >= data->buildingResources.size()) return nullptr;
    std::vector<int>& resources = data->buildingResources[kind].resources;
    return FOOD < static_cast<int>(resources.size()) ? &resources[FOOD] : nullptr;
}

int Courier::Load() const {
    const int* n = LoadSlot();
    return n ? *n : 0;
}

// An unknown slot reads as 0, the same as a starving worker, so it stays below any positive
// maximum.
float Courier::HealthOf(int slot) const {
    const Data_Progress* data = Progress();
    if (!data || slot < 0 || slot >= static_cast<int>(data->humanHP.size())) return 0;
    return data->humanHP[static_cast<size_t>(slot)];
}

bool Courier::NothingToDo() const {
    // Both parts must hold: a courier that still carries food sets off even when no tomato is
    // ripe.
    return !TomatoFound() && Load() <= 0;
}

// ---- set-up ----

void Courier::Start() {
    Init();
}

void Courier::Init() {
    // A second pass would enter the courier in the level's list twice and start a second main
    // routine steering the same agent.
    if (inited) return;
    inited = true;
    GameManager* gm = GameManager::instance.Get();
    if (gm) gm->CourierList.emplace_back(this);

    animator = Object().GetComponent<Animator>();
    agent = Object().GetComponent<NavAgent>();
    backpack = Object().Child(3);
    // FoodBoxes and items run in parallel, entry for entry, so they are cleared, grown and shrunk
    // together.
    items.clear();
    FoodBoxes.clear();

    points.clear();
    SceneObject* routes = gm ? gm->CourierPoints.Get() : nullptr;
    // Routes are numbered from courierFood1: that kind takes child 0, the next kind child 1. A
    // kind before it gives a negative k and therefore no route.
    const int k = static_cast<int>(buildingType) - static_cast<int>(BuildingType::courierFood1);
    SceneObject* route = routes && k >= 0 ? routes->Child(static_cast<size_t>(k)) : nullptr;
    for (int i = 0; i < ROUTE_POINTS; ++i) {
        SceneObject* point = route ? route->Child(static_cast<size_t>(i)) : nullptr;
        // A route point missing from the content keeps the courier where it stands.
        points.push_back(point ? point->Position() : Object().Position());
    }

    RecalculateFood();
    // The trigger and the free flag are set from the same load, so the first Tick sees no change
    // and does not fire the trigger again.
    if (Animator* a = animator.Get()) a->SetTrigger(Load() <= 0 ? "Free" : "Full");
    free = Load() <= 0;
    StartRoutine(MainAnim());
}

// ---- boxes ----

void Courier::RecalculateFoodBoxes() {
    if (GameEnded()) return;
    const int n = Load();
    GameManager* gm = GameManager::instance.Get();
    SceneObject* rack = backpack.Get();
    // This loop may add one box too many, which the next loop takes away, so the two belong
    // together in this order. With 3 tomatoes it stops at two boxes, since 3 >= 3 still holds, and
    // the trim leaves one. With 4 it also stops at two and both stay. With 0 the single box made
    // here is removed again.
    while (gm && gm->ResourceFoodPrefab && rack &&
           n >= TOMATOES_PER_BOX * static_cast<int>(FoodBoxes.size())) {
        SceneObject* box = GetScene().Instantiate(*gm->ResourceFoodPrefab, rack);
        FoodBoxes.emplace_back(box);
        items.emplace_back(box->GetComponent<Resource>());
    }
    while (!FoodBoxes.empty() &&
           TOMATOES_PER_BOX * static_cast<int>(FoodBoxes.size()) - TOMATOES_PER_BOX >= n) {
        // The entry is popped even when its box is already gone; otherwise the loop would not end.
        if (SceneObject* box = FoodBoxes.back().Get()) GetScene().Destroy(box);
        FoodBoxes.pop_back();
        items.pop_back();
    }
}

void Courier::RecalculateFood() {
    if (GameEnded()) return;
    // The number of boxes is settled first, because stacking and the tomato display below both
    // walk the finished list.
    RecalculateFoodBoxes();
    RecalculatePack();
    const int n = Load();
    for (size_t i = 0; i < FoodBoxes.size(); ++i) {
        SceneObject* box = FoodBoxes[i].Get();
        if (!box) continue;
        // Tomato j of box i is number 3 * i + j of the load. With 4 carried, box 0 shows numbers 0
        // to 2 and box 1 shows only number 3.
        for (size_t j = 0; j < TOMATOES_PER_BOX; ++j) {
            if (SceneObject* tomato = box->Child(j))
                tomato->SetActive(static_cast<int>(TOMATOES_PER_BOX * i + j) < n);
        }
    }
    if (UIManager* ui = UIManager::instance.Get()) ui->RenderResources();
}

void Courier::RecalculatePack() {
    if (GameEnded()) return;
    for (size_t i = 0; i < FoodBoxes.size(); ++i) {
        if (SceneObject* box = FoodBoxes[i].Get()) {
            // The place depends only on the index: 0, 1.35, 2.7 and so on. Rerunning it after a
            // change is harmless and also places new boxes.
            box->SetLocalPosition({0, BOX_SPACING * static_cast<float>(i), 0});
            box->SetLocalEulerAngles(BOX_ANGLES);
        }
    }
}

// ---- feeding ----

void Courier::getHungriestHuman() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    Human* best = nullptr;
    float lowest = 0;
    // Asked every frame while nobody is hungry: the record is looked up once, not per worker.
    const Data_Progress* data = Progress();
    const size_t slots = data ? data->humanHP.size() : 0;
    // From the back: among equal values the later worker is met first and keeps the place.
    for (size_t i = gm->HumanList.size(); i-- > 0;) {
        Human* h = gm->HumanList[i].Get();
        if (!h || h->IsDestroyed() || h->busyByBot) continue;
        const int slot = h->num;
        // A worker whose slot lies outside the record counts as 0 and so ranks among the
        // hungriest.
        const float v = slot >= 0 && static_cast<size_t>(slot) < slots
                            ? data->humanHP[static_cast<size_t>(slot)]
                            : 0;
        if (v >= HP_Bar::SHOW_BELOW) continue;
        if (!best || v < lowest) {
            best = h;
            lowest = v;
        }
    }
    // With nobody to serve, humanNum stays as it was, and the caller takes a negative value as the
    // sign to ask again next frame.
    if (!best) return;
    // The claim is made in the same call as the choice, with no wait between them, so a second
    // courier asking later in the frame passes this worker over.
    best->busyByBot = true;
    humanToFeed = best;
    humanNum = best->num;
}

void Courier::MinusFood() {
    int* n = LoadSlot();
    Human* worker = humanToFeed.Get();
    // Nothing is spent unless there is both a tomato and a living target, so the load cannot fall
    // below zero here.
    if (!n || *n <= 0 || !worker) return;
    const GameSettings* gs = GameSettings::instance.Get();
    if (HP_Bar* bar = worker->hp_Bar.Get()) {
        // The heal applies now; the flying tomato is only for the eye.
        bar->delta_hp += gs ? gs->food_healing_hp_human : 0;
        // Plus raises the worker's value within this call. MainAnim relies on that when it tests
        // for a full worker straight after MinusFood.
        bar->Plus();
    }

    GameManager* gm = GameManager::instance.Get();
    SceneObject* lastBox = FoodBoxes.empty() ? nullptr : FoodBoxes.back().Get();
    if (gm && gm->TomatoPrefab) {
        SceneObject* place =
            lastBox ? lastBox->Child(static_cast<size_t>(*n % TOMATOES_PER_BOX)) : nullptr;
        // With no box or no such place in it, the throw starts from the courier itself.
        const Vector3 from = place ? place->Position() : Object().Position();
        SceneObject* tomato =
            GetScene().Instantiate(*gm->TomatoPrefab, from, Quaternion::Identity());
        tomato->SetLocalScale(Vector3::One() * THROWN_TOMATO_SCALE);
        // The sphere trigger is removed and canTrigger cleared before the flight starts, so the
        // thrown tomato is not treated like a ripe one waiting to be picked up.
        if (SphereTrigger* sphere = tomato->GetComponent<SphereTrigger>())
            GetScene().Destroy(sphere);
        if (Resource* item = tomato->GetComponent<Resource>()) {
            item->canTrigger = false;
            item->TransferOut(worker->Object().Position() + THROW_LANDING_OFFSET);
        } else {
            // Without its item component nothing here would carry the tomato to the worker, so the
            // copy is removed instead of being left hanging.
            GetScene().Destroy(tomato);
        }
    }

    *n -= 1;
    // This comes after the load has been lowered, because the boxes are counted from the record.
    // Going from 4 to 3 removes the second box.
    RecalculateFood();
}

// ---- main routine ----

Routine Courier::GoTo(Vector3 point, bool limited, bool (*done)(const Courier&)) {
    if (NavAgent* a = agent.Get()) a->SetDestination(point);
    float timer = 0;
    // The tests come before the first wait, so a move that is already finished returns without
    // losing a frame. The destination has been set by then all the same. Without `limited` and
    // `done`, only arrival ends the loop.
    while (Vector3::Distance(Object().Position(), point) > ARRIVAL_DISTANCE &&
           !(done && done(*this)) && !(limited && timer >= MOVE_PATIENCE)) {
        co_await Wait::NextFrame();
        timer += GetScene().GetTime().deltaTime;
    }
}

Routine Courier::MainAnim() {
    // Each wait is re-read through `this`; the routine ends with the component.
    const auto fullBoxes = [](const Courier& c) { return c.Load() >= TOMATOES_PER_BOX; };

    // The way out has no time limit: the later steps assume the courier has really left its
    // starting place.
    co_await GoTo(points[0], false, nullptr);
    co_await GoTo(points[1], false, nullptr);
    co_await Wait::While([] { return Level(GREENHOUSE) <= 0; });
    co_await Wait::While([] { return Level(RUN_PANELS) <= 0; });
    co_await GoTo(points[2], false, nullptr);
    co_await Wait::While([this] { return NothingToDo(); });

    enum class Step { Collect, Deliver };
    Step step = Step::Collect;
    while (true) {
        if (step == Step::Collect) {
            if (Load() >= 1) {
                // Pick-up is switched off before leaving, so tomatoes touched on the way out no
                // longer jump in.
                collecting = false;
                co_await GoTo(points[4], true, nullptr);
                step = Step::Deliver;
                continue;
            }
            // The flag goes up before the move, so tomatoes met inside the greenhouse count before
            // P3 is reached. The move ends early once one box is full, at 3 tomatoes. If nothing
            // was caught, the courier drives back to P2 and tries again with the flag still up.
            collecting = true;
            co_await GoTo(points[3], true, fullBoxes);
            if (Load() >= 1) continue;
            co_await GoTo(points[2], true, fullBoxes);
            continue;
        }

        // Deliver.
        if (Load() <= 0) {
            // Only an empty courier returns to collecting. With tomatoes left it stays in the
            // Deliver step and goes straight to the next worker.
            co_await GoTo(points[4], true, nullptr);
            co_await GoTo(points[2], true, fullBoxes);
            co_await Wait::While([this] { return NothingToDo(); });
            step = Step::Collect;
            continue;
        }
        if (humanNum < 0) {
            getHungriestHuman();
            // Asks once per frame until a worker is hungry enough. The wait inside the loop lets
            // the rest of the game run meanwhile.
            while (humanNum < 0) {
                co_await Wait::NextFrame();
                getHungriestHuman();
            }
        }
        // The parking place is worked out once from where the worker stands now; the courier does
        // not follow if the worker moves later. When the patience runs out, feeding starts from
        // wherever the courier has got to.
        if (Human* worker = humanToFeed.Get())
            co_await GoTo(worker->Object().Position() + PARK_OFFSET, true, nullptr);

        // One tomato after another while the worker is short of its maximum. A tomato that
        // brings it to the maximum ends the visit: hunger lowers the value again before the
        // next test, and without this the courier would empty its boxes into a full worker.
        const GameSettings* gs = GameSettings::instance.Get();
        // Without settings the maximum is 0, so no tomato is handed over and the visit ends
        // through the one-frame wait below.
        const float max = gs ? gs->hp_max_val_human : 0;
        bool handed = false;
        bool filled = false;
        while (!filled && Load() >= 1 && humanToFeed && HealthOf(humanNum) < max) {
            MinusFood();
            handed = true;
            filled = HealthOf(humanNum) >= max;
            co_await Wait::Seconds(FEED_INTERVAL);
        }
        // The claim is released before the reference is reset, since afterwards the worker can no
        // longer be reached from here and would stay closed to other couriers.
        if (Human* worker = humanToFeed.Get()) worker->busyByBot = false;
        // A visit without a handover has not waited in the feeding loop. This frame keeps the
        // outer loop from choosing the same worker again and again without ever yielding.
        if (!handed) co_await Wait::NextFrame();
        humanNum = -1;
        humanToFeed.Reset();
    }
}

// ---- frame and contacts ----

void Courier::Tick() {
    // The trigger fires only when the load crosses between zero and more than zero, not on each
    // frame. Comparing with the record catches a change from either side, pick-up or handover.
    const int n = Load();
    Animator* a = animator.Get();
    if (free && n > 0) {
        if (a) a->SetTrigger("Full");
        free = false;
    } else if (!free && n <= 0) {
        if (a) a->SetTrigger("Free");
        free = true;
    }
}

void Courier::OnContactStay(TriggerVolume& other) {
    if (other.Object().CompareTag("gh")) isInGreenhouse = true;
}

void Courier::OnContactExit(TriggerVolume& other) {
    if (other.Object().CompareTag("gh")) isInGreenhouse = false;
}

bool Courier::ListensForContactWith(const SceneObject& other) const {
    return other.CompareTag("gh");
}

// ---- leaving ----

void Courier::ToTheRocket() {
    // The main routine has to stop first, or its next move would send the agent back to a route
    // point. Since it may be stopped while collecting, the flag is lowered by hand.
    StopAllRoutines();
    collecting = false;
    GameManager* gm = GameManager::instance.Get();
    SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
    if (NavAgent* a = agent.Get()) {
        a->SetEnabled(true);
        a->speed = ROCKET_SPEED;
        a->radius = ROCKET_RADIUS;
        if (gathering) a->SetDestination(gathering->Position());
    }
    StartRoutine(RunToRocketCoroutine());
}

Routine Courier::RunToRocketCoroutine() {
    // The goal is looked up at each test. If there is none, the condition is false and the courier
    // is removed without a run.
    co_await Wait::While([this] {
        GameManager* gm = GameManager::instance.Get();
        SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
        return gathering &&
               Vector3::Distance(Object().Position(), gathering->Position()) > ROCKET_DISTANCE;
    });
    if (GameManager* gm = GameManager::instance.Get()) {
        auto& list = gm->CourierList;
        // The courier leaves the level's list before its object is destroyed, so code walking the
        // list does not meet it afterwards. The destruction comes last, as it takes away the
        // component this routine belongs to.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const Ref<Courier>& c) { return c.Get() == this; }),
                   list.end());
    }
    GetScene().Destroy(&Object());
}

}  // namespace outpost
