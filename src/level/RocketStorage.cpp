/*
 * Sends items to the landing point and counts them in the progress record when they arrive. Tick
 * (from the backpack) and PlusFromConveyor (from a carriage) start the flights and raise the
 * promised count; Fill is the arrival side, called once per landed item, and tests whether the
 * load is complete. The launch depends on the delivered counts in the record, while
 * resourcesNeeded is what the panel gets. Start sizes the per-kind lists, so it has to run before
 * items are counted.
 */
#include "level/RocketStorage.h"

#include "construction/CostPanel.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Input.h"
#include "platform/Services.h"

namespace outpost {

namespace {

using gates::AdShowing;

constexpr size_t COST_PANEL_CHILD = 0;
constexpr size_t LANDING_CHILD = 1;
constexpr int FOOD = static_cast<int>(ResourceType::food);

void ShowOnPanel([[maybe_unused]] const Ref<CostPanel>& panel,
                 [[maybe_unused]] const std::vector<int>& needed) {
    if (CostPanel* p = panel.Get()) p->Recalculate(needed);
}

}  // namespace

// Points straight into the progress record, so a write through it changes the stored count itself.
// Null means there is no record or it has no entry for this building, and callers must test for
// that.
std::vector<int>* RocketStorage::Delivered() const {
    Data_Progress* progress = Progress();
    const size_t kind = static_cast<size_t>(BuildingType::rocket_storeage);
    if (!progress || kind >= progress->buildingResources.size()) return nullptr;
    return &progress->buildingResources[kind].resources;
}

// Without a landing child, items fly to the storage's own position.
Vector3 RocketStorage::LandingPosition() const {
    SceneObject* landing = Object().Child(LANDING_CHILD);
    return landing ? landing->Position() : Object().Position();
}

void RocketStorage::Start() {
    if (SceneObject* holder = Object().Child(COST_PANEL_CHILD))
        CostPanel = holder->GetComponent<outpost::CostPanel>();
    NEED_RESOURCES = PriceManager::GetNeedRocketResources();
    const std::vector<int>* delivered = Delivered();
    resourcesNeeded.assign(NEED_RESOURCES.size(), 0);
    resourcesDelta.assign(NEED_RESOURCES.size(), 0);
    for (size_t i = 0; i < NEED_RESOURCES.size(); ++i) {
        // No floor here: a kind loaded beyond its need on a resumed planet stays negative, and
        // the panel lists only what is still missing.
        resourcesNeeded[i] =
            NEED_RESOURCES[i] - (delivered ? ListEntry(*delivered, static_cast<int>(i)) : 0);
    }
    ShowOnPanel(CostPanel, resourcesNeeded);
}

void RocketStorage::Tick() {
    // The player is steering, or a video plays: nothing leaves the backpack.
    const Input* input = Svc().input;
    // Returning here leaves the running pause untouched, so it resumes where it stopped.
    if ((input && input->TouchHeld()) || AdShowing()) return;

    PlayerController* player = PlayerController::instance.Get();
    if (!player ||
        Vector3::Distance(player->Object().Position(), Object().Position()) >= HAND_OVER_DISTANCE) {
        // Clearing the pause on leaving lets the first item go at once when the avatar comes back.
        countAnimFloat = 0;
        return;
    }
    // The frame that uses up the pause hands nothing over; the next one does. With frames of 0.016
    // s the pause goes 0.02, 0.004, -0.012, so an item leaves every third frame.
    if (countAnimFloat > 0) {
        countAnimFloat -= GetScene().GetTime().deltaTime;
        return;
    }

    // Whatever the avatar carries goes, needed or not, the highest kind first.
    currentResourceNum = -1;
    if (const Data_Progress* progress = Progress()) {
        for (int i = ResourceTypeCount() - 1; i >= 0; --i) {
            if (ListEntry(progress->resources, i) >= 1) {
                currentResourceNum = i;
                break;
            }
        }
    }
    if (currentResourceNum >= 0) {
        bool handed = false;
        if (Backpack* backpack = Backpack::instance.Get()) {
            // A tomato flies to the landing point with no receiver and is used up there: it is
            // never counted as loaded.
            handed = currentResourceNum == FOOD
                         ? backpack->MinusFood(nullptr, LandingPosition())
                         : backpack->Minus(currentResourceNum, LandingPosition(), this);
        }
        // Counted only after the backpack agreed, since a refused request sends nothing that could
        // land.
        if (handed && currentResourceNum < static_cast<int>(resourcesDelta.size()))
            resourcesDelta[currentResourceNum] += 1;
    }
    countAnimFloat = HAND_OVER_INTERVAL;
}

// Moves one item from promised to delivered. Each list is bounds-checked separately, because the
// record's list and the lists sized from the needs may differ in length.
void RocketStorage::Fill(int resourceNum) {
    std::vector<int>* delivered = Delivered();
    if (delivered && resourceNum >= 0 && resourceNum < static_cast<int>(delivered->size()))
        (*delivered)[resourceNum] += 1;
    if (resourceNum >= 0 && resourceNum < static_cast<int>(resourcesDelta.size()))
        resourcesDelta[resourceNum] -= 1;
    // Surplus items count as loaded, but the shown need stops at 0.
    if (resourceNum >= 0 && resourceNum < static_cast<int>(resourcesNeeded.size()) &&
        resourcesNeeded[resourceNum] > 0)
        resourcesNeeded[resourceNum] -= 1;
    ShowOnPanel(CostPanel, resourcesNeeded);

    if (!delivered) return;
    const int kinds = ResourceTypeCount();
    for (int i = 0; i < kinds; ++i) {
        // One kind short is enough to wait. The test uses delivered counts, so a surplus of one
        // kind cannot make up for a lack of another: needs {2, 3} with {5, 2} delivered do not
        // launch.
        if (ListEntry(*delivered, i) < ListEntry(NEED_RESOURCES, i)) return;
    }
    *delivered = std::vector<int>(static_cast<size_t>(kinds), 0);
    // The delivered counts are already zero when this call runs, so the finished load is not
    // counted a second time.
    if (GameManager* gm = GameManager::instance.Get()) gm->ToTheRocket();
}

void RocketStorage::PlusFromConveyor(Resource* res) {
    if (!res) return;
    // The storage goes into the same argument position that Backpack::Minus uses for its
    // rocketFuel receiver.
    res->TransferOut(LandingPosition(), nullptr, nullptr, this, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    const int kind = static_cast<int>(res->resourceType);
    if (kind >= 0 && kind < static_cast<int>(resourcesDelta.size())) resourcesDelta[kind] += 1;
}

}  // namespace outpost
