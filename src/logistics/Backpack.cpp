/*
 * Keeps three things in step: the counts in the progress record, the item objects in the stack,
 * and the number of occupied places. Ordinary items enter through Plus and leave through Minus,
 * one object per counted item. Food is counted in tomatoes but stacked in boxes, so its changes go
 * through RecalculateFood, which derives boxes and visible tomatoes from the count. Changes to the
 * stack end in RecalculatePack, which places entries by their index. Once the game has ended,
 * these methods leave the pack as it is.
 */
#include "logistics/Backpack.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Resource.h"
#include "platform/Physics.h"
#include "presentation/UIManager.h"

namespace outpost {

namespace {

using gates::GameEnded;

constexpr int FOOD = static_cast<int>(ResourceType::food);
// Iron pieces lie turned a quarter about their local z axis against the other items.
constexpr Vector3 ITEM_EULER{90, 90, 0};
constexpr Vector3 IRON_EULER{90, 90, -90};
constexpr float TOMATO_SCALE = 0.6f;

// A kind outside the record's list reads as 0, so callers can treat it as not carried.
int Carried(const Data_Progress& progress, int kind) {
    return kind >= 0 && kind < static_cast<int>(progress.resources.size())
               ? progress.resources[kind]
               : 0;
}

}  // namespace

// The first backpack to wake becomes the shared instance; a later one does not replace it while
// that reference is set.
void Backpack::Wake() {
    if (!instance) instance = this;
}

void Backpack::Start() {
    lastReourceTransform = GetScene().CreateObject("lastReourceTransform");
    items.clear();

    if (Data_Progress* progress = Progress()) {
        const int count = ResourceTypeCount();
        if (progress->buildings[static_cast<int>(BuildingType::oil_factory)] <= 0) {
            // A fresh planet: the player starts it empty-handed.
            progress->resources = std::vector<int>(count, 0);
        } else if (GameManager* gm = GameManager::instance.Get()) {
            const int kinds = std::min(count, static_cast<int>(progress->resources.size()));
            for (int t = 0; t < kinds; ++t) {
                // Food is left to RecalculateFood below, which builds boxes; restoring it here
                // would add one object per tomato.
                if (t == FOOD) continue;
                if (t >= static_cast<int>(gm->ResourcePrefabs.size()) || !gm->ResourcePrefabs[t])
                    continue;
                for (int n = 0; n < progress->resources[t]; ++n) {
                    SceneObject* o = GetScene().Instantiate(*gm->ResourcePrefabs[t]);
                    Resource* item = o->GetComponent<Resource>();
                    if (!item) {
                        GetScene().Destroy(o);
                        continue;
                    }
                    item->InitToBackPack();
                    // Plus does not touch this counter, so whoever adds an item has to raise it.
                    RESOURCE_COUNT += 1;
                    Plus(item);
                }
            }
        }
    }

    // With no boxes listed, RecalculateFood creates them all from the record. They are appended
    // after the restored items and so start on top of the stack.
    FoodBoxes.clear();
    RecalculateFood();
    RenderResources();
    StartRoutine(Starting());
}

// Repeating the layout is harmless, because RecalculatePack sets each pose from the index instead
// of adding to the old one.
Routine Backpack::Starting() {
    for (int frame = 0; frame < RESTORE_LAYOUT_FRAMES; ++frame) {
        RecalculatePack();
        co_await Wait::NextFrame();
    }
}

void Backpack::Tick() {
    SceneObject* marker = lastReourceTransform.Get();
    if (!marker) return;
    // The last entry may refer to an object that is gone; the marker then falls back to the
    // backpack's position, as it does for an empty stack.
    Resource* top = items.empty() ? nullptr : items.back().Get();
    marker->SetPosition(top ? top->Object().Position() : Object().Position());
}

void Backpack::Plus(Resource* item) {
    if (GameEnded() || !item) return;
    items.push_back(item);
    RenderResources();
    RecalculatePack();
}

// Both checks come before any change: the record must count the kind and the stack must hold an
// object of it. If either fails, count and stack stay as they were.
bool Backpack::Minus(int resourceType, Vector3 endPos, Factory* factory, RocketStorage* rocketFuel,
                     Lab* lab, Building* building) {
    Data_Progress* progress = Progress();
    if (!progress || GameEnded() || Carried(*progress, resourceType) < 1) return false;
    // The topmost item of the kind, even with other kinds above it.
    auto it = std::find_if(items.rbegin(), items.rend(), [&](const Ref<Resource>& r) {
        return r && static_cast<int>(r->resourceType) == resourceType;
    });
    if (it == items.rend()) return false;
    Resource* item = it->Get();

    // The count drops before the flight starts, so a receiver reached at once already sees the
    // reduced number.
    progress->resources[resourceType] -= 1;
    RESOURCE_COUNT -= 1;
    RenderResources();
    item->TransferOut(endPos, nullptr, factory, rocketFuel, lab, building, nullptr, nullptr,
                      nullptr, nullptr);
    // Found again: an item that lands at once may have changed the list meanwhile.
    auto entry = std::find_if(items.begin(), items.end(),
                              [&](const Ref<Resource>& r) { return r.Get() == item; });
    if (entry != items.end()) items.erase(entry);
    // Erasing shifts the entries above down by one index, and this moves their objects to close
    // the gap.
    RecalculatePack();
    return true;
}

// The short forms fill one receiver position and leave the others null. The pointer's type picks
// the form, so a bare nullptr as third argument would be ambiguous.
bool Backpack::Minus(int resourceType, Vector3 endPos, Factory* factory) {
    return Minus(resourceType, endPos, factory, nullptr, nullptr, nullptr);
}
bool Backpack::Minus(int resourceType, Vector3 endPos, RocketStorage* rocketFuel) {
    return Minus(resourceType, endPos, nullptr, rocketFuel, nullptr, nullptr);
}
bool Backpack::Minus(int resourceType, Vector3 endPos, Lab* lab) {
    return Minus(resourceType, endPos, nullptr, nullptr, lab, nullptr);
}
bool Backpack::Minus(int resourceType, Vector3 endPos, Building* itemGroup) {
    return Minus(resourceType, endPos, nullptr, nullptr, nullptr, itemGroup);
}

bool Backpack::MinusFood(HP_Bar* hp_bar, Vector3 pos) {
    Data_Progress* progress = Progress();
    if (!progress || GameEnded()) return false;
    const int f = Carried(*progress, FOOD);
    if (f <= 0) return false;
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->TomatoPrefab) return false;

