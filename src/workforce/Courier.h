#pragma once

// A food courier: a small bot that keeps the run-panel workers fed without the player. Once
// the greenhouse and the first run-panel site stand it loops: into the greenhouse, where ripe
// tomatoes jump into its boxes (the tomato's own pick-up, while the courier collects and
// stands inside), over to the workers, the hungriest one no other courier serves, parked
// PARK_OFFSET from it, one tomato every FEED_INTERVAL until that worker is full or the courier
// is empty; then the next worker, or back for more. Its load lives in the progress record
// (`buildingResources[buildingType].resources[2]`), so a courier restarts with it.
//
// Layout: child 3 is the box rack the food boxes hang under. The object carries the tag
// "Courier", a navigation agent, an animation controller ("Free" / "Full") and a trigger
// volume. The route is child k of the level controller's CourierPoints (k by kind), five
// points P0-P4: the way out (P0, P1), the waiting spot (P2), the pick-up spot inside the
// greenhouse (P3) and the departure point of every delivery trip (P4).

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class Greenhouse;
class Human;
class NavAgent;
class Resource;

class Courier : public Component {
public:
    // A point counts as reached this close (world units).
    static constexpr float ARRIVAL_DISTANCE = 0.4f;
    // Moves that get nowhere end after this many seconds (not the way out to P2).
    static constexpr float MOVE_PATIENCE = 20;
    // Where the courier parks to feed a worker: this far from it along world -z.
    static constexpr Vector3 PARK_OFFSET{0, 0, -2.75f};
    // Game seconds between two tomatoes handed to a worker.
    static constexpr float FEED_INTERVAL = 0.05f;
    static constexpr int TOMATOES_PER_BOX = 3;
    static constexpr float BOX_SPACING = 1.35f;
    static constexpr Vector3 BOX_ANGLES{0, 90, -90};
    // The thrown tomato's size, and where above the worker's feet it lands.
    static constexpr float THROWN_TOMATO_SCALE = 0.9f;
    static constexpr Vector3 THROW_LANDING_OFFSET{0, 2, 0};
    // Leaving for the rocket.
    static constexpr float ROCKET_SPEED = 4;
    static constexpr float ROCKET_RADIUS = 0.25f;
    static constexpr float ROCKET_DISTANCE = 1;

    // The greenhouse; read by nothing. Scene.
    Ref<outpost::Greenhouse> greenhouse;
    // The food boxes, in stacking order, and their item components.
    std::vector<Ref<SceneObject>> FoodBoxes;
    // The courier kind: route and food store. Scene.
    BuildingType buildingType = BuildingType::courierFood1;
    // The courier's volume holds the greenhouse's inner volume.
    bool isInGreenhouse = false;

    void Start() override;
    // "Free" / "Full" animation.
    void Tick() override;
    void OnContactStay(TriggerVolume& other) override;
    void OnContactExit(TriggerVolume& other) override;
    // Only the greenhouse matters to a courier; covers every tag the contact hooks react to.
    bool ListensForContactWith(const SceneObject& other) const override;

    // The set-up, once: joins the level's courier list, reads its route, shows its load and
    // starts the main routine.
    void Init();
    // Brings the boxes in line with the load: one box per started three tomatoes.
    void RecalculateFoodBoxes();
    // The boxes, the tomatoes shown in them and the HUD counters.
    void RecalculateFood();
    // Stacks the boxes on the rack.
    void RecalculatePack();
    // Chooses the next worker: the hungriest one with its bar showing that no courier serves.
    void getHungriestHuman();
    // Hands one tomato to the chosen worker.
    void MinusFood();
    // Leaves for the rocket at the level end; removed on arrival.
    void ToTheRocket();

    Routine MainAnim();
    Routine RunToRocketCoroutine();

    // Whether a ripe tomato touching the courier may jump into its boxes now: only while it
    // collects in the greenhouse, never while it waits or drives about.
    bool TakesFood() const { return collecting && isInGreenhouse; }
    // Tomatoes carried (0 without a progress record).
    int Load() const;
    // The hunger slot of the worker being served; -1 for none.
    int HumanNum() const { return humanNum; }
    bool Inited() const { return inited; }

private:
    int* LoadSlot() const;
    // Sets the agent's destination; waits until within ARRIVAL_DISTANCE, or `done` holds, or
    // (when `limited`) MOVE_PATIENCE seconds have passed.
    Routine GoTo(Vector3 point, bool limited, bool (*done)(const Courier&));
    // The waiting spot's test: no ripe tomato anywhere and nothing carried.
    bool NothingToDo() const;
    float HealthOf(int slot) const;

    Ref<Animator> animator;
    Ref<NavAgent> agent;
    Ref<SceneObject> backpack;
    std::vector<Ref<Resource>> items;
    int humanNum = -1;
    std::vector<Vector3> points;
    bool inited = false;
    Ref<Human> humanToFeed;
    bool free = true;
    // The collect steps run: tomatoes may jump in while the courier stands in the greenhouse.
    bool collecting = false;
};

}  // namespace outpost
