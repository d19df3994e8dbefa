#pragma once

// A factory: makes resource items and keeps them in its output storage, a row of slots from
// which the avatar, a conveyor or a carriage takes them. Its `resourceType` tells the three
// kinds apart:
//   oil      needs no input; runs at a speed set by its level and the engines powering it and
//            throws out one canister per cycle;
//   plastic  turns oil delivered into its hopper into plastic parts, several per oil unit, with
//            a stamping template and a small output belt;
//   iron     produces nothing by itself: the oil in its hopper fuels the iron harvester, whose
//            iron lands in its storage.
// The stock and the hopper live in the progress record (`buildingsData[buildingType]`,
// `buildingResources[factory_buildingType]`), so the factory rebuilds itself at start.
//
// Scene layout (children by index):
//   child 0  the hopper: one group per input kind r (child r) whose children are the resource
//            models shown; child 3 of group 0 is the intake where delivered items land, child 0
//            of group 0 where the harvester's fuel canister starts
//   child 2  carries the hopper's cost panel (plastic and iron)
//   child 3  the plastic factory's stamping template
// `StorageTransform` holds the slots, at least as many as the largest capacity (100).

#include <vector>

#include "data/Enums.h"
#include "platform/Animator.h"
#include "platform/Handle.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class CostPanel;
class Engine;
class Resource;
class SpriteRenderer;

class Factory : public Component {
public:
    // The avatar unloads into the hopper from closer than this to `placeToResources`.
    static constexpr float UNLOAD_DISTANCE = 3.5f;
    // Seconds between two items unloaded from the backpack.
    static constexpr float UNLOAD_INTERVAL = 0.05f;
    // A fresh oil factory's progress: above one cycle, so its first canister comes out at once.
    static constexpr float OIL_START_PROGRESS = 3;
    // Production progress a plastic part needs once its input is consumed.
    static constexpr float PLASTIC_PART_PROGRESS = 2.5f;
    // Each further engine of a kind adds this much less than the one before.
    static constexpr float ENGINE_FALLOFF = 0.06f;
    // Where a canister leaves the oil factory (world axes, from the factory) and how hard it
    // is thrown.
    static constexpr Vector3 OIL_THROW_OFFSET{-1.581f, 0.954f, 0};
    static constexpr Vector3 OIL_THROW_EULER{0, 90, 0};
    static constexpr float OIL_THROW_UP = 250;
    static constexpr float OIL_THROW_BACK = -250;
    static constexpr float OIL_THROW_SIDE = 50;
    static constexpr Vector3 PLASTIC_PART_EULER{0, 180, 90};
    // Scroll of the plastic factory's output belt, texture units per second.
    static constexpr float BELT_SCROLL_SPEED = -3;
    // The stamping template's path, in its local space: down onto the mould, then out.
    static constexpr Vector3 SHABLON_TOP{0, 2.96f, 1.75f};
    static constexpr Vector3 SHABLON_PRESS{0, 2.54f, 0.85f};
    static constexpr Vector3 SHABLON_OUT{0, 1.3f, 0.85f};
    static constexpr float SHABLON_HOLD = 0.5f;

    // The factory's animation: float "speed" (oil), float "play" (oil).
    Ref<outpost::Animator> animator;
    // Scene values.
    ResourceType resourceType = ResourceType::oil;
    // Index of the factory's level in `buildings` and of its stock in `buildingsData`.
    BuildingType buildingType = BuildingType::oil_factory;
    // Index of its hopper counts in `buildingResources`.
    BuildingType factory_buildingType = BuildingType::plastic_factory_resources;
    // Hopper capacity per input kind, in whole resources; 0 = not an input.
    std::vector<int> NEED_RESOURCES;
    // Plastic factory: its output belt, scrolled while it runs.
    MaterialRef conveierMaterial;
    // Items made from one delivered resource (p): a delivered resource adds p hopper units,
    // each item made takes one.
    int factory_produses_items_per_resource = 1;
    // Parent of the storage slots; each child holds one item.
    Ref<SceneObject> StorageTransform;
    // The storage-full sign.
    Ref<SpriteRenderer> WarningSprite;
    // The avatar must stand near it to unload.
    Ref<SceneObject> placeToResources;
    // Storage capacity in items.
    int STORAGE_MAX_VALUE = 10;
    // The items in (or on their way into) storage, in creation order.
    std::vector<Ref<SceneObject>> Storage;
    // What powers an oil factory: workers, solar panels, wind turbines.
    std::vector<Ref<Engine>> engines;
    // Production rate.
    float speed = 0;
    // Hopper units already promised: items in flight towards the hopper, times p.
    std::vector<int> resourcesDelta;
    // When set the avatar cannot unload here.
    bool finished = false;
    // The hopper counter above the factory (whole resources held / capacity).
    Ref<outpost::CostPanel> costPanel;

