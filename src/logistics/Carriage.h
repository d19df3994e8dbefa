#pragma once

// A rail carriage: a wagon that loads items from the source factory's storage until it is
// full (12 items per level), rides along the rails to the rocket storage, unloads there item
// by item and rides back. Each trip takes 5 s of running time. Items in the wagon stay
// pickable by the player (while the finger is off the screen).
//
// State in the progress record, with b = `buildingType`: `buildings[b]` the carriage's level,
// `buildingsData[b]` its floor switch (0 runs, -1 stands), `buildingsData2[b]` the number of
// items in the wagon, re-created at start. A restored carriage starts at the loading step
// wherever the scene put the wagon; a restored full load leaves at once.
//
// Scene layout: child 0 is the wagon, which rides the carriage's local z axis from 0 (at the
// source factory) to 20 (at the rocket storage); child 1 of the wagon holds the items.

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Factory;
class RocketStorage;

class Carriage : public Component {
public:
    // Wagon places along the rails, local z, and the running seconds of one trip.
    static constexpr float TRACK_START = 0;
    static constexpr float TRACK_END = 20;
    static constexpr float TRIP_SECONDS = 5;
    // Items per level a full wagon holds; one layer of the load.
    static constexpr int ITEMS_PER_LEVEL = 12;

    BuildingType buildingType = BuildingType::carriage;
    ResourceType resourceType = ResourceType::oil;
    Ref<Factory> fromFactory;
    Ref<RocketStorage> rocketStorage;

    // Sets the carriage up once it is built: re-creates the saved load and starts the cycle.
    // Called by the carriage's site at its start and a frame after each of its level-ups; does
    // nothing before level 1 or a second time.
    void Init();
    // An item from the source factory has landed in the wagon.
    void Fill(SceneObject* t);
    // `t` has left the wagon (picked up, or unloaded).
    void RemoveFromList(SceneObject* t);
    // Lays the load out in the wagon: 3 x 4 items a layer, layers stacked.
    void RecalculatePack();

    bool Inited() const { return inited; }
    // The items in the wagon, in loading order.
    const std::vector<Ref<SceneObject>>& Items() const { return resources; }
    SceneObject* Wagon() const { return Object().Child(0); }

private:
    Routine MainAnim();

    int Level() const;
    bool Running() const;
    // Items in the wagon that still exist.
    int Loaded() const;
    // Puts the wagon where `t` running seconds of a trip bring it.
    void PlaceWagon(float t);
    SceneObject* Load() const;

    std::vector<Ref<SceneObject>> resources;
    bool inited = false;
};

}  // namespace outpost
