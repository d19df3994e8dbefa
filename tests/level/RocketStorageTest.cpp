/*
 * Drives the rocket storage from a saved record through loading, the launch and the reload that
 * opens the next planet. The main fixture writes the record into a fake key-value store, builds
 * the scene from it and advances time by fixed frames. The tests then read results from the live
 * progress data, the stored JSON and the recorded analytics and haptics. Every load runs the
 * builder again and repoints the fixture's raw pointers, so a test that crosses the reload needs
 * Ref handles to follow the old objects. A last suite repeats the launch on the level that
 * LevelSceneBuilder makes.
 */
#include "FakeServices.h"
#include "level/RocketStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "logistics/Backpack.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "presentation/UIManager.h"
#include "scene/LevelBuilder.h"
#include "workforce/Courier.h"

namespace outpost::testing {
namespace {

// One frame of this length runs exactly one physics step.
constexpr float STEP = 0.02f;
// Resource kinds and the building type serve as plain indices into the progress vectors and the
// stored JSON arrays, so the enums are cast once here.
constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int PLASTIC = static_cast<int>(ResourceType::plastic);
constexpr int FOOD = static_cast<int>(ResourceType::food);
constexpr int IRON = static_cast<int>(ResourceType::iron);
constexpr int ROCKET_STORAGE = static_cast<int>(BuildingType::rocket_storeage);

// The angle of the rotation from `a` to `b`, in degrees.
float DegreesBetween(Quaternion a, Quaternion b) {
    // A quaternion and its negative describe the same rotation, so the absolute value picks the
    // shorter way round.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Rounding can lift the dot product of two equal rotations slightly above 1, where acos gives
    // NaN; the clamp makes that 0 degrees. A dot of 0.7071 gives 2 * 0.7854 radians, about 90
    // degrees.
    return 2 * std::acos(std::min(dot, 1.0f)) * 57.29578f;
}

// The setup function captures the kind by value, so the shared template stays usable after this
// call has returned.
TemplateRef ItemTemplate(ResourceType type) {
    return std::make_shared<ObjectTemplate>(
        ObjectTemplate{"item", [type](SceneObject& root) {
                           auto* r = root.AddComponent<Resource>();
                           r->resourceType = type;
                           r->canTrigger = true;
                           auto* body = root.AddComponent<PhysicsBody>();
                           // Kinematic and free of gravity, so the physics step does not pull the
                           // item away from where game code puts it.
                           body->isKinematic = true;
                           body->useGravity = false;
                           root.AddComponent<BoxTrigger>()->size = {0.5f, 0.5f, 0.5f};
                       }});
}

// A small base on a resumed or new planet, built from the progress in the store as the level
// scene is on every load: the managers (the level controller running its own start), the
// rocket storage with its board, the launch pieces, a lab, a built site, the start pile and the
// avatar with its backpack.
class RocketStorageTest : public ::testing::Test, protected FakeServices {
protected:
    static constexpr Vector3 STORAGE_POSITION{5, 0, 5};
    static constexpr Vector3 LANDING_OFFSET{0, 2, 0};
    static constexpr Vector3 ROCKET_END{9, 0, 5};

    RocketStorageTest() : FakeServices(3) {}

    // Only registers the builder. Building waits for Launch, because the record has to be in the
    // store before the managers are created.
    void SetUp() override {
        scene = std::make_unique<Scene>(services);
        scene->Nav().SetGround({-40, 0, -40}, {40, 0, 40});
        scene->SetBuilder([this](Scene& s) { Build(s); });
    }

    // Destroys the scene and its objects while the fake services it was given still exist.
    void TearDown() override { scene.reset(); }

    // The record the game finds in the store at its start.
    static Data_Progress Resumed() {
        // The one standing oil factory also serves the launch test, which expects the saved next
        // planet to have it back at 0.
        Data_Progress d = Data_Progress::Fresh(GameSettings::DEFAULT_HP_MAX);
        d.buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
        return d;
    }
    // Starts the game, not the rocket. The record must be stored before the build, and the one
    // frame afterwards lets the first updates run before a test looks at the board or the needs.
    void Launch(const Data_Progress& saved) {
        store.SetString(DataManager::progresss_string, DumpJson(saved.ToJson()));
        scene->Build();
        Run();
    }

    // Game time passes only through here: Run(20) is 20 * 0.02 = 0.4 s.
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(STEP);
    }

