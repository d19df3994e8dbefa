#include "logistics/Conveyor.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Factory.h"
#include "logistics/ItemBody.h"
#include "logistics/Resource.h"
#include "platform/Interpolation.h"
#include "platform/Physics.h"

namespace outpost {

namespace {

constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);
constexpr int PLASTIC_FACTORY = static_cast<int>(BuildingType::plastic_factory);
// Items lie across the belt.
constexpr Vector3 ITEM_EULER{90, 0, 90};
// After each item taken: a short pause, then one that shortens with the level (6 s down to
// 1.5 s from level 4).
constexpr float LOAD_PAUSE = 0.2f;
constexpr float LOAD_WAIT_SLOW = 6;
constexpr float LOAD_WAIT_FAST = 1.5f;
// Item speed along the belt, units per second, and the texture scroll that matches it.
constexpr float SPEED_SLOW = 0.5f;
constexpr float SPEED_FAST = 3;
constexpr float SCROLL_SLOW = 0.625f;
constexpr float SCROLL_FAST = 3.75f;
constexpr float LEVEL_SHARE = 0.25f;

}  // namespace

int Conveyor::Level() const {
    return BuildingLevel(buildingType);
}

int Conveyor::OnFactor() const {
    const Data_Progress* p = Progress();
    return p ? ListEntry(p->buildingsData, static_cast<int>(buildingType)) + 1 : 1;
}

bool Conveyor::Running() const {
    return BuildingRunning(buildingType);
}

void Conveyor::Init() {
    if (inited || Level() < 1) return;
    resources.clear();
    StartRoutine(MainAnim());
    StartRoutine(SecondAnim());

    Data_Progress* p = Progress();
    GameManager* gm = GameManager::instance.Get();
    const TemplateRef prefab = gm ? gm->ResourcePrefab(static_cast<int>(resourceType)) : nullptr;
    SceneObject* belt = Belt();
    const int saved = p ? ListEntry(p->buildingsData2, static_cast<int>(buildingType)) : 0;
    // The saved count is kept as it is, even where more items were saved than are re-created.
    for (int i = 0; i < saved && static_cast<int>(resources.size()) <= RESTORE_LIMIT; ++i) {
        if (!prefab || !belt) break;
        SceneObject* item = GetScene().Instantiate(*prefab, belt);
        Resource* r = item->GetComponent<Resource>();
        if (r) {
            r->canTrigger = true;
            r->conveyor = this;
        }
        RemoveBody(*item);
        const float z =
            Lerp(END_Z, QUEUE_TAIL_Z, static_cast<float>(i) / static_cast<float>(RESTORE_LIMIT));
        item->SetLocalPosition({0, ITEM_HEIGHT, z});
        item->SetLocalEulerAngles(ITEM_EULER);
        resources.emplace_back(item);
    }
    inited = true;
}

Routine Conveyor::MainAnim() {
    co_await Wait::NextFrame();
    co_await Wait::While([] { return BuildingLevel(OIL_FACTORY) <= 0; });
    co_await Wait::While([] { return BuildingLevel(PLASTIC_FACTORY) <= 0; });
    while (true) {
        if (!Running()) co_await Wait::While([this] { return !Running(); });
        if (static_cast<int>(resources.size()) > LOAD_LIMIT) {
            co_await Wait::While(
                [this] { return static_cast<int>(resources.size()) > LOAD_LIMIT; });
        }
        // Only once some slot of the source storage holds an item, and only while the target
        // factory is there to take what the belt brings.
        while (true) {
            Factory* to = toFactory.Get();
            Factory* from = fromFactory.Get();
            if (to && to->Object().ActiveInHierarchy() && from) {
                bool found = false;
                if (SceneObject* slots = from->StorageTransform.Get()) {
                    for (size_t i = slots->ChildCount(); i-- > 0 && !found;)
                        found = slots->Child(i)->ChildCount() > 0;
                }
                if (found) break;
            }
            co_await Wait::NextFrame();
        }
        auto storageEmpty = [this] {
            Factory* from = fromFactory.Get();
            return !from || from->Storage.empty();
        };
        if (storageEmpty()) co_await Wait::While(storageEmpty);

        Factory* from = fromFactory.Get();
        SceneObject* belt = Object().Child(2);
        if (SceneObject* item = from ? from->TakeNewest() : nullptr) {
            RemoveBody(*item);
            if (Resource* r = item->GetComponent<Resource>()) {
                r->conveyor = this;
                r->canTrigger = false;
                r->TransferOut(belt ? belt->Position() : Object().Position(), this);
            }
        }
        co_await Wait::Seconds(LOAD_PAUSE);
        const float u = static_cast<float>(OnFactor() * Level()) * LEVEL_SHARE;
        co_await Wait::Seconds(Lerp(LOAD_WAIT_SLOW, LOAD_WAIT_FAST, u));
    }
}

