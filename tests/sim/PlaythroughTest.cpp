// The base and its core loop on the real level, end to end: the opening of a fresh game by
// scripted touches, whole first planets played by the autopilot in every cohort, the launch
// into the next planet, quitting during the launch, determinism and a save-load round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "app/RunBinary.h"
#include "construction/Building.h"
#include "data/CohortManager.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/KeyValueStore.h"
#include "platform/Physics.h"
#include "sim/PlayFixture.h"
#include "sim/TouchScript.h"
#include "workforce/Human.h"

namespace outpost::testing {
namespace {

constexpr int LAB = static_cast<int>(BuildingType::lab);
constexpr int ROCKET_STORAGE = static_cast<int>(BuildingType::rocket_storeage);
constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);
constexpr int RUN_PANELS = static_cast<int>(BuildingType::runPanels);
constexpr int OIL = static_cast<int>(ResourceType::oil);

// Planet 0 takes about two minutes of game time; five are plenty.
constexpr double PLANET_ZERO_SECONDS = 5 * 60;

SceneObject* Structure(int kind) {
    return GameManager::instance->ALL_BUILDINGS[kind].Get();
}

int Sum(const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

// What a finished planet leaves in the record: the planet number up, everything of the planet
// cleared, the research counter and what went toward the next research kept.
void ExpectFreshPlanet(const Data_Progress& saved, int planet, int research,
                       const std::vector<int>& researchDelivered, float hpMax) {
    EXPECT_EQ(saved.level, planet);
    EXPECT_EQ(saved.buildings[LAB], research);
    for (size_t k = 1; k < saved.buildings.size(); ++k)
        EXPECT_EQ(saved.buildings[k], 0) << "structure kind " << k;
    EXPECT_EQ(saved.buildingResources[LAB].resources, researchDelivered);
    for (size_t k = 1; k < saved.buildingResources.size(); ++k)
        EXPECT_EQ(Sum(saved.buildingResources[k].resources), 0) << "delivered to kind " << k;
    EXPECT_EQ(Sum(saved.resources), 0);
    EXPECT_EQ(Sum(saved.buildingsData), 0);
    for (float hp : saved.humanHP)
        EXPECT_FLOAT_EQ(hp, hpMax);
}

// ---- a fresh game by scripted touches only ----

TEST(ScriptedOpening, FiveOilFromThePileBuildTheOilFactoryAndOpenTheNextSites) {
    Play play;
    play.Start();
    ASSERT_EQ(Play::Planet(), 0);

    // The opening walk, and the start pile flying in from the rocket storage.
    play.Seconds(2.0);
    PlayerController* player = PlayerController::instance.Get();
    ASSERT_TRUE(player);
    const Vector3 start = player->Object().Position();
    EXPECT_LT(Vector3::GroundDistance(start, GameManager::OPENING_WALK_TARGET), 0.3f);
    ASSERT_TRUE(play.Level().gameStarted);
    SceneObject* pile = play.Level().StartResources.Get();
    ASSERT_TRUE(pile);
    ASSERT_EQ(pile->ChildCount(), 5u);
    for (SceneObject* item : pile->Children()) {
        ASSERT_TRUE(item->GetComponent<Resource>());
        EXPECT_EQ(item->GetComponent<Resource>()->resourceType, ResourceType::oil);
        EXPECT_TRUE(item->GetComponent<Resource>()->canTrigger);
    }

    // One drag through the pile into the oil factory's site, then the finger lifts. The walk
    // aims at a point just inside the site's volume on the avatar's side; the avatar walks
    // R(0, 30, 0) x (drag.x, 0, drag.y), so the drag is that heading turned back by 30 degrees.
    SceneObject* site = Structure(OIL_FACTORY);
    ASSERT_TRUE(site);
    BoxTrigger* volume = site->GetComponent<BoxTrigger>();
    ASSERT_TRUE(volume);
    Vector3 lo, hi;
    volume->WorldBounds(lo, hi);
    const Vector3 aim{lo.x + 0.6f, 0, std::clamp(start.z, lo.z + 0.6f, hi.z - 0.6f)};
    const Vector3 heading = (aim - Vector3{start.x, 0, start.z}).Normalized();
    const float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
    const float full = play.Input().ScreenWidth() * PlayerController::FULL_DEFLECTION_WIDTH;
    const float x0 = 640, y0 = 360;
    const float x1 = x0 + (heading.x * c - heading.z * s) * full;
    const float y1 = y0 + (heading.x * s + heading.z * c) * full;
    // Full speed after a short run-up; the finger lifts half a braking distance early.
    const double distance = Vector3::GroundDistance(start, aim);
    const double now = play.GetScene().GetTime().unscaledTime;
    const double up = now + 0.1 + distance / PlayerController::RUN_SPEED;
    const std::string text = "# seconds phase x y\n" + std::to_string(now + 0.05) + " down " +
                             std::to_string(x0) + " " + std::to_string(y0) + "\n" +
                             std::to_string(now + 0.1) + " held " + std::to_string(x1) + " " +
                             std::to_string(y1) + "\n" + std::to_string(up) + " up " +
                             std::to_string(x1) + " " + std::to_string(y1) + "\n";
    std::string error;
    auto script = ParseTouchScript(text, TouchScreen{}, error);
    ASSERT_TRUE(script) << error;
    play.Input().SetScript(std::move(*script));

    ASSERT_TRUE(play.Until([] { return Play::Progress().buildings[OIL_FACTORY] >= 1; }, 5))
        << "the oil factory was not built; the avatar stopped at (" << player->Object().Position().x
        << ", " << player->Object().Position().z << "), carrying "
        << Play::Progress().resources[OIL] << " oil";
    EXPECT_TRUE(play.Input().ScriptFinished());
    EXPECT_EQ(pile->ChildCount(), 0u);
    EXPECT_EQ(Play::Progress().resources[OIL], 0);

    // Building the oil factory opens the rocket storage and the first run-panel site.
    play.Frames(2);
    EXPECT_TRUE(Structure(ROCKET_STORAGE)->ActiveInHierarchy());
    EXPECT_TRUE(Structure(RUN_PANELS)->ActiveInHierarchy());
    EXPECT_FALSE(Structure(static_cast<int>(BuildingType::runPanels2))->ActiveInHierarchy());

    // The level-up saved the record.
    std::optional<Data_Progress> saved = play.Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 0);
    EXPECT_EQ(saved->buildings[OIL_FACTORY], 1);
    EXPECT_EQ(saved->resources[OIL], 0);
    EXPECT_EQ(Sum(saved->buildingResources[OIL_FACTORY].resources), 0);
}

// ---- whole first planets by the autopilot, through the command line ----

class FirstPlanetByCommand : public ::testing::TestWithParam<int> {};

TEST_P(FirstPlanetByCommand, CompletesAndLeavesAFreshSecondPlanet) {
    const int cohort = GetParam();
    TempDir dir;
    // The cohort goes by number or, for every other one, by the platform's label.
    const std::string given =
        cohort % 2 ? CohortManager::COHORT_LABELS[cohort] : std::to_string(cohort);
    RunResult r =
        RunOutpost("--data-dir '" + dir.Path().string() + "' --headless --autopilot --planets 1 " +
                   "--cohort " + given + " --seed 7");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("cohort ") + CohortManager::COHORT_LABELS[cohort]),
              std::string::npos)
        << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex("planet 1 done in ([0-9.]+) s of game time, [0-9.]+ s wall, ([0-9]+) items")))
        << r.out;
    EXPECT_GT(std::stod(m[1]), 10.0);
    // The first planet takes 5 oil for the oil factory and 20 (12 when cheap) for the rocket.
    EXPECT_GE(std::stoi(m[2]), cohort == 3 ? 17 : 25) << r.out;

    SqliteStore store((dir.Path() / "save.db").string());
    std::optional<Json> json = ParseJson(store.GetString(DataManager::progresss_string));
    ASSERT_TRUE(json);
    RecordCheck check;
    Data_Progress saved = Data_Progress::FromJson(*json, 3, check);
    EXPECT_TRUE(check.Complete()) << check.Summary();
    // The level's tuning gives workers 3 health.
    ExpectFreshPlanet(saved, 1, 0, std::vector<int>(30, 0), 3);
    EXPECT_TRUE(saved.itemShowed[ROCKET_STORAGE]);
    EXPECT_TRUE(saved.itemShowed[RUN_PANELS]);
}

