/*
 * Runs one planet from scene load to the reload that starts the next. Wake comes first: it sets
 * the shared instance, prepares the cohort and derives the research tables that later decide which
 * structures open. Start restores the saved structures, opens those now allowed and begins the
 * arrival, while Tick drives the belt texture and the greenhouse fade. Saved progress is the state
 * they share: building levels gate the structures, and the planet number selects the ore and depot
 * rules. ToTheRocket ends the planet by sending everyone off and starting RocketLaunch, which
 * raises the planet number, waits, animates and calls Replay.
 */
#include "level/GameManager.h"

#include <algorithm>

#include "ads/RV_Resources.h"
#include "construction/Building.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Host.h"
#include "platform/Interpolation.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"
#include "workforce/Courier.h"
#include "workforce/Greenhouse.h"
#include "workforce/Human.h"
#include "workforce/HumanLab.h"

namespace outpost {

namespace {

// A BuildingType's numeric value is its slot in ALL_BUILDINGS and in the saved buildings and
// itemShowed lists, so reordering the enum would shift all three.
constexpr size_t Index(BuildingType kind) {
    return static_cast<size_t>(kind);
}

// The list a research kind records its positions in.
std::vector<int>* PositionList(GameSettings& gs, LabItems item) {
    switch (item) {
        case LabItems::oil:
            return &gs.labUpgradesOil;
        case LabItems::plastic:
            return &gs.labUpgradesPlastic;
        case LabItems::greenhouse:
            return &gs.labUpgradesGreenhouse;
        case LabItems::backpack:
            return &gs.labUpgradesBackpack;
        case LabItems::conveyor:
            return &gs.labUpgradesConveyor;
        // Two kinds are recorded under other names: bot goes to the courier list, which opens the
        // courierFood sites, and rails goes to the carriage list, which opens the rails.
        case LabItems::bot:
            return &gs.labUpgradesCourier;
        case LabItems::rails:
            return &gs.labUpgradesCarriage;
        case LabItems::iron:
            return &gs.labUpgradesIron;
        case LabItems::solar:
            return &gs.labUpgradesSolar;
        case LabItems::windfarm:
            return &gs.labUpgradesWindfarm;
    }
    // Reached only by a value outside the enumerators; CheckLabUpgrades then records no position.
    return nullptr;
}

void ShowObject(SceneObject* node, float seconds) {
    if (CameraController* camera = CameraController::instance.Get())
        camera->ShowObject(node, seconds);
}

}  // namespace

// The reference assigned to this object wins; the shared instance is the fallback. Both can be
// unset, so callers check for null.
GameSettings* GameManager::Settings() const {
    return gameSettings ? gameSettings.Get() : GameSettings::instance.Get();
}

CohortManager* GameManager::Cohorts() const {
    return cohortManager ? cohortManager.Get() : CohortManager::instance.Get();
}

// Takes an int because the kind may come from outside the enum's range; a negative or too large
// one gives null instead of reading past the list.
TemplateRef GameManager::ResourcePrefab(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(ResourcePrefabs.size())) return nullptr;
    return ResourcePrefabs[static_cast<size_t>(kind)];
}

// The cohort has to be initialised before SetLabInfo, which reads its BOARD flag to choose the
// first backpack picture. An instance that is already set is kept, not replaced.
void GameManager::Wake() {
    if (Host* host = Svc().host) {
        host->SetKeepScreenAwake(true);
        host->SetTargetFrameRate(60);
    }
    HP_bars.clear();
    FoodWarnings.clear();
    if (!instance) instance = this;
    NavMesh = &GetScene().Nav();
    if (CohortManager* cohorts = Cohorts()) cohorts->Init();
    SetLabInfo();
}