    // Looks up the current manager on every call, so it stays right after a reload. A reference
    // kept from before the reload would not, and the same goes for Carried and Loaded.
    Data_Progress& Data() { return DataManager::instance->data; }
    int& Carried(int kind) { return Data().resources[kind]; }
    // What has landed in the storage is part of the progress record, filed under the building,
    // which is why a test can preset it before the start.
    int& Loaded(int kind) { return Data().buildingResources[ROCKET_STORAGE].resources[kind]; }

    // Gives nullopt for a key that was never written. Launch itself writes the progress key, so
    // finding that one proves nothing; a test has to check the values inside.
    std::optional<Json> Stored(const std::string& key) const {
        if (!store.HasKey(key)) return std::nullopt;
        return ParseJson(store.GetString(key));
    }

    // Puts the avatar straight at (5 + distance, 0, 5) without walking, so the distance to the
    // storage is exactly the argument.
    void StandAtStorage(float distance = 1) {
        avatar->SetPosition(STORAGE_POSITION + Vector3{distance, 0, 0});
    }

    // Depends on the child order made in Build: the panel's children 0 and 1 are not rows, so row
    // 0 is child 2. A hidden row reads as an empty string, whatever its label still holds.
    std::string BoardRow(int row) const {
        SceneObject* panelRoot = rocketStorage->Object().Child(0)->Child(0);
        SceneObject* r = panelRoot->Child(static_cast<size_t>(2 + row));
        return r->ActiveSelf() ? r->Child(0)->GetComponent<TextLabel>()->text : std::string();
    }

    std::unique_ptr<Scene> scene;