INSTANTIATE_TEST_SUITE_P(EveryCohort, FirstPlanetByCommand, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return "cohort" + std::to_string(tested.param);
                         });

// ---- the launch, in process ----

TEST(Launch, KeepsTheResearchCounterAndWhatWentTowardTheNextResearch) {
    // A first planet with one research done (which opens the plastic factory already) and two
    // oil delivered toward the next.
    Play play;
    Data_Progress record = Data_Progress::Fresh(3);
    record.buildings[LAB] = 1;
    record.buildingResources[LAB].resources[OIL] = 2;
    play.PutRecord(record);
    play.Start();
    play.WithAutopilot();
    ASSERT_TRUE(play.FinishPlanet(0, PLANET_ZERO_SECONDS)) << play.pilot->Activity();

    // The launch saves the next planet at once, before the doors and the lift-off.
    std::optional<Data_Progress> saved = play.Saved();
    ASSERT_TRUE(saved);
    std::vector<int> researchDelivered(30, 0);
    researchDelivered[OIL] = 2;
    ExpectFreshPlanet(*saved, 1, 1, researchDelivered, Play::HpMax());

    // The launch ends with the next planet loaded: its walk and a pile of 13 oil, left lying.
    play.pilot.reset();
    const uint64_t loads = play.GetScene().LoadCount();
    ASSERT_TRUE(play.Until([&] { return play.GetScene().LoadCount() > loads; }, 60));
    play.Seconds(3);
    ASSERT_TRUE(play.Level().StartResources);
    EXPECT_EQ(play.Level().StartResources->ChildCount(), 13u);
    EXPECT_EQ(Play::Progress().buildings[LAB], 1);
}

