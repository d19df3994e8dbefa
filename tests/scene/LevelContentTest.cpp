// The real level content: it builds cleanly, follows the child layouts the game's classes
// expect, fits the fixed world positions the game uses, and every place someone is sent is on
// the walkable surface and reachable.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "ads/AdManager.h"
#include "ads/AirPlaneWindow.h"
#include "ads/RV_Resources.h"
#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "data/CohortManager.h"
#include "level/GameManager.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/Animator.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "scene/ComponentBinders.h"
#include "scene/LevelBuilder.h"
#include "scene/SceneAssets.h"
#include "workforce/Engine.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"

using namespace outpost;
using namespace outpost::testing;

namespace {

// Classes the content names ahead of the code. A name outside this list is a typing error in
// the content, not a class still to come.
const std::set<std::string> CLASSES_TO_COME = {
    "AudioManager",   "Button_F",     "Carriage",
    "Conveyor",       "HiddenButton", "HumanLab",
    "IronHarvester",  "IronMan",      "Lab",
    "LabPanel",       "Salut",        "SalutCloud",
    "SalutPart",      "Spark",        "SparkCreator",
    "WindfarmRotate", "Factory",      "Human",
    "Engine",         "HP_Bar",       "SimpleImageAnimator",
    "Shkala_TEST"};

// World point that three tests share: it must be walkable nearby, the ore order is measured from
// it, and the harvester's docking offset must land on it. Moving the harvester in the content
// means changing this value too.
constexpr Vector3 HARVESTER_HOME{16.52f, 0, -16.03f};
// Ground point compared with the depot's pile to within 0.001 units, and also checked for a
// walkable point within 0.6.
constexpr Vector3 CRATE_COLUMN{-5.54f, 0, -15.63f};
constexpr Vector3 DEPOT_SWITCH_STAND{19, 0, 0};
constexpr Vector3 DEPOT_DOOR_STAND{19, 0, 3.75f};

// Turns a kind into an index of ALL_BUILDINGS, so the enumerator values have to match the order of
// that list. EveryKindHasItsStructure checks this for the entries that carry a Building.
size_t Kind(BuildingType k) {
    return static_cast<size_t>(k);
}

// Depth-first walk that calls f on root before its descendants. Root is dereferenced at once, so
// it must not be null. When a callback stores its match in a variable, a later match replaces an
// earlier one.
void ForEachObject(SceneObject* root, const std::function<void(SceneObject&)>& f) {
    f(*root);
    for (SceneObject* c : root->Children())
        ForEachObject(c, f);
}

// Builds the whole level afresh for each test, since gtest makes a new fixture object per test. A
// test may therefore add objects or rebuild the navigation without disturbing the others.
// FakeServices is a base class, so it is constructed before the scene that uses it and destroyed
// after it.
class LevelContentTest : public ::testing::Test, protected FakeServices {
protected:
    // The order matters: the scene must exist before the level is built into it, and the manager's
    // instance is read last because building the level is what provides it. Problems are kept in
    // report for the first test to show, not raised here.
    LevelContentTest() {
        scene = std::make_unique<Scene>(services);
        report = BuildLevel(*scene, DefaultAssetsDir());
        gm = GameManager::instance.Get();
    }
    // Destroys the scene while report and the base's services still exist. Left to the reverse
    // order of declaration, report would be gone before the scene was torn down.
    ~LevelContentTest() override { scene.reset(); }

    // Looks a structure up by kind. The index is checked by at(), but the reference found there
    // may still be empty, so the result is only fit for direct use when the entry is known to be
    // filled.
    SceneObject* Entry(BuildingType k) const { return gm->ALL_BUILDINGS.at(Kind(k)).Get(); }
    // Gathers the construction sites as plain pointers that the scene still owns. They are valid
    // until the scene is reset or the object is destroyed.
    std::vector<Building*> Sites() const {
        std::vector<Building*> sites;
        scene->ForEachComponent<Building>([&](Building& b) { sites.push_back(&b); });
        return sites;
    }

    // Every obstacle of the level enabled at once, as if every structure stood: a copy of each
    // one whose structure is not shown yet.
    void RaiseEveryObstacle() {
        // The hidden obstacles are gathered first and copied in a second loop, so the walk over
        // the components does not run while new obstacles are being added.
        std::vector<NavObstacle*> hidden;
        scene->ForEachComponent<NavObstacle>([&](NavObstacle& o) {
            // Picks obstacles that are switched on themselves but hidden by an inactive object.
            // Those in active objects already count, and those switched off are left out.
            if (o.Enabled() && !o.Object().ActiveInHierarchy()) hidden.push_back(&o);
        });
        for (NavObstacle* o : hidden) {
            // The copy is created without a parent, so no hidden ancestor can hide it. For the
            // same reason the original's world position, rotation and accumulated scale are
            // written to it, while center and size stay in local units and are copied unchanged.
            SceneObject* copy = scene->CreateObject("obstacle copy");
            copy->SetPosition(o->Object().Position());
            copy->SetRotation(o->Object().Rotation());
            copy->SetLocalScale(o->Object().LossyScale());
            auto* box = copy->AddComponent<NavObstacle>();
            box->center = o->center;
            box->size = o->size;
        }
        // The copies affect paths only after this rebuild. An ASSERT inside a helper leaves the
        // helper alone, so a failure here is recorded and the calling test goes on.
        ASSERT_TRUE(scene->Nav().Build());
    }

