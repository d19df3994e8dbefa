#pragma once

// The level controller: the spine of one planet. It holds the references every other part of
// the base needs (the structures by kind, object templates, shared materials, the lists of
// workers and couriers) and runs the level: at wake it prepares the research plan; at start it
// shows the built structures, lays out the start pile of a new planet, credits the time spent
// away, places the avatar and the lab worker of a resumed planet and trims the iron-ore field.
// Whenever something is built or researched it opens what has become available, flying the
// camera there the first time. Every frame it scrolls the treadmill belts and fades the
// greenhouse glass.
//
// A planet is new while its oil factory is not built (`buildings[3]` = 0) and resumed once it
// is. Fields marked "scene" are level content, set by the level builder and only read here.

#include <string>
#include <vector>

#include "data/Enums.h"
#include "data/LevelInfo.h"
#include "platform/Handle.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Building;
class CohortManager;
class Courier;
class Factory;
class GameSettings;
class Greenhouse;
class Human;
class HumanLab;
class Navigation;
class SparkCreator;

class GameManager : public Component {
public:
    // The opening walk of a new planet: where the avatar walks, at what pace, for how long.
    static constexpr Vector3 OPENING_WALK_TARGET{2, 0, 0.5f};
    static constexpr float OPENING_WALK_SPEED = 3;
    static constexpr float OPENING_WALK_SECONDS = 0.8f;
    // Agent speed once the joystick steers.
    static constexpr float STEERED_AGENT_SPEED = 8;
    // Where the avatar stands on a resumed planet, and the lab worker's place.
    static constexpr Vector3 RESUMED_AVATAR_POSITION{7.03f, 0, -8.76f};
    static constexpr Vector3 LAB_WORKER_PLACE{13.26f, 0, 1.58f};
    // The start pile: items fly in one every this many seconds, in rows of 3, 5 rows a layer.
    static constexpr float START_PILE_INTERVAL = 0.05f;
    static constexpr float PILE_STEP = 0.625f;
    static constexpr float PILE_LAYER_HEIGHT = 0.907f;
    // Camera visits of a structure opening: the first time ever, and the run-panel sites that
    // open again on a later planet.
    static constexpr float FIRST_VISIT_SECONDS = 3;
    static constexpr float REPEAT_VISIT_SECONDS = 1;
    // Scroll of the running treadmill belt, texture units per second.
    static constexpr float BELT_SCROLL_SPEED = -6;
    // Iron-ore pieces shown on planets 5 to 9; from planet 10 on the last value.
    static constexpr int IRON_ORE_FIRST_PLANET = 5;
    static constexpr int IRON_ORE_COUNTS[] = {120, 200, 350, 400, 500};