// Order matters after the early return: the loop first hides every structure with saved level 0,
// apart from the four exceptions, and only then does CheckIfWeCanOpenNewObject show the unbuilt
// ones that are allowed. Swapped, the loop would hide them again.
void GameManager::Start() {
    StartRoutine(StartingAnim());

    Data_Progress* data = Progress();
    if (Analytics* analytics = Svc().analytics) {
        analytics->Initialize();
        analytics->ProgressionEvent(Analytics::Status::Start,
                                    ProgressionText(data ? data->level : 0));
    }

    greenhouseFloat = 0;
    SetGreenHouseColors();

    if (!data) return;
    // The lab, the rocket and the oil factory keep the state the scene gives them, and so does
    // the carriage's site: it stands on the rails and shows with them, built or not.
    for (size_t i = 0; i < ALL_BUILDINGS.size(); ++i) {
        if (i == Index(BuildingType::lab) || i == Index(BuildingType::rocket) ||
            i == Index(BuildingType::oil_factory) || i == Index(BuildingType::carriage))
            continue;
        // A saved list shorter than ALL_BUILDINGS counts as level 0 for the slots it lacks.
        if (SceneObject* o = ALL_BUILDINGS[i].Get())
            o->SetActive(i < data->buildings.size() && data->buildings[i] > 0);
    }

    CheckIfWeCanOpenNewObject();
    RecalculateAFKTime();

    const int oilFactory = ListEntry(data->buildings, BuildingType::oil_factory);
    // On later planets with a built oil factory the lab is already running: its worker is placed
    // at the work place at once and the lab is shown. Setting labStarted makes a later LabStart do
    // nothing, so no second worker appears.
    if (data->level > 0 && oilFactory > 0) {
        labStarted = true;
        if (HumanLabPrefab) {
            SceneObject* worker = GetScene().Instantiate(*HumanLabPrefab);
            humanLab = worker->GetComponent<HumanLab>();
            if (humanLab) humanLab->JustInit(LAB_WORKER_PLACE);
        }
        if (SceneObject* lab = Lab.Get()) lab->SetActive(true);
    }
    // The same condition makes StartingAnim skip the opening walk, so the avatar is put in its
    // place directly.
    if (oilFactory > 0) {
        if (PlayerController* player = PlayerController::instance.Get())
            player->Object().SetPosition(RESUMED_AVATAR_POSITION);
    }
    RecalculateIronOre();
}

// Plays the opening walk and then the start pile, both only while the oil factory is unbuilt.
// References are fetched again after each wait, because the objects may be gone by then.
Routine GameManager::StartingAnim() {
    if (PlayerController* player = PlayerController::instance.Get()) player->Init();

    // A function rather than a stored number: the level is read again after the walk, so a factory
    // built in the meantime cancels the start pile.
    const auto oilFactoryLevel = [] {
        const Data_Progress* data = Progress();
        return data ? ListEntry(data->buildings, BuildingType::oil_factory) : 0;
    };

    if (oilFactoryLevel() <= 0) {
        if (PlayerController* player = PlayerController::instance.Get()) {
            if (NavAgent* agent = player->agent.Get()) {
                agent->speed = OPENING_WALK_SPEED;
                agent->SetDestination(OPENING_WALK_TARGET);
            }
            if (Animator* animator = player->animator.Get()) animator->SetFloat("speed", 0.5f);
        }
        co_await Wait::Seconds(OPENING_WALK_SECONDS);
    }

    // From here on the joystick steers the agent directly.
    gameStarted = true;
    // The walk may have left the agent heading for its target; stopping it ends that path.
    // ToTheRocket has to clear isStopped again before the agent can walk on its own.
    if (PlayerController* player = PlayerController::instance.Get()) {
        if (NavAgent* agent = player->agent.Get()) {
            agent->speed = STEERED_AGENT_SPEED;
            agent->isStopped = true;
        }
    }

    if (oilFactoryLevel() > 0) co_return;

    // The start pile flies in from the rocket storage, one item after another.
    const std::vector<int> pile = PriceManager::GetStartResources();
    // Counts the items actually created, not the slots visited, so a resource without a prefab
    // leaves no gap in the pile.
    int n = 0;
    for (size_t slot = 0; slot < pile.size(); ++slot) {
        for (int k = 0; k < pile[slot]; ++k) {
            SceneObject* pileNode = StartResources.Get();
            // Skipped items do not wait either, so a missing pile node or prefab costs no time.
            if (!pileNode || slot >= ResourcePrefabs.size() || !ResourcePrefabs[slot]) continue;
            SceneObject* storage = Index(BuildingType::rocket_storeage) < ALL_BUILDINGS.size()
                                       ? ALL_BUILDINGS[Index(BuildingType::rocket_storeage)].Get()
                                       : nullptr;
            // The flight starts at the storage's second child. Without it the item keeps the
            // position it got from being parented to the pile, and still flies to its place.
            SceneObject* origin = storage ? storage->Child(1) : nullptr;

            SceneObject* item = GetScene().Instantiate(*ResourcePrefabs[slot]);
            if (PhysicsBody* body = item->GetComponent<PhysicsBody>()) GetScene().Destroy(body);
            Resource* resource = item->GetComponent<Resource>();
            if (resource) resource->canTrigger = false;
            item->SetParent(pileNode);
            if (origin) item->SetPosition(origin->Position());
            item->SetLocalEulerAngles({-90, 180, 0});
            if (resource) resource->TransferOut(pileNode->Position() + PileOffset(n), this);
            ++n;
            co_await Wait::Seconds(START_PILE_INTERVAL);
        }
    }
}