    // The objects of the latest load.
    GameSettings* settings = nullptr;
    GameManager* level = nullptr;
    RocketStorage* rocketStorage = nullptr;
    Building* site = nullptr;
    SceneObject* lab = nullptr;
    SceneObject* avatar = nullptr;
    PlayerController* player = nullptr;
    Backpack* backpack = nullptr;
    SceneObject* pile = nullptr;
    SceneObject* door = nullptr;
    SceneObject* door2 = nullptr;
    SceneObject* door3 = nullptr;
    SceneObject* door4 = nullptr;
    SceneObject* smoke = nullptr;
    SceneObject* rocket = nullptr;

private:
    // Runs on every load and overwrites the fixture's pointers, so after a reload they mean the
    // new objects. The order in which children are created matters, since BoardRow and the launch
    // test reach some of them by index.
    void Build(Scene& s) {
        ObjectTemplate tmpl{
            "base", [this](SceneObject& root) {
                Scene& sc = root.GetScene();
                settings = sc.CreateObject("settings", &root)->AddComponent<GameSettings>();
                auto* cohorts = sc.CreateObject("cohorts", &root)->AddComponent<CohortManager>();
                sc.CreateObject("ui", &root)->AddComponent<UIManager>();
                auto* progress = sc.CreateObject("data", &root)->AddComponent<DataManager>();
                level = sc.CreateObject("level", &root)->AddComponent<GameManager>();
                // The managers point at one another, so all of them are created first and linked
                // afterwards.
                settings->cohortManager = cohorts;
                settings->DataManager = progress;
                cohorts->gameManager = level;
                progress->gs = settings;

                // Slots follow the resource kind. The empty one belongs to food, which has its own
                // templates just below.
                level->ResourcePrefabs = {ItemTemplate(ResourceType::oil),
                                          ItemTemplate(ResourceType::plastic), nullptr,
                                          ItemTemplate(ResourceType::iron)};
                level->TomatoPrefab = std::make_shared<ObjectTemplate>(ObjectTemplate{
                    "tomato", [](SceneObject& t) {
                        t.AddComponent<Resource>()->resourceType = ResourceType::food;
                        t.AddComponent<SphereTrigger>()->radius = 0.3f;
                    }});
                level->ResourceFoodPrefab = std::make_shared<ObjectTemplate>(ObjectTemplate{
                    "box", [](SceneObject& box) {
                        box.AddComponent<Resource>()->resourceType = ResourceType::food;
                        for (int k = 0; k < 3; ++k)
                            box.GetScene().CreateObject("place", &box);
                    }});
                // Indexed by building type. Only the storage, the lab and the oil factory are
                // filled in below; the other slots stay empty.
                level->ALL_BUILDINGS.resize(22);

                // The rocket storage: its board on child 0, the landing point on child 1.
                SceneObject* storage = sc.CreateObject("rocketStorage", &root);
                storage->SetPosition(STORAGE_POSITION);
                SceneObject* board = sc.CreateObject("board", storage);
                SceneObject* panelRoot = sc.CreateObject("panel", board);
                sc.CreateObject("plate", panelRoot)->AddComponent<SpriteRenderer>();
                // Holds child index 1, so that the rows start at index 2.
                sc.CreateObject("unused", panelRoot);
                // Two rows are enough for the planets tested here: the first needs only oil, the
                // second oil and plastic.
                for (int r = 0; r < 2; ++r) {
                    SceneObject* row = sc.CreateObject("row", panelRoot);
                    sc.CreateObject("label", row)->AddComponent<TextLabel>();
                    sc.CreateObject("icon", row)->AddComponent<SpriteRenderer>();
                }
                board->AddComponent<CostPanel>()->isRocket = true;
                sc.CreateObject("landing", storage)->SetLocalPosition(LANDING_OFFSET);
                rocketStorage = storage->AddComponent<RocketStorage>();
                level->ALL_BUILDINGS[ROCKET_STORAGE] = storage;

                lab = sc.CreateObject("lab", &root);
                level->ALL_BUILDINGS[static_cast<int>(BuildingType::lab)] = lab;

                // A built oil factory site, far from where anyone walks.
                SceneObject* siteNode = sc.CreateObject("oilFactorySite", &root);
                siteNode->SetPosition({-20, 0, 20});
                siteNode->AddComponent<BoxTrigger>()->size = {4, 4, 4};
                SceneObject* slot = sc.CreateObject("slot", sc.CreateObject("slots", siteNode));
                sc.CreateObject("built", slot);
                sc.CreateObject("placeholder", slot);
                sc.CreateObject("anchor", slot);
                sc.CreateObject("costPanel", siteNode);
                site = siteNode->AddComponent<Building>();
                site->buildingType = BuildingType::oil_factory;
                site->colliderPositions = {{0, 0, 0}, {0, 0, 0}};
                site->colliderSize = {{4, 4, 4}, {4, 4, 4}};
                level->ALL_BUILDINGS[static_cast<int>(BuildingType::oil_factory)] = siteNode;

                SceneObject* pad = sc.CreateObject("rocket", &root);
                pad->SetPosition({12, 0, 5});
                // The body hangs under a pad, so its local y starts at 0 and can be read directly
                // as the height risen. The smoke belongs to the pad and stays behind on the
                // ground.
                rocket = sc.CreateObject("body", pad);
                door = sc.CreateObject("door", rocket);
                // This door starts open and has to close, while the other three start at no
                // rotation and have to open. The courier test compares against the same 93.4
                // degrees to detect the first movement.
                door->SetLocalEulerAngles({0, 93.4f, 0});
                door2 = sc.CreateObject("door2", rocket);
                door3 = sc.CreateObject("door3", rocket);
                door4 = sc.CreateObject("door4", rocket);
                smoke = sc.CreateObject("smoke", pad);
                // Off from the start, so finding it active during the rise shows that the launch
                // switched it on.
                smoke->SetActive(false);
                level->Rocket = rocket;
                level->Door = door;
                level->Door2 = door2;
                level->Door3 = door3;
                level->Door4 = door4;
                level->FX_Smoke = smoke;
                SceneObject* end = sc.CreateObject("rocketEnd", &root);
                end->SetPosition(ROCKET_END);
                level->RocketEndPos = end;
                pile = sc.CreateObject("startPile", &root);
                pile->SetPosition({-5, 0, -5});
                level->StartResources = pile;

                avatar = sc.CreateObject("avatar", &root);
                avatar->SetTag("Player");
                auto* body = avatar->AddComponent<PhysicsBody>();
                body->isKinematic = true;
                body->useGravity = false;
                avatar->AddComponent<BoxTrigger>()->size = {1, 2, 1};
                avatar->AddComponent<NavAgent>();
                avatar->AddComponent<Animator>();
                player = avatar->AddComponent<PlayerController>();
                SceneObject* pack = sc.CreateObject("backpack", avatar);
                pack->SetLocalPosition({0, 1, -0.5f});
                pack->SetLocalScale(Vector3::One() * 0.01f);
                backpack = pack->AddComponent<Backpack>();
                // Created after the backpack, which makes it child 1 of the avatar; the launch
                // test finds it by that index.
                sc.CreateObject("model", avatar);
                player->gyroscooter = sc.CreateObject("gyroscooter", avatar);
                player->board = sc.CreateObject("board", avatar);
                player->ironMan1 = sc.CreateObject("suit", avatar);
            }};
        s.Instantiate(tmpl);
    }
};

// ---- the hand-over ----

TEST_F(RocketStorageTest, TakesTheHighestKindFirstOneItemPerInterval) {
    // Carries four kinds at once and notes, frame by frame, which carried count went down. The
    // list of kinds gives the order of the hand-over and the list of frames gives its pace.
    Data_Progress saved = Resumed();
    saved.resources[OIL] = 3;
    saved.resources[PLASTIC] = 2;
    saved.resources[FOOD] = 1;
    saved.resources[IRON] = 1;
    Launch(saved);
    EXPECT_EQ(BoardRow(0), "20");
    StandAtStorage();

    std::vector<int> order;
    std::vector<int> frames;
    // Seven items at no more than 0.04 s each take under 0.3 s, so 1.2 s also covers the flight of
    // the last one.
    for (int frame = 0; frame < 60; ++frame) {
        // Has to be a copy, because the frame changes the live vector.
        const std::vector<int> before = Data().resources;
        Run();
        for (int k : {OIL, PLASTIC, FOOD, IRON}) {
            // Two items of one kind leaving in the same frame would be noted once, so the list
            // would come out shorter than seven and the order check would fail.
            if (Data().resources[k] < before[k]) {
                order.push_back(k);
                frames.push_back(frame);
            }
        }
    }
    EXPECT_EQ(order, (std::vector<int>{IRON, FOOD, PLASTIC, PLASTIC, OIL, OIL, OIL}));
    ASSERT_EQ(frames.size(), 7u);
    for (size_t i = 1; i < frames.size(); ++i) {
        // Frames last 0.02 s, so a gap of one or two frames passes. Two kinds leaving in the same
        // frame would give a gap of 0 and fail the lower bound.
        const float gap = STEP * static_cast<float>(frames[i] - frames[i - 1]);
        // One item every 0.02 s, to the frame.
        EXPECT_GE(gap, 0.02f - 1e-6f);
        EXPECT_LE(gap, 0.02f + STEP + 1e-6f);
    }

    // Everything is loaded but the tomato, which is used up on the way; only oil was needed.
    EXPECT_EQ(Loaded(OIL), 3);
    EXPECT_EQ(Loaded(PLASTIC), 2);
    EXPECT_EQ(Loaded(FOOD), 0);
    EXPECT_EQ(Loaded(IRON), 1);
    // The first planet needs 20 oil, so 3 loaded leave 17. Plastic is not needed there, and its
    // need stays at 0 although 2 were loaded.
    EXPECT_EQ(rocketStorage->resourcesNeeded[OIL], 17);
    EXPECT_EQ(rocketStorage->resourcesNeeded[PLASTIC], 0);
    // Back at 0 because nothing is in flight any more.
    EXPECT_EQ(rocketStorage->resourcesDelta[OIL], 0);
    EXPECT_EQ(rocketStorage->resourcesDelta[IRON], 0);
    EXPECT_EQ(BoardRow(0), "17");
    EXPECT_FALSE(level->gameEnded);
}

// Follows one item through three counters: it leaves the carried count at once, is held in
// resourcesDelta during the flight and reaches the loaded count only on landing. Code that adds up
// what is still missing has to take the middle one into account.
TEST_F(RocketStorageTest, AnItemOnItsWayIsPromisedUntilItLands) {
    Data_Progress saved = Resumed();
    saved.resources[PLASTIC] = 1;
    Launch(saved);
    StandAtStorage();
    Run();
    EXPECT_EQ(Carried(PLASTIC), 0);
    EXPECT_EQ(rocketStorage->resourcesDelta[PLASTIC], 1);
    EXPECT_EQ(Loaded(PLASTIC), 0);
    // Another 0.4 s, enough for the flight to end.
    Run(20);
    EXPECT_EQ(rocketStorage->resourcesDelta[PLASTIC], 0);
    EXPECT_EQ(Loaded(PLASTIC), 1);
}

// One situation for the hand-over: how far the avatar stands from the storage, whether a finger is
// on the screen, and whether items are expected to leave.
struct GateCase {
    const char* name;
    float distance;
    bool touching;
    bool handsOver;
};

// The case's name, where a failure is reported.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOverGate : public RocketStorageTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(HandOverGate, OnlyNextToTheStorageAndNotWhileSteering) {
    const GateCase& c = GetParam();
    Data_Progress saved = Resumed();
    saved.resources[OIL] = 2;
    Launch(saved);
    StandAtStorage(c.distance);
    // The press is not released, so it counts as steering through all ten frames.
    if (c.touching) input.Press({100, 100});
    Run(10);
    // Ten frames are 0.2 s, several hand-over intervals, so an open gate has ample time to let at
    // least one of the two oil go.
    EXPECT_EQ(Carried(OIL) < 2, c.handsOver);
}

