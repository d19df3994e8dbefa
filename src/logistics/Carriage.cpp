/*
 * Runs a rail shuttle as one endless routine: it draws items from a factory's storage until the
 * wagon is full, moves the wagon by accumulated running time, hands the load to the rocket storage
 * and comes back. Init must get past its checks before the cycle exists. Arrivals enter through
 * Fill and departures leave through RemoveFromList, which keep the item list and the saved count
 * in step and end by laying the load out afresh. Level and switch are read again as the routine
 * goes, so changes take effect in mid-cycle.
 */
#include "logistics/Carriage.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/RocketStorage.h"
#include "logistics/Factory.h"
#include "logistics/ItemBody.h"
#include "logistics/Resource.h"
#include "platform/Interpolation.h"
#include "platform/Physics.h"

namespace outpost {

namespace {

constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);
// Where an arriving item is put before the layout places it, and how it lies.
constexpr Vector3 ARRIVAL_EULER{90, 0, 90};
constexpr Vector3 ARRIVAL_POSITION{0, 1.67f, -3};
// The load: 3 across, 4 along, then the next layer up.
constexpr int ACROSS = 3;
constexpr float PACK_STEP = 0.625f;
constexpr float PACK_LAYER = 0.907f;
constexpr float PACK_BOTTOM = 0.75f;
constexpr float PACK_FRONT = 0.95f;
constexpr Vector3 PACK_EULER{-90, 180, 0};
// Pause after each item loaded, 0.5 s at level 0 down to 0.2 s from level 4.
constexpr float LOAD_WAIT_SLOW = 0.5f;
constexpr float LOAD_WAIT_FAST = 0.2f;
constexpr float LEVEL_SHARE = 0.25f;
constexpr float UNLOAD_INTERVAL = 0.05f;

// A handle may still resolve to an object already marked as destroyed, so both are asked.
bool Live(const Ref<SceneObject>& r) {
    const SceneObject* o = r.Get();
    return o && !o->IsDestroyed();
}

}  // namespace

int Carriage::Level() const {
    return BuildingLevel(buildingType);
}

bool Carriage::Running() const {
    return BuildingRunning(buildingType);
}

// Counts without pruning: dead entries stay in the list until RecalculatePack, so this can be less
// than resources.size().
int Carriage::Loaded() const {
    return static_cast<int>(std::count_if(resources.begin(), resources.end(), Live));
}

SceneObject* Carriage::Load() const {
    SceneObject* wagon = Wagon();
    return wagon ? wagon->Child(1) : nullptr;
}

// Linear in running time: t = 2.5 gives 2.5 / 5 = 0.5 of the rails, z = 10.
void Carriage::PlaceWagon(float t) {
    if (SceneObject* wagon = Wagon())
        wagon->SetLocalPosition({0, 0, Lerp(TRACK_START, TRACK_END, t / TRIP_SECONDS)});
}

void Carriage::Init() {
    // Below level 1 inited stays false, so a later call, after the carriage is built, can still do
    // the work.
    if (inited || Level() < 1) return;
    resources.clear();
    Data_Progress* p = Progress();
    GameManager* gm = GameManager::instance.Get();
    const TemplateRef prefab = gm ? gm->ResourcePrefab(static_cast<int>(resourceType)) : nullptr;
    SceneObject* load = Load();
    // Restored items go straight into the list and not through Fill, which would add them to the
    // saved count a second time.
    const int saved = p ? ListEntry(p->buildingsData2, static_cast<int>(buildingType)) : 0;
    for (int i = 0; i < saved && prefab && load; ++i) {
        SceneObject* item = GetScene().Instantiate(*prefab, load);
        if (Resource* r = item->GetComponent<Resource>()) {
            r->canTrigger = true;
            r->carriage = this;
        }
        RemoveBody(*item);
        resources.emplace_back(item);
    }
    RecalculatePack();
    StartRoutine(MainAnim());
    inited = true;
}

void Carriage::RecalculatePack() {
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [](const Ref<SceneObject>& r) { return !Live(r); }),
                    resources.end());
    // For example n = 16 is column 1, layer 1, row (16 % 12) / 3 = 1, which gives x = 0, y = 0.907
    // + 0.75 = 1.657 and z = 0.95 - 0.625 = 0.325.
    for (size_t n = 0; n < resources.size(); ++n) {
        const int i = static_cast<int>(n);
        SceneObject* item = resources[n].Get();
        const float x = static_cast<float>(i % ACROSS) * PACK_STEP - PACK_STEP;
        const float y = static_cast<float>(i / ITEMS_PER_LEVEL) * PACK_LAYER + PACK_BOTTOM;
        const float z = PACK_FRONT - static_cast<float>((i % ITEMS_PER_LEVEL) / ACROSS) * PACK_STEP;
        item->SetLocalPosition({x, y, z});
        item->SetLocalEulerAngles(PACK_EULER);
    }
}