// Fills rows of 3 along x, 5 rows along z, then a new layer every 15 items. Item 17 gives x = 17 %
// 3 = 2 steps, one layer up (17 / 15 = 1), and z = (17 % 15) / 3 = 0. Integer division is intended
// in the last two.
Vector3 GameManager::PileOffset(int n) {
    return {static_cast<float>(n % 3) * PILE_STEP, static_cast<float>(n / 15) * PILE_LAYER_HEIGHT,
            static_cast<float>((n % 15) / 3) * PILE_STEP};
}

// Places the remaining children by their current index, using the same grid as the incoming items,
// so that gaps left by removed items close up. Does nothing without a pile node.
void GameManager::RecalculateStartResources() {
    SceneObject* pile = StartResources.Get();
    if (!pile) return;
    for (size_t n = 0; n < pile->ChildCount(); ++n)
        pile->Child(n)->SetLocalPosition(PileOffset(static_cast<int>(n)));
}

// Answers from saved levels and the research positions that SetLabInfo recorded; it changes
// nothing. Without progress data nothing is available.
bool GameManager::GetIfItemGroupAvialable(BuildingType kind) const {
    const Data_Progress* data = Progress();
    if (!data) return false;
    // O and c are the saved levels of the oil factory and the lab; P is the planet number, counted
    // from 0.
    const int O = ListEntry(data->buildings, BuildingType::oil_factory);
    const int c = ListEntry(data->buildings, BuildingType::lab);
    const int P = data->level;

    GameSettings* gs = Settings();
    // Static because the lambda below returns a reference: a local list would be gone when the
    // caller reads it.
    static const std::vector<int> NONE;
    const auto list = [gs](std::vector<int> GameSettings::*member) -> const std::vector<int>& {
        return gs ? gs->*member : NONE;
    };
    // A research item the plan does not have is never done, so its structure never opens.
    const auto done = [c](const std::vector<int>& positions, size_t i) {
        // positions[i] is the place in the whole research plan of the i-th item of its kind. With
        // plastic first at place 3, the plastic factory needs lab level 3; the item at place 0 is
        // done with an unbuilt lab.
        return i < positions.size() && c >= positions[i];
    };

    switch (kind) {
        case BuildingType::rocket_storeage:
        case BuildingType::runPanels:
            return O > 0;
        case BuildingType::plastic_factory:
            return done(list(&GameSettings::labUpgradesPlastic), 0) && O > 0;
        case BuildingType::greenhouse:
            return done(list(&GameSettings::labUpgradesGreenhouse), 0) && O > 0;
        case BuildingType::runPanels2:
            return O > 1;
        case BuildingType::solarPanels:
            return done(list(&GameSettings::labUpgradesSolar), 0);
        case BuildingType::courierFood1:
            return done(list(&GameSettings::labUpgradesCourier), 0);
        case BuildingType::courierFood2:
            return done(list(&GameSettings::labUpgradesCourier), 1);
        case BuildingType::courierFood3:
            return done(list(&GameSettings::labUpgradesCourier), 2);
        case BuildingType::conveyor:
            return done(list(&GameSettings::labUpgradesConveyor), 0) && O > 0;
        case BuildingType::rails:
            return done(list(&GameSettings::labUpgradesCarriage), 0) && O > 0;
        case BuildingType::runPanels3:
            return O > 2;
        case BuildingType::windFarm:
            return done(list(&GameSettings::labUpgradesWindfarm), 0);
        case BuildingType::rv_resources: {
            const CohortManager* cohorts = Cohorts();
            // On this planet the depot waits for the greenhouse; on later ones the oil factory is
            // enough. Outside the board cohort that means greenhouse on planet 1 and oil factory
            // from planet 2. In the board cohort planet 1 has no depot, since P > 1 fails, planet
            // 2 needs the greenhouse and planet 3 onward the oil factory.
            const int depotPlanet = cohorts && cohorts->cohortInfo.BOARD ? 2 : 1;
            if (P == depotPlanet) return ListEntry(data->buildings, BuildingType::greenhouse) > 0;
            return O >= 1 && P > 1;
        }
        case BuildingType::harvester:
            return O >= 1 && done(list(&GameSettings::labUpgradesIron), 0);
        // Shown by the scene or by other means, never by this rule.
        case BuildingType::lab:
        case BuildingType::rocket:
        case BuildingType::oil_factory:
        case BuildingType::carriage:
        case BuildingType::plastic_factory_resources:
        case BuildingType::iron_factory_resources:
        case BuildingType::iron_ore:
            return false;
    }
    return false;
}