    // A walkable point within `radius` of `p` that both avatar starts reach.
    ::testing::AssertionResult Reachable(Vector3 p, float radius, const std::string& what) {
        // Works in two stages: first find a walkable point near p, then ask for a path to that
        // point from both starts. Either stage can fail, and the message says which place and
        // which start. The scene's navigation must reflect the wanted obstacles before this is
        // called.
        Navigation& nav = scene->Nav();
        // Heights do not matter here: items in stacks, volumes and panels stand above the floor.
        p.y = 0;
        Vector3 on;
        if (!nav.ClosestPoint(p, on, radius))
            return ::testing::AssertionFailure()
                   << what << " (" << p.x << ", " << p.y << ", " << p.z
                   << ") has no walkable point within " << radius;
        // Applies the limit again as a distance on the ground, so the result does not rest on how
        // ClosestPoint measures its radius.
        if (Vector3::GroundDistance(on, p) > radius)
            return ::testing::AssertionFailure() << what << ": nearest walkable point too far";
        // A negative path length means there is no route. Both starts are tried because a game can
        // begin at the avatar's placed position or at the resumed one, and an obstacle could cut
        // off just one of them.
        for (Vector3 start : {avatarStart, GameManager::RESUMED_AVATAR_POSITION}) {
            if (nav.PathLength(start, on) < 0)
                return ::testing::AssertionFailure()
                       << what << " (" << p.x << ", " << p.z << ") cannot be reached from ("
                       << start.x << ", " << start.z << ")";
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<Scene> scene;
    BuildReport report;
    GameManager* gm = nullptr;
    // Filled in by the reachability test from the player's position. Reachable measures paths from
    // it, so it has to be set before the first call.
    Vector3 avatarStart;
};

// Walks the names the report lists as missing, not the permitted list, so a permitted name that is
// no longer missing does no harm. A missing name must be permitted and must also have no binder:
// once a class is bound, finding it in the report is an error.
TEST_F(LevelContentTest, BuildsWithoutWarningsNamingOnlyClassesStillToCome) {
    ASSERT_TRUE(report.Built()) << report.error;
    EXPECT_TRUE(report.warnings.empty()) << AllWarnings(report);
    for (const auto& [type, count] : report.missingComponents) {
        EXPECT_TRUE(CLASSES_TO_COME.count(type)) << "unknown class in the content: " << type;
        EXPECT_FALSE(ComponentBinders::Game().Find(type)) << type;
    }
    ASSERT_TRUE(gm);
}

// Checks the table that Entry reads from, including that the carriage's entry is a piece deep
// inside its site while other kinds are listed by the site itself.
TEST_F(LevelContentTest, EveryKindHasItsStructure) {
    ASSERT_TRUE(gm);
    ASSERT_EQ(gm->ALL_BUILDINGS.size(), 22u);
    std::set<SceneObject*> distinct;
    for (size_t k = 0; k < gm->ALL_BUILDINGS.size(); ++k) {
        SCOPED_TRACE(k);
        SceneObject* o = gm->ALL_BUILDINGS[k].Get();
        ASSERT_TRUE(o);
        // The set drops repeats, so its final size of 22 shows that no object has been filed under
        // two kinds.
        distinct.insert(o);
        // Entries without a Building, such as the couriers or the carriage's built piece, skip
        // this comparison. For the rest, the site's own kind must equal its position in the list.
        if (Building* b = o->GetComponent<Building>()) {
            EXPECT_EQ(static_cast<size_t>(b->buildingType), k);
        }
    }
    EXPECT_EQ(distinct.size(), 22u);

    using B = BuildingType;
    for (B k : {B::oil_factory, B::runPanels, B::plastic_factory, B::greenhouse, B::runPanels2,
                B::solarPanels, B::conveyor, B::rails, B::runPanels3, B::windFarm, B::harvester})
        EXPECT_TRUE(Entry(k)->GetComponent<Building>()) << static_cast<int>(k);
    EXPECT_TRUE(Entry(B::rocket_storeage)->GetComponent<RocketStorage>());
    for (B k : {B::courierFood1, B::courierFood2, B::courierFood3})
        EXPECT_TRUE(Entry(k)->CompareTag("Courier")) << static_cast<int>(k);

    // The carriage is built on the rails: its entry is the carriage site's built piece, which
    // the start shows by level without ever hiding the site itself.
    SceneObject* carriage = Entry(B::carriage);
    // Climbs from the built piece to its slot, then to the object holding the slots, then to the
    // site. This is the reverse of Child(0), a slot, Child(0) going down from a site.
    SceneObject* site = carriage->Parent()->Parent()->Parent();
    ASSERT_TRUE(site->GetComponent<Building>());
    EXPECT_EQ(site->GetComponent<Building>()->buildingType, B::carriage);
    bool onRails = false;
    // The climb starts at the site itself and goes on until there is no parent, so the rails may
    // be a distant ancestor.
    for (SceneObject* p = site; p; p = p->Parent())
        onRails = onRails || p == Entry(B::rails);
    EXPECT_TRUE(onRails);

    // The scene shows the lab, the rocket and the oil factory.
    for (B k : {B::lab, B::rocket, B::oil_factory})
        EXPECT_TRUE(Entry(k)->ActiveSelf()) << static_cast<int>(k);
}

// Checks the child positions that code reaches by index: child 0 holds the slots and child 1 is
// the cost panel. The slot count then decides how many delivery volumes a site has to describe.
TEST_F(LevelContentTest, SitesFollowTheSlotLayout) {
    std::set<Building*> withPanel;
    for (Building* b : Sites()) {
        SCOPED_TRACE(b->Object().Name());
        SceneObject& o = b->Object();
        ASSERT_GE(o.ChildCount(), 2u);
        SceneObject* slots = o.Child(0);
        ASSERT_GE(slots->ChildCount(), 1u);
        for (SceneObject* slot : slots->Children())
            EXPECT_GE(slot->ChildCount(), 3u) << slot->Name();
        EXPECT_TRUE(o.Child(1)->GetComponent<CostPanel>());
        EXPECT_TRUE(o.GetComponent<BoxTrigger>());
        const size_t count = slots->ChildCount();
        // A site with an upgrade panel has one slot but needs two or more volume positions and
        // sizes. A site without one needs at least one position and one size per slot, so three
        // slots call for three of both.
        if (b->UpgradePanel) {
            withPanel.insert(b);
            EXPECT_EQ(count, 1u);
            EXPECT_GE(b->colliderPositions.size(), 2u);
            EXPECT_GE(b->colliderSize.size(), 2u);
            // Closed on the first planet, where no research is done.
            EXPECT_FALSE(b->UpgradePanel->opened);
        } else {
            EXPECT_GE(b->colliderPositions.size(), count);
            EXPECT_GE(b->colliderSize.size(), count);
        }
        const BuildingType k = b->buildingType;
        if (k == BuildingType::runPanels || k == BuildingType::runPanels2 ||
            k == BuildingType::runPanels3) {
            EXPECT_LE(count, 4u) << "four hunger slots per run-panel site";
            EXPECT_TRUE(b->factory);
            // The slot's child 0 must be drawable. The reachability test takes the same child's
            // position as the worker's place, so its index matters twice.
            for (SceneObject* slot : slots->Children())
                EXPECT_TRUE(slot->Child(0)->GetComponent<MeshRenderer>());
        }
        if (k == BuildingType::solarPanels || k == BuildingType::windFarm) {
            EXPECT_TRUE(b->factory);
            const EngineType wanted =
                k == BuildingType::solarPanels ? EngineType::solar : EngineType::wind;
            // The engine sits on the slot itself, not on the slot's child, and its type must agree
            // with the kind of site.
            for (SceneObject* slot : slots->Children()) {
                Engine* e = slot->GetComponent<Engine>();
                ASSERT_TRUE(e) << slot->Name();
                EXPECT_EQ(e->engineType, wanted);
            }
        }
    }
    // Comparing the two sets works in both directions: a site with a panel that is absent from the
    // manager's list fails, and so does a listed site that has no panel.
    std::set<Building*> listed;
    for (const Ref<Building>& b : gm->UPGRADABLE_OBJECTS) {
        ASSERT_TRUE(b);
        listed.insert(b.Get());
    }
    EXPECT_EQ(listed, withPanel);
}

// The order of the list is part of the contract: oil at 0, plastic at 1, iron at 2. The later test
// of the carriage and the conveyor picks factories by these indexes.
TEST_F(LevelContentTest, FactoriesFollowTheirLayout) {
    ASSERT_EQ(gm->Factories.size(), 3u);
    const ResourceType kinds[] = {ResourceType::oil, ResourceType::plastic, ResourceType::iron};
    for (size_t i = 0; i < 3; ++i) {
        Factory* f = gm->Factories[i].Get();
        ASSERT_TRUE(f);
        SCOPED_TRACE(f->Object().Name());
        EXPECT_EQ(f->resourceType, kinds[i]);
        ASSERT_TRUE(f->StorageTransform);
        EXPECT_EQ(f->StorageTransform->ChildCount(), 100u) << "room for the largest capacity";
        EXPECT_TRUE(f->placeToResources);
        EXPECT_TRUE(f->WarningSprite);
        SceneObject& o = f->Object();
        ASSERT_GE(o.ChildCount(), 4u);
        ASSERT_GE(o.Child(0)->ChildCount(), 1u) << "hopper groups";
        EXPECT_GE(f->factory_produses_items_per_resource, 1);
        // The oil factory stops here because the checks below concern factories that take in a
        // resource. Plastic and iron go on to the intake and panel checks.
        if (f->resourceType == ResourceType::oil) continue;
        // Input factories: the intake is child 3 of the oil group, the panel child 2.
        EXPECT_GE(o.Child(0)->Child(0)->ChildCount(), 4u);
        CostPanel* panel = o.Child(2)->GetComponent<CostPanel>();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isFactory);
        if (f->resourceType == ResourceType::plastic) {
            EXPECT_TRUE(f->conveierMaterial);
        }
    }
    // The site of each factory is the structure of its building kind.
    EXPECT_EQ(Entry(BuildingType::oil_factory)->GetComponent<Building>()->factory.Get(),
              gm->Factories[0].Get());
    EXPECT_EQ(Entry(BuildingType::plastic_factory)->GetComponent<Building>()->factory.Get(),
              gm->Factories[1].Get());
    EXPECT_EQ(Entry(BuildingType::harvester)->GetComponent<Building>()->factory.Get(),
              gm->Factories[2].Get());
}

// Makes one instance of each template and inspects the result, since the game relies on the
// components and child positions of what comes out. ASSERT guards a pointer before it is followed,
// while EXPECT lets the remaining checks run.
TEST_F(LevelContentTest, TemplatesMakeWhatTheGameExpects) {
    // A separate scene receives the instances, so they do not join the level under test. It is a
    // local variable and is destroyed before the fixture and its services.
    Scene scratch(services);
    ASSERT_EQ(gm->ResourcePrefabs.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(gm->ResourcePrefabs[k]);
        SceneObject* item = scratch.Instantiate(*gm->ResourcePrefabs[k]);
        Resource* r = item->GetComponent<Resource>();
        ASSERT_TRUE(r);
        // The template's place in the list has to equal the type of the item it makes, so picking
        // a prefab by resource type gives the right item.
        EXPECT_EQ(static_cast<size_t>(r->resourceType), k);
        // Oil and plastic fall and slide; the others are held still.
        const bool body = k == 0 || k == 1;
        EXPECT_EQ(item->GetComponent<PhysicsBody>() != nullptr, body);
    }
    SceneObject* tomato = scratch.Instantiate(*gm->TomatoPrefab);
    ASSERT_TRUE(tomato->GetComponent<Resource>());
    EXPECT_EQ(tomato->GetComponent<Resource>()->resourceType, ResourceType::food);
    EXPECT_TRUE(tomato->GetComponent<Resource>()->canTrigger) << "the greenhouse never sets it";
    EXPECT_TRUE(tomato->GetComponent<SphereTrigger>());

    SceneObject* box = scratch.Instantiate(*gm->ResourceFoodPrefab);
    ASSERT_TRUE(box->GetComponent<Resource>());
    EXPECT_EQ(box->GetComponent<Resource>()->resourceType, ResourceType::food);
    EXPECT_EQ(box->ChildCount(), 3u) << "three tomato places";

    SceneObject* worker = scratch.Instantiate(*gm->HumanPrefab);
    EXPECT_TRUE(worker->GetComponent<Human>());
    ASSERT_TRUE(worker->GetComponent<Engine>());
    EXPECT_EQ(worker->GetComponent<Engine>()->engineType, EngineType::human);
    EXPECT_TRUE(worker->GetComponent<NavAgent>());
    EXPECT_TRUE(worker->GetComponent<Animator>());

    for (const TemplateRef& t : {gm->HumanLabPrefab, gm->HumanRVPrefab}) {
        SceneObject* o = scratch.Instantiate(*t);
        EXPECT_TRUE(o->GetComponent<NavAgent>()) << t->name;
        EXPECT_TRUE(o->GetComponent<Animator>()) << t->name;
    }
    EXPECT_GE(scratch.Instantiate(*gm->HumanRVPrefab)->ChildCount(), 2u) << "child 1 shows him";

    SceneObject* bar = scratch.Instantiate(*gm->HP_Bar_Prefab);
    EXPECT_TRUE(bar->GetComponent<HP_Bar>());
    ASSERT_GE(bar->ChildCount(), 2u);
    // The bar's chain of first children is checked one link before the next is followed, down to
    // the fill at the third level.
    ASSERT_TRUE(bar->Child(0)->Child(0));
    EXPECT_TRUE(bar->Child(0)->Child(0)->Child(0)) << "frame, content, fill";
}

// Works out from the level plans how many pictures of each lab item a cohort can ask for, then
// compares that with the lists the manager holds.
TEST_F(LevelContentTest, ColoursAndPicturesCoverEveryLevelAndPlan) {
    EXPECT_GE(gm->MainMaterialColors.size(), 1u);
    EXPECT_GE(gm->LevelColors.size(), 5u) << "one per upgrade level";
    EXPECT_GE(gm->GroundColors.size(), 1u);
    EXPECT_EQ(gm->ResourceSprites.size(), 4u);
    for (const auto* m : {&gm->GreenhouseMat1, &gm->GreenHouseMat2, &gm->GreenHouseMat3,
                          &gm->GroudMaterial, &gm->ButtonOnMaterial, &gm->ButtonOffMaterial,
                          &gm->Player_boots_material, &gm->Worker_suit_material})
        EXPECT_TRUE(*m);
    ASSERT_GE(gm->RunPlatformRunMaterials.size(), 2u) << "entry 1 scrolls";
    EXPECT_EQ(gm->RunPlatformRunMaterials.size(), gm->RunPlatformStopMaterials.size());

    CohortManager* cohorts = CohortManager::instance.Get();
    ASSERT_TRUE(cohorts);
    ASSERT_EQ(cohorts->levelInfos.size(), 6u);
    // Indexed by the numeric value of LabItems, so the lists must stand in the enumerator order. A
    // new item needs its list added at the matching place.
    const std::vector<std::string>* pictures[] = {
        &gm->LabOilSprites,      &gm->LabPlasticSprites,  &gm->LabGreenhouseSprites,
        &gm->LabBackpackSprites, &gm->LabConveyorSprites, &gm->LabBotSprites,
        &gm->LabRailsSprites,    &gm->LabIronSprites,     &gm->LabSolarSprites,
        &gm->LabWindfarmSprites};
    for (int cohort = 0; cohort < 6; ++cohort) {
        std::array<size_t, LAB_ITEMS_COUNT> count{};
        // The lists of a plan are numbered from 1 up to and including LIST_COUNT, not from 0.
        for (int n = 1; n <= LevelInfo::LIST_COUNT; ++n) {
            for (LabItems item : cohorts->levelInfos[cohort].List(n))
                ++count[static_cast<size_t>(item)];
        }
        for (size_t k = 0; k < LAB_ITEMS_COUNT; ++k) {
            // The demand starts as the number of times the item occurs in the cohort's plan. Bots
            // are capped at one picture, so four bots need 1. Backpacks outside cohort 2 need one
            // more than they occur, so three need 4, while in cohort 2 three need 3.
            size_t needed = count[k];
            if (k == static_cast<size_t>(LabItems::bot)) needed = std::min<size_t>(needed, 1);
            // Outside the board cohort the backpack pictures start at the second.
            if (k == static_cast<size_t>(LabItems::backpack) && cohort != 2) ++needed;
            EXPECT_GE(pictures[k]->size(), needed) << "cohort " << cohort << " kind " << k;
        }
    }
}

// Collects named places with a tolerance for each, then tests them together against the level with
// its obstacles raised. This is the strictest case for walking, because a place that is open early
// could be walled in once more structures stand.
TEST_F(LevelContentTest, FixedPlacesAndEveryoneSentSomewhereAreReachable) {
    PlayerController* player = PlayerController::instance.Get();
    ASSERT_TRUE(player);
    avatarStart = player->Object().Position();
    RaiseEveryObstacle();

    struct Place {
        std::string what;
        Vector3 p;
        float radius;
    };
    std::vector<Place> places = {
        {"opening walk", GameManager::OPENING_WALK_TARGET, 0.3f},
        {"resumed avatar", GameManager::RESUMED_AVATAR_POSITION, 0.3f},
        {"lab worker", GameManager::LAB_WORKER_PLACE, 0.2f},
        {"depot switch stand", DEPOT_SWITCH_STAND, 0.2f},
        {"depot door stand", DEPOT_DOOR_STAND, 0.2f},
        {"harvester home", HARVESTER_HOME, 0.7f},
        {"crate column", CRATE_COLUMN, 0.6f},
        {"rocket gathering point", gm->RocketEndPos->Position(), 1},
    };
    // Templates come to life at their stored positions.
    Scene scratch(services);
    // The instances are made only to read their positions, and they live in the scratch scene so
    // that they do not add agents to the level.
    for (const TemplateRef& t : {gm->HumanPrefab, gm->HumanLabPrefab, gm->HumanRVPrefab})
        places.push_back({t->name + " start", scratch.Instantiate(*t)->Position(), 0.4f});
    // The couriers' starts and routes, and where they park to feed each worker.
    for (size_t k = 0; k < 3; ++k) {
        // Adding k to the first courier's index relies on the three courier kinds being
        // consecutive. Courier k is matched with child k of CourierPoints, so the routes must be
        // in the same order.
        SceneObject* courier = gm->ALL_BUILDINGS[Kind(BuildingType::courierFood1) + k].Get();
        places.push_back({courier->Name(), courier->Position(), 0.4f});
        SceneObject* route = gm->CourierPoints->Child(k);
        ASSERT_TRUE(route);
        ASSERT_EQ(route->ChildCount(), 5u);
        for (size_t p = 0; p < 5; ++p)
            places.push_back(
                {route->Name() + " P" + std::to_string(p), route->Child(p)->Position(), 0.4f});
    }
    for (Building* b : Sites()) {
        const BuildingType k = b->buildingType;
        SceneObject& site = b->Object();
        if (k == BuildingType::runPanels || k == BuildingType::runPanels2 ||
            k == BuildingType::runPanels3) {
            for (SceneObject* slot : site.Child(0)->Children()) {
                // The courier's stop is worked out from the worker's place by moving 2.75 along
                // world -z: a worker at z = 1 is fed from z = -1.75. The shift is not turned with
                // the site.
                const Vector3 place = slot->Child(0)->Position();
                places.push_back({site.Name() + " worker place", place, 0.2f});
                places.push_back(
                    {site.Name() + " courier stop", place + Vector3{0, 0, -2.75f}, 0.4f});
            }
        }
        // The avatar stands in each delivery volume.
        for (size_t i = 0; i < b->colliderPositions.size() && i < b->colliderSize.size(); ++i) {
            const Vector3 size = b->colliderSize[i];
            // The centre is stored in the site's space and converted to world space. The radius is
            // half the shorter ground side: a volume of 3 by 2 gives 1, so in an unscaled site the
            // point found still lies within the volume's floor.
            places.push_back({site.Name() + " delivery volume " + std::to_string(i),
                              site.TransformPoint(b->colliderPositions[i]),
                              std::min(size.x, size.z) / 2});
        }
    }
    for (const Ref<Factory>& f : gm->Factories) {
        places.push_back(
            {f->Object().Name() + " unloading", f->placeToResources->Position(), 3.4f});
        for (SceneObject* slot : f->StorageTransform->Children())
            places.push_back({f->Object().Name() + " storage", slot->Position(), 0.8f});
    }
    places.push_back({"lab hand-over", gm->Lab->Child(1)->Position(), 3.4f});
    places.push_back({"rocket storage", Entry(BuildingType::rocket_storeage)->Position(), 2.4f});
    // Covers offsets 0 to 14. The test of the start pile uses 14 as the last offset too, so the
    // two must change together if the pile grows.
    for (int n = 0; n < 15; ++n)
        places.push_back(
            {"start pile", gm->StartResources->Position() + GameManager::PileOffset(n), 0.6f});
    for (SceneObject* rock : gm->IronOreTransform->Children())
        places.push_back({"ore " + rock->Name(), rock->Position(), 1.4f});
    // Switches are found by name at whatever depth they stand, so renaming one in the content
    // takes it out of this check.
    ForEachObject(Entry(BuildingType::rv_resources), [&](SceneObject& o) {
        if (o.Name() == "switch") places.push_back({"depot switch", o.Position(), 0.6f});
    });
    ForEachObject(Entry(BuildingType::conveyor), [&](SceneObject& o) {
        if (o.Name() == "switch") places.push_back({"conveyor switch", o.Position(), 0.6f});
    });

    // EXPECT keeps the loop going, so one run reports every place that cannot be reached.
    for (const Place& place : places)
        EXPECT_TRUE(Reachable(place.p, place.radius, place.what));
}

TEST_F(LevelContentTest, TheStartPileLiesOutsideEveryDeliveryVolume) {
    // Standing on the pile to pick it up must not hand it straight into a site: the pile's
    // floor, grown by the half width of the avatar's site volume, meets no delivery volume.
    const float reach = 0.4f;
    // The box runs from the pile's origin to its last offset, widened by reach on the ground. It
    // covers the pile as long as the offsets grow towards +x and +z and item 14 is the farthest on
    // both axes.
    const Vector3 lo = gm->StartResources->Position() - Vector3{reach, 0, reach};
    const Vector3 hi =
        gm->StartResources->Position() + GameManager::PileOffset(14) + Vector3{reach, 0, reach};
    for (Building* site : Sites()) {
        for (size_t i = 0; i < site->colliderPositions.size(); ++i) {
            // The volume's floor plan in world space, from its eight corners.
            Vector3 vlo{1e9f, 0, 1e9f}, vhi{-1e9f, 0, -1e9f};
            const Vector3 half = site->colliderSize[i] / 2;
            // The three bits of corner choose the sign on x, y and z: corner 5 is binary 101,
            // giving +x, -y and +z. All eight corners are converted because a turned site can make
            // a different one the extreme. For such a site the box is larger than the true floor,
            // which makes the check stricter.
            for (int corner = 0; corner < 8; ++corner) {
                const Vector3 local =
                    site->colliderPositions[i] + Vector3{corner & 1 ? half.x : -half.x,
                                                         corner & 2 ? half.y : -half.y,
                                                         corner & 4 ? half.z : -half.z};
                const Vector3 w = site->Object().TransformPoint(local);
                vlo = {std::min(vlo.x, w.x), 0, std::min(vlo.z, w.z)};
                vhi = {std::max(vhi.x, w.x), 0, std::max(vhi.z, w.z)};
            }
            // Two boxes overlap when they do so on both ground axes. The comparisons are strict,
            // so a volume ending at x = 5 beside a pile box starting at x = 5 passes.
            const bool overlaps = vlo.x < hi.x && vhi.x > lo.x && vlo.z < hi.z && vhi.z > lo.z;
            EXPECT_FALSE(overlaps) << site->Object().Name() << " volume " << i;
        }
    }
}

// Follows the greenhouse down to its plants and volume by child index, name and tag, then checks
// that the couriers' pick-up points fall inside.
TEST_F(LevelContentTest, GreenhousePlantsAndCourierPickUpSpots) {
    // Goes from the site to its slots, to the first slot and to the built piece inside it.
    SceneObject* built = Entry(BuildingType::greenhouse)->Child(0)->Child(0)->Child(0);
    ASSERT_TRUE(built);
    SceneObject* crop = built->FindChild("crop");
    ASSERT_TRUE(crop);
    for (size_t bed = 0; bed < 2; ++bed) {
        SceneObject* plants = crop->Child(bed)->Child(0);
        ASSERT_TRUE(plants);
        ASSERT_EQ(plants->ChildCount(), 4u);
        for (SceneObject* plant : plants->Children()) {
            ASSERT_GE(plant->ChildCount(), 5u) << plant->Name();
            // A tomato hung on a place has the greenhouse as its fifth ancestor.
            SceneObject* tomato = scene->CreateObject("tomato", plant->Child(4));
            // The five steps lead from the tomato to its place, the plant, the plants group, the
            // bed and finally the crop. An extra grouping object in the content would make the
            // climb stop short of the crop.
            SceneObject* a = tomato;
            for (int i = 0; i < 5; ++i)
                a = a->Parent();
            EXPECT_EQ(a, crop);
        }
    }
    BoxTrigger* inside = nullptr;
    ForEachObject(crop, [&](SceneObject& o) {
        if (o.CompareTag("gh")) inside = o.GetComponent<BoxTrigger>();
    });
    ASSERT_TRUE(inside);
    Vector3 lo, hi;
    // Bounds of a volume that is not active yet: its object's transform.
    const Vector3 c = inside->Object().TransformPoint(inside->center);
    // Scaling the size by the object's accumulated scale gives world lengths: 10 at a scale of 0.5
    // becomes 5, so the bounds lie 2.5 either side of the centre. No rotation enters into it, so
    // the bounds fit a volume lined up with the world axes.
    const Vector3 s = inside->size.Scale(inside->Object().LossyScale());
    lo = c - s / 2;
    hi = c + s / 2;
    for (SceneObject* route : gm->CourierPoints->Children()) {
        // Child 3 is the point named P3 in the messages. A point lying exactly on the edge counts
        // as outside.
        const Vector3 p3 = route->Child(3)->Position();
        EXPECT_TRUE(p3.x > lo.x && p3.x < hi.x && p3.z > lo.z && p3.z < hi.z)
            << route->Name() << " P3 outside the greenhouse";
    }
}

// Checks the avatar's components and child order, the way the stack grows on its back and the
// camera's offset from it.
TEST_F(LevelContentTest, TheAvatarAndItsBackpack) {
    PlayerController* player = PlayerController::instance.Get();
    ASSERT_TRUE(player);
    SceneObject& avatar = player->Object();
    EXPECT_TRUE(avatar.CompareTag("Player"));
    EXPECT_TRUE(avatar.GetComponent<NavAgent>());
    EXPECT_TRUE(avatar.GetComponent<Animator>());
    EXPECT_TRUE(avatar.GetComponent<PhysicsBody>()) << "its volumes report contacts";
    EXPECT_TRUE(avatar.GetComponent<BoxTrigger>());
    bool pc = false;
    // One child must have both the tag and the trigger; having them on two different children does
    // not count.
    for (SceneObject* c : avatar.Children())
        pc = pc || (c->CompareTag("pc") && c->GetComponent<BoxTrigger>());
    EXPECT_TRUE(pc) << "the volume construction sites feel";
    ASSERT_GE(avatar.ChildCount(), 2u);
    EXPECT_TRUE(avatar.Child(1)->GetComponentInChildren<MeshRenderer>(true))
        << "child 1 is the model the launch hides";
    for (const Ref<SceneObject>* v :
         {&player->gyroscooter, &player->board, &player->ironMan1, &player->ironMan6,
          &player->gyroscooterCircle1, &player->boardCircle2})
        EXPECT_TRUE(*v);

    Backpack* backpack = Backpack::instance.Get();
    ASSERT_TRUE(backpack);
    // The stack grows up the back in local z, new lines away from the back in local -x.
    SceneObject& node = backpack->Object();
    // Subtracting the node's position leaves a world vector that includes rotation and scale.
    // Thirty local units should come to about 0.45 world units, or 0.015 per unit, and the
    // tolerance accepts lengths from 0.35 to 0.55.
    const Vector3 up = node.TransformPoint({0, 0, 30}) - node.Position();
    EXPECT_NEAR(up.Normalized().y, 1, 1e-4f);
    EXPECT_NEAR(up.Length(), 0.45f, 0.1f) << "one item a step";
    const Vector3 back = node.TransformPoint({-30, 0, 0}) - node.Position();
    EXPECT_LT(back.z, 0) << "behind the avatar, who faces +z";

    CameraController* rig = CameraController::instance.Get();
    ASSERT_TRUE(rig);
    // The camera's start is a fixed world offset from the avatar: with the avatar at the origin it
    // would be (-10, 20, -17.4). Moving the avatar in the content means moving the camera by the
    // same amount.
    const Vector3 expected = avatar.Position() + Vector3{-10, 20, -17.4f};
    EXPECT_NEAR(Vector3::Distance(rig->startPos, expected), 0, 1e-4f);
}

TEST_F(LevelContentTest, TheDepotIsBoundAndItsSwitchPlateWearsTheMaterialItColours) {
    SceneObject* entry = Entry(BuildingType::rv_resources);
    RV_Resources* depot = entry->GetComponent<RV_Resources>();
    ASSERT_TRUE(depot);
    EXPECT_TRUE(depot->Rocket && depot->Storage && depot->NewSend && depot->Door &&
                depot->ButtonTransform && depot->FX && depot->CostPanel && depot->TimerImage &&
                depot->meshObstacle);
    ASSERT_TRUE(depot->buttonMaterial);
    // The crate starts hidden with its fixed part, the offer panel and the flames too.
    EXPECT_FALSE(depot->NewSend->ActiveSelf());
    EXPECT_EQ(depot->NewSend->ChildCount(), 1u);
    EXPECT_FALSE(depot->CostPanel->Object().ActiveSelf());
    EXPECT_FALSE(depot->FX->ActiveSelf());
    // What the depot colours is what the plate is drawn with.
    SceneObject* plate = depot->ButtonTransform->Child(0);
    ASSERT_TRUE(plate);
    MeshRenderer* mesh = plate->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mesh);
    ASSERT_FALSE(mesh->materials.empty());
    // Having an equal material in both places is the point: if the plate were drawn with a
    // different one, colouring the depot's material would leave the plate unchanged.
    EXPECT_EQ(mesh->materials[0], depot->buttonMaterial);
    EXPECT_TRUE(AdManager::instance);
    ASSERT_TRUE(UIManager::instance);
    EXPECT_TRUE(UIManager::instance->airPlaneWindow);
}

// Compares placed content with offsets measured in the space of a parent object. Moving, turning
// or scaling one of those parents can therefore break a check even when the child itself was not
// touched.
TEST_F(LevelContentTest, RocketStorageDepotHarvesterCarriageAndConveyorFitTheirConstants) {
    SceneObject* storage = Entry(BuildingType::rocket_storeage);
    ASSERT_GE(storage->ChildCount(), 2u);
    ASSERT_TRUE(storage->Child(0)->GetComponent<CostPanel>());
    EXPECT_TRUE(storage->Child(0)->GetComponent<CostPanel>()->isRocket);

    // The depot's pile lies where the crate lands.
    SceneObject* pile = Entry(BuildingType::rv_resources)->FindChild("pile");
    ASSERT_TRUE(pile);
    EXPECT_LT(Vector3::GroundDistance(pile->Position(), CRATE_COLUMN), 1e-3f);

    // The harvester docks at its home.
    SceneObject* vehicle = nullptr;
    // The harvester's vehicle is recognised by its NavAgent, so it may sit at whatever depth below
    // the site.
    ForEachObject(Entry(BuildingType::harvester), [&](SceneObject& o) {
        if (o.GetComponent<NavAgent>()) vehicle = &o;
    });
    ASSERT_TRUE(vehicle);
    // The docking offset is converted through the vehicle's parent, not the vehicle, so the result
    // does not depend on where the vehicle currently stands.
    const Vector3 dock = vehicle->Parent()->TransformPoint({0.57f, 0, 0.96f});
    EXPECT_LT(Vector3::Distance(dock, HARVESTER_HOME), 1e-3f);
    ASSERT_TRUE(vehicle->Child(0));
    ASSERT_TRUE(vehicle->Child(1) && vehicle->Child(1)->Child(0) &&
                vehicle->Child(1)->Child(0)->Child(0) &&
                vehicle->Child(1)->Child(0)->Child(0)->Child(0))
        << "the fuel gauge chain";

    // The wagon rides from the oil factory's storage to the rocket storage.
    SceneObject* rig = Entry(BuildingType::carriage)->Child(0);
    ASSERT_TRUE(rig && rig->Child(0) && rig->Child(0)->Child(1));
    Factory* oil = gm->Factories[0].Get();
    // Local z 0 and z 20 are the two ends of the ride. The rig's own position, rotation and scale
    // decide where they fall, within 6 units of the oil storage and 3 of the rocket storage.
    const Vector3 from = rig->TransformPoint({0, 0, 0});
    const Vector3 to = rig->TransformPoint({0, 0, 20});
    EXPECT_LT(Vector3::GroundDistance(from, oil->StorageTransform->Position()), 6);
    EXPECT_LT(Vector3::GroundDistance(to, storage->Position()), 3);
    // The accumulated scale must come out at 1 on x and z, so a rig stretched to span the ride
    // needs the opposite scale on the wagon.
    const Vector3 wagonScale = rig->Child(0)->LossyScale();
    EXPECT_NEAR(wagonScale.x, 1, 1e-3f);
    EXPECT_NEAR(wagonScale.z, 1, 1e-3f) << "the wagon keeps its shape";

    // The belt runs from the oil storage to the plastic factory.
    SceneObject* belt = Entry(BuildingType::conveyor)->Child(0)->Child(0)->Child(0);
    ASSERT_TRUE(belt && belt->Child(1) && belt->Child(2));
    Factory* plastic = gm->Factories[1].Get();
    // The far end of the belt is a point in the space of belt child 1, while the near end is
    // simply the position of child 2.
    const Vector3 end = belt->Child(1)->TransformPoint({0, 1.67f, 4.25f});
    EXPECT_LT(Vector3::GroundDistance(end, plastic->Object().Position()), 4);
    EXPECT_LT(
        Vector3::GroundDistance(belt->Child(2)->Position(), oil->StorageTransform->Position()), 5);
}

// Checks a nearest-first chain: rock 0 is the closest to the harvester's home, rock 1 is the
// closest of the rest to rock 0, and so on. Adding or moving a rock can change the order of those
// after it.
TEST_F(LevelContentTest, OreFieldHoldsFiveHundredRocksInMiningOrder) {
    SceneObject* field = gm->IronOreTransform.Get();
    ASSERT_TRUE(field);
    ASSERT_EQ(field->ChildCount(), 500u);
    Vector3 at = HARVESTER_HOME;
    for (size_t k = 0; k < field->ChildCount(); ++k) {
        const float d = (field->Child(k)->Position() - at).SqrLength();
        // Compares only with later rocks, since the earlier ones count as mined already. Squared
        // distances give the same order as true ones, and equal distances pass.
        for (size_t j = k + 1; j < field->ChildCount(); ++j)
            ASSERT_LE(d, (field->Child(j)->Position() - at).SqrLength()) << k << " " << j;
        // The next search starts from the rock just reached, not from the harvester's home.
        at = field->Child(k)->Position();
    }
}

// Checks that the manager's references are filled and that the pieces revealed later start hidden.
TEST_F(LevelContentTest, LaunchPiecesAndTheLabStartAsTheGameExpects) {
    for (const Ref<SceneObject>* r :
         {&gm->Door, &gm->Door2, &gm->Door3, &gm->Door4, &gm->Rocket, &gm->FX_Smoke,
          &gm->RocketEndPos, &gm->StartResources, &gm->Lab, &gm->CourierPoints,
          &gm->IronOreTransform, &gm->UI_JoyStick, &gm->UI_Resources_Panel, &gm->UI_Rocket_storage})
        EXPECT_TRUE(*r);
    EXPECT_FALSE(gm->FX_Smoke->ActiveSelf()) << "the launch shows it";
    EXPECT_FALSE(gm->Lab->ActiveSelf()) << "the lab start shows it";
    ASSERT_GE(gm->Lab->ChildCount(), 3u) << "panel, hand-over point, landing point";
    EXPECT_EQ(gm->StartResources->ChildCount(), 0u);
    // For a unit quaternion, w = 1 leaves x, y and z at zero, so the object is not turned at all.
    // The reachability and pile tests add PileOffset straight to its position, which would be
    // wrong for a turned pile.
    EXPECT_EQ(gm->StartResources->Rotation().w, 1) << "pile offsets are world offsets";
}

}  // namespace
