#pragma once

// The research lab. While the avatar stands next to it, it takes what the next research still
// needs out of the backpack, the lowest kind first, counting what is already on its way so it
// never asks for more. The delivered counts live in the progress record
// (`buildingResources[lab]`) and carry over from planet to planet. When everything has landed
// the research counter (`buildings[lab]`) rises and the research takes effect: structures open
// or may be upgraded, the backpack grows, couriers arrive, each shown with a camera visit.
//
// Scene layout (children by index):
//   child 0  the lab panel
//   child 1  the point the avatar's distance is measured from
//   child 2  where items land

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class LabPanel;

class Lab : public Component {
public:
    // The avatar hands items over from closer than this to child 1.
    static constexpr float HAND_OVER_DISTANCE = 3.5f;
    // Seconds between two hand-over attempts.
    static constexpr float HAND_OVER_INTERVAL = 0.05f;
    // Pause after a completed research before the next one takes items (camera visits do not
    // count toward it).
    static constexpr float UPGRADE_PAUSE = 1;
    // Camera visit of what a research opened or made upgradable.
    static constexpr float VISIT_SECONDS = 3;

    // Need of the next research.
    std::vector<int> NEED_RESOURCES;
    // Pause left before the next hand-over attempt.
    float countAnimFloat = 0;
    Ref<outpost::LabPanel> labPanel;
    // The pause after a completed research is running.
    bool timerToUpgrade = false;
    // Kind chosen by the latest hand-over attempt, -1 for none.
    int currentResourceNum = -1;
    // The lab accepts resources on this planet.
    bool opened = false;
    // Items of each kind on their way here (sent, not landed yet).
    std::vector<int> resourcesDelta;
    // Still missing per kind.
    std::vector<int> resourcesNeeded;

    void Start() override;
    // The hand-over from the backpack.
    void Tick() override;

    // One item of kind `resourceNum` has landed; the last one needed completes the research.
    void Fill(int resourceNum);
    void Fill(ResourceType resourceNum) { Fill(static_cast<int>(resourceNum)); }

    // Whether the next research exists and belongs to this planet or an earlier one.
    void CheckOpened();
    // World position where items land.
    Vector3 LandingPosition() const;

private:
    Routine UpgradeTimer();
    void RefreshPanel();
    // Camera visits and panel bounces of what research `c` did.
    void ShowResearchEffects(int c);
};

}  // namespace outpost