// Only opens structures, never closes them: an active one is skipped before its rule is asked.
// That makes repeated calls harmless, and each structure's first opening is remembered in
// itemShowed so that its camera visit happens once.
void GameManager::CheckIfWeCanOpenNewObject() {
    Data_Progress* data = Progress();
    if (!data) return;
    for (size_t i = 0; i < ALL_BUILDINGS.size(); ++i) {
        SceneObject* o = ALL_BUILDINGS[i].Get();
        if (!o || o->ActiveSelf()) continue;
        if (!GetIfItemGroupAvialable(static_cast<BuildingType>(i))) continue;
        o->SetActive(true);
        if (i < data->itemShowed.size() && !data->itemShowed[i]) {
            data->itemShowed[i] = true;
            // The rocket storage, the first run panels and the depot open without a visit.
            if (i != Index(BuildingType::rocket_storeage) && i != Index(BuildingType::runPanels) &&
                i != Index(BuildingType::rv_resources))
                ShowObject(o, FIRST_VISIT_SECONDS);
        } else if (i == Index(BuildingType::runPanels2) || i == Index(BuildingType::runPanels3)) {
            // These two get a shorter-lived kind of visit on reopening. Start hides them while
            // their saved level is 0, so the visit returns at each scene start until they are
            // built.
            ShowObject(o, REPEAT_VISIT_SECONDS);
        }
    }
}

void GameManager::RecalculateUpgradableObjects() {
    // Copied: a site's refresh may open structures and so change what the list would see.
    const std::vector<Ref<Building>> sites = UPGRADABLE_OBJECTS;
    for (const Ref<Building>& site : sites) {
        if (Building* b = site.Get()) b->RecalculateUpdatePanel();
    }
}

// Planets past the end of the table reuse its last entry; planets before the first ore planet have
// none.
int GameManager::IronOreCount(int planet) {
    if (planet < IRON_ORE_FIRST_PLANET) return 0;
    constexpr int steps = static_cast<int>(std::size(IRON_ORE_COUNTS));
    return IRON_ORE_COUNTS[std::min(planet - IRON_ORE_FIRST_PLANET, steps - 1)];
}

// Keeps the children from index mined up to, but not including, shown. With 6 shown and 2 mined,
// children 2 to 5 stay. Ore is thus taken to be mined in child order, and the saved count alone
// says which pieces are gone.
void GameManager::RecalculateIronOre() {
    SceneObject* field = IronOreTransform.Get();
    if (!field) return;
    const CohortManager* cohorts = Cohorts();
    const int count = static_cast<int>(field->ChildCount());
    if (!cohorts || !cohorts->cohortInfo.IRON_AND_WIND) {
        // Counting upward works only because destroyed objects stay in the child list until the
        // end of the frame; with immediate removal the indices would shift.
        for (int i = 0; i < count; ++i)
            GetScene().Destroy(field->Child(i));
        return;
    }
    if (DataManager* dm = DataManager::instance.Get()) dm->Init();
    const Data_Progress* data = Progress();
    if (!data) return;
    const int shown = IronOreCount(data->level);
    const int mined = ListEntry(data->buildingsData, BuildingType::iron_ore);
    for (int i = count - 1; i >= 0; --i) {
        if (i >= shown || i < mined) GetScene().Destroy(field->Child(i));
    }
}