    LevelInfo levelInfo;
    // One structure per BuildingType value, indexed by kind. Scene.
    std::vector<Ref<SceneObject>> ALL_BUILDINGS;
    // Plate colour per upgrade-panel level. Scene.
    std::vector<Color> LevelColors;
    // Structure colour per level (also the greenhouse glass tint). Scene.
    std::vector<Color> MainMaterialColors;
    // Icon per resource kind. Scene.
    std::vector<std::string> ResourceSprites;
    // The greenhouse glass, faded between opaque and clear. Scene.
    MaterialRef GreenhouseMat1;
    MaterialRef GreenHouseMat2;
    MaterialRef GreenHouseMat3;
    // Treadmill belts of running and stopped workers; entry 1 of the running ones scrolls.
    std::vector<MaterialRef> RunPlatformRunMaterials;
    std::vector<MaterialRef> RunPlatformStopMaterials;
    static inline Ref<GameManager> instance;
    // The walkable surface of the level (the scene's navigation), rebuilt by UpdateNavMesh.
    Navigation* NavMesh = nullptr;
    // Run-panel worker, lab worker and depot worker. Scene.
    TemplateRef HumanPrefab;
    TemplateRef HumanLabPrefab;
    TemplateRef HumanRVPrefab;
    // Item template per resource kind. Scene.
    std::vector<TemplateRef> ResourcePrefabs;
    // The item template of resource kind `kind`, or null where there is none.
    TemplateRef ResourcePrefab(int kind) const;
    // Launch pieces. Scene.
    Ref<SceneObject> Door;
    Ref<SceneObject> Rocket;
    Ref<SceneObject> Door2;
    Ref<SceneObject> Door3;
    Ref<SceneObject> Door4;
    Ref<SceneObject> FX_Smoke;
    // Every run-panel worker of the level.
    std::vector<Ref<Human>> HumanList;
    // The ground and its colour per planet. Scene.
    MaterialRef GroudMaterial;
    std::vector<Color> GroundColors;
    // Tomato, food box and hunger bar. Scene.
    TemplateRef TomatoPrefab;
    TemplateRef ResourceFoodPrefab;
    TemplateRef HP_Bar_Prefab;
    // Every site with an upgrade panel. Scene.
    std::vector<Ref<Building>> UPGRADABLE_OBJECTS;
    // Picture of each research item from position 1 on; built at wake.
    std::vector<std::string> LabSprites;
    // The lab's picture while it is closed. Scene.
    std::string LabNoneSprite;
    // Every food courier of the level.
    std::vector<Ref<Courier>> CourierList;
    // The lab worker, once created.
    Ref<HumanLab> humanLab;
    // The working lab; inactive until the lab starts. Scene.
    Ref<SceneObject> Lab;
    Ref<Greenhouse> greenhouse;
    // Courier way points: child k for courier kind k, five points each. Scene.
    Ref<SceneObject> CourierPoints;
    // Floor switch plates. Scene.
    MaterialRef ButtonOnMaterial;
    MaterialRef ButtonOffMaterial;
    // Gathering point at the rocket. Scene.
    Ref<SceneObject> RocketEndPos;
    // Parent of the start pile. Scene.
    Ref<SceneObject> StartResources;
    // HUD elements switched by the tuning record. Scene.
    Ref<SceneObject> UI_JoyStick;
    Ref<SceneObject> UI_Resources_Panel;
    Ref<SceneObject> UI_Rocket_storage;
    // Hunger bars and their warnings register here.
    std::vector<Ref<SceneObject>> HP_bars;
    std::vector<Ref<SceneObject>> FoodWarnings;
    // Spark emitters and factory warnings. Scene.
    std::vector<Ref<SparkCreator>> SparkCreators;
    std::vector<Ref<SceneObject>> StorageWarnings;
    // Character colours. Scene.
    MaterialRef Player_suit_material;
    MaterialRef Player_head_material;
    MaterialRef Player_boots_material;
    MaterialRef Worker_suit_material;
    MaterialRef Worker_head_material;
    MaterialRef Worker_boots_material;
    // Every factory of the level. Scene.
    std::vector<Ref<Factory>> Factories;
    Ref<GameSettings> gameSettings;
    Ref<CohortManager> cohortManager;
    // The research sequence: the plan's ten lists one after the other.
    std::vector<LabItems> LabUpgrades;
    // Items met so far per LabItems kind while building the sequence; picks their pictures.
    std::vector<int> labUpgradesCounts;
    // Pictures of the 1st, 2nd, ... research item of each kind. Scene.
    std::vector<std::string> LabOilSprites;
    std::vector<std::string> LabPlasticSprites;
    std::vector<std::string> LabGreenhouseSprites;
    std::vector<std::string> LabBackpackSprites;
    std::vector<std::string> LabConveyorSprites;
    std::vector<std::string> LabBotSprites;
    std::vector<std::string> LabRailsSprites;
    std::vector<std::string> LabIronSprites;
    std::vector<std::string> LabSolarSprites;
    std::vector<std::string> LabWindfarmSprites;
    // For each item from plan list 2 on, in sequence order: the first planet it can be
    // researched on. labLevels[c] belongs to the next research, position c + 1.
    std::vector<int> labLevels;
    // Parent of the iron-ore pieces, in mining order. Scene.
    Ref<SceneObject> IronOreTransform;
    // The lab worker has been sent and the lab shown on this planet.
    bool labStarted = false;
    // The opening walk is over; the avatar may be steered.
    bool gameStarted = false;
    // The launch has begun; every hand-over stops.
    bool gameEnded = false;
    // Some greenhouse plant carries a tomato.
    bool tomatoFound = false;
    // A glass fade is running, and its direction (true: toward clear glass).
    bool greenhouseBool = false;
    bool greenhouseOpen = false;
    // Fade position, 0 (opaque) to 0.5 (clear).
    float greenhouseFloat = 0;

    void Wake() override;
    void Start() override;
    void Tick() override;

    // The unlock rule: whether the structure of `kind` may be opened now.
    bool GetIfItemGroupAvialable(BuildingType kind) const;
    // Opens every structure that has become available, with a camera visit the first time.
    void CheckIfWeCanOpenNewObject();
    // Refreshes the upgrade gate of every site with an upgrade panel, in array order.
    void RecalculateUpgradableObjects();
    // Lays the start pile out again; called by an item leaving it.
    void RecalculateStartResources();
    // Destroys the iron-ore pieces this planet and cohort do not show, and the mined ones.
    void RecalculateIronOre();
    // Starts a glass fade; the avatar calls it entering (true) and leaving (false).
    void GreenHouse(bool open);
    void SetGreenHouseColors();
    // Credits the time spent away to the factories and the greenhouse.
    void RecalculateAFKTime();
    // Rebuilds the walkable surface from the ground and every enabled obstacle.
    void UpdateNavMesh();

    // The research plan turned into the sequence and the GameSettings position lists.
    void SetLabInfo();
    void CheckLabUpgrades(LabItems item);
    // Starts the lab on this planet: the lab worker walks to its place, then the lab shows.
    void LabStart();
    // Ends the level: every hand-over stops, everyone walks to the rocket, the next planet is
    // saved and the launch reloads the scene. Called by the rocket storage once it is loaded.
    void ToTheRocket();
    // Loads the level scene anew.
    void Replay();

    // Test controls of the scene: next planet, previous planet, the same planet again.
    void TEST_NEXT_LEVEL();
    void TEST_PREVIOUS_LEVEL();
    void TEST_REPLAY();

    // Pile offset of the n-th item: 3 wide, 5 deep, layers 0.907 high.
    static Vector3 PileOffset(int n);
    // Iron-ore pieces planet `planet` shows in the cohort with iron.
    static int IronOreCount(int planet);
    // "Level {0}" of the analytics progression events, for planet number `level`.
    static std::string ProgressionText(int level);

private:
    Routine StartingAnim();
    Routine LabStartRoutine();
    // Doors, smoke, lift-off, then the next planet.
    Routine RocketLaunch();
    // The scene's references, or the registered instances when the scene leaves them empty.
    GameSettings* Settings() const;
    CohortManager* Cohorts() const;
    // The picture list of a research kind.
    const std::vector<std::string>& LabSpritesOf(LabItems item) const;
    void SaveBoth();
};

}  // namespace outpost
