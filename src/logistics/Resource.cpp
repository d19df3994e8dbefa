#include "logistics/Resource.h"

#include <algorithm>

#include "ads/RV_Resources.h"
#include "construction/Building.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "level/Lab.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "logistics/IronHarvester.h"
#include "logistics/PlayerController.h"
#include "platform/Input.h"
#include "platform/Interpolation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"
#include "workforce/Courier.h"
#include "workforce/Greenhouse.h"
#include "workforce/HP_Bar.h"

namespace outpost {

namespace {

using gates::AdShowing;
using gates::CameraBusy;
using gates::GameEnded;

// Offset of a flight to a courier: the tomato lands on its boxes, not its feet.
constexpr Vector3 COURIER_TARGET_OFFSET{0, 1, 0};
// The plastic factory's chute, relative to the factory, in world axes.
constexpr float SLIDE_HALF_WIDTH = 0.38f;
constexpr float SLIDE_HEIGHT = 1.48f;
constexpr float SLIDE_START_Z = 0.23f;
constexpr float SLIDE_END_Z = -2.5f;
constexpr float SLIDE_TIME = 2;
constexpr float SLIDE_PICKABLE_AFTER = 1.5f;
// Oil canisters may be taken this long after they are made, before they settle.
constexpr float OIL_PICKABLE_AFTER = 0.2f;
constexpr float SETTLE_REST = 0.6f;
constexpr float SLOT_RETRY = 0.5f;
constexpr float SETTLE_TIME = 0.15f;
// A courier carries three tomatoes per box and one more box per level.
constexpr int COURIER_TOMATOES_PER_LEVEL = 3;
// The tomato's greenhouse sits this many levels up from the tomato (plant structure).
constexpr int GREENHOUSE_ANCESTOR = 5;

// How many places the backpack has: the tuning override in steps of 5, else the capacity of
// the backpack level (the last known one for a level beyond the table).
int BackpackCapacity(const Data_Progress& progress) {
    GameSettings* gs = GameSettings::instance.Get();
    if (!gs) return 0;
    if (gs->data.custom_backpack_size >= 1) return gs->data.custom_backpack_size * 5;
    if (gs->backpackSize.empty()) return 0;
    const int level =
        std::clamp(progress.backpack, 0, static_cast<int>(gs->backpackSize.size()) - 1);
    return gs->backpackSize[level];
}

Vector3 MarkerPosition(const Backpack& backpack) {
    if (SceneObject* marker = backpack.lastReourceTransform.Get()) return marker->Position();
    return backpack.Object().Position();
}

}  // namespace

struct Resource::Receivers {
    Ref<RocketStorage> rocketFuel;
    Ref<Lab> lab;
    Ref<Building> building;
    Ref<Conveyor> conveyor;
    Ref<Carriage> carriage;
    Ref<GameManager> gameManager;
    Ref<IronHarvester> ironHarvester;
};

// ---- contacts ----

void Resource::OnContactStay(TriggerVolume& other) {
    if (GameEnded()) return;
    SceneObject& o = other.Object();
    if (o.CompareTag("Player")) {
        if (!CameraBusy() && !collected && canTrigger) Transfer();
        return;
    }
    if (o.CompareTag("Courier") && resourceType == ResourceType::food && !collected && canTrigger) {
        Courier* courier = o.GetComponent<Courier>();
        if (courier && courier->TakesFood()) TransferToCourier(courier);
    }
}

bool Resource::ListensForContactWith(const SceneObject& other) const {
    // Couriers take only food, and an item's kind is fixed once it is built: couriers walking
    // through a pile of canisters need not be tested against every one of them.
    return other.CompareTag("Player") ||
           (resourceType == ResourceType::food && other.CompareTag("Courier"));
}

// ---- pick-up into the backpack ----

void Resource::Transfer() {
    if (GameEnded() || CameraBusy() || AdShowing()) return;
    const bool food = resourceType == ResourceType::food;
    if (!food) {
        const bool onTransport = conveyor || carriage;
        // Belts and carriages give their items only while the finger is off the screen, so
        // steering past them does not empty them.
        const Input* input = Svc().input;
        if (onTransport && input && input->TouchHeld()) return;
    } else {
        PlayerController* player = PlayerController::instance.Get();
        if (!player || !player->isPlayerInGreenhouse) return;
    }

    Backpack* backpack = Backpack::instance.Get();
    Data_Progress* progress = Progress();
    if (!backpack || !progress) return;
    int* carried = ListSlot(progress->resources, static_cast<int>(resourceType));
    if (!carried) return;

    const int cap = BackpackCapacity(*progress);
    if (!food) {
        if (backpack->RESOURCE_COUNT >= cap) return;
    } else {
        // A box with room left takes the tomato whatever the count; a new box needs a place.
        const int tomatoes = progress->resources[static_cast<int>(ResourceType::food)];
        if (tomatoes % Backpack::TOMATOES_PER_BOX == 0 && backpack->RESOURCE_COUNT >= cap) return;
    }

    collected = true;
    RemoveBodyAndBox();
    *carried += 1;
    if (!food) backpack->RESOURCE_COUNT += 1;
    AudioManager::Effect(AudioPlayer::Clip::PickUp);

    // Release the item from whoever held it.
    if (Conveyor* c = conveyor.Get()) c->RemoveFromList(&Object());
    conveyor.Reset();
    if (Carriage* c = carriage.Get()) c->RemoveFromList(&Object());
    carriage.Reset();
    if (gameManager) {
        if (GameManager* gm = GameManager::instance.Get()) gm->RecalculateStartResources();
        gameManager.Reset();
    }
    if (RV_Resources* depot = rv_resources.Get()) {
        depot->MinusResource(resourceType);
    }
    rv_resources.Reset();
    if (resourceType == ResourceType::iron) {
        if (IronHarvester* harvester = ironHarvester1.Get()) harvester->MinusIron(&Object());
        ironHarvester1.Reset();
    }

    if (food) {
        RemoveFromGreenhouse();
        backpack->RecalculateFoodBoxes();
    } else {
        Object().SetParent(&backpack->Object(), true);
    }

    factoryTo.Reset();
    if (Factory* f = factory.Get()) f->RemoveResourceFormList(&Object());

    StopAllRoutines();
    StartRoutine(TransferCoroutine());
}

Routine Resource::TransferCoroutine() {
    Backpack* backpack = Backpack::instance.Get();
    if (!backpack) co_return;
    const Vector3 start = Object().Position();
    // Measured once: the stack may grow under the item, which still lands when t reaches d.
    const float d = Vector3::Distance(start, MarkerPosition(*backpack));
    float t = 0;
    while (t < d) {
        t += GetScene().GetTime().deltaTime * FLIGHT_SPEED;
        Object().SetPosition(Lerp(start, MarkerPosition(*backpack), t / d));
        co_await Wait::NextFrame();
        backpack = Backpack::instance.Get();
        if (!backpack) co_return;
    }
    // After the level end the item stays where it stopped, already counted in `resources`.
    if (GameEnded()) co_return;
    if (resourceType == ResourceType::food) {
        GetScene().Destroy(&Object());
        backpack->RecalculateFood();
    } else {
        backpack->Plus(this);
    }
}

// ---- pick-up by a courier ----

void Resource::TransferToCourier(Courier* courier) {
    Data_Progress* progress = Progress();
    if (!courier || !progress) return;
    const int kind = static_cast<int>(courier->buildingType);
    if (kind < 0 || kind >= static_cast<int>(progress->buildingResources.size())) return;
    int* carried =
        ListSlot(progress->buildingResources[kind].resources, static_cast<int>(ResourceType::food));
    if (!carried) return;
    const int level = progress->buildings[kind];
    // A full box and no room for another: 3 tomatoes per box, one box more per level.
    if (*carried % COURIER_TOMATOES_PER_LEVEL == 0 &&
        *carried >= level * COURIER_TOMATOES_PER_LEVEL + COURIER_TOMATOES_PER_LEVEL)
        return;

    collected = true;
    RemoveBodyAndBox();
    *carried += 1;
    RemoveFromGreenhouse();
    courier->RecalculateFoodBoxes();

    StopAllRoutines();
    StartRoutine(TransferToCourierCoroutine(courier));
}

Routine Resource::TransferToCourierCoroutine(Ref<Courier> courier) {
    Courier* c = courier.Get();
    if (!c) co_return;
    const Vector3 start = Object().Position();
    const float d = Vector3::Distance(start, c->Object().Position() + COURIER_TARGET_OFFSET);
    float t = 0;
    while (t < d) {
        t += GetScene().GetTime().deltaTime * FLIGHT_SPEED;
        Object().SetPosition(Lerp(start, c->Object().Position() + COURIER_TARGET_OFFSET, t / d));
        co_await Wait::NextFrame();
        c = courier.Get();
        if (!c) co_return;
    }
    GetScene().Destroy(&Object());
    c->RecalculateFood();
}

void Resource::RemoveFromGreenhouse() {
    SceneObject* node = &Object();
    for (int i = 0; i < GREENHOUSE_ANCESTOR && node; ++i)
        node = node->Parent();
    if (Greenhouse* gh = node ? node->GetComponent<Greenhouse>() : nullptr) {
        if (treeNum >= 0 && treeNum < static_cast<int>(gh->tomatoList.size())) {
            auto& plant = gh->tomatoList[treeNum];
            auto it = std::find(plant.begin(), plant.end(), &Object());
            if (it != plant.end()) plant.erase(it);
        }
    }
    if (Data_Progress* progress = Progress()) {
        if (int* ripe =
                ListSlot(progress->buildingsData, static_cast<int>(BuildingType::greenhouse)))
            *ripe -= 1;
    }
}

// ---- hand-over ----

void Resource::TransferOut(Vector3 pos, HP_Bar* bar, Factory* toFactory, RocketStorage* rocketFuel,
                           Lab* lab, Building* building, Conveyor* toConveyor, Carriage* toCarriage,
                           GameManager* toGameManager, IronHarvester* ironHarvester) {
    if (GameEnded()) return;
    // Iron keeps its parent: the harvester and the iron factory's slots carry it along.
    if (toGameManager || resourceType == ResourceType::iron) {
        gameManager = toGameManager;
    } else {
        Object().SetParent(nullptr, true);
    }
    if (rocketFuel) Object().SetParent(nullptr, true);

    Receivers r;
    if (bar) hp_bar = bar;
    if (toFactory) factoryTo = toFactory;
    r.rocketFuel = rocketFuel;
    r.lab = lab;
    r.building = building;
    r.conveyor = toConveyor;
    r.carriage = toCarriage;
    r.gameManager = toGameManager;
    r.ironHarvester = ironHarvester;

    StopAllRoutines();
    StartRoutine(TransferOutCoroutine(pos, r));
}

void Resource::TransferOut(Vector3 pos) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, HP_Bar* bar) {
    TransferOut(pos, bar, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void Resource::TransferOut(Vector3 pos, Factory* toFactory) {
    TransferOut(pos, nullptr, toFactory, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, RocketStorage* rocketFuel) {
    TransferOut(pos, nullptr, nullptr, rocketFuel, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, Lab* lab) {
    TransferOut(pos, nullptr, nullptr, nullptr, lab, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void Resource::TransferOut(Vector3 pos, Building* itemGroup) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, itemGroup, nullptr, nullptr, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, Conveyor* toConveyor) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, nullptr, toConveyor, nullptr, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, Carriage* toCarriage) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, toCarriage, nullptr,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, GameManager* toGameManager) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, toGameManager,
                nullptr);
}
void Resource::TransferOut(Vector3 pos, IronHarvester* ironHarvester) {
    TransferOut(pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                ironHarvester);
}

Routine Resource::TransferOutCoroutine(Vector3 pos, Receivers receivers) {
    const Vector3 start = Object().Position();
    const float d = Vector3::Distance(start, pos);
    float t = 0;
    while (t < d) {
        t += GetScene().GetTime().deltaTime * FLIGHT_SPEED;
        Object().SetPosition(Lerp(start, pos, t / d));
        co_await Wait::NextFrame();
    }
    Arrive(receivers);
}

void Resource::Arrive(const Receivers& r) {
    SceneObject& node = Object();
    Scene& scene = GetScene();
    auto destroy = [&] {
        if (!node.IsDestroyed()) scene.Destroy(&node);
    };

    if (GameEnded()) {
        // The receiver is not told: nothing counts any more.
        destroy();
    } else {
        bool toFactory = false;
        if (Factory* f = factoryTo.Get()) {
            toFactory = true;
            canTrigger = true;
            f->Fill(resourceType);
        }
        if (!toFactory) {
            if (HP_Bar* bar = hp_bar.Get()) bar->Plus();
        }
        if (IronHarvester* harvester = r.ironHarvester.Get();
            harvester && resourceType == ResourceType::oil) {
            harvester->PlusOil();
            destroy();
        }
        if (RocketStorage* rocket = r.rocketFuel.Get()) rocket->Fill(resourceType);
        if (Lab* lab = r.lab.Get()) lab->Fill(resourceType);
        if (Building* site = r.building.Get()) site->Fill(static_cast<int>(resourceType));

        bool kept = false;
        if (!kept) {
            if (Conveyor* c = r.conveyor.Get()) {
                c->Fill(&node);
                kept = true;
            }
        }
        if (!kept) {
            if (Carriage* c = r.carriage.Get()) {
                c->Fill(&node);
                kept = true;
            }
        }
        if (!kept && r.gameManager) {
            // Part of the start pile now, and pickable.
            canTrigger = true;
            kept = true;
        }
        if (!kept && resourceType == ResourceType::iron && toFactory) {
            // The harvester parented it to a storage slot: it sits at the slot's origin.
            node.SetLocalEulerAngles(Vector3::Zero());
            node.SetLocalPosition(Vector3::Zero());
            kept = true;
        }
        if (!kept) destroy();
        factoryTo.Reset();
    }

    // A tap for deliveries the player makes, not for what the transport links move around.
    bool linked = static_cast<bool>(gameManager);
    linked = linked || static_cast<bool>(conveyor);
    linked = linked || static_cast<bool>(carriage);
    linked = linked || static_cast<bool>(factoryTo);
    if (!linked) AudioManager::Effect(AudioPlayer::Clip::HandOver);
    const Data_Progress* progress = Progress();
    if (resourceType != ResourceType::food && !linked && progress && progress->vibro) {
        if (Haptics* haptics = Svc().haptics) haptics->LightPulse();
    }
}

// ---- settling into a factory ----

void Resource::MoveResource() {
    StartRoutine(MoveResourceCoroutine());
}

void Resource::TimerToCanTrigger() {
    StartRoutine(TimerToCanTriggerCoroutine());
}

Routine Resource::MoveResourceCoroutine() {
    Random* random = Svc().random;
    const float x = random ? random->Range(-SLIDE_HALF_WIDTH, SLIDE_HALF_WIDTH) : 0.0f;
    float t = 0;
    bool pickable = false;
    while (t < SLIDE_TIME) {
        t += GetScene().GetTime().deltaTime;
        if (collected) co_return;
        if (!pickable && t > SLIDE_PICKABLE_AFTER) {
            pickable = true;
            canTrigger = true;
        }
        Factory* f = factory.Get();
        if (!f) co_return;
        // Offsets in world axes: the factory's own rotation is not applied.
        const float z = Lerp(SLIDE_START_Z, SLIDE_END_Z, t * 0.5f);
        Object().SetPosition(f->Object().Position() + Vector3{x, SLIDE_HEIGHT, z});
        co_await Wait::NextFrame();
    }
    if (collected) co_return;
    Factory* f = factory.Get();
    if (!f) co_return;
    Object().SetPosition(f->Object().Position() + Vector3{x, SLIDE_HEIGHT, SLIDE_END_Z});
    // It drops off the chute onto the floor.
    if (PhysicsBody* body = Object().GetComponent<PhysicsBody>()) body->isKinematic = false;
    StartRoutine(TimerToCanTriggerCoroutine());
}

Routine Resource::TimerToCanTriggerCoroutine() {
    if (resourceType == ResourceType::oil) co_await Wait::Seconds(OIL_PICKABLE_AFTER);
    canTrigger = true;
    float t = 0;
    while (true) {
        if (collected) co_return;
        if (t >= SETTLE_REST) break;
        t += GetScene().GetTime().deltaTime;
        co_await Wait::NextFrame();
    }
    SceneObject* slot = nullptr;
    while (!slot) {
        Factory* f = factory.Get();
        SceneObject* storage = f ? f->StorageTransform.Get() : nullptr;
        if (!storage) co_return;
        for (SceneObject* s : storage->Children()) {
            if (s->ChildCount() == 0) {
                slot = s;
                break;
            }
        }
        // A full storage: the item lies where it is, pickable, and tries again later.
        if (!slot) co_await Wait::Seconds(SLOT_RETRY);
    }
    if (PhysicsBody* body = Object().GetComponent<PhysicsBody>()) GetScene().Destroy(body);
    Object().SetParent(slot, true);
    const Vector3 p0 = Object().LocalPosition();
    const Vector3 r0 = Object().LocalEulerAngles();
    t = 0;
    while (!collected && t < SETTLE_TIME) {
        t += GetScene().GetTime().deltaTime;
        Object().SetLocalPosition(Lerp(p0, Vector3::Zero(), t / SETTLE_TIME));
        Object().SetLocalEulerAngles(LerpAngles(r0, Vector3::Zero(), t / SETTLE_TIME));
        co_await Wait::NextFrame();
    }
    if (collected) co_return;
    Object().SetLocalPosition(Vector3::Zero());
    Object().SetLocalEulerAngles(Vector3::Zero());
    if (Factory* f = factory.Get()) f->CheckWarning();
}

// ---- placing without a flight ----

void Resource::JustInit() {
    if (PhysicsBody* body = Object().GetComponent<PhysicsBody>()) GetScene().Destroy(body);
    Object().SetLocalPosition(Vector3::Zero());
    Object().SetLocalEulerAngles(Vector3::Zero());
    canTrigger = true;
}

void Resource::InitToBackPack() {
    if (Backpack* backpack = Backpack::instance.Get())
        Object().SetParent(&backpack->Object(), true);
    RemoveBodyAndBox();
}

void Resource::RemoveBodyAndBox() {
    if (PhysicsBody* body = Object().GetComponent<PhysicsBody>()) GetScene().Destroy(body);
    if (BoxTrigger* box = Object().GetComponent<BoxTrigger>()) GetScene().Destroy(box);
}

}  // namespace outpost