// Only records the wish; Tick moves the fade. A call during a fade turns it around from the
// current value, without a jump.
void GameManager::GreenHouse(bool open) {
    greenhouseBool = true;
    greenhouseOpen = open;
}

// Maps greenhouseFloat, 0 for closed to 0.5 for open, onto three glass materials through 2 * f.
// Halfway, at 0.25, the alphas are about 0.57, 0.25 and 0.5. The first pane stays faintly visible
// when open, while the other two vanish.
void GameManager::SetGreenHouseColors() {
    const float f = greenhouseFloat;
    if (Material* glass = GreenhouseMat1.get())
        glass->color = Lerp(Color{1, 1, 1, 1}, Color{1, 1, 1, 0.13333334f}, 2 * f);
    if (Material* glass = GreenHouseMat2.get())
        glass->color = {0.039215688f, 0.40784314f, 0.5294118f, Lerp(128.0f, 0.0f, 2 * f) / 255.0f};
    if (Material* glass = GreenHouseMat3.get()) {
        Color tint = glass->color;
        if (!MainMaterialColors.empty()) {
            const Data_Progress* data = Progress();
            const int level = data ? ListEntry(data->buildings, BuildingType::greenhouse) : 0;
            const int last = static_cast<int>(MainMaterialColors.size()) - 1;
            // Levels 0 and 1 both take the first colour, and levels beyond the list take the last.
            // With an empty list the material keeps its own tint.
            tint = MainMaterialColors[std::clamp(level - 1, 0, last)];
        }
        // A fade steps past its end for one frame; a colour channel never leaves 0..1.
        glass->color = {tint.r, tint.g, tint.b, Clamp01(1 - 2 * f)};
    }
}

void GameManager::Tick() {
    if (RunPlatformRunMaterials.size() > 1) {
        if (Material* belt = RunPlatformRunMaterials[1].get()) {
            // The offset comes from the absolute time rather than a running sum, so no scroll
            // state has to be kept.
            const float t = static_cast<float>(GetScene().GetTime().time);
            belt->mainTextureOffset = {0, BELT_SCROLL_SPEED * t};
        }
    }

    if (greenhouseBool) {
        const float dt = GetScene().GetTime().deltaTime;
        if (greenhouseOpen) {
            // The fade takes about half a second. A step may overshoot, say from 0.49 to 0.506;
            // the next frame pulls the value back to exactly 0.5 and ends the fade, and the
            // colours are still set once more below for that final value.
            if (greenhouseFloat < 0.5f) {
                greenhouseFloat += dt;
            } else {
                greenhouseFloat = 0.5f;
                greenhouseBool = false;
            }
        } else {
            if (greenhouseFloat > 0) {
                greenhouseFloat -= dt;
            } else {
                greenhouseFloat = 0;
                greenhouseBool = false;
            }
        }
        SetGreenHouseColors();
    }

    const Data_Progress* data = Progress();
    // Recomputed from scratch each frame, but only while the greenhouse is built and its crop
    // exists; otherwise tomatoFound keeps its last value. One non-empty plant is enough.
    if (data && ListEntry(data->buildings, BuildingType::greenhouse) > 0) {
        if (const Greenhouse* crop = greenhouse.Get()) {
            tomatoFound = false;
            for (const auto& plant : crop->tomatoList) {
                if (!plant.empty()) {
                    tomatoFound = true;
                    break;
                }
            }
        }
    }
}

void GameManager::RecalculateAFKTime() {
    AfkController* afk = AfkController::instance.Get();
    Data_Progress* data = Progress();
    if (!afk || !data) return;
    AfkController::RecalculateAFKTime(*data, afk->GetTotalAfkTimeInSeconds());
}

// Obstacles are marked dirty before the build so that it takes their current places into account.
// The scene's own navigation stands in until Wake has set NavMesh.
void GameManager::UpdateNavMesh() {
    Navigation& nav = NavMesh ? *NavMesh : GetScene().Nav();
    nav.MarkObstaclesDirty();
    nav.Build();
}

