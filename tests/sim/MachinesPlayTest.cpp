// The machines on the real level: research reaching the carriage's panel, and the ore field
// and the harvester across a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "TempDir.h"
#include "construction/Building.h"
#include "construction/UpgradePanel.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "level/Lab.h"
#include "logistics/IronHarvester.h"
#include "sim/PlayFixture.h"

namespace outpost::testing {
namespace {

constexpr int LAB = static_cast<int>(BuildingType::lab);
constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);
constexpr int CARRIAGE = static_cast<int>(BuildingType::carriage);
constexpr int RAILS = static_cast<int>(BuildingType::rails);
constexpr int HARVESTER = static_cast<int>(BuildingType::harvester);
constexpr int IRON_ORE = static_cast<int>(BuildingType::iron_ore);
// The cohort with iron ore, the harvester and wind farms.
const char* const IRON_AND_WIND = "AB1_new_resource_and_buildings";

TEST(MachinesOnTheLevel, ARailsResearchBouncesTheCarriagesUpgradePanel) {
    Play play;
    Data_Progress record;
    record.level = 1;
    record.buildings[OIL_FACTORY] = 1;
    record.buildings[RAILS] = 1;
    record.buildings[CARRIAGE] = 1;
    play.PutRecord(record);
    play.Start();
    play.Frames(2);

    const std::vector<int>& rails = GameSettings::instance->labUpgradesCarriage;
    ASSERT_GE(rails.size(), 2u) << "the plan's second rails item upgrades the carriage";
    SceneObject* entry = play.Level().ALL_BUILDINGS[CARRIAGE].Get();
    ASSERT_TRUE(entry && entry->ActiveInHierarchy()) << "the site stands on the rails";
    Building* site = entry->GetComponent<Building>();
    ASSERT_TRUE(site && site->UpgradePanel);
    Lab* lab = play.Level().Lab->GetComponent<Lab>();
    ASSERT_TRUE(lab);

    // The research that allows the carriage's next level is the one under way; the items
    // it asks for land in the lab.
    Play::Progress().buildings[LAB] = rails[1] - 1;
    const std::vector<int> need = lab->NEED_RESOURCES;
    for (size_t k = 0; k < need.size(); ++k) {
        for (int n = 0; n < need[k]; ++n)
            lab->Fill(static_cast<int>(k));
    }
    ASSERT_EQ(Play::Progress().buildings[LAB], rails[1]);
    UpgradePanel* panel = site->UpgradePanel.Get();
    ASSERT_TRUE(panel->Object().ActiveInHierarchy() && panel->opened);
    SceneObject* board = panel->Object().Child(0);
    // The bounce's first peak, twice the size, 1.7 s later; at rest again by 3.2 s.
    play.Seconds(1.7);
    const float peak = board->LocalScale().x;
    play.Seconds(1.5);
    EXPECT_NEAR(peak / board->LocalScale().x, 2, 0.1f);
}

std::vector<Vector3> RocksLeft() {
    std::vector<Vector3> rocks;
    for (SceneObject* rock : GameManager::instance->IronOreTransform->Children()) {
        if (!rock->IsDestroyed()) rocks.push_back(rock->Position());
    }
    return rocks;
}

TEST(MachinesOnTheLevel, MinedRocksStayMinedAndTheLoadAndFuelComeBackAfterARestart) {
    TempDir dir;
    std::vector<Vector3> before;
    int load = 0;
    int fuel = 0;
    {
        Play play({dir.Path().string(), IRON_AND_WIND});
        Data_Progress record;
        record.level = 5;
        record.buildings[OIL_FACTORY] = 1;
        record.buildings[HARVESTER] = 1;
        record.buildingsData2[HARVESTER] = 100;
        play.PutRecord(record);
        play.Start();
        play.Frames(2);
        ASSERT_EQ(RocksLeft().size(), 120u) << "planet 6's field";
        ASSERT_TRUE(play.Until([] { return Play::Progress().buildingsData[IRON_ORE] == 2; }, 120));
        play.Frames(2);
        before = RocksLeft();
        ASSERT_EQ(before.size(), 118u);
        load = IronHarvester::instance->LoadCount();
        fuel = IronHarvester::instance->Fuel();
        EXPECT_EQ(load, 4) << "two pieces a rock, none unloaded yet";
        EXPECT_EQ(fuel, 60);
        play.game->Quit();
    }

    Play again({dir.Path().string(), IRON_AND_WIND});
    again.Start();
    again.Frames(2);
    EXPECT_EQ(RocksLeft(), before) << "the same rocks are gone";
    ASSERT_TRUE(IronHarvester::instance);
    EXPECT_EQ(IronHarvester::instance->Fuel(), fuel);
    // The load is made again and, the harvester acting as docked, unloaded into the storage.
    again.Seconds(1.1);
    EXPECT_EQ(IronHarvester::instance->Resources->ChildCount() +
                  static_cast<size_t>(Play::Progress().buildingsData[HARVESTER]),
              static_cast<size_t>(load));
}

}  // namespace
}  // namespace outpost::testing
