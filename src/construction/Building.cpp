/*
 * Runs a construction site: it takes items from the player's backpack one at a time, counts them
 * against the cost of the next level and raises the level once nothing is missing. Contact with
 * the player leads to Deliver, which sends an item off; Fill books it as delivered, and
 * CheckIfNextObject does the level-up and refreshes needs, panels, slots, workers and engines.
 * Levels and delivered counts live in the shared progress record under the building's type, while
 * resourcesDelta holds the items under way. Start has to come before any delivery, as it sizes the
 * lists and loads the first cost.
 */
#include "construction/Building.h"

#include <algorithm>

#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Backpack.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "platform/Input.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"
#include "workforce/Engine.h"
#include "workforce/Greenhouse.h"
#include "workforce/Human.h"

namespace outpost {

namespace {

using gates::AdShowing;
using gates::CameraBusy;

// The harvester keeps its iron load in entry 7 of its delivered list; neither that nor iron
// is ever asked of its site.
constexpr int HARVESTER_LOAD_SLOT = 7;
constexpr int IRON = static_cast<int>(ResourceType::iron);

bool IsRunPanels(BuildingType t) {
    return t == BuildingType::runPanels || t == BuildingType::runPanels2 ||
           t == BuildingType::runPanels3;
}

// Sites whose items fly to the slot being built rather than to its anchor.
bool DeliversToSlot(BuildingType t) {
    return IsRunPanels(t) || t == BuildingType::solarPanels || t == BuildingType::windFarm;
}

bool IsUpgradableKind(BuildingType t) {
    switch (t) {
        case BuildingType::oil_factory:
        case BuildingType::plastic_factory:
        case BuildingType::greenhouse:
        case BuildingType::conveyor:
        case BuildingType::carriage:
        case BuildingType::harvester:
            return true;
        default:
            return false;
    }
}

// The research counts the lab must have reached before each upgrade of a kind.
[[maybe_unused]] const std::vector<int>* LabThresholds(const GameSettings& gs, BuildingType t) {
    switch (t) {
        case BuildingType::oil_factory:
            return &gs.labUpgradesOil;
        case BuildingType::plastic_factory:
            return &gs.labUpgradesPlastic;
        case BuildingType::greenhouse:
            return &gs.labUpgradesGreenhouse;
        case BuildingType::conveyor:
            return &gs.labUpgradesConveyor;
        case BuildingType::carriage:
            return &gs.labUpgradesCarriage;
        case BuildingType::harvester:
            return &gs.labUpgradesIron;
        default:
            return nullptr;
    }
}

// Gives the workers of the three run-panel sites separate number ranges: slot 2 is worker 2 on the
// first site, WORKERS_PER_SITE + 2 on the second and 2 * WORKERS_PER_SITE + 2 on the third. This
// holds as long as no site has more than WORKERS_PER_SITE slots.
[[maybe_unused]] int WorkerOffset(BuildingType t) {
    switch (t) {
        case BuildingType::runPanels2:
            return Building::WORKERS_PER_SITE;
        case BuildingType::runPanels3:
            return 2 * Building::WORKERS_PER_SITE;
        default:
            return 0;
    }
}

int BuildingsAt(int kind) {
    return BuildingLevel(kind);
}

// Levels 0 and 1 share the first colour, and levels past the end keep the last: with 5 colours,
// level 7 uses index 4. The list must not be empty, because the upper bound of the clamp would
// then be -1.
Color LevelColor(const GameManager& gm, int level) {
    const auto& colors = gm.MainMaterialColors;
    return colors[std::clamp(level - 1, 0, static_cast<int>(colors.size()) - 1)];
}

}  // namespace

// ---- layout ----

bool Building::Upgradable() const {
    return static_cast<bool>(UpgradePanel);
}

int Building::Level() const {
    return BuildingsAt(static_cast<int>(buildingType));
}

// Points into the live progress record, so writing through it changes what gets saved. It is null
// when there is no progress or the type lies outside the stored list; callers have to test for
// that.
std::vector<int>* Building::Delivered() const {
    Data_Progress* progress = Progress();
    const int kind = static_cast<int>(buildingType);
    if (!progress || kind < 0 || kind >= static_cast<int>(progress->buildingResources.size()))
        return nullptr;
    return &progress->buildingResources[kind].resources;
}

// The code relies on the order of children in the scene. Child 0 of the site holds the slots, and
// in each slot child 0 is the finished piece, child 1 the placeholder and child 2 the anchor.
int Building::SlotCount() const {
    SceneObject* slots = Object().Child(0);
    return slots ? static_cast<int>(slots->ChildCount()) : 0;
}

SceneObject* Building::Slot(int i) const {
    SceneObject* slots = Object().Child(0);
    return slots && i >= 0 ? slots->Child(static_cast<size_t>(i)) : nullptr;
}

SceneObject* Building::Anchor(int i) const {
    SceneObject* slot = Slot(i);
    return slot ? slot->Child(2) : nullptr;
}

// ---- start ----

void Building::Start() {
    bc = Object().GetComponent<BoxTrigger>();
    if (IsRunPanels(buildingType)) humanList.clear();
    const int count = ResourceTypeCount();
    // These have to be sized before the first item goes out: Deliver and Fill skip an index beyond
    // the end, so with empty lists the items in flight would go uncounted.
    resourcesDelta = std::vector<int>(count, 0);
    resourcesNeeded = std::vector<int>(count, 0);
    if (SceneObject* holder = Object().Child(1)) {
        if (outpost::CostPanel* panel = holder->GetComponent<outpost::CostPanel>())
            CostPanel = panel;
    }

    // Recalculate comes first because RecalculateUpdatePanel passes the resourcesNeeded it fills
    // on to the upgrade panel.
    Recalculate();
    RecalculateUpdatePanel();
    ResetMaterialColor();
    CheckHumans(true);
    CheckSolar();

    if (Conveyor* c = conveyor.Get()) c->Init();
    if (Carriage* c = carriage.Get()) c->Init();
}

// ---- needs, panels, delivery point ----

void Building::Recalculate() {
    // Brings the site in line with its level: the cost and what is still missing, the point items
    // fly to, the cost panel, the visible slots and the contact volume. It changes no level or
    // delivered count, so it can be repeated. Without a progress entry it leaves everything as it
    // was.
    const std::vector<int>* delivered = Delivered();
    if (!delivered) return;
    const int level = Level();
    const int count = ResourceTypeCount();

    NEED_RESOURCES = PriceManager::GetCurrentCost(buildingType, level);
    resourcesNeeded.clear();
    // Items still in flight are shown as missing: with a cost of 10, 4 delivered and 2 under way,
    // the panel is given 6. Deliver subtracts the ones under way itself.
    for (int k = 0; k < count; ++k)
        resourcesNeeded.push_back(ListEntry(NEED_RESOURCES, k) - ListEntry(*delivered, k));
    if (buildingType == BuildingType::harvester) {
        // Only what the panels show; deliveries and the level-up read the cost itself.
        if (HARVESTER_LOAD_SLOT < count) resourcesNeeded[HARVESTER_LOAD_SLOT] = 0;
        if (IRON < count) resourcesNeeded[IRON] = 0;
    }

    auto anchorPosition = [&](int i) {
        SceneObject* anchor = Anchor(i);
        return anchor ? anchor->Position() : Object().Position();
    };
    [[maybe_unused]] auto upgradePanelOpened = [&] {
        outpost::UpgradePanel* panel = UpgradePanel.Get();
        return panel && panel->opened;
    };
    [[maybe_unused]] auto upgradePanelPosition = [&] {
        if (outpost::UpgradePanel* panel = UpgradePanel.Get()) return panel->Object().Position();
        return Object().Position();
    };

    // The level is also the index of the slot to build next, so a site with 4 slots has something
    // left to build at levels 0 to 3 and takes the other branch from 4 on.
    const int slotCount = SlotCount();
    if (level < slotCount) {
        Vector3 point;
        if (Upgradable()) {
            point = upgradePanelOpened() ? upgradePanelPosition() : anchorPosition(level);
        } else {
            point = anchorPosition(level);
            if (outpost::CostPanel* panel = CostPanel.Get()) panel->Object().SetPosition(point);
        }
        currentItemPos = point;
        if (outpost::CostPanel* panel = CostPanel.Get()) panel->Recalculate(resourcesNeeded, {});
    } else {
        // In Deliver this flag stops only sites without an upgrade panel. An upgradable site with
        // one slot gets here at level 1 and goes on taking items for its upgrades, which is why
        // its delivery point is still set below.
        ALL_ARE_UP_TO_DATE = true;
        if (outpost::CostPanel* panel = CostPanel.Get()) panel->Object().SetActive(false);
        if (Upgradable())
            currentItemPos = upgradePanelOpened() ? upgradePanelPosition() : anchorPosition(0);
    }

    // At level 2 of 4 slots, the pieces of slots 0 and 1 are shown, slot 2 shows its placeholder
    // and slot 3 shows nothing.
    for (int i = 0; i < slotCount; ++i) {
        SceneObject* slot = Slot(i);
        if (SceneObject* built = slot->Child(0)) built->SetActive(i < level);
        if (SceneObject* placeholder = slot->Child(1)) placeholder->SetActive(i == level);
    }

    // An upgradable site has one volume for its first build and one for every upgrade; a
    // finished slot site keeps its last one.
    if (BoxTrigger* box = bc.Get()) {
        int step = -1;
        if (Upgradable() && level > 0) {
            step = 1;
        } else if (level < slotCount) {
            step = level;
        }
        // A step without both a size and a position leaves the volume as it is, so the two lists
        // need an entry for each step in use.
        if (step >= 0 && step < static_cast<int>(colliderSize.size()) &&
            step < static_cast<int>(colliderPositions.size())) {
            box->size = colliderSize[step];
            box->center = colliderPositions[step];
            // Called after both fields are set, so that the notice covers the new size and the new
            // centre together.
            box->ShapeChanged();
        }
    }
}

// Decides whether the next upgrade is on offer and stores the answer in the panel's opened flag,
// which Deliver and Recalculate read. It expects resourcesNeeded to be current, so Recalculate has
// to run before it.
void Building::RecalculateUpdatePanel() {
    outpost::UpgradePanel* panel = UpgradePanel.Get();
    const Data_Progress* progress = Progress();
    // On the first planet the panel keeps what the scene gives it.
    if (!panel || !progress || progress->level < 1) return;
    const int level = Level();
    if (level >= 1) {
        bool opened = false;
        const GameSettings* gs = GameSettings::instance.Get();
        // A kind without a threshold list, or a scene without settings, leaves the upgrade closed.
        if (const std::vector<int>* thresholds = gs ? LabThresholds(*gs, buildingType) : nullptr) {
            // The list is indexed by the current level, so entry 0 is not read here. With
            // thresholds {0, 2, 5}, level 1 needs the lab at 2, level 2 needs it at 5, and level 3
            // stays closed because the list has run out.
            opened = level <= static_cast<int>(thresholds->size()) - 1 &&
                     BuildingsAt(static_cast<int>(BuildingType::lab)) >= (*thresholds)[level];
        }
        // The oil factory is upgraded only once it has workers to power it.
        if (buildingType == BuildingType::oil_factory)
            opened = opened && BuildingsAt(static_cast<int>(BuildingType::runPanels)) > 0;
        panel->opened = opened;
        panel->Recalculate(resourcesNeeded);
        panel->ResetLevel(level);
        panel->Object().SetActive(opened);
    }
    if (level >= UPGRADE_PANEL_MAX_LEVEL) panel->Object().SetActive(false);
}

void Building::ResetMaterialColor() {
    if (!IsUpgradableKind(buildingType)) return;
    GameManager* gm = GameManager::instance.Get();
    // The empty test protects LevelColor, which needs at least one colour.
    if (!gm || gm->MainMaterialColors.empty()) return;
    if (mainMat) mainMat->color = LevelColor(*gm, Level());
    if (buildingType == BuildingType::greenhouse && mainMat1) {
        const Color c = LevelColor(*gm, BuildingsAt(static_cast<int>(BuildingType::greenhouse)));
        // The second material takes the same colour but fades with greenhouseFloat: 0 gives an
        // alpha of 1, 0.25 gives 0.5 and 0.5 gives 0.
        mainMat1->color = {c.r, c.g, c.b, 1 - 2 * gm->greenhouseFloat};
    }
}

// ---- workers and engines ----

void Building::CheckHumans(bool isStart) {
    // Keeps one worker for each built run-panel slot. At the start they are all created already
    // working; after a level-up only the missing one is created, and it runs to its place.
    if (!IsRunPanels(buildingType)) return;
    const int level = Level();
    if (isStart) {
        for (int i = 0; i < level; ++i)
            CreateWorker(true, i);
        return;
    }
    const int slotCount = SlotCount();
    for (int i = 0; i < slotCount; ++i) {
        // humanList grows inside the loop, which ends the creating: at level 3 with 2 workers,
        // slots 0 and 1 are passed over and slot 2 gets worker number 2.
        if (i < level && i >= static_cast<int>(humanList.size())) CreateWorker(false, level - 1);
    }
}

void Building::CreateWorker([[maybe_unused]] bool isStart, [[maybe_unused]] int num) {
    GameManager* gm = GameManager::instance.Get();
    SceneObject* slot = Slot(num);
    SceneObject* piece = slot ? slot->Child(0) : nullptr;
    // The worker is tied to the finished piece of its slot, so without the game manager, the
    // prefab or that piece nothing is created and no list changes.
    if (!gm || !gm->HumanPrefab || !piece) return;
    SceneObject* o = GetScene().Instantiate(*gm->HumanPrefab);
    Human* worker = o->GetComponent<Human>();
    // A prefab without the Human component is no use as a worker; the fresh instance is destroyed
    // again before it reaches a list.
    if (!worker) {
        GetScene().Destroy(o);
        return;
    }
    // The site's own list tells CheckHumans how many workers exist, and the game manager's list
    // gathers those of all run-panel sites.
    humanList.push_back(worker);
    gm->HumanList.push_back(worker);
    worker->RunPlatformMesh = piece->GetComponent<MeshRenderer>();
    worker->sparksCrator = piece->Child(1);
    worker->angle = WORKER_ANGLE;
    worker->factory = factory;
    // The fields are filled in before the worker is told to start or run, so that both calls find
    // them set.
    worker->num = num + WorkerOffset(buildingType);
    const Vector3 workPlace = piece->Position();
    if (isStart) {
        worker->StartWorking(workPlace);
    } else {
        worker->RunToWorkPlace(workPlace);
    }
}

// Hands the engines of the built slots to the factory. It runs at the start and after each
// level-up and walks all built slots each time, so it has to skip the engines the factory already
// holds.
void Building::CheckSolar() {
    if (buildingType != BuildingType::solarPanels && buildingType != BuildingType::windFarm) return;
    Factory* f = factory.Get();
    if (!f) return;
    const int level = Level();
    for (int i = 0; i < level; ++i) {
        SceneObject* slot = Slot(i);
        Engine* engine = slot ? slot->GetComponent<Engine>() : nullptr;
        if (!engine) continue;
        // Engines are compared by identity. A second entry for the same one would stand twice in
        // the list the factory's speed is recalculated with.
        auto held = std::find_if(f->engines.begin(), f->engines.end(),
                                 [&](const Ref<Engine>& e) { return e.Get() == engine; });
        if (held != f->engines.end()) continue;
        f->engines.push_back(engine);
        f->RecalculateSpeed();
    }
}

// ---- delivery ----

void Building::OnContactStay(TriggerVolume& other) {
    if (other.Object().CompareTag("pc")) Deliver();
}

void Building::OnContactExit(TriggerVolume& other) {
    // Coming back lets the next item go at once.
    if (other.Object().CompareTag("pc")) countAnimFloat = 0;
}

bool Building::ListensForContactWith(const SceneObject& other) const {
    return other.CompareTag("pc");
}

// Called in each physics step in which the player touches the site, and sends at most one item per
// call. The early returns leave the countdown untouched, so a pause for steering, the camera, an
// ad or a level-up does not use up the waiting time.
void Building::Deliver() {
    // A site activated by a contact handler hears contacts in that physics step, before its
    // start: it knows no needs yet.
    if (NEED_RESOURCES.empty()) return;
    // The player unloads by standing still: nothing goes while the finger steers.
    const Input* input = Svc().input;
    if ((input && input->TouchHeld()) || CameraBusy() || timerToUpgrade || AdShowing()) return;
    const int level = Level();
    if (Upgradable()) {
        bool opened = false;
        opened = UpgradePanel->opened;
        // Level 0 passes even with the panel closed, because the first build does not depend on
        // the lab. From level 1 on, items are taken only while the upgrade is open.
        if (level > 0 && !opened) return;
    } else if (level >= SlotCount() || ALL_ARE_UP_TO_DATE) {
        return;
    }
    // The step that brings the countdown to zero still returns, and the item goes in the next one.
    // With an interval of 0.25 s and steps of 0.125 s, two steps count down and the third sends.
    if (countAnimFloat > 0) {
        countAnimFloat -= GetScene().GetTime().fixedDeltaTime;
        return;
    }

    currentResourceNum = -1;
    const Data_Progress* progress = Progress();
    const std::vector<int>* delivered = Delivered();
    Backpack* backpack = Backpack::instance.Get();
    if (progress && delivered) {
        const int count = ResourceTypeCount();
        // Types are served in index order, the next one only when the earlier ones are covered or
        // the player has none left. With a cost of 10, 6 delivered and 3 in flight, one more may
        // go; with 4 in flight the type is passed over.
        for (int k = 0; k < count; ++k) {
            // Items already in flight count as delivered, so quick steps never overshoot.
            if (ListEntry(progress->resources, k) > 0 && ListEntry(NEED_RESOURCES, k) -
                                                                 ListEntry(*delivered, k) -
                                                                 ListEntry(resourcesDelta, k) >
                                                             0) {
                currentResourceNum = k;
                break;
            }
        }
    }
    if (currentResourceNum >= 0 && backpack) {
        const int k = currentResourceNum;
        Vector3 end = currentItemPos;
        if (DeliversToSlot(buildingType)) {
            if (SceneObject* slot = Slot(level)) end = slot->Position();
        }
        // The item counts as in flight only if the backpack really gave it up. The site passes
        // itself along as the receiver, and Fill later takes the item off this count again.
        if (backpack->Minus(k, end, nullptr, nullptr, nullptr, this) &&
            k < static_cast<int>(resourcesDelta.size()))
            resourcesDelta[k] += 1;
    }
    // Set even when nothing was sent, so a player with nothing suitable causes a new search only
    // once per interval.
    countAnimFloat = DELIVERY_INTERVAL;
}

// Books one item of this type as delivered. Delivered goes up by one and in flight down by one, so
// the remainder Deliver works out stays the same and no extra item is sent. The level-up test
// comes last, when all three counts agree.
void Building::Fill(int resNum) {
    std::vector<int>* delivered = Delivered();
    if (!delivered || resNum < 0) return;
    if (resNum < static_cast<int>(delivered->size())) (*delivered)[resNum] += 1;
    if (resNum < static_cast<int>(resourcesDelta.size())) resourcesDelta[resNum] -= 1;
    if (resNum < static_cast<int>(resourcesNeeded.size())) resourcesNeeded[resNum] -= 1;
    if (outpost::CostPanel* panel = CostPanel.Get()) panel->Recalculate(resourcesNeeded, {});
    if (outpost::UpgradePanel* panel = UpgradePanel.Get()) panel->Recalculate(resourcesNeeded);
    CheckIfNextObject();
}

// ---- level-up ----

void Building::CheckIfNextObject() {
    // Raises the site by one level once each resource covers its cost, and otherwise returns
    // without a change. The steps after the raise read the new level through Level(), so the
    // record has to be changed before any of them.
    Data_Progress* progress = Progress();
    std::vector<int>* delivered = Delivered();
    if (!progress || !delivered) return;
    const int count = ResourceTypeCount();
    for (int k = 0; k < count; ++k) {
        if (ListEntry(NEED_RESOURCES, k) > ListEntry(*delivered, k)) return;
    }

    const int kind = static_cast<int>(buildingType);
    if (kind >= static_cast<int>(progress->buildings.size())) return;
    *delivered = std::vector<int>(count, 0);
    progress->buildings[kind] += 1;
    const int level = progress->buildings[kind];
    AudioManager::Effect(AudioPlayer::Clip::LevelUp);
    // The engine of the slot built just now counts at once.
    CheckSolar();

    GameManager* gm = GameManager::instance.Get();
    // The oil factory's upgrade gate waits for the first run-panel site.
    if (buildingType == BuildingType::runPanels && level == 1 && gm)
        gm->RecalculateUpgradableObjects();

    if (Greenhouse* gh = greenhouse.Get()) {
        if (level == 1) {
            // The first build only marks the greenhouse as new; Upgraded is kept for the levels
            // after it.
            gh->justInit = true;
        } else if (level > 1) {
            gh->Upgraded();
        }
    }

    CheckHumans(false);
    // Loads the cost of the new level. Until then NEED_RESOURCES still holds the cost that was
    // just paid.
    Recalculate();

    if (Upgradable()) {
        RecalculateUpdatePanel();
        // Recalculate above chose the delivery point by the panel's earlier opened flag, which has
        // only now been renewed, so the point is set to the panel here.
        if (outpost::UpgradePanel* panel = UpgradePanel.Get())
            currentItemPos = panel->Object().Position();
        if (Factory* f = factory.Get()) f->SetStorageMaxValue();
        if (outpost::UpgradePanel* panel = UpgradePanel.Get()) panel->Recalculate(resourcesNeeded);
        ResetMaterialColor();
    }

    // Holds back further deliveries: Deliver returns as long as timerToUpgrade is set.
    StartRoutine(TimerToUpgrade());
    if (gm) gm->CheckIfWeCanOpenNewObject();

    if (buildingType == BuildingType::oil_factory && progress->level > 0 && gm) {
        gm->LabStart();
        const size_t lab = static_cast<size_t>(BuildingType::lab);
        // The flag is part of the progress record, so the camera is sent to the lab here once per
        // record and not again at later oil factory levels.
        if (!progress->itemShowed[lab]) {
            progress->itemShowed[lab] = true;
            CameraController* cam = CameraController::instance.Get();
            SceneObject* labNode =
                lab < gm->ALL_BUILDINGS.size() ? gm->ALL_BUILDINGS[lab].Get() : nullptr;
            if (cam && labNode) cam->ShowObject(labNode);
        }
    }

    // Saved after the level, the cleared deliveries and the lab flag have been written, so one
    // save holds them all.
    if (DataManager* dm = DataManager::instance.Get()) dm->SaveData();

    if (conveyor || carriage) StartRoutine(InitCarriageOrConveyor());
}

Routine Building::TimerToUpgrade() {
    timerToUpgrade = true;
    // Zero seconds still lasts until the next frame.
    co_await Wait::Seconds(IsRunPanels(buildingType) ? 0.0f : UPGRADE_PAUSE);
    timerToUpgrade = false;
}

Routine Building::InitCarriageOrConveyor() {
    // Puts the new Init off to the next frame, after the level-up has finished its changes to the
    // site.
    co_await Wait::NextFrame();
    if (Conveyor* c = conveyor.Get()) c->Init();
    if (Carriage* c = carriage.Get()) c->Init();
}

}  // namespace outpost
