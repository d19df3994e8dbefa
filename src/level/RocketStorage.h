#pragma once

// The rocket storage: where the planet's launch load is gathered. It takes items out of the
// backpack while the avatar stands next to it, the highest kind first, and from rail carriages
// that unload into it; its cost panel shows what is still missing. The delivered counts live in
// the progress record (`buildingResources[rocket_storeage]`); once they cover the planet's needs
// the level controller launches the rocket.
//
// Scene layout (children by index):
//   child 0  the cost panel
//   child 1  the point where items land (and where the start pile flies from)

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class CostPanel;
class Resource;

class RocketStorage : public Component {
public:
    // The avatar hands items over from closer than this to the storage.
    static constexpr float HAND_OVER_DISTANCE = 2.5f;
    // Seconds between two hand-over attempts.
    static constexpr float HAND_OVER_INTERVAL = 0.02f;

    // Pause left before the next hand-over attempt.
    float countAnimFloat = 0;
    // What the rocket needs on this planet.
    std::vector<int> NEED_RESOURCES;
    // Items of each kind on their way here (sent, not landed yet).
    std::vector<int> resourcesDelta;
    // Still missing per kind; arrivals never take it below 0.
    std::vector<int> resourcesNeeded;
    Ref<outpost::CostPanel> CostPanel;
    // Kind chosen by the latest hand-over attempt, -1 for none.
    int currentResourceNum = -1;

    // Needs, what a resumed planet already loaded, and the panel.
    void Start() override;
    // The hand-over from the backpack.
    void Tick() override;

    // One item of kind `resourceNum` has landed; the last one needed launches the rocket.
    void Fill(int resourceNum);
    void Fill(ResourceType resourceNum) { Fill(static_cast<int>(resourceNum)); }
    // A carriage hands an item over: it flies to the landing point and is counted as promised.
    void PlusFromConveyor(Resource* res);

    // World position where items land.
    Vector3 LandingPosition() const;

private:
    // Delivered counts toward the launch, or null.
    std::vector<int>* Delivered() const;
};

}  // namespace outpost
