/*
 * Collects the price of the next research from the avatar and, once it is paid, applies that
 * research and sets up the price of the following one. Tick sends units one at a time out of the
 * backpack, and Fill books each one and checks whether the price is met. Delivered units live in
 * the progress record, while resourcesDelta counts units sent but not yet booked, so both must be
 * subtracted to know what may still be sent. Start has to run first, since it sizes the lists that
 * Tick and Fill index.
 */
#include "level/Lab.h"

#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "level/LabPanel.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "platform/Input.h"
#include "platform/Services.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"

namespace outpost {

namespace {

constexpr size_t PANEL_CHILD = 0;
constexpr size_t PLACE_CHILD = 1;
constexpr size_t LANDING_CHILD = 2;
constexpr size_t LAB_SLOT = static_cast<size_t>(BuildingType::lab);

int ResearchCount() {
    return BuildingLevel(0);
}

// Points straight into the progress record, so writes through it are what gets saved; null when
// there is no record or it has no slot for the lab.
std::vector<int>* Delivered() {
    Data_Progress* p = Progress();
    if (!p || LAB_SLOT >= p->buildingResources.size()) return nullptr;
    return &p->buildingResources[LAB_SLOT].resources;
}

// Units on their way are not deducted here: with a price of 5 and 3 booked, the result is 2 even
// if one more has been sent.
std::vector<int> Missing(const std::vector<int>& need) {
    const std::vector<int>* delivered = Delivered();
    std::vector<int> missing(need.size(), 0);
    for (size_t i = 0; i < need.size(); ++i)
        missing[i] = need[i] - (delivered ? ListEntry(*delivered, static_cast<int>(i)) : 0);
    return missing;
}

void Add(std::vector<int>& list, int index, int amount) {
    if (index >= 0 && index < static_cast<int>(list.size()))
        list[static_cast<size_t>(index)] += amount;
}

}  // namespace

Vector3 Lab::LandingPosition() const {
    SceneObject* landing = Object().Child(LANDING_CHILD);
    return landing ? landing->Position() : Object().Position();
}

void Lab::Start() {
    if (SceneObject* holder = Object().Child(PANEL_CHILD))
        labPanel = holder->GetComponent<LabPanel>();
    NEED_RESOURCES = PriceManager::GetNeedLabResources(ResearchCount());
    resourcesDelta.assign(NEED_RESOURCES.size(), 0);
    resourcesNeeded = Missing(NEED_RESOURCES);
    RefreshPanel();
}

// With c researches done, labLevels[c] is the planet the next one needs: if labLevels[2] is 7, the
// third research opens from level 7. Once c reaches the end of the list nothing is left to
// research and the lab stays closed.
void Lab::CheckOpened() {
    const GameManager* gm = GameManager::instance.Get();
    const Data_Progress* p = Progress();
    const int c = ResearchCount();
    opened = gm && p && c >= 0 && c < static_cast<int>(gm->labLevels.size()) &&
             p->level >= gm->labLevels[static_cast<size_t>(c)];
}

void Lab::RefreshPanel() {
    CheckOpened();
    if (LabPanel* panel = labPanel.Get()) {
        panel->ResetLevel(opened);
        panel->Recalculate(resourcesNeeded, opened);
    }
}

void Lab::Tick() {
    const Input* input = Svc().input;
    // Hand-over waits until the touch is released and the pause after a research has run out.
    if ((input && input->TouchHeld()) || timerToUpgrade || !opened || gates::CameraBusy() ||
        gates::AdShowing())
        return;

    PlayerController* player = PlayerController::instance.Get();
    SceneObject* placeNode = Object().Child(PLACE_CHILD);
    const Vector3 place = placeNode ? placeNode->Position() : Object().Position();
    if (!player || Vector3::Distance(player->Object().Position(), place) >= HAND_OVER_DISTANCE) {
        // Leaving the place clears the countdown, so the first unit goes out without delay on
        // return.
        countAnimFloat = 0;
        return;
    }
    if (countAnimFloat > 0) {
        countAnimFloat -= GetScene().GetTime().deltaTime;
        return;
    }

    currentResourceNum = -1;
    const Data_Progress* p = Progress();
    const std::vector<int>* delivered = Delivered();
    if (p && delivered) {
        const int kinds = ResourceTypeCount();
        for (int i = 0; i < kinds; ++i) {
            // Price 5, 3 booked and 1 sent leaves 1; after that unit goes the result is 0 and the
            // search moves on to a later kind. Without the sent units the lab would be overpaid.
            const int stillNeeded = ListEntry(NEED_RESOURCES, i) - ListEntry(*delivered, i) -
                                    ListEntry(resourcesDelta, i);
            if (ListEntry(p->resources, i) > 0 && stillNeeded > 0) {
                currentResourceNum = i;
                break;
            }
        }
    }
    if (currentResourceNum >= 0) {
        Backpack* backpack = Backpack::instance.Get();
        // Counted only when the backpack accepts, otherwise a unit that never left would block its
        // kind.
        if (backpack && backpack->Minus(currentResourceNum, LandingPosition(), this))
            Add(resourcesDelta, currentResourceNum, 1);
    }
    // Also set when nothing was sent, so the search repeats once per interval and not every frame.
    countAnimFloat = HAND_OVER_INTERVAL;
}

void Lab::Fill(int resourceNum) {
    std::vector<int>* delivered = Delivered();
    if (delivered) Add(*delivered, resourceNum, 1);
    Add(resourcesDelta, resourceNum, -1);
    Add(resourcesNeeded, resourceNum, -1);
    RefreshPanel();

    if (!delivered) return;
    const int kinds = ResourceTypeCount();
    for (int i = 0; i < kinds; ++i) {
        // The match must be exact, which relies on Tick never sending more than is owed.
        if (ListEntry(*delivered, i) != ListEntry(NEED_RESOURCES, i)) return;
    }

    Data_Progress* p = Progress();
    if (!p || p->buildings.empty()) return;
    // After the increment, c is the position of the finished research, counted from 1, and also
    // the index of the next one's price and planet.
    const int c = ++p->buildings[0];
    AudioManager::Effect(AudioPlayer::Clip::Research);

    // Only the first two backpack items make the backpack bigger.
    if (const GameSettings* gs = GameSettings::instance.Get()) {
        for (size_t i = 0; i < 2 && i < gs->labUpgradesBackpack.size(); ++i) {
            // With backpack positions 3, 9 and 14, c = 9 enlarges it and c = 14 does not.
            if (c != gs->labUpgradesBackpack[i]) continue;
            p->backpack += 1;
            if (PlayerController* player = PlayerController::instance.Get())
                player->ResetTranport();
        }
    }

    *delivered = std::vector<int>(static_cast<size_t>(kinds), 0);
    // The deliveries must already be zeroed here, or Missing would deduct the old payment from the
    // new price.
    NEED_RESOURCES = PriceManager::GetNeedLabResources(c);
    resourcesNeeded = Missing(NEED_RESOURCES);

    GameManager* gm = GameManager::instance.Get();
    if (gm) gm->CheckIfWeCanOpenNewObject();
    StartRoutine(UpgradeTimer());
    if (gm) gm->RecalculateUpgradableObjects();
    RefreshPanel();
    ShowResearchEffects(c);
    // Saved last, so the raised count, the emptied deliveries and any backpack growth are written
    // together.
    if (DataManager* dm = DataManager::instance.Get()) dm->SaveData();
}

Routine Lab::UpgradeTimer() {
    timerToUpgrade = true;
    float t = 0;
    while (t < UPGRADE_PAUSE) {
        // The clock stands still during camera visits, so the full pause is left once they end.
        if (!gates::CameraBusy()) t += GetScene().GetTime().deltaTime;
        co_await Wait::NextFrame();
    }
    timerToUpgrade = false;
}

void Lab::ShowResearchEffects(int c) {
    GameManager* gm = GameManager::instance.Get();
    const GameSettings* gs = GameSettings::instance.Get();
    if (!gm || !gs) return;
    struct Effect {
        const std::vector<int>* positions;
        BuildingType structure;
    };
    const Effect effects[] = {
        {&gs->labUpgradesOil, BuildingType::oil_factory},
        {&gs->labUpgradesPlastic, BuildingType::plastic_factory},
        {&gs->labUpgradesGreenhouse, BuildingType::greenhouse},
        {&gs->labUpgradesConveyor, BuildingType::conveyor},
        {&gs->labUpgradesCarriage, BuildingType::carriage},
        {&gs->labUpgradesSolar, BuildingType::solarPanels},
        {&gs->labUpgradesWindfarm, BuildingType::windFarm},
        {&gs->labUpgradesIron, BuildingType::harvester},
    };
    for (const Effect& effect : effects) {
        const size_t kind = static_cast<size_t>(effect.structure);
        SceneObject* node =
            kind < gm->ALL_BUILDINGS.size() ? gm->ALL_BUILDINGS[kind].Get() : nullptr;
        Building* building = node ? node->GetComponent<Building>() : nullptr;
        for (int position : *effect.positions) {
            if (position != c) continue;
            if (CameraController* cam = CameraController::instance.Get(); cam && node)
                cam->ShowObject(node, VISIT_SECONDS);
            if (building && building->Level() > 0) {
                if (UpgradePanel* panel = building->UpgradePanel.Get()) panel->PopUp();
            }
        }
        // A structure still to be built bounces its cost panel (once in the panel's life).
        if (effect.structure == BuildingType::oil_factory) continue;
        // Outside the position match, so it applies after every research, whichever structure that
        // concerned.
        if (building && building->Level() == 0) {
            if (CostPanel* panel = building->CostPanel.Get()) panel->PopUp();
        }
    }
}

}  // namespace outpost
