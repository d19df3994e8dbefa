#pragma once

// The avatar's backpack: the carried items as a visible stack, the food boxes (each shows up
// to three tomatoes), and a top marker that item flights aim at. Receivers ask it for one item
// of a kind at a time; what it holds lives in the progress record (`resources`) and is rebuilt
// from there at start, so the item objects themselves are never saved.

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Building;
class Factory;
class HP_Bar;
class Lab;
class Resource;
class RocketStorage;

class Backpack : public Component {
public:
    // Local step of the stack, in the backpack node's units.
    static constexpr float STACK_STEP = 30;
    // Tomatoes one food box shows.
    static constexpr int TOMATOES_PER_BOX = 3;
    // Frames the stack is laid out again after a restore, while the avatar's rig settles.
    static constexpr int RESTORE_LAYOUT_FRAMES = 10;

    // Food boxes in creation order; the last one is filled last.
    std::vector<Ref<SceneObject>> FoodBoxes;
    // Occupied places: carried non-food items plus food boxes.
    int RESOURCE_COUNT = 0;
    // Every carried item and food box in stacking order; the last entry is on top.
    std::vector<Ref<Resource>> items;
    static inline Ref<Backpack> instance;
    // Follows the top of the stack (the backpack node itself when empty).
    Ref<SceneObject> lastReourceTransform;

    void Wake() override;
    // Restores the carried items from the progress record.
    void Start() override;
    // Moves the top marker.
    void Tick() override;

    // Appends an item the caller has already counted in `resources`.
    void Plus(Resource* item);

    // Hands the topmost carried item of `resourceType` to one receiver, flying it to `endPos`.
    // False, changing nothing, when none is carried or the level has ended.
    bool Minus(int resourceType, Vector3 endPos, Factory* factory, RocketStorage* rocketFuel,
               Lab* lab, Building* building);
    bool Minus(int resourceType, Vector3 endPos, Factory* factory);
    bool Minus(int resourceType, Vector3 endPos, RocketStorage* rocketFuel);
    bool Minus(int resourceType, Vector3 endPos, Lab* lab);
    bool Minus(int resourceType, Vector3 endPos, Building* itemGroup);

    // Hands one tomato to a hunger bar or, with none, flies it to `pos` where it vanishes.
    // False when no tomato is carried or the level has ended.
    bool MinusFood(HP_Bar* hp_bar, Vector3 pos);

    // Bring the boxes, the shown tomatoes and the stack layout up to date.
    void RecalculateFoodBoxes();
    void RecalculateFood();
    void RecalculatePack();

private:
    Routine Starting();
    void RenderResources();
};

}  // namespace outpost