// The limit is exclusive: 2.49 hands over and 2.5 does not. 5 + 2.5 is exact in floating point, so
// the second case really tests equality. The third stands well within reach, which leaves the
// touch as the only thing that can stop it.
INSTANTIATE_TEST_SUITE_P(Cases, HandOverGate,
                         ::testing::Values(GateCase{"Near", 2.49f, false, true},
                                           GateCase{"AtTheLimit", 2.5f, false, false},
                                           GateCase{"WalkingPastWhileSteering", 1, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- arrivals ----

TEST_F(RocketStorageTest, AResumedPlanetCountsWhatWasLoadedAndSurplusNeverShows) {
    Data_Progress saved = Resumed();
    saved.level = 1;  // needs 60 oil and 30 plastic
    saved.buildingResources[ROCKET_STORAGE].resources[OIL] = 70;
    saved.buildingResources[ROCKET_STORAGE].resources[PLASTIC] = 10;
    Launch(saved);
    EXPECT_EQ(rocketStorage->NEED_RESOURCES[OIL], 60);
    // 60 needed less 70 loaded. A negative need is kept as it is and left off the board, so
    // plastic, with 30 - 10 = 20 missing, moves up to the first row.
    EXPECT_EQ(rocketStorage->resourcesNeeded[OIL], -10);
    EXPECT_EQ(rocketStorage->resourcesNeeded[PLASTIC], 20);
    EXPECT_EQ(BoardRow(0), "20");
    EXPECT_EQ(BoardRow(1), "");

    // Oil is already covered, so one more raises the loaded count to 71 but leaves the need at
    // -10. Plastic is still short, so its need goes from 20 to 19, and that remainder keeps the
    // level from ending.
    rocketStorage->Fill(OIL);
    rocketStorage->Fill(PLASTIC);
    EXPECT_EQ(Loaded(OIL), 71);
    EXPECT_EQ(rocketStorage->resourcesNeeded[OIL], -10);
    EXPECT_EQ(rocketStorage->resourcesNeeded[PLASTIC], 19);
    EXPECT_EQ(BoardRow(0), "19");
    EXPECT_FALSE(level->gameEnded);
}

// The avatar carries nothing here, so whatever reaches the storage can only have come from the
// wagon.
TEST_F(RocketStorageTest, ACarriageLoadCountsLikeOneByHand) {
    Launch(Resumed());
    SceneObject* wagon = scene->CreateObject("wagon");
    wagon->SetPosition({0, 1, 5});
    SceneObject* item = scene->Instantiate(*ItemTemplate(ResourceType::oil), wagon);
    // Turns false once the item is destroyed. The raw pointer must not be used after the flight.
    Ref<SceneObject> flying = item;
    rocketStorage->PlusFromConveyor(item->GetComponent<Resource>());
    EXPECT_EQ(rocketStorage->resourcesDelta[OIL], 1);
    // The item leaves its wagon at once, so the wagon's later movement or removal cannot take it
    // along.
    EXPECT_EQ(item->Parent(), nullptr);
    Run(20);
    EXPECT_FALSE(flying);
    EXPECT_EQ(Loaded(OIL), 1);
    EXPECT_EQ(rocketStorage->resourcesDelta[OIL], 0);
    EXPECT_EQ(rocketStorage->resourcesNeeded[OIL], 19);
}

// ---- the launch ----

TEST_F(RocketStorageTest, LoadingTheLastNeedLaunchesAndTheNextPlanetStartsWithItsPile) {
    Data_Progress saved = Resumed();
    // Vibration has to be on in the record for the haptic pulses of the lift-off to be counted
    // below.
    saved.vibro = true;
    // Exactly the need of the first planet, so the last item carried is also the one that ends the
    // level.
    saved.resources[OIL] = 20;
    // Research and what the lab was given carry over to the next planet.
    saved.buildings[static_cast<int>(BuildingType::lab)] = 4;
    saved.buildingResources[static_cast<int>(BuildingType::lab)].resources[PLASTIC] = 7;
    Launch(saved);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].text, "Level 1");
    settings->data.cam_size = 33;  // only a save at the level end can store this
    StandAtStorage();

    int frames = 0;
    // At no more than 0.04 s an item, 20 items leave within about 0.8 s. The cap of 200 frames, 4
    // s, turns a stuck load into a failed assertion instead of an endless loop.
    while (!level->gameEnded && frames < 200) {
        Run();
        ++frames;
    }
    ASSERT_TRUE(level->gameEnded);

    // Saved the moment the last need landed, before anything waits.
    const std::optional<Json> progress = Stored(DataManager::progresss_string);
    ASSERT_TRUE(progress);
    // The stored record already describes the next planet: the level went from 0 to 1, and the
    // factory, the loaded oil and the carried oil are at 0. The lab's 4 and the 7 plastic it was
    // given are kept.
    EXPECT_EQ((*progress)["level"], 1);
    EXPECT_EQ((*progress)["buildings"][static_cast<int>(BuildingType::oil_factory)], 0);
    EXPECT_EQ((*progress)["buildings"][static_cast<int>(BuildingType::lab)], 4);
    EXPECT_EQ((*progress)["buildingResources"][0]["resources"][PLASTIC], 7);
    EXPECT_EQ((*progress)["buildingResources"][ROCKET_STORAGE]["resources"][OIL], 0);
    EXPECT_EQ((*progress)["resources"][OIL], 0);
    const std::optional<Json> tuning = Stored(GameSettings::SETTINGS_KEY);
    ASSERT_TRUE(tuning);
    EXPECT_EQ((*tuning)["cam_size"], 33);

    // Everything stops and everyone heads for the rocket.
    EXPECT_FALSE(rocketStorage->Object().ActiveSelf());
    EXPECT_FALSE(lab->ActiveSelf());
    // The site is stopped by disabling its component while its object stays in view, unlike the
    // storage and the lab, whose whole objects are switched off.
    EXPECT_FALSE(site->Enabled());
    EXPECT_TRUE(site->Object().ActiveSelf());
    EXPECT_FALSE(backpack->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(player->agent->speed, 5);
    EXPECT_FALSE(player->agent->isStopped);
    EXPECT_EQ(player->agent->Destination(), ROCKET_END);
    EXPECT_FLOAT_EQ(player->animator->GetFloat("speed"), 1);

    // The launch, watched frame by frame until the scene reloads.
    const Ref<SceneObject> model = avatar->Child(1);
    const Ref<SceneObject> gyro = player->gyroscooter;
    // These handles turn false when the reload destroys the old objects. By then the fixture's own
    // pointers already mean the new scene, where the doors are back at their starting angles.
    const Ref<SceneObject> doorRef = door, door2Ref = door2, door3Ref = door3, door4Ref = door4;
    const Ref<SceneObject> smokeRef = smoke, rocketRef = rocket, avatarRef = avatar;
    const uint64_t loads = scene->LoadCount();
    const int pulsesBefore = haptics.pulses;
    // Starts true and can only be cleared, so a single frame in the wrong order is enough to fail.
    bool doorClosedBeforeOthersOpen = true;
    bool avatarHiddenOnArrival = false;
    float lastRise = 0;
    Quaternion doorShut, door2Open, door3Open, door4Open;
    int framesToReload = 0;
    // The count of loads tells when the launch is over. The cap is 2000 frames, or 40 s.
    while (scene->LoadCount() == loads && framesToReload < 2000) {
        // Holds only if the model and the gyroscooter are hidden while the avatar is within 1 unit
        // of the rocket's end point.
        if (avatarRef && model && !model->ActiveSelf() && !avatarHiddenOnArrival) {
            avatarHiddenOnArrival =
                Vector3::Distance(avatarRef->Position(), ROCKET_END) <= 1 && !gyro->ActiveSelf();
        }
        // The order is broken if the second door has turned by more than 1 degree while the first
        // is still more than 0.01 degrees from shut.
        if (door2Ref && DegreesBetween(door2Ref->LocalRotation(), Quaternion::Identity()) > 1 &&
            DegreesBetween(doorRef->LocalRotation(), Quaternion::Identity()) > 1e-2f)
            doorClosedBeforeOthersOpen = false;
        // Read before each frame, because the doors are gone once the reload has run. The values
        // left after the loop are the last ones of the old scene.
        if (door2Ref) {
            doorShut = doorRef->LocalRotation();
            door2Open = door2Ref->LocalRotation();
            door3Open = door3Ref->LocalRotation();
            door4Open = door4Ref->LocalRotation();
        }
        if (rocketRef) {
            // The final reading fits a smoothstep curve: 3 of 15 seconds is 0.2, 3 * 0.04 - 2 *
            // 0.008 is 0.104, and 0.104 of a height of 5 is 0.52.
            lastRise = rocketRef->LocalPosition().y;
            if (lastRise > 0) {
                EXPECT_TRUE(smokeRef->ActiveSelf());
            }
        }
        Run();
        ++framesToReload;
    }
    ASSERT_EQ(scene->LoadCount(), loads + 1);
    EXPECT_TRUE(avatarHiddenOnArrival);
    EXPECT_TRUE(doorClosedBeforeOthersOpen);
    EXPECT_LT(DegreesBetween(doorShut, Quaternion::Identity()), 1e-2f);
    EXPECT_LT(DegreesBetween(door2Open, Quaternion::Euler(93.33f, 0, 0)), 0.05f);
    EXPECT_LT(DegreesBetween(door3Open, Quaternion::Euler(0, 0, 87.03f)), 0.05f);
    EXPECT_LT(DegreesBetween(door4Open, Quaternion::Euler(-93.66f, 0, 0)), 0.05f);
    // Three seconds of a fifteen-second smooth rise to 5: 0.52 units.
    EXPECT_NEAR(lastRise, 0.52f, 0.01f);
    // One light tap per frame of the lift-off.
    EXPECT_NEAR(haptics.pulses - pulsesBefore, static_cast<int>(3 / STEP), 2);
    // At least two, since the reloaded level may already have added its own start event; the exact
    // count is checked after more frames have run.
    ASSERT_GE(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1].status, Analytics::Status::Complete);
    EXPECT_EQ(analytics.events[1].text, "Level 2");

    // The reloaded scene is the next planet: a fresh start pile of 13 oil flies in.
    Run(150);
    ASSERT_TRUE(GameManager::instance);
    // Build has pointed level at the reloaded manager, so equality shows that the singleton moved
    // on to the new scene.
    EXPECT_EQ(GameManager::instance.Get(), level);
    EXPECT_EQ(Data().level, 1);
    EXPECT_FALSE(level->gameEnded);
    ASSERT_EQ(pile->ChildCount(), 13u);
    for (SceneObject* item : pile->Children())
        EXPECT_EQ(item->GetComponent<Resource>()->resourceType, ResourceType::oil);
    ASSERT_EQ(analytics.events.size(), 3u);
    EXPECT_EQ(analytics.events[2].status, Analytics::Status::Start);
    EXPECT_EQ(analytics.events[2].text, "Level 2");
}

TEST_F(RocketStorageTest, TheDoorsCloseOnlyOnceTheCouriersHaveReachedTheRocket) {
    Launch(Resumed());
    // A courier at the far end of the base, on its way to the workers.
    SceneObject* bot = scene->CreateObject("courier");
    bot->SetTag("Courier");
    bot->SetPosition({-12, 0, 5});
    // Brings the courier to full speed almost at once, so its travel time stays close to distance
    // divided by speed.
    bot->AddComponent<NavAgent>()->acceleration = 40;
    bot->AddComponent<Animator>();
    for (int i = 0; i < 4; ++i)
        scene->CreateObject("part", bot);
    bot->AddComponent<Courier>();
    Run();
    // The courier must be in the list before the launch begins; with an empty list the loop below
    // would end at once and prove nothing.
    ASSERT_EQ(level->CourierList.size(), 1u);
    // The avatar is already at the rocket, so only the courier can hold the launch up.
    avatar->SetPosition(ROCKET_END);

    level->ToTheRocket();
    const Ref<SceneObject> doorRef = door;
    bool closedWhileCourierAway = false;
    int frames = 0;
    while (!level->CourierList.empty() && frames < 1500) {
        // Latches: once the door has moved by more than 0.01 degrees with a courier still listed,
        // later frames cannot clear it.
        closedWhileCourierAway =
            closedWhileCourierAway ||
            DegreesBetween(doorRef->LocalRotation(), Quaternion::Euler(0, 93.4f, 0)) > 0.01f;
        Run();
        ++frames;
    }
    ASSERT_TRUE(level->CourierList.empty()) << "the courier never reached the rocket";
    // 21 units at 4 units per second: the launch waited for it.
    EXPECT_GT(frames * STEP, 4.5f);
    EXPECT_FALSE(closedWhileCourierAway);
    // Shows that the door was waiting and not stuck: 0.6 s after the last courier left the list it
    // has turned by more than 1 degree.
    Run(30);
    EXPECT_GT(DegreesBetween(doorRef->LocalRotation(), Quaternion::Euler(0, 93.4f, 0)), 1.0f);
}

TEST_F(RocketStorageTest, TheRocketLeavesOncePerLevel) {
    Data_Progress saved = Resumed();
    saved.level = 3;
    Launch(saved);
    level->ToTheRocket();
    ASSERT_EQ(Data().level, 4);
    // No frame passes between the two calls, so the second one meets a launch already under way
    // and must not advance the level again.
    level->ToTheRocket();
    EXPECT_EQ(Data().level, 4);
}

// ---- on the real level ----

class RealLevelLaunch : public ::testing::Test, protected FakeServices {
protected:
    RealLevelLaunch() : FakeServices(5) {}
    void TearDown() override { scene.reset(); }

    // Runs at 60 frames a second here, so durations in the test are written as seconds times 60.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(1.0f / 60);
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(RealLevelLaunch, LoadingThePlanetsNeedsFliesTheNextPlanetsPileIn) {
    // The first planet resumed with its oil factory standing and the launch load carried.
    Data_Progress saved = Data_Progress::Fresh(GameSettings::DEFAULT_HP_MAX);
    saved.buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    saved.resources[OIL] = 20;
    store.SetString(DataManager::progresss_string, DumpJson(saved.ToJson()));

    scene = std::make_unique<Scene>(services);
    scene->SetBuilder(LevelSceneBuilder(DefaultAssetsDir()));
    scene->Build();
    Run(2);
    GameManager* level = GameManager::instance.Get();
    ASSERT_TRUE(level);
    SceneObject* storage = level->ALL_BUILDINGS[ROCKET_STORAGE].Get();
    ASSERT_TRUE(storage);
    // The storage has to be present and switched on for this record; otherwise the wait below
    // would run its full minute before failing.
    ASSERT_TRUE(storage->ActiveInHierarchy());
    ASSERT_TRUE(storage->GetComponent<RocketStorage>());
    PlayerController* player = PlayerController::instance.Get();
    ASSERT_TRUE(player);

    // The avatar walks up to the storage and stands still there.
    ASSERT_TRUE(player->agent->Warp(storage->Position() + Vector3{0, 0, 1.5f}));
    Run(1);
    // Checks that the avatar is still within the 2.5 unit hand-over reach after a frame on the
    // real navigation data, so a bad starting spot fails here and not as a missing launch.
    ASSERT_LT(Vector3::Distance(player->Object().Position(), storage->Position()), 2.5f);

    const uint64_t loads = scene->LoadCount();
    int frames = 0;
    while (scene->LoadCount() == loads && frames < 60 * 60) {
        Run(1);
        ++frames;
    }
    ASSERT_EQ(scene->LoadCount(), loads + 1) << "no launch within a minute";

    // The next planet opens with its walk and a start pile of 13 oil.
    Run(3 * 60);
    // Has to be fetched again: the reload replaced the objects, so level, storage and player from
    // above must no longer be used.
    GameManager* next = GameManager::instance.Get();
    ASSERT_TRUE(next);
    ASSERT_TRUE(DataManager::instance);
    EXPECT_EQ(DataManager::instance->data.level, 1);
    SceneObject* pile = next->StartResources.Get();
    ASSERT_TRUE(pile);
    // The same pile of 13 oil that the small test base gets, this time produced by the full
    // level's own templates and layout.
    ASSERT_EQ(pile->ChildCount(), 13u);
    for (SceneObject* item : pile->Children())
        EXPECT_EQ(item->GetComponent<Resource>()->resourceType, ResourceType::oil);
}

}  // namespace
}  // namespace outpost::testing