const std::vector<std::string>& GameManager::LabSpritesOf(LabItems item) const {
    switch (item) {
        case LabItems::oil:
            return LabOilSprites;
        case LabItems::plastic:
            return LabPlasticSprites;
        case LabItems::greenhouse:
            return LabGreenhouseSprites;
        case LabItems::backpack:
            return LabBackpackSprites;
        case LabItems::conveyor:
            return LabConveyorSprites;
        case LabItems::bot:
            return LabBotSprites;
        case LabItems::rails:
            return LabRailsSprites;
        case LabItems::iron:
            return LabIronSprites;
        case LabItems::solar:
            return LabSolarSprites;
        case LabItems::windfarm:
            return LabWindfarmSprites;
    }
    return LabOilSprites;
}

// Rebuilds the research tables from the level plan. The settings' position lists are appended to,
// not cleared here, so a second run on the same settings would record the positions twice.
void GameManager::SetLabInfo() {
    LabUpgrades.clear();
    labLevels.clear();
    LabSprites.clear();
    labUpgradesCounts.assign(LAB_ITEMS_COUNT, 0);

    const CohortManager* cohorts = Cohorts();
    // Outside the board cohort the first backpack picture (the board) is never shown.
    if (!cohorts || !cohorts->cohortInfo.BOARD)
        labUpgradesCounts[static_cast<size_t>(LabItems::backpack)] = 1;

    for (int n = 1; n <= LevelInfo::LIST_COUNT; ++n) {
        for (LabItems item : levelInfo.List(n)) {
            // Has to run before the push: it takes the item's position from the current length of
            // LabUpgrades.
            CheckLabUpgrades(item);
            LabUpgrades.push_back(item);
            // Items of list 1 get no entry; those of list 2 get 1, those of list 3 get 2, and so
            // on.
            if (n >= 2) labLevels.push_back(n - 1);
        }
    }
    // The starting item is done from the beginning and never shown.
    if (!LabSprites.empty()) LabSprites.erase(LabSprites.begin());
}

// labUpgradesCounts holds the next picture index per kind, so the second oil item in the plan gets
// oil picture 1. The stored position counts items of all kinds, as GetIfItemGroupAvialable
// compares it with the lab level.
void GameManager::CheckLabUpgrades(LabItems item) {
    const int position = static_cast<int>(LabUpgrades.size());
    if (GameSettings* gs = Settings()) {
        if (std::vector<int>* positions = PositionList(*gs, item)) positions->push_back(position);
    }
    const size_t kind = static_cast<size_t>(item);
    if (kind >= labUpgradesCounts.size()) return;
    const std::vector<std::string>& pictures = LabSpritesOf(item);
    const size_t picture = static_cast<size_t>(labUpgradesCounts[kind]);
    // A plan with more items than pictures shows no picture for the extra ones.
    LabSprites.push_back(picture < pictures.size() ? pictures[picture] : std::string());
    // Every courier shows the same picture.
    if (item != LabItems::bot) labUpgradesCounts[kind] += 1;
}

// The flag is set before the routine starts, so that repeated calls cannot create a second worker.
// Start sets it too when the lab is resumed.
void GameManager::LabStart() {
    if (labStarted) return;
    labStarted = true;
    StartRoutine(LabStartRoutine());
}

// Unlike the resumed case in Start, the worker runs to its place first, and the lab appears only
// when it reports ready.
Routine GameManager::LabStartRoutine() {
    if (!HumanLabPrefab) co_return;
    SceneObject* o = GetScene().Instantiate(*HumanLabPrefab);
    humanLab = o->GetComponent<HumanLab>();
    if (!humanLab) co_return;
    humanLab->RunToWorkPlace(LAB_WORKER_PLACE);
    const Ref<HumanLab> worker = humanLab;
    // A worker that never arrives keeps the lab hidden.
    co_await Wait::Until([worker] { return worker && worker->readyToWork; });
    if (SceneObject* lab = Lab.Get()) lab->SetActive(true);
    co_return;
}

// ---- the level end ----