    // The tomato leaves from its place in the last box: the free place after the tomatoes
    // already there, or the first one of a full box.
    Vector3 from = Object().Position();
    if (!FoodBoxes.empty()) {
        if (SceneObject* box = FoodBoxes.back().Get()) {
            // With 4 tomatoes the last box holds one, and 4 % 3 = 1 picks its second place; with 6
            // the result is 0, the first place of the full box.
            SceneObject* place = box->Child(static_cast<size_t>(f % TOMATOES_PER_BOX));
            from = place ? place->Position() : box->Position();
        }
    }
    SceneObject* tomato = GetScene().Instantiate(*gm->TomatoPrefab, from, Quaternion::Identity());
    tomato->SetLocalScale(Vector3::One() * TOMATO_SCALE);
    // The flying tomato is a fresh copy of the prefab, so its trigger is removed and canTrigger
    // cleared before it sets off.
    if (SphereTrigger* sphere = tomato->GetComponent<SphereTrigger>()) GetScene().Destroy(sphere);
    if (Resource* item = tomato->GetComponent<Resource>()) {
        item->canTrigger = false;
        if (hp_bar) {
            item->TransferOut(pos, hp_bar);
        } else {
            item->TransferOut(pos);
        }
    } else {
        GetScene().Destroy(tomato);
    }