void Conveyor::Fill(SceneObject* t) {
    if (!t) return;
    t->SetParent(Belt(), true);
    t->SetLocalEulerAngles(ITEM_EULER);
    resources.emplace_back(t);
    if (Data_Progress* p = Progress()) {
        if (int* count = ListSlot(p->buildingsData2, static_cast<int>(buildingType))) *count += 1;
    }
    t->SetLocalPosition({0, ITEM_HEIGHT, ENTRY_Z});
    if (Resource* r = t->GetComponent<Resource>()) r->canTrigger = true;
}

void Conveyor::Tick() {
    if (!inited) return;
    const float on = static_cast<float>(OnFactor());
    const float u = static_cast<float>(Level()) * LEVEL_SHARE;
    const Time& time = GetScene().GetTime();
    if (mainMat) {
        mainMat->mainTextureOffset = {
            0, -(static_cast<float>(time.time) * on * Lerp(SCROLL_SLOW, SCROLL_FAST, u))};
    }
    const float step = time.deltaTime * on * Lerp(SPEED_SLOW, SPEED_FAST, u);
    for (size_t i = 0; i < resources.size(); ++i) {
        SceneObject* item = resources[i].Get();
        if (!item) continue;
        // Each item runs up to its place in the queue, about 0.6 behind the one before.
        const float place =
            Lerp(END_Z, QUEUE_TAIL_Z, static_cast<float>(i) / static_cast<float>(LOAD_LIMIT));
        const float z = std::clamp(item->LocalPosition().z + step, ENTRY_Z, place);
        item->SetLocalPosition({0, ITEM_HEIGHT, z});
    }
}

Routine Conveyor::SecondAnim() {
    while (true) {
        Factory* to = toFactory.Get();
        // The switch is not asked here: an item already at the end goes into the hopper even
        // on a stopped belt, since it no longer needs the belt to move.
        if (to && to->Object().ActiveInHierarchy() && !resources.empty()) {
            SceneObject* first = resources.front().Get();
            Resource* r = first ? first->GetComponent<Resource>() : nullptr;
            if (!first) {
                // Gone without a word (nothing on the base does that): the count follows.
                RemoveCount();
                resources.erase(resources.begin());
            } else if (r && first->LocalPosition().z >= END_Z && to->PlusFromConveyor(r)) {
                r->canTrigger = false;
                resources.erase(resources.begin());
                RemoveCount();
            }
        }
        co_await Wait::NextFrame();
    }
}

void Conveyor::RemoveFromList(SceneObject* t) {
    auto it = std::find_if(resources.begin(), resources.end(),
                           [t](const Ref<SceneObject>& r) { return t && r.Get() == t; });
    if (it == resources.end()) return;
    resources.erase(it);
    RemoveCount();
}

void Conveyor::RemoveCount() {
    if (Data_Progress* p = Progress()) {
        if (int* count = ListSlot(p->buildingsData2, static_cast<int>(buildingType))) *count -= 1;
    }
}

}  // namespace outpost