namespace {

// The launch: the avatar's walk to the rocket, how close counts as arrived, the door swings
// (local Euler degrees), the lift-off and the camera shake.
constexpr float ROCKET_WALK_SPEED = 5;
constexpr float ROCKET_ARRIVAL_DISTANCE = 1;
constexpr float DOOR_CLOSED_FROM = 93.4f;
constexpr float DOOR2_OPEN = 93.33f;
constexpr float DOOR3_OPEN = 87.03f;
constexpr float DOOR4_OPEN = -93.66f;
constexpr float LIFT_OFF_SECONDS = 3;
// The rocket's smooth rise is stretched over this many seconds, of which the lift-off shows
// the first three: it leaves the pad slowly (0.52 units).
constexpr float LIFT_OFF_CURVE_SECONDS = 15;
// The height the full curve would reach. The lift-off stops at 3 of 15 seconds, a fraction of 0.2;
// the smooth step gives 3 * 0.04 - 2 * 0.008 = 0.104, and 0.104 * 5 = 0.52.
constexpr float LIFT_OFF_HEIGHT = 5;
constexpr float LEVEL_END_SHAKE = 0.2f;

}  // namespace

// Freezes the structures, sends off everyone who can board and starts RocketLaunch, which waits
// for the avatar, the workers, the couriers and the lab worker. The depot is sent off too, but the
// launch does not wait for it.
void GameManager::ToTheRocket() {
    // The rocket leaves once per level.
    if (gameEnded) return;
    gameEnded = true;

    for (size_t k = 0; k < ALL_BUILDINGS.size(); ++k) {
        SceneObject* o = ALL_BUILDINGS[k].Get();
        if (!o) continue;
        if (Building* site = o->GetComponent<Building>()) site->SetEnabled(false);
        if (k == Index(BuildingType::lab) || k == Index(BuildingType::rocket_storeage))
            o->SetActive(false);
    }

    // Copied: each one leaves its list on its own once it reaches the rocket.
    const std::vector<Ref<Human>> workers = HumanList;
    for (const Ref<Human>& worker : workers) {
        if (Human* h = worker.Get()) h->RunToRocket();
    }
    const std::vector<Ref<Courier>> couriers = CourierList;
    for (const Ref<Courier>& courier : couriers) {
        if (Courier* c = courier.Get()) c->ToTheRocket();
    }
    if (RV_Resources* depot = RV_Resources::instance.Get();
        depot && depot->Object().ActiveInHierarchy())
        depot->ToTheRocket();
    if (HumanLab* worker = humanLab.Get()) worker->RunToRocket();
    if (CameraController* camera = CameraController::instance.Get()) camera->Shake(LEVEL_END_SHAKE);

    StartRoutine(RocketLaunch());

    if (PlayerController* player = PlayerController::instance.Get()) {
        if (NavAgent* agent = player->agent.Get()) {
            agent->speed = ROCKET_WALK_SPEED;
            // StartingAnim left the agent stopped for joystick steering; without this it would not
            // follow the destination.
            agent->isStopped = false;
            if (SceneObject* end = RocketEndPos.Get()) agent->SetDestination(end->Position());
        }
        if (Animator* animator = player->animator.Get()) animator->SetFloat("speed", 1);
    }
}