TEST(Launch, QuittingDuringTheLaunchResumesOnTheNextPlanet) {
    TempDir dir;
    {
        Play play({dir.Path().string()});
        play.Start();
        play.WithAutopilot();
        ASSERT_TRUE(
            play.Until([] { return GameManager::instance->gameEnded; }, PLANET_ZERO_SECONDS))
            << play.pilot->Activity();
        const uint64_t loads = play.GetScene().LoadCount();
        // The doors are swinging: the player closes the game.
        play.Seconds(1);
        ASSERT_EQ(play.GetScene().LoadCount(), loads) << "the launch is already over";
        play.game->Quit();
    }
    Play again({dir.Path().string()});
    again.Start();
    EXPECT_EQ(Play::Planet(), 1);
    again.Seconds(3);
    EXPECT_EQ(Play::Progress().buildings[OIL_FACTORY], 0);
    ASSERT_TRUE(again.Level().StartResources);
    EXPECT_EQ(again.Level().StartResources->ChildCount(), 13u);
    // A new planet: the opening walk, not the resumed planet's place.
    EXPECT_LT(Vector3::GroundDistance(PlayerController::instance->Object().Position(),
                                      GameManager::OPENING_WALK_TARGET),
              0.3f);
}

// ---- determinism ----

// Plays 90 s of a fresh game with the autopilot and quits; the saved record.
std::string PlayAndQuit(uint64_t seed, std::vector<ScriptedInput::Event>* touches) {
    Play play({"", "CONTROL", seed});
    play.Start();
    play.WithAutopilot();
    play.pilot->Record(touches);
    play.Seconds(90);
    play.game->Quit();
    return play.SavedText();
}