    void Start() override;
    // Production, then unloading the backpack.
    void Tick() override;

    // Once only: lists, hopper size, animation, template and cost panel.
    void Init();
    // Capacity, hopper size and (plastic) speed for the factory's level. Called at start and
    // when an upgrade completes.
    void SetStorageMaxValue();
    // The oil factory's speed from its level and engines; other factories ignore it.
    void RecalculateSpeed();
    // The multiplier `count` engines of one kind give: each adds 6 % less than the one before,
    // from the 17th on nothing.
    static float GetOverallSpeedValue(int count);
    // Makes one item: straight into the first free slot when restoring or crediting
    // (`isStart`), else thrown out (oil) or slid out on the belt (plastic).
    void CreateResource(bool isStart);
    // False: writes the stock count. True: re-creates the saved stock, cut to capacity.
    void SynchronizeData(bool isStart);
    // Credit for time the player spent watching an ad: up to `count` items, within storage and
    // (plastic, iron) the oil in the hopper.
    void AddResources(int count);
    // An item of kind `resourceNum` has landed at the intake (or, iron, in a storage slot).
    void Fill(int resourceNum);
    void Fill(ResourceType resourceNum) { Fill(static_cast<int>(resourceNum)); }
    // A conveyor offers an item: sends it into the hopper, or refuses when the hopper, counting
    // what is already on its way, has no room for it.
    bool PlusFromConveyor(Resource* res);
    // Takes one oil unit from the hopper (the harvester's fuel); false when there is none.
    bool GetResource();
    // An item leaves storage (picked up, or taken by a conveyor or carriage).
    void RemoveResourceFormList(SceneObject* t);
    // Takes the newest item out of storage for a conveyor or carriage (it may still be
    // settling into its slot); null when storage is empty or the item is gone.
    SceneObject* TakeNewest();
    // The hopper models and the cost panel.
    void RecalculateItems();
    // Shows the storage-full sign exactly while the first STORAGE_MAX_VALUE slots are taken.
    void CheckWarning();
    // The plastic factory's stamping template, once down and out.
    Routine ShablonAnim();

    // The factory's level (`buildings[buildingType]`).
    int Level() const;
    // Hopper units per kind (`buildingResources[factory_buildingType].resources`), or null.
    std::vector<int>* HopperUnits() const;
    // World position where delivered items end their flight.
    Vector3 IntakePosition() const;
    bool Inited() const { return inited; }
    float AnimFloat() const { return animFloat; }
    bool ItemHasBeenTaken() const { return item_has_been_taken; }

private:
    void Produce();
    void Unload();
    bool HasRoom() const { return static_cast<int>(Storage.size()) < STORAGE_MAX_VALUE; }
    SceneObject* FirstFreeSlot() const;
    // Hopper units kind `r` may still take: capacity less what is held and promised.
    int HopperRoom(int r) const;

    Ref<SceneObject> Shablon;
    RoutineId shablonRoutine;
    float animFloat = 0;
    float countAnimFloat = 0;
    bool item_has_been_taken = false;
    int currentResourceNum = -1;
    bool resources_are_enough = false;
    bool inited = false;
    // Set every frame while the factory runs.
    AnimatorParameter playParameter_{"play"};
};

}  // namespace outpost