// Runs in fixed stages: save, wait for the avatar, wait for the others, close the door, swing the
// other three, lift off, reload. Each stage looks its objects up anew and skips missing ones.
Routine GameManager::RocketLaunch() {
    // The next planet is saved before anything waits: a quit during the launch resumes there.
    if (Data_Progress* data = Progress()) {
        data->level += 1;
        if (DataManager* dm = DataManager::instance.Get()) dm->ResetLevel();
    }
    if (GameSettings* gs = Settings()) gs->SaveData();
    if (Backpack* backpack = Backpack::instance.Get()) backpack->Object().SetActive(false);

    // A missing avatar or end point counts as arrived, so the launch cannot hang on either.
    const auto avatarAway = [this] {
        PlayerController* player = PlayerController::instance.Get();
        SceneObject* end = RocketEndPos.Get();
        return player && end &&
               Vector3::Distance(player->Object().Position(), end->Position()) >
                   ROCKET_ARRIVAL_DISTANCE;
    };
    co_await Wait::While(avatarAway);

    if (PlayerController* player = PlayerController::instance.Get()) {
        // Only the model and the vehicles are hidden; the player object itself stays active.
        if (SceneObject* model = player->Object().Child(1)) model->SetActive(false);
        for (const Ref<SceneObject>* vehicle :
             {&player->gyroscooter, &player->board, &player->ironMan1, &player->ironMan2,
              &player->ironMan3, &player->ironMan4, &player->ironMan5, &player->ironMan6}) {
            if (SceneObject* o = vehicle->Get()) o->SetActive(false);
        }
    }

    // A worker or courier that is gone without leaving its list counts as gone.
    co_await Wait::While([this] {
        return std::any_of(HumanList.begin(), HumanList.end(),
                           [](const Ref<Human>& h) { return static_cast<bool>(h); });
    });
    co_await Wait::While([this] {
        return std::any_of(CourierList.begin(), CourierList.end(),
                           [](const Ref<Courier>& c) { return static_cast<bool>(c); });
    });
    // The lab worker is in neither list, so it has its own wait; its reference turns empty once it
    // is destroyed.
    co_await Wait::While([this] { return static_cast<bool>(humanLab); });

    float t = 0;
    while (t < 1) {
        t += GetScene().GetTime().deltaTime;
        if (SceneObject* door = Door.Get())
            door->SetLocalEulerAngles({0, SmoothStep(DOOR_CLOSED_FROM, 0, t), 0});
        co_await Wait::NextFrame();
    }
    // The last step of the loop lands at or past t = 1; this sets the closed pose exactly.
    if (SceneObject* door = Door.Get()) door->SetLocalEulerAngles(Vector3::Zero());

    t = 0;
    // The three turn together for about a second, each on its own axis: Door2 and Door4 around x
    // in opposite directions, Door3 around z.
    while (t < 1) {
        t += GetScene().GetTime().deltaTime;
        if (SceneObject* door = Door2.Get())
            door->SetLocalEulerAngles({SmoothStep(0, DOOR2_OPEN, t), 0, 0});
        if (SceneObject* door = Door3.Get())
            door->SetLocalEulerAngles({0, 0, SmoothStep(0, DOOR3_OPEN, t)});
        if (SceneObject* door = Door4.Get())
            door->SetLocalEulerAngles({SmoothStep(0, DOOR4_OPEN, t), 0, 0});
        co_await Wait::NextFrame();
    }

    if (SceneObject* smoke = FX_Smoke.Get()) smoke->SetActive(true);
    AudioManager::Effect(AudioPlayer::Clip::Launch);

    t = 0;
    while (t < LIFT_OFF_SECONDS) {
        t += GetScene().GetTime().deltaTime;
        const Data_Progress* data = Progress();
        // Read every frame, so switching vibration off during the lift-off takes effect at once.
        if (data && data->vibro) {
            if (Haptics* haptics = Svc().haptics) haptics->LightPulse();
        }
        if (SceneObject* rocket = Rocket.Get())
            rocket->SetLocalPosition(
                {0, SmoothStep(0, LIFT_OFF_HEIGHT, t / LIFT_OFF_CURVE_SECONDS), 0});
        co_await Wait::NextFrame();
    }

    // `level` already names the next planet, so the finished one reports as level + 1.
    if (Analytics* analytics = Svc().analytics) {
        const Data_Progress* data = Progress();
        analytics->ProgressionEvent(Analytics::Status::Complete,
                                    ProgressionText(data ? data->level : 0));
    }
    Replay();
}

void GameManager::Replay() {
    GetScene().RequestReload();
}

// Progress and settings are stored separately. The test actions call this before Replay so that a
// changed planet number outlives the scene.
void GameManager::SaveBoth() {
    if (DataManager* dm = DataManager::instance.Get()) dm->SaveData();
    if (GameSettings* gs = Settings()) gs->SaveData();
}

void GameManager::TEST_NEXT_LEVEL() {
    // The structures of this planet stay: only the planet number moves on.
    if (Data_Progress* data = Progress()) data->level += 1;
    SaveBoth();
    Replay();
}

void GameManager::TEST_PREVIOUS_LEVEL() {
    // At planet 0 the number stays 0, so stepping back never goes below the first planet.
    if (Data_Progress* data = Progress()) data->level = std::clamp(data->level - 1, 0, 2000);
    SaveBoth();
    Replay();
}

void GameManager::TEST_REPLAY() {
    SaveBoth();
    Replay();
}

// Planet numbers count from 0 and the text from 1: level 0 gives "Level 1".
std::string GameManager::ProgressionText(int level) {
    return "Level " + std::to_string(level + 1);
}

}  // namespace outpost