    // The number of occupied places is not lowered here, because it counts boxes: going from 4 to
    // 3 tomatoes removes a box, going from 3 to 2 only hides a tomato.
    progress->resources[FOOD] -= 1;
    RecalculateFood();
    return true;
}

// Rounds up, so 1 to 3 tomatoes need one box and 4 need (4 + 2) / 3 = 2. Boxes are added or
// removed only at the end of the list, which keeps the partly filled box last.
void Backpack::RecalculateFoodBoxes() {
    if (GameEnded()) return;
    Data_Progress* progress = Progress();
    if (!progress) return;
    const int f = Carried(*progress, FOOD);
    // One box per started three tomatoes; a new box goes on top, a removed one is the newest.
    const size_t wanted =
        f > 0 ? static_cast<size_t>((f + TOMATOES_PER_BOX - 1) / TOMATOES_PER_BOX) : 0;
    GameManager* gm = GameManager::instance.Get();
    // The prefab test belongs in the loop condition: without a prefab no box could be added and
    // the loop would never end.
    while (FoodBoxes.size() < wanted && gm && gm->ResourceFoodPrefab) {
        SceneObject* box = GetScene().Instantiate(*gm->ResourceFoodPrefab, &Object());
        if (Resource* r = box->GetComponent<Resource>()) items.push_back(r);
        FoodBoxes.push_back(box);
        RESOURCE_COUNT += 1;
    }
    while (FoodBoxes.size() > wanted) {
        SceneObject* box = FoodBoxes.back().Get();
        FoodBoxes.pop_back();
        if (box) {
            Resource* r = box->GetComponent<Resource>();
            auto it = std::find_if(items.begin(), items.end(),
                                   [&](const Ref<Resource>& e) { return e.Get() == r; });
            // A box without a Resource gives a null r, which would match an emptied entry in the
            // stack; the test for r prevents erasing that one.
            if (r && it != items.end()) items.erase(it);
            GetScene().Destroy(box);
        }
        RESOURCE_COUNT -= 1;
    }
    RecalculatePack();
}

// Boxes come first, so that there are enough of them for the tomatoes switched on below.
void Backpack::RecalculateFood() {
    if (GameEnded()) return;
    RecalculateFoodBoxes();
    RecalculatePack();
    const Data_Progress* progress = Progress();
    const int f = progress ? Carried(*progress, FOOD) : 0;
    for (size_t i = 0; i < FoodBoxes.size(); ++i) {
        SceneObject* box = FoodBoxes[i].Get();
        if (!box) continue;
        for (int k = 0; k < TOMATOES_PER_BOX; ++k) {
            if (SceneObject* tomato = box->Child(static_cast<size_t>(k)))
                tomato->SetActive(static_cast<int>(i) * TOMATOES_PER_BOX + k < f);
        }
    }
    RenderResources();
}

void Backpack::RecalculatePack() {
    if (GameEnded()) return;
    GameSettings* gs = GameSettings::instance.Get();
    // The tuning panel keeps the line length within 1..100; a broken record must not divide
    // by zero.
    const int c = std::max(1, gs ? gs->data.custom_backpack_column : 10);
    for (size_t i = 0; i < items.size(); ++i) {
        Resource* item = items[i].Get();
        // A missing object still uses up its index, so its place stays empty and the others do not
        // move.
        if (!item) continue;
        const int a = static_cast<int>(i);
        SceneObject& o = item->Object();
        o.SetLocalPosition(
            {static_cast<float>(a / c) * -STACK_STEP, 0, static_cast<float>(a % c) * STACK_STEP});
        o.SetLocalEulerAngles(item->resourceType == ResourceType::iron ? IRON_EULER : ITEM_EULER);
    }
}

void Backpack::RenderResources() {
    if (UIManager* ui = UIManager::instance.Get()) ui->RenderResources();
}

}  // namespace outpost