TEST(Determinism, TheSameSeedAndTheSameTouchesGiveTheSameRecord) {
    std::vector<ScriptedInput::Event> touches;
    const std::string first = PlayAndQuit(11, &touches);
    const std::string second = PlayAndQuit(11, nullptr);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    // The record is of a game well under way, not of one that never started.
    std::optional<Json> json = ParseJson(first);
    ASSERT_TRUE(json);
    RecordCheck check;
    const Data_Progress saved = Data_Progress::FromJson(*json, 3, check);
    EXPECT_EQ(saved.buildings[OIL_FACTORY], 1);
    EXPECT_GE(saved.buildings[RUN_PANELS], 1);
    ASSERT_GT(touches.size(), 20u);

    // The same touches as a plain touch script, with no autopilot at all: the autopilot acts
    // only through the screen, so the game plays out the same.
    Play replay({"", "CONTROL", 11});
    replay.Start();
    replay.Input().SetScript(touches);
    replay.Seconds(90);
    EXPECT_TRUE(replay.Input().ScriptFinished());
    replay.game->Quit();
    EXPECT_EQ(replay.SavedText(), first);
}

// ---- save and load in the middle of a planet ----

TEST(SaveLoad, AQuitMidPlanetRestoresTheSameBaseAndPlayGoesOn) {
    TempDir dir;
    Data_Progress before;
    {
        Play play({dir.Path().string()});
        play.Start();
        play.WithAutopilot();
        // Well into the planet: the factory stands, workers run, the rocket is part loaded.
        ASSERT_TRUE(play.Until(
            [] {
                const Data_Progress& p = Play::Progress();
                return p.buildings[RUN_PANELS] >= 2 && p.resources[OIL] >= 2;
            },
            PLANET_ZERO_SECONDS))
            << play.pilot->Activity();
        play.game->Quit();
        std::optional<Data_Progress> saved = play.Saved();
        ASSERT_TRUE(saved);
        before = *saved;
        EXPECT_EQ(before, Play::Progress()) << "the quit saved something else than the game had";
    }

    Play again({dir.Path().string()});
    again.Start();
    // Loading alone changes nothing: the record read is the record written.
    EXPECT_EQ(Play::Progress(), before);
    again.Frames(2);

    // The base is rebuilt from the record: structures, workers, backpack, factory stock,
    // what the rocket still needs, and the avatar at the resumed planet's place.
    EXPECT_EQ(Play::Planet(), 0);
    EXPECT_TRUE(Structure(ROCKET_STORAGE)->ActiveInHierarchy());
    Building* panels = Structure(RUN_PANELS)->GetComponent<Building>();
    ASSERT_TRUE(panels);
    EXPECT_EQ(panels->Level(), before.buildings[RUN_PANELS]);
    EXPECT_EQ(static_cast<int>(again.Level().HumanList.size()), before.buildings[RUN_PANELS]);
    for (const Ref<Human>& worker : again.Level().HumanList) {
        ASSERT_TRUE(worker);
        EXPECT_FLOAT_EQ(Play::Progress().humanHP[worker->num],
                        std::max(before.humanHP[worker->num] - 2 * HEADLESS_FRAME * 0.02f, 0.0f))
            << "hunger goes on from the saved value";
    }
    ASSERT_TRUE(Backpack::instance);
    EXPECT_EQ(Backpack::instance->RESOURCE_COUNT, before.resources[OIL]);
    EXPECT_EQ(static_cast<int>(Backpack::instance->items.size()), before.resources[OIL]);
    Factory* oil = again.Level().Factories[0].Get();
    ASSERT_TRUE(oil);
    EXPECT_GE(static_cast<int>(oil->Storage.size()), before.buildingsData[OIL_FACTORY]);
    RocketStorage* rocket = Structure(ROCKET_STORAGE)->GetComponent<RocketStorage>();
    ASSERT_TRUE(rocket);
    EXPECT_EQ(
        rocket->resourcesNeeded[OIL],
        rocket->NEED_RESOURCES[OIL] - before.buildingResources[ROCKET_STORAGE].resources[OIL]);
    EXPECT_LT(Vector3::GroundDistance(PlayerController::instance->Object().Position(),
                                      GameManager::RESUMED_AVATAR_POSITION),
              0.3f);

    // And the planet can be finished from there.
    again.WithAutopilot();
    EXPECT_TRUE(again.FinishPlanet(0, PLANET_ZERO_SECONDS)) << again.pilot->Activity();
}

}  // namespace
}  // namespace outpost::testing