void Carriage::Fill(SceneObject* t) {
    if (!t) return;
    t->SetParent(Load(), true);
    t->SetLocalEulerAngles(ARRIVAL_EULER);
    resources.emplace_back(t);
    if (Data_Progress* p = Progress()) {
        if (int* count = ListSlot(p->buildingsData2, static_cast<int>(buildingType))) *count += 1;
    }
    t->SetLocalPosition(ARRIVAL_POSITION);
    if (Resource* r = t->GetComponent<Resource>()) r->canTrigger = true;
    RecalculatePack();
}

// The saved count drops only if t was in the list, so a null or a second call for the same item
// leaves it alone.
void Carriage::RemoveFromList(SceneObject* t) {
    auto it = std::find_if(resources.begin(), resources.end(),
                           [t](const Ref<SceneObject>& r) { return t && r.Get() == t; });
    if (it != resources.end()) {
        resources.erase(it);
        if (Data_Progress* p = Progress()) {
            if (int* count = ListSlot(p->buildingsData2, static_cast<int>(buildingType)))
                *count -= 1;
        }
    }
    RecalculatePack();
}

Routine Carriage::MainAnim() {
    co_await Wait::NextFrame();
    co_await Wait::While([] { return BuildingLevel(OIL_FACTORY) <= 0; });
    auto stopped = [this] { return !Running(); };
    while (true) {
        // Loading: the wagon leaves only when full.
        while (Loaded() < Level() * ITEMS_PER_LEVEL) {
            if (stopped()) co_await Wait::While(stopped);
            auto storageEmpty = [this] {
                Factory* from = fromFactory.Get();
                return !from || from->Storage.empty();
            };
            if (storageEmpty()) co_await Wait::While(storageEmpty);
            Factory* from = fromFactory.Get();
            // TakeNewest can return null even here; the pass then just waits and the loop asks
            // again.
            if (SceneObject* item = from ? from->TakeNewest() : nullptr) {
                RemoveBody(*item);
                if (Resource* r = item->GetComponent<Resource>()) {
                    r->carriage = this;
                    // Off for the flight; Fill turns it on again once the item is in the wagon.
                    r->canTrigger = false;
                    SceneObject* wagon = Wagon();
                    r->TransferOut(wagon ? wagon->Position() : Object().Position(), this);
                }
            }
            const float u = static_cast<float>(Level()) * LEVEL_SHARE;
            co_await Wait::Seconds(Lerp(LOAD_WAIT_SLOW, LOAD_WAIT_FAST, u));
        }

        // Outward, only while the switch lets it run; a wagon emptied by the player on the
        // way is at the end at once.
        float t = 0;
        while (Loaded() > 0) {
            // Time stands still while the switch is off, so the wagon holds its place and goes on
            // from there.
            if (Running()) t += GetScene().GetTime().deltaTime;
            PlaceWagon(t);
            co_await Wait::NextFrame();
            if (t >= TRIP_SECONDS) break;
        }
        if (SceneObject* wagon = Wagon()) wagon->SetLocalPosition({0, 0, TRACK_END});

        // Unloading into the rocket storage, newest first.
        while (Loaded() > 0) {
            if (stopped()) co_await Wait::While(stopped);
            // Pruning first makes resources.back() a live object; the list may turn out empty
            // after it.
            RecalculatePack();
            if (resources.empty()) break;
            SceneObject* item = resources.back().Get();
            Resource* r = item->GetComponent<Resource>();
            // Without a rocket storage the item stays loaded and is tried again after the
            // interval.
            if (RocketStorage* rocket = rocketStorage.Get(); rocket && r) {
                rocket->PlusFromConveyor(r);
                r->canTrigger = false;
                RemoveFromList(item);
            }
            co_await Wait::Seconds(UNLOAD_INTERVAL);
        }

        // And back.
        while (t >= 0) {
            // Counts down from the value the outward leg ended with, so the return takes about as
            // much running time as the way out.
            if (Running()) t -= GetScene().GetTime().deltaTime;
            PlaceWagon(t);
            co_await Wait::NextFrame();
        }
        if (SceneObject* wagon = Wagon()) wagon->SetLocalPosition({0, 0, TRACK_START});
    }
}

}  // namespace outpost
