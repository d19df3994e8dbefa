#pragma once

// A construction site: a structure of the base that is built, enlarged and upgraded with items
// carried in the backpack. Its level and what has been delivered toward the next one live in
// the progress record (`buildings`, `buildingResources`) under the site's kind, so the site
// rebuilds itself from the record at start.
//
// Scene layout (children by index):
//   child 0  slot container; its child i is slot i with
//              child 0  the built piece, shown while i < level
//              child 1  the placeholder, shown while i == level
//              child 2  the anchor, where the cost panel floats and items fly
//   child 1  the cost panel
// The site's own object carries its box trigger volume, resized per level.
//
// Sites with an upgrade panel have a single slot and are then upgraded in place, each upgrade
// gated by the lab's research count; sites without one are built slot by slot.

#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class BoxTrigger;
class Carriage;
class Conveyor;
class CostPanel;
class Factory;
class Greenhouse;
class Human;
class UpgradePanel;

class Building : public Component {
public:
    // Seconds between two items taken from the backpack.
    static constexpr float DELIVERY_INTERVAL = 0.05f;
    // Pause after a level-up before deliveries go on (run-panel sites: one frame).
    static constexpr float UPGRADE_PAUSE = 0.5f;
    // The upgrade panel is never shown from this level on.
    static constexpr int UPGRADE_PANEL_MAX_LEVEL = 5;
    // Degrees about the vertical axis a new worker faces on its platform.
    static constexpr float WORKER_ANGLE = 180;
    // Hunger slots reserved per run-panel site.
    static constexpr int WORKERS_PER_SITE = 4;

    MaterialRef mainMat;
    // Greenhouse only: the glass, tinted with the greenhouse transparency; may be none.
    MaterialRef mainMat1;
    BuildingType buildingType = BuildingType::lab;
    Ref<outpost::UpgradePanel> UpgradePanel;
    Ref<Factory> factory;
    // Cost of the current level step per resource kind.
    std::vector<int> NEED_RESOURCES;
    Ref<outpost::CostPanel> CostPanel;
    Ref<Greenhouse> greenhouse;
    Ref<Conveyor> conveyor;
    Ref<Carriage> carriage;
    // Centre (local) and size of the trigger volume per level step.
    std::vector<Vector3> colliderPositions;
    std::vector<Vector3> colliderSize;
    // Per kind: items taken from the backpack and still in flight here.
    std::vector<int> resourcesDelta;
    // Per kind: still missing for the next level (what the panels show).
    std::vector<int> resourcesNeeded;

    void Start() override;
    void OnContactStay(TriggerVolume& other) override;
    void OnContactExit(TriggerVolume& other) override;
    // Only the avatar's carrying volume delivers; covers every tag the contact hooks react to.
    bool ListensForContactWith(const SceneObject& other) const override;

    // Needs, panels, delivery point, slot display and trigger volume for the current level.
    void Recalculate();
    // Decides whether the upgrade panel is open and refreshes it.
    void RecalculateUpdatePanel();
    // Tints the materials for the level.
    void ResetMaterialColor();
    void CheckHumans(bool isStart);
    void CreateWorker(bool isStart, int num);
    // Attaches the engines of the built solar or wind slots to the factory.
    void CheckSolar();
    // Levels up when every need is met.
    void CheckIfNextObject();
    // One item of kind `resNum` has landed here.
    void Fill(int resNum);

    // The site's level (`buildings[buildingType]`).
    int Level() const;
    // Sites with an upgrade panel are upgraded in place after their first build.
    bool Upgradable() const;
    bool AllUpToDate() const { return ALL_ARE_UP_TO_DATE; }
    bool UpgradePausing() const { return timerToUpgrade; }
    Vector3 CurrentItemPos() const { return currentItemPos; }

private:
    Routine InitCarriageOrConveyor();
    Routine TimerToUpgrade();

    void Deliver();
    int SlotCount() const;
    SceneObject* Slot(int i) const;
    SceneObject* Anchor(int i) const;
    std::vector<int>* Delivered() const;

    Vector3 currentItemPos;
    bool ALL_ARE_UP_TO_DATE = false;
    float countAnimFloat = 0;
    bool timerToUpgrade = false;
    int currentResourceNum = -1;
    Ref<BoxTrigger> bc;
    std::vector<Ref<Human>> humanList;
};

}  // namespace outpost
