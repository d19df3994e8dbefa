#pragma once

// A conveyor belt: takes items one at a time from the source factory's storage, carries them
// along the belt and offers each, at the far end, to the target factory's hopper. On the base
// it feeds oil from the oil factory into the plastic factory. Items on the belt stay pickable
// by the player (while the finger is off the screen).
//
// State in the progress record, with b = `buildingType`: `buildings[b]` the belt's level L,
// `buildingsData[b]` its floor switch (0 runs, -1 stands; the speeds use it + 1 as the
// on-factor), `buildingsData2[b]` the number of items on the belt, re-created at start.
//
// Scene layout: child 1 holds the items, which run along its local z axis from the entry at
// -3 to the far end at 4.25, 1.67 above it; child 2 is where items from the source factory
// land.

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Material.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Factory;

class Conveyor : public Component {
public:
    // The belt's local z: the entry, the far end, and the last queue place of a running belt.
    static constexpr float ENTRY_Z = -3;
    static constexpr float END_Z = 4.25f;
    static constexpr float QUEUE_TAIL_Z = -2.4f;
    static constexpr float ITEM_HEIGHT = 1.67f;
    // A running belt takes no new item while it holds more than this many.
    static constexpr int LOAD_LIMIT = 11;
    // At start at most this many more than LOAD_LIMIT are re-created.
    static constexpr int RESTORE_LIMIT = 12;

    BuildingType buildingType = BuildingType::conveyor;
    ResourceType resourceType = ResourceType::oil;
    MaterialRef mainMat;
    Ref<Factory> fromFactory;
    Ref<Factory> toFactory;

    // Belt motion, once set up.
    void Tick() override;

    // Sets the belt up once it is built: re-creates the saved items and starts loading and
    // unloading. Called by the conveyor's site at its start and a frame after each of its
    // level-ups; does nothing before level 1 or a second time.
    void Init();
    // An item from the source factory has landed on the belt.
    void Fill(SceneObject* t);
    // The player has picked `t` up from the belt.
    void RemoveFromList(SceneObject* t);

    bool Inited() const { return inited; }
    // The items on the belt, from the far end back to the entry.
    const std::vector<Ref<SceneObject>>& Items() const { return resources; }

private:
    Routine MainAnim();
    Routine SecondAnim();

    int Level() const;
    // 1 while the switch lets the belt run, 0 while it stands.
    int OnFactor() const;
    bool Running() const;
    void RemoveCount();
    SceneObject* Belt() const { return Object().Child(1); }

    std::vector<Ref<SceneObject>> resources;
    bool inited = false;
};

}  // namespace outpost
