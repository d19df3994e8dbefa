/*
 * Makes items and keeps them in storage slots. Oil comes with time alone, at a speed set by level
 * and engines; plastic needs units from the hopper first. The hopper is filled from the player's
 * backpack by Unload or from a belt by PlusFromConveyor: each reserves space in resourcesDelta
 * when an item sets off, and Fill turns the reservation into units. Storage lists the finished
 * items, and SynchronizeData mirrors its size in the progress record. Start has to initialise,
 * then set the capacity, then restore the saved stock; Tick drives production and unloading after
 * that.
 */
#include "logistics/Factory.h"

#include <algorithm>

#include "construction/CostPanel.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Input.h"
#include "platform/Interpolation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "presentation/CameraController.h"
#include "workforce/Engine.h"

namespace outpost {

namespace {

using gates::AdShowing;
using gates::CameraBusy;
using gates::GameEnded;

constexpr int OIL = static_cast<int>(ResourceType::oil);
// These are positions in the scene hierarchy, so reordering nodes breaks the lookups. The intake
// is counted inside the hopper's first group, the others directly under the factory.
constexpr size_t HOPPER_CHILD = 0;
constexpr size_t INTAKE_CHILD = 3;
constexpr size_t COST_PANEL_CHILD = 2;
constexpr size_t SHABLON_CHILD = 3;
// Base speed of the oil factory: at level 1, and what each further level adds.
constexpr float OIL_BASE_SPEED = 0.2f;
constexpr float OIL_SPEED_PER_LEVEL = 0.1f;
// The plastic factory's speed: at level 1, and what each further level adds.
constexpr float PLASTIC_BASE_SPEED = 0.5f;
constexpr float PLASTIC_SPEED_PER_LEVEL = 0.3f;
constexpr int ENGINE_KINDS = 3;

bool IronAndWind() {
    CohortManager* cohorts = CohortManager::instance.Get();
    return cohorts && cohorts->cohortInfo.IRON_AND_WIND;
}

}  // namespace

// ---- set-up ----

void Factory::Start() {
    Init();
    SetStorageMaxValue();
    SynchronizeData(true);
    if (buildingType == BuildingType::oil_factory) animFloat = OIL_START_PROGRESS;
}

void Factory::Init() {
    if (inited) return;
    // Set first: the hopper display below already belongs to an initialised factory.
    inited = true;
    // Engines and stored items attached before this start (a worker placed at load, a solar
    // slot restored by its site) are kept: the lists exist from the factory's creation.
    NEED_RESOURCES = PriceManager::GetNeedResourcesForFactory(resourceType, Level());
    resourcesDelta.assign(NEED_RESOURCES.size(), 0);
    animator = Object().GetComponent<Animator>();
    if (resourceType == ResourceType::oil) {
        RecalculateSpeed();
        return;
    }
    if (resourceType == ResourceType::plastic) Shablon = Object().Child(SHABLON_CHILD);
    if (SceneObject* holder = Object().Child(COST_PANEL_CHILD)) {
        costPanel = holder->GetComponent<CostPanel>();
        if (CostPanel* panel = costPanel.Get()) panel->factory = this;
    }
    RecalculateItems();
}

int Factory::Level() const {
    return BuildingLevel(buildingType);
}

// Points straight into the progress record, so writing through it changes the record itself.
// Callers must check for null. The index is factory_buildingType, while the stock in
// SynchronizeData goes by buildingType.
std::vector<int>* Factory::HopperUnits() const {
    Data_Progress* progress = Progress();
    const int kind = static_cast<int>(factory_buildingType);
    if (!progress || kind < 0 || kind >= static_cast<int>(progress->buildingResources.size()))
        return nullptr;
    return &progress->buildingResources[kind].resources;
}

Vector3 Factory::IntakePosition() const {
    SceneObject* hopper = Object().Child(HOPPER_CHILD);
    SceneObject* group = hopper ? hopper->Child(0) : nullptr;
    SceneObject* intake = group ? group->Child(INTAKE_CHILD) : nullptr;
    // A hopper without its intake node takes the items at the factory itself.
    return intake ? intake->Position() : Object().Position();
}

void Factory::SetStorageMaxValue() {
    const int level = Level();
    STORAGE_MAX_VALUE = PriceManager::GetStorageMaxValue(level);
    CheckWarning();
    NEED_RESOURCES = PriceManager::GetNeedResourcesForFactory(resourceType, level);
    // Grown but not cleared, so reservations for items in flight survive a level-up.
    if (resourcesDelta.size() < NEED_RESOURCES.size()) resourcesDelta.resize(NEED_RESOURCES.size());
    RecalculateItems();
    // Level 3 gives 2 * 0.3 + 0.5 = 1.1. Oil speed is not set here but in RecalculateSpeed.
    if (resourceType == ResourceType::plastic)
        speed = static_cast<float>(level - 1) * PLASTIC_SPEED_PER_LEVEL + PLASTIC_BASE_SPEED;
}

// ---- speed ----

float Factory::GetOverallSpeedValue(int count) {
    // The sum starts at 1 and the loop already runs for the first engine, so one engine gives 1 +
    // (1 - ENGINE_FALLOFF), within the clamp. Clamping at 0 means that a further engine never
    // lowers the total.
    float value = 1;
    for (int i = 1; i <= count; ++i)
        value += std::clamp(1.0f - ENGINE_FALLOFF * static_cast<float>(i), 0.0f, 1.0f);
    return value;
}

void Factory::RecalculateSpeed() {
    if (resourceType != ResourceType::oil) return;
    // Level 3 outside the cohort gives 2 * 0.1 + 0.2 = 0.4; inside it the base stays 0.2 at every
    // level.
    float base = OIL_BASE_SPEED;
    if (!IronAndWind()) {
        const int level = BuildingLevel(BuildingType::oil_factory);
        base = static_cast<float>(level - 1) * OIL_SPEED_PER_LEVEL + OIL_BASE_SPEED;
    }
    const GameSettings* gs = GameSettings::instance.Get();
    // Each kind adds its mean engine speed times its weight times the factor for its count. Two
    // engines at 1 and 3 enter as a mean of 2, and GetOverallSpeedValue(2) accounts for their
    // number.
    for (int k = 0; k < ENGINE_KINDS; ++k) {
        int n = 0;
        float s = 0;
        for (const Ref<Engine>& ref : engines) {
            const Engine* e = ref.Get();
            if (!e || static_cast<int>(e->engineType) != k) continue;
            ++n;
            s += e->speed;
        }
        // A kind without a weight (wind outside its cohort) has no engines to weigh.
        if (n == 0 || !gs || k >= static_cast<int>(gs->engine_sppeds.size())) continue;
        base += (s / static_cast<float>(n)) * gs->engine_sppeds[k] * GetOverallSpeedValue(n);
    }
    speed = base;
    if (!animator) animator = Object().GetComponent<Animator>();
    if (Animator* a = animator.Get()) a->SetFloat("speed", speed);
}

// ---- the frame ----

void Factory::Tick() {
    if (!GameEnded() && !AdShowing()) Produce();
    if (resourceType == ResourceType::plastic || resourceType == ResourceType::iron) Unload();
}

void Factory::Produce() {
    const float dt = GetScene().GetTime().deltaTime;
    if (resourceType == ResourceType::oil) {
        // While storage is full the progress keeps growing, so the next canister comes out on
        // the first frame with room.
        animFloat += dt * speed;
        // At speed 0.2 the progress grows from 0 to 1 in 5 s. The reset to 0 drops whatever had
        // built up beyond 1, so a long wait for room does not end in a burst of canisters.
        if (animFloat >= 1 && HasRoom()) {
            CreateResource(false);
            animFloat = 0;
        }
        if (Animator* a = animator.Get()) playParameter_.Of(*a) = HasRoom() ? 1.0f : 0.0f;
        return;
    }
    if (resourceType != ResourceType::plastic) return;

    std::vector<int>* units = HopperUnits();
    const int p = factory_produses_items_per_resource;
    if (!item_has_been_taken && units) {
        resources_are_enough = true;
        // All needed kinds are checked before any is taken, so a shortage of one leaves the others
        // untouched. NEED_RESOURCES only decides which kinds count here; a part takes one unit of
        // each.
        for (size_t r = 0; r < NEED_RESOURCES.size(); ++r) {
            if (NEED_RESOURCES[r] > 0 && ListEntry(*units, static_cast<int>(r)) < 1) {
                resources_are_enough = false;
                break;
            }
        }
        if (resources_are_enough) {
            // The template stamps once per delivered resource: when its first unit is taken.
            if (p != 0 && ListEntry(*units, OIL) % p == 0) {
                // A stamp still running is stopped, or two routines would move the same template.
                StopRoutine(shablonRoutine);
                shablonRoutine = StartRoutine(ShablonAnim());
            }
            for (size_t r = 0; r < NEED_RESOURCES.size() && r < units->size(); ++r) {
                if (NEED_RESOURCES[r] > 0) (*units)[r] -= 1;
            }
            RecalculateItems();
            // The units for this part are paid; no more are taken until it has come out.
            item_has_been_taken = true;
        }
    }

    if (Material* belt = conveierMaterial.get()) {
        const float t = static_cast<float>(GetScene().GetTime().time);
        belt->mainTextureOffset = {0, t * BELT_SCROLL_SPEED};
    }

    if (item_has_been_taken) {
        animFloat += dt * speed;
        // A full storage holds the finished part back.
        if (animFloat >= PLASTIC_PART_PROGRESS && HasRoom()) {
            item_has_been_taken = false;
            CreateResource(false);
            RecalculateItems();
            animFloat = 0;
        }
    }
}

// Free units, less those already on their way. With 4 units per item and a need of 2 the capacity
// is 8; 3 held and 4 in flight leave 1. Callers accept any positive room although an item brings
// 4, so the hopper can end above its capacity and the result can be negative.
int Factory::HopperRoom(int r) const {
    const std::vector<int>* units = HopperUnits();
    if (!units || r < 0 || r >= static_cast<int>(NEED_RESOURCES.size())) return 0;
    return factory_produses_items_per_resource * NEED_RESOURCES[r] - ListEntry(*units, r) -
           ListEntry(resourcesDelta, r);
}

void Factory::Unload() {
    const Input* input = Svc().input;
    if ((input && input->TouchHeld()) || CameraBusy() || AdShowing() || finished) return;

    PlayerController* player = PlayerController::instance.Get();
    SceneObject* place = placeToResources.Get();
    if (!player || !place ||
        Vector3::Distance(player->Object().Position(), place->Position()) >= UNLOAD_DISTANCE) {
        // Walking off clears the pause, so the next visit can start with an item at once.
        countAnimFloat = 0;
        return;
    }
    if (countAnimFloat > 0) {
        countAnimFloat -= GetScene().GetTime().deltaTime;
        return;
    }

    currentResourceNum = -1;
    const Data_Progress* progress = Progress();
    if (progress) {
        const int kinds = ResourceTypeCount();
        for (int a = 0; a < kinds; ++a) {
            if (ListEntry(progress->resources, a) > 0 && HopperRoom(a) > 0) {
                currentResourceNum = a;
                break;
            }
        }
    }
    if (currentResourceNum >= 0) {
        Backpack* backpack = Backpack::instance.Get();
        // Reserved only if the backpack let the item go. A positive HopperRoom also means that the
        // index is inside NEED_RESOURCES, and resourcesDelta is at least as long.
        if (backpack && backpack->Minus(currentResourceNum, IntakePosition(), this))
            resourcesDelta[currentResourceNum] += factory_produses_items_per_resource;
    }
    // Also after a refusal: the next attempt waits its turn.
    countAnimFloat = UNLOAD_INTERVAL;
}

// ---- items ----

SceneObject* Factory::FirstFreeSlot() const {
    SceneObject* storage = StorageTransform.Get();
    if (!storage) return nullptr;
    for (SceneObject* slot : storage->Children()) {
        if (slot->ChildCount() == 0) return slot;
    }
    return nullptr;
}

// With isStart the item is put at rest in a slot; otherwise oil is thrown out and plastic is moved
// by its own routine. Without a usable template nothing is created and Storage stays as it was.
void Factory::CreateResource(bool isStart) {
    GameManager* gm = GameManager::instance.Get();
    const size_t kind = static_cast<size_t>(resourceType);
    if (!gm || kind >= gm->ResourcePrefabs.size() || !gm->ResourcePrefabs[kind]) return;
    SceneObject* o = GetScene().Instantiate(*gm->ResourcePrefabs[kind]);
    Resource* item = o->GetComponent<Resource>();
    if (!item) {
        GetScene().Destroy(o);
        return;
    }
    // Set before any routine below runs: the slide and the settling follow their factory.
    item->factory = this;

    if (isStart) {
        if (SceneObject* slot = FirstFreeSlot()) {
            o->SetParent(slot, false);
            item->JustInit();
        } else {
            // More stock than the scene has slots: the item waits, pickable, at the storage
            // rather than being lost.
            SceneObject* storage = StorageTransform.Get();
            item->JustInit();
            o->SetPosition(storage ? storage->Position() : Object().Position());
        }
    } else if (resourceType == ResourceType::oil) {
        o->SetPosition(Object().Position() + OIL_THROW_OFFSET);
        o->SetEulerAngles(OIL_THROW_EULER);
        if (PhysicsBody* body = o->GetComponent<PhysicsBody>()) {
            Random* random = Svc().random;
            const float side = random ? random->Range(-OIL_THROW_SIDE, OIL_THROW_SIDE) : 0.0f;
            body->AddForce({side, OIL_THROW_UP, OIL_THROW_BACK});
        }
        item->TimerToCanTrigger();
    } else if (resourceType == ResourceType::plastic) {
        o->SetEulerAngles(PLASTIC_PART_EULER);
        item->canTrigger = false;
        if (PhysicsBody* body = o->GetComponent<PhysicsBody>()) body->isKinematic = true;
        item->MoveResource();
    }

    Storage.push_back(o);
    // With isStart the record is left to the caller: AddResources writes it once at the end, and
    // the restore trims it if needed.
    if (!isStart) SynchronizeData(false);
}

// Works in two directions: false writes the size of Storage to the record, true builds items from
// the record.
void Factory::SynchronizeData(bool isStart) {
    Data_Progress* progress = Progress();
    const int kind = static_cast<int>(buildingType);
    if (!progress || kind < 0 || kind >= static_cast<int>(progress->buildingsData.size())) return;
    int& stock = progress->buildingsData[kind];
    if (!isStart) {
        stock = static_cast<int>(Storage.size());
        return;
    }
    const int saved = stock;
    for (int i = 0; i < saved; ++i) {
        if (HasRoom()) {
            CreateResource(true);
            CheckWarning();
        }
    }
    // A saved stock above the capacity is cut; the record follows, so the next save holds
    // what is really there.
    if (saved > static_cast<int>(Storage.size())) stock = static_cast<int>(Storage.size());
}

void Factory::AddResources(int count) {
    for (int i = 0; i < count; ++i) {
        if (resourceType == ResourceType::oil) {
            if (HasRoom()) {
                CreateResource(true);
                CheckWarning();
            }
            continue;
        }
        // Plastic and iron turn the oil in their hopper into items.
        std::vector<int>* units = HopperUnits();
        // An item here costs one unit of oil and no production time. When the oil or the room runs
        // out, the rest of count is dropped without charge.
        if (units && ListEntry(*units, OIL) >= 1 && HasRoom()) {
            CreateResource(true);
            CheckWarning();
            (*units)[OIL] -= 1;
        }
    }
    RecalculateItems();
    SynchronizeData(false);
}

// The landing half of a delivery: units rise and the reservation falls by the same amount, so
// HopperRoom is the same before and after.
void Factory::Fill(int resourceNum) {
    if (std::vector<int>* units = HopperUnits();
        units && resourceNum >= 0 && resourceNum < static_cast<int>(units->size()))
        (*units)[resourceNum] += factory_produses_items_per_resource;
    if (resourceNum >= 0 && resourceNum < static_cast<int>(resourcesDelta.size()))
        resourcesDelta[resourceNum] -= factory_produses_items_per_resource;
    RecalculateItems();
    CheckWarning();
}

// False means nothing has happened and the item stays with the caller, which may offer it again. A
// negative or unknown resource number is turned down by HopperRoom, so r is a usable index below.
bool Factory::PlusFromConveyor(Resource* res) {
    if (!res) return false;
    const int r = static_cast<int>(res->resourceType);
    if (HopperRoom(r) < 1) return false;
    res->TransferOut(IntakePosition(), this);
    if (r < static_cast<int>(resourcesDelta.size()))
        resourcesDelta[r] += factory_produses_items_per_resource;
    return true;
}

bool Factory::GetResource() {
    std::vector<int>* units = HopperUnits();
    if (!units || ListEntry(*units, OIL) < 1) return false;
    (*units)[OIL] -= 1;
    RecalculateItems();
    return true;
}

// Last in, first out. The item is taken off the list and the record before it is handed over, so
// moving it on is up to the caller.
SceneObject* Factory::TakeNewest() {
    if (Storage.empty()) return nullptr;
    SceneObject* item = Storage.back().Get();
    RemoveResourceFormList(item);
    return item && !item->IsDestroyed() ? item : nullptr;
}

void Factory::RemoveResourceFormList(SceneObject* t) {
    auto it = std::find_if(Storage.begin(), Storage.end(),
                           [t](const Ref<SceneObject>& s) { return t && s.Get() == t; });
    if (it != Storage.end()) {
        Storage.erase(it);
        SynchronizeData(false);
    }
    CheckWarning();
}

// ---- display ----

void Factory::RecalculateItems() {
    if (!inited) return;
    const std::vector<int>* units = HopperUnits();
    const int p = factory_produses_items_per_resource;
    if (SceneObject* hopper = Object().Child(HOPPER_CHILD); hopper && units) {
        for (size_t r = 0; r < hopper->ChildCount(); ++r) {
            if (ListEntry(NEED_RESOURCES, static_cast<int>(r)) <= 0) continue;
            // Rounded down to whole items: with 4 units per item, 7 units show 1 and 8 show 2.
            const int whole = p != 0 ? ListEntry(*units, static_cast<int>(r)) / p : 0;
            SceneObject* group = hopper->Child(r);
            for (size_t j = 0; j < group->ChildCount(); ++j)
                group->Child(j)->SetActive(static_cast<int>(j) < whole);
        }
    }
    if (CostPanel* panel = costPanel.Get(); panel && units)
        panel->Recalculate(*units, NEED_RESOURCES);
}

// Looks at occupied slots and not at Storage, so an item not yet parented to a slot does not
// count. A missing slot means not full; a capacity of 0 means full.
void Factory::CheckWarning() {
    SceneObject* storage = StorageTransform.Get();
    bool full = true;
    for (int i = 0; i < STORAGE_MAX_VALUE; ++i) {
        SceneObject* slot = storage ? storage->Child(static_cast<size_t>(i)) : nullptr;
        if (!slot || slot->ChildCount() == 0) {
            full = false;
            break;
        }
    }
    SpriteRenderer* sign = WarningSprite.Get();
    if (sign && sign->Enabled() != full) sign->SetEnabled(full);
}

// Press, hold, withdraw. Each stroke takes about 1 / speed seconds, 2 s at 0.5, and speed is read
// anew every frame, so a level-up shortens a stroke under way.
Routine Factory::ShablonAnim() {
    SceneObject* shablon = Shablon.Get();
    if (!shablon) co_return;
    shablon->SetActive(true);
    float t = 0;
    do {
        t += GetScene().GetTime().deltaTime * speed;
        shablon->SetLocalPosition(Lerp(SHABLON_TOP, SHABLON_PRESS, t));
        co_await Wait::NextFrame();
        // The template may be gone after any wait, so the handle is resolved again before use.
        shablon = Shablon.Get();
        if (!shablon) co_return;
    } while (t < 1);
    if (speed > 0) co_await Wait::Seconds(SHABLON_HOLD / speed);
    t = 0;
    do {
        shablon = Shablon.Get();
        if (!shablon) co_return;
        t += GetScene().GetTime().deltaTime * speed;
        shablon->SetLocalPosition(Lerp(SHABLON_PRESS, SHABLON_OUT, t));
        co_await Wait::NextFrame();
    } while (t < 1);
    if ((shablon = Shablon.Get())) shablon->SetActive(false);
}

}  // namespace outpost
