/*
 * Pins down the game's price rules: construction costs, rocket and research needs, depot rewards,
 * the start pile, storage limits, factory input and planet names. The first tests call the static
 * functions with an explicit level or planet and explicit cohort flags, so they need no scene. The
 * last group builds a scene with the managers and checks that the shorter overloads take the
 * planet, the videos watched and the cohort from them. Amounts come back as vectors indexed by
 * resource slot and are compared whole, so a wrong length or a stray resource fails just like a
 * wrong amount.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/PriceManager.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

// The cohort columns of the price tables. Each real cohort sets at most one flag.
enum Column { Default, MoreReward, IronAndWind, Board, Cheap };

// Turns a table column into the flags that the price functions take. Default matches none of the
// comparisons and leaves all four flags false. Combinations of flags are not columns, so tests
// that need one start from this result and set further flags by hand.
PriceCohort Flags(Column c) {
    PriceCohort f;
    f.MORE_REWARD = c == MoreReward;
    f.IRON_AND_WIND = c == IronAndWind;
    f.BOARD = c == Board;
    f.CHEAP = c == Cheap;
    return f;
}

// Supplies readable text for failure traces. The switch has no default branch, which lets a
// compiler warn when a new column is left out, and the "?" after it covers a value outside the
// enumeration.
const char* Name(Column c) {
    switch (c) {
        case Default:
            return "default";
        case MoreReward:
            return "MORE_REWARD";
        case IronAndWind:
            return "IRON_AND_WIND";
        case Board:
            return "BOARD";
        case Cheap:
            return "CHEAP";
    }
    return "?";
}

// Written out by hand, since C++ offers no way here to walk an enumeration. A new column must be
// added to this list too, or the loops over it will pass without having looked at that cohort.
constexpr Column ALL_COLUMNS[] = {Default, MoreReward, IronAndWind, Board, Cheap};

// Every kind with a construction price, and every kind without one.
constexpr BuildingType PRICED_KINDS[] = {
    BuildingType::oil_factory, BuildingType::runPanels,  BuildingType::plastic_factory,
    BuildingType::greenhouse,  BuildingType::runPanels2, BuildingType::solarPanels,
    BuildingType::conveyor,    BuildingType::carriage,   BuildingType::rails,
    BuildingType::runPanels3,  BuildingType::windFarm,   BuildingType::harvester,
};
// These kinds must still give a full list of 30 zeros, not an empty vector. A kind that gains a
// price has to move to the list above, or CostEdgeCases will fail for it.
constexpr BuildingType FREE_KINDS[] = {
    BuildingType::lab,
    BuildingType::rocket,
    BuildingType::rocket_storeage,
    BuildingType::courierFood1,
    BuildingType::courierFood2,
    BuildingType::courierFood3,
    BuildingType::plastic_factory_resources,
    BuildingType::rv_resources,
    BuildingType::iron_factory_resources,
    BuildingType::iron_ore,
};

// A resource list holding only oil, plastic and iron, of `size` slots.
std::vector<int> List(int oil, int plastic, int iron = 0, size_t size = 30) {
    // The fill with zeros makes the comparison strict for the slots not named here, such as slot 2
    // between plastic and iron. Iron sits in slot 3, so `size` must be at least 4.
    std::vector<int> r(size, 0);
    r[0] = oil;
    r[1] = plastic;
    r[3] = iron;
    return r;
}

// One expected need, shared by the rocket and the research tables. The loop that reads the row
// decides whether `index` is a planet or a research counter.
struct NeedRow {
    Column column;
    int index;  // planet or research counter
    int oil, plastic, iron;
};

// ---- construction costs ----

struct CostRow {
    // One expected construction price. Levels count from 0, so level 0 is the price of the first
    // step.
    BuildingType kind;
    Column column;
    int level;
    int oil, plastic, iron;
};

TEST(PriceManagerTest, CurrentCostFollowsEveryKindAndCohortColumn) {
    // Levels 0, 1 and 4 show the starting price, the step and whether the step stays the same.
    // Default solar panels cost 50 oil at level 0 and 100 at level 1, and 250 at level 4 confirms
    // 50 for each level counted from one. runPanels needs more rows because its price goes 3, 5,
    // 7, 10 and then stays at 10. Cheap prices are mostly six tenths of the default but not
    // throughout: the first greenhouse costs 4 plastic, where six tenths of 5 would be 3.
    const CostRow rows[] = {{BuildingType::oil_factory, Default, 0, 5, 0, 0},
                            {BuildingType::oil_factory, Default, 1, 20, 10, 0},
                            {BuildingType::oil_factory, Default, 4, 50, 40, 0},
                            {BuildingType::oil_factory, IronAndWind, 0, 5, 0, 0},
                            {BuildingType::oil_factory, IronAndWind, 1, 20, 10, 0},
                            {BuildingType::oil_factory, IronAndWind, 4, 50, 40, 0},
                            {BuildingType::oil_factory, Cheap, 0, 5, 0, 0},
                            {BuildingType::oil_factory, Cheap, 1, 20, 10, 0},
                            {BuildingType::oil_factory, Cheap, 4, 50, 40, 0},
                            {BuildingType::runPanels, Default, 0, 3, 0, 0},
                            {BuildingType::runPanels, Default, 1, 5, 0, 0},
                            {BuildingType::runPanels, Default, 2, 7, 0, 0},
                            {BuildingType::runPanels, Default, 3, 10, 0, 0},
                            {BuildingType::runPanels, Default, 7, 10, 0, 0},
                            {BuildingType::runPanels, IronAndWind, 0, 3, 0, 0},
                            {BuildingType::runPanels, IronAndWind, 1, 5, 0, 0},
                            {BuildingType::runPanels, IronAndWind, 2, 7, 0, 0},
                            {BuildingType::runPanels, IronAndWind, 3, 10, 0, 0},
                            {BuildingType::runPanels, IronAndWind, 7, 10, 0, 0},
                            {BuildingType::runPanels, Cheap, 0, 3, 0, 0},
                            {BuildingType::runPanels, Cheap, 1, 5, 0, 0},
                            {BuildingType::runPanels, Cheap, 2, 7, 0, 0},
                            {BuildingType::runPanels, Cheap, 3, 10, 0, 0},
                            {BuildingType::runPanels, Cheap, 7, 10, 0, 0},
                            {BuildingType::plastic_factory, Default, 0, 10, 0, 0},
                            {BuildingType::plastic_factory, Default, 1, 20, 10, 0},
                            {BuildingType::plastic_factory, Default, 4, 50, 40, 0},
                            {BuildingType::plastic_factory, IronAndWind, 0, 10, 0, 0},
                            {BuildingType::plastic_factory, IronAndWind, 1, 20, 10, 0},
                            {BuildingType::plastic_factory, IronAndWind, 4, 50, 40, 0},
                            {BuildingType::plastic_factory, Cheap, 0, 6, 0, 0},
                            {BuildingType::plastic_factory, Cheap, 1, 12, 6, 0},
                            {BuildingType::plastic_factory, Cheap, 4, 30, 24, 0},
                            {BuildingType::greenhouse, Default, 0, 0, 5, 0},
                            {BuildingType::greenhouse, Default, 1, 0, 20, 0},
                            {BuildingType::greenhouse, Default, 4, 0, 50, 0},
                            {BuildingType::greenhouse, IronAndWind, 0, 0, 5, 0},
                            {BuildingType::greenhouse, IronAndWind, 1, 0, 20, 0},
                            {BuildingType::greenhouse, IronAndWind, 4, 0, 50, 0},
                            {BuildingType::greenhouse, Cheap, 0, 0, 4, 0},
                            {BuildingType::greenhouse, Cheap, 1, 0, 12, 0},
                            {BuildingType::greenhouse, Cheap, 4, 0, 30, 0},
                            {BuildingType::runPanels2, Default, 0, 10, 0, 0},
                            {BuildingType::runPanels2, Default, 1, 15, 0, 0},
                            {BuildingType::runPanels2, Default, 4, 30, 0, 0},
                            {BuildingType::runPanels2, IronAndWind, 0, 10, 0, 0},
                            {BuildingType::runPanels2, IronAndWind, 1, 15, 0, 0},
                            {BuildingType::runPanels2, IronAndWind, 4, 30, 0, 0},
                            {BuildingType::runPanels2, Cheap, 0, 4, 0, 0},
                            {BuildingType::runPanels2, Cheap, 1, 8, 0, 0},
                            {BuildingType::runPanels2, Cheap, 4, 20, 0, 0},
                            {BuildingType::solarPanels, Default, 0, 50, 30, 0},
                            {BuildingType::solarPanels, Default, 1, 100, 60, 0},
                            {BuildingType::solarPanels, Default, 4, 250, 150, 0},
                            {BuildingType::solarPanels, IronAndWind, 0, 40, 20, 10},
                            {BuildingType::solarPanels, IronAndWind, 1, 50, 30, 15},
                            {BuildingType::solarPanels, IronAndWind, 4, 80, 60, 30},
                            {BuildingType::solarPanels, Cheap, 0, 30, 18, 0},
                            {BuildingType::solarPanels, Cheap, 1, 60, 36, 0},
                            {BuildingType::solarPanels, Cheap, 4, 150, 90, 0},
                            {BuildingType::conveyor, Default, 0, 10, 10, 0},
                            {BuildingType::conveyor, Default, 1, 15, 15, 0},
                            {BuildingType::conveyor, Default, 4, 30, 30, 0},
                            {BuildingType::conveyor, IronAndWind, 0, 10, 10, 0},
                            {BuildingType::conveyor, IronAndWind, 1, 15, 15, 0},
                            {BuildingType::conveyor, IronAndWind, 4, 30, 30, 0},
                            {BuildingType::conveyor, Cheap, 0, 6, 6, 0},
                            {BuildingType::conveyor, Cheap, 1, 9, 9, 0},
                            {BuildingType::conveyor, Cheap, 4, 18, 18, 0},
                            {BuildingType::carriage, Default, 0, 20, 20, 0},
                            {BuildingType::carriage, Default, 1, 40, 40, 0},
                            {BuildingType::carriage, Default, 4, 100, 100, 0},
                            {BuildingType::carriage, IronAndWind, 0, 30, 20, 10},
                            {BuildingType::carriage, IronAndWind, 1, 40, 30, 20},
                            {BuildingType::carriage, IronAndWind, 4, 70, 60, 50},
                            {BuildingType::carriage, Cheap, 0, 12, 12, 0},
                            {BuildingType::carriage, Cheap, 1, 24, 24, 0},
                            {BuildingType::carriage, Cheap, 4, 60, 60, 0},
                            {BuildingType::rails, Default, 0, 5, 5, 0},
                            {BuildingType::rails, Default, 1, 5, 5, 0},
                            {BuildingType::rails, Default, 4, 5, 5, 0},
                            {BuildingType::rails, IronAndWind, 0, 0, 5, 5},
                            {BuildingType::rails, IronAndWind, 1, 0, 5, 5},
                            {BuildingType::rails, IronAndWind, 4, 0, 5, 5},
                            {BuildingType::rails, Cheap, 0, 3, 3, 0},
                            {BuildingType::rails, Cheap, 1, 3, 3, 0},
                            {BuildingType::rails, Cheap, 4, 3, 3, 0},
                            {BuildingType::runPanels3, Default, 0, 15, 0, 0},
                            {BuildingType::runPanels3, Default, 1, 20, 0, 0},
                            {BuildingType::runPanels3, Default, 4, 35, 0, 0},
                            {BuildingType::runPanels3, IronAndWind, 0, 15, 0, 0},
                            {BuildingType::runPanels3, IronAndWind, 1, 20, 0, 0},
                            {BuildingType::runPanels3, IronAndWind, 4, 35, 0, 0},
                            {BuildingType::runPanels3, Cheap, 0, 8, 0, 0},
                            {BuildingType::runPanels3, Cheap, 1, 12, 0, 0},
                            {BuildingType::runPanels3, Cheap, 4, 24, 0, 0},
                            {BuildingType::windFarm, Default, 0, 90, 40, 0},
                            {BuildingType::windFarm, Default, 1, 180, 80, 0},
                            {BuildingType::windFarm, Default, 4, 450, 200, 0},
                            {BuildingType::windFarm, IronAndWind, 0, 60, 30, 20},
                            {BuildingType::windFarm, IronAndWind, 1, 80, 50, 30},
                            {BuildingType::windFarm, IronAndWind, 4, 140, 110, 60},
                            {BuildingType::windFarm, Cheap, 0, 54, 24, 0},
                            {BuildingType::windFarm, Cheap, 1, 108, 48, 0},
                            {BuildingType::windFarm, Cheap, 4, 270, 120, 0},
                            {BuildingType::harvester, Default, 0, 10, 0, 0},
                            {BuildingType::harvester, Default, 1, 20, 10, 0},
                            {BuildingType::harvester, Default, 4, 50, 40, 0},
                            {BuildingType::harvester, IronAndWind, 0, 40, 30, 0},
                            {BuildingType::harvester, IronAndWind, 1, 50, 40, 0},
                            {BuildingType::harvester, IronAndWind, 4, 80, 70, 0},
                            {BuildingType::harvester, Cheap, 0, 6, 0, 0},
                            {BuildingType::harvester, Cheap, 1, 12, 6, 0},
                            {BuildingType::harvester, Cheap, 4, 30, 24, 0}};
    for (const CostRow& r : rows) {
        // The kind is printed as its number, to be looked up in BuildingType. The trace is needed
        // because all rows share the single expectation below.
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(r.kind) << ", "
                                        << Name(r.column) << ", level " << r.level);
        // The plastic-factory-like costs carry a spare 31st slot.
        const bool wide =
            r.kind == BuildingType::plastic_factory || r.kind == BuildingType::harvester;
        // Vector equality compares lengths first, so a cost of 30 slots where 31 are expected
        // fails even when every amount is right.
        EXPECT_EQ(PriceManager::GetCurrentCost(r.kind, r.level, Flags(r.column)),
                  List(r.oil, r.plastic, r.iron, wide ? 31 : 30));
    }
}

// Explains why the table above has no Board or MoreReward rows: those two cohorts change other
// prices and must leave construction alone. Comparing with the default result, instead of with
// written numbers, keeps this true when a default price is changed.
TEST(PriceManagerTest, BoardAndMoreRewardPayDefaultConstructionPrices) {
    for (BuildingType kind : PRICED_KINDS) {
        for (int level = 0; level <= 10; ++level) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << static_cast<int>(kind) << ", level " << level);
            auto def = PriceManager::GetCurrentCost(kind, level, Flags(Default));
            EXPECT_EQ(PriceManager::GetCurrentCost(kind, level, Flags(Board)), def);
            EXPECT_EQ(PriceManager::GetCurrentCost(kind, level, Flags(MoreReward)), def);
        }
    }
}

TEST(PriceManagerTest, CostEdgeCases) {
    for (Column c : ALL_COLUMNS) {
        SCOPED_TRACE(Name(c));
        // The first oil factory costs 5 oil in each cohort, the cheap one included, so the
        // reduction must not be applied to it. The amount equals the start pile of the first
        // planet.
        EXPECT_EQ(PriceManager::GetCurrentCost(BuildingType::oil_factory, 0, Flags(c)), List(5, 0));
        // Level 0 serves as the reference for the loop below: the price of rails depends on the
        // cohort but not on how many have been built.
        auto rails = PriceManager::GetCurrentCost(BuildingType::rails, 0, Flags(c));
        for (int level = 1; level <= 20; ++level) {
            EXPECT_EQ(PriceManager::GetCurrentCost(BuildingType::rails, level, Flags(c)), rails);
            // Levels 0 to 2 are still on the rising part (3, 5 and 7 oil). From level 3 on the
            // price is 10 in all columns, so this cost also ignores the cheap cohort.
            if (level >= 3) {
                EXPECT_EQ(PriceManager::GetCurrentCost(BuildingType::runPanels, level, Flags(c)),
                          List(10, 0))
                    << "level " << level;
            }
        }
        for (BuildingType kind : FREE_KINDS) {
            for (int level : {0, 1, 5}) {
                // A kind without a price must answer with zeros at higher levels too, so a formula
                // that grows with the level cannot slip in for it. Callers can then index the
                // result like any other cost.
                EXPECT_EQ(PriceManager::GetCurrentCost(kind, level, Flags(c)),
                          std::vector<int>(30, 0))
                    << "kind " << static_cast<int>(kind) << ", level " << level;
            }
        }
        // Only oil, plastic and iron are ever asked for.
        for (BuildingType kind : PRICED_KINDS) {
            for (int level = 0; level <= 12; ++level) {
                auto cost = PriceManager::GetCurrentCost(kind, level, Flags(c));
                // Running to the actual size also takes in slot 30 of the two wider costs, which
                // has to be zero like the other unused slots.
                for (size_t slot = 0; slot < cost.size(); ++slot) {
                    if (slot != 0 && slot != 1 && slot != 3) {
                        EXPECT_EQ(cost[slot], 0) << "kind " << static_cast<int>(kind) << ", level "
                                                 << level << ", slot " << slot;
                    }
                }
            }
        }
    }
}

// Settles which flag counts when several are set, a state that Flags() never produces. Planet 5
// shows the difference well: the rocket needs 360 oil for Cheap, 400 for IronAndWind and 380 for
// Board, so a changed order of checks gives a different answer.
TEST(PriceManagerTest, CheapWinsOverIronAndWindWhichWinsOverBoard) {
    PriceCohort cheapAndIron = Flags(Cheap);
    cheapAndIron.IRON_AND_WIND = true;
    cheapAndIron.BOARD = true;
    PriceCohort ironAndBoard = Flags(IronAndWind);
    ironAndBoard.BOARD = true;
    // The same number serves as level, planet and research counter. Going up to 40 carries the
    // rocket and the research needs past their listed values into the growing formulas, where the
    // order of the flags has to hold as well.
    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        for (BuildingType kind : PRICED_KINDS) {
            EXPECT_EQ(PriceManager::GetCurrentCost(kind, i, cheapAndIron),
                      PriceManager::GetCurrentCost(kind, i, Flags(Cheap)));
            // Board does not change construction prices, so for buildings this only shows that the
            // extra flag does not switch the iron prices off.
            EXPECT_EQ(PriceManager::GetCurrentCost(kind, i, ironAndBoard),
                      PriceManager::GetCurrentCost(kind, i, Flags(IronAndWind)));
        }
        EXPECT_EQ(PriceManager::GetNeedRocketResources(i, cheapAndIron),
                  PriceManager::GetNeedRocketResources(i, Flags(Cheap)));
        EXPECT_EQ(PriceManager::GetNeedRocketResources(i, ironAndBoard),
                  PriceManager::GetNeedRocketResources(i, Flags(IronAndWind)));
        // Research 14 tells the three apart: 48 oil and 36 plastic for Cheap, 50, 40 and 20 iron
        // for IronAndWind, and 80 and 60 for Board.
        EXPECT_EQ(PriceManager::GetNeedLabResources(i, cheapAndIron),
                  PriceManager::GetNeedLabResources(i, Flags(Cheap)));
        EXPECT_EQ(PriceManager::GetNeedLabResources(i, ironAndBoard),
                  PriceManager::GetNeedLabResources(i, Flags(IronAndWind)));
    }
}

// ---- rocket and research needs ----

TEST(PriceManagerTest, RocketNeedsFollowTheTableAndItsFormulas) {
    // Planets 0 to 9 have individual values and later ones grow evenly. The default adds 500 oil
    // and 300 plastic per planet after planet 9, so planet 20 needs 3800 + 11 * 500 = 9300 oil and
    // 1000 + 11 * 300 = 4300 plastic. IronAndWind adds 1000 oil and 300 plastic from its own
    // planet 9 and keeps its iron at 450. Cheap is six tenths of the default except in three
    // places: the plastic of planets 2 and 3 (20 and 28) and the oil of planet 4 (152).
    const NeedRow rows[] = {{Default, 0, 20, 0, 0},
                            {MoreReward, 0, 20, 0, 0},
                            {IronAndWind, 0, 20, 0, 0},
                            {Board, 0, 20, 0, 0},
                            {Cheap, 0, 12, 0, 0},
                            {Default, 1, 60, 30, 0},
                            {MoreReward, 1, 60, 30, 0},
                            {IronAndWind, 1, 60, 30, 0},
                            {Board, 1, 30, 10, 0},
                            {Cheap, 1, 36, 18, 0},
                            {Default, 2, 80, 40, 0},
                            {MoreReward, 2, 80, 40, 0},
                            {IronAndWind, 2, 80, 40, 0},
                            {Board, 2, 60, 30, 0},
                            {Cheap, 2, 48, 20, 0},
                            {Default, 3, 180, 70, 0},
                            {MoreReward, 3, 180, 70, 0},
                            {IronAndWind, 3, 180, 70, 0},
                            {Board, 3, 80, 40, 0},
                            {Cheap, 3, 108, 28, 0},
                            {Default, 4, 380, 160, 0},
                            {MoreReward, 4, 380, 160, 0},
                            {IronAndWind, 4, 380, 160, 0},
                            {Board, 4, 180, 70, 0},
                            {Cheap, 4, 152, 96, 0},
                            {Default, 5, 600, 180, 0},
                            {MoreReward, 5, 600, 180, 0},
                            {IronAndWind, 5, 400, 250, 80},
                            {Board, 5, 380, 160, 0},
                            {Cheap, 5, 360, 108, 0},
                            {Default, 6, 1100, 410, 0},
                            {MoreReward, 6, 1100, 410, 0},
                            {IronAndWind, 6, 900, 400, 160},
                            {Board, 6, 600, 180, 0},
                            {Cheap, 6, 660, 246, 0},
                            {Default, 7, 2200, 500, 0},
                            {MoreReward, 7, 2200, 500, 0},
                            {IronAndWind, 7, 1000, 440, 180},
                            {Board, 7, 1100, 410, 0},
                            {Cheap, 7, 1320, 300, 0},
                            {Default, 8, 2800, 700, 0},
                            {MoreReward, 8, 2800, 700, 0},
                            {IronAndWind, 8, 1200, 700, 300},
                            {Board, 8, 2200, 500, 0},
                            {Cheap, 8, 1680, 420, 0},
                            {Default, 9, 3800, 1000, 0},
                            {MoreReward, 9, 3800, 1000, 0},
                            {IronAndWind, 9, 2000, 1000, 450},
                            {Board, 9, 2800, 700, 0},
                            {Cheap, 9, 2280, 600, 0},
                            {Board, 10, 3800, 1000, 0},
                            {Default, 10, 4300, 1300, 0},
                            {Default, 11, 4800, 1600, 0},
                            {Default, 20, 9300, 4300, 0},
                            {Default, 100, 49300, 28300, 0},
                            {IronAndWind, 10, 3000, 1300, 450},
                            {IronAndWind, 11, 4000, 1600, 450},
                            {IronAndWind, 20, 13000, 4300, 450},
                            {IronAndWind, 100, 93000, 28300, 450},
                            {Board, 11, 4300, 1300, 0},
                            {Board, 12, 4800, 1600, 0},
                            {Board, 20, 8800, 4000, 0},
                            {Board, 100, 48800, 28000, 0},
                            {Cheap, 10, 2580, 780, 0},
                            {Cheap, 11, 2880, 960, 0},
                            {Cheap, 20, 5580, 2580, 0},
                            {Cheap, 100, 29580, 16980, 0},
                            {MoreReward, 10, 4300, 1300, 0},
                            {MoreReward, 11, 4800, 1600, 0},
                            {MoreReward, 20, 9300, 4300, 0},
                            {MoreReward, 100, 49300, 28300, 0}};
    for (const NeedRow& r : rows) {
        SCOPED_TRACE(testing::Message() << Name(r.column) << ", planet " << r.index);
        // The three amounts are placed in a list of the standard 30 slots, so a rocket need with
        // any further resource would fail here.
        EXPECT_EQ(PriceManager::GetNeedRocketResources(r.index, Flags(r.column)),
                  List(r.oil, r.plastic, r.iron));
    }
}

TEST(PriceManagerTest, RocketEdgeCases) {
    for (Column c : ALL_COLUMNS) {
        // Plastic is slot 1. The first rocket must be payable with oil alone in all cohorts.
        EXPECT_EQ(PriceManager::GetNeedRocketResources(0, Flags(c))[1], 0) << Name(c);
    }
    // Iron is asked from planet 5 on, and only by the iron-and-wind cohort.
    for (int planet = 0; planet <= 30; ++planet) {
        for (Column c : ALL_COLUMNS) {
            int iron = PriceManager::GetNeedRocketResources(planet, Flags(c))[3];
            if (c == IronAndWind && planet >= 5) {
                EXPECT_GT(iron, 0) << planet;
                // The iron need climbs from 80 at planet 5 through 160, 180 and 300 to 450 at
                // planet 9, and then stays there while oil and plastic go on growing.
                if (planet >= 9) {
                    EXPECT_EQ(iron, 450) << planet;
                }
            } else {
                EXPECT_EQ(iron, 0) << Name(c) << ", planet " << planet;
            }
        }
    }
    // The board cohort is the default one planet later, after its easy planet 1.
    for (int planet = 2; planet <= 40; ++planet) {
        EXPECT_EQ(PriceManager::GetNeedRocketResources(planet, Flags(Board)),
                  PriceManager::GetNeedRocketResources(planet - 1, Flags(Default)))
            << planet;
    }
}

TEST(PriceManagerTest, LabNeedsFollowTheTableAndItsFormulas) {
    // The individual values end at research 27 for the default and at 33 for IronAndWind. After
    // that both follow one line, 20 * index - 440 oil and 20 * index - 420 plastic: research 28
    // gives 120 and 140, and research 60 gives 760 and 780. IronAndWind therefore jumps from 140
    // oil, 110 plastic and 70 iron at 33 to 240, 260 and no iron at 34. Amounts do not rise
    // steadily within the table, so a dip such as default research 4 after 3 is intended data.
    const NeedRow rows[] = {{Default, 0, 10, 0, 0},
                            {MoreReward, 0, 10, 0, 0},
                            {IronAndWind, 0, 10, 0, 0},
                            {Board, 0, 5, 0, 0},
                            {Cheap, 0, 6, 0, 0},
                            {Default, 1, 10, 5, 0},
                            {MoreReward, 1, 10, 5, 0},
                            {IronAndWind, 1, 10, 5, 0},
                            {Board, 1, 10, 0, 0},
                            {Cheap, 1, 6, 3, 0},
                            {Default, 2, 30, 20, 0},
                            {MoreReward, 2, 30, 20, 0},
                            {IronAndWind, 2, 30, 20, 0},
                            {Board, 2, 10, 5, 0},
                            {Cheap, 2, 18, 12, 0},
                            {Default, 3, 40, 30, 0},
                            {MoreReward, 3, 40, 30, 0},
                            {IronAndWind, 3, 40, 30, 0},
                            {Board, 3, 30, 20, 0},
                            {Cheap, 3, 24, 18, 0},
                            {Default, 4, 30, 20, 0},
                            {MoreReward, 4, 30, 20, 0},
                            {IronAndWind, 4, 30, 20, 0},
                            {Board, 4, 40, 30, 0},
                            {Cheap, 4, 18, 12, 0},
                            {Default, 5, 40, 30, 0},
                            {MoreReward, 5, 40, 30, 0},
                            {IronAndWind, 5, 40, 30, 0},
                            {Board, 5, 30, 20, 0},
                            {Cheap, 5, 24, 18, 0},
                            {Default, 6, 50, 35, 0},
                            {MoreReward, 6, 50, 35, 0},
                            {IronAndWind, 6, 50, 35, 0},
                            {Board, 6, 40, 30, 0},
                            {Cheap, 6, 30, 21, 0},
                            {Default, 7, 40, 30, 0},
                            {MoreReward, 7, 40, 30, 0},
                            {IronAndWind, 7, 40, 30, 0},
                            {Board, 7, 50, 35, 0},
                            {Cheap, 7, 24, 18, 0},
                            {Default, 8, 40, 30, 0},
                            {MoreReward, 8, 40, 30, 0},
                            {IronAndWind, 8, 40, 30, 0},
                            {Board, 8, 40, 30, 0},
                            {Cheap, 8, 24, 18, 0},
                            {Default, 9, 60, 50, 0},
                            {MoreReward, 9, 60, 50, 0},
                            {IronAndWind, 9, 60, 40, 0},
                            {Board, 9, 40, 30, 0},
                            {Cheap, 9, 36, 30, 0},
                            {Default, 10, 40, 30, 0},
                            {MoreReward, 10, 40, 30, 0},
                            {IronAndWind, 10, 40, 30, 0},
                            {Board, 10, 60, 50, 0},
                            {Cheap, 10, 24, 18, 0},
                            {Default, 11, 50, 40, 0},
                            {MoreReward, 11, 50, 40, 0},
                            {IronAndWind, 11, 50, 40, 0},
                            {Board, 11, 40, 30, 0},
                            {Cheap, 11, 30, 24, 0},
                            {Default, 12, 60, 50, 0},
                            {MoreReward, 12, 60, 50, 0},
                            {IronAndWind, 12, 60, 40, 0},
                            {Board, 12, 50, 40, 0},
                            {Cheap, 12, 36, 30, 0},
                            {Default, 13, 80, 60, 0},
                            {MoreReward, 13, 80, 60, 0},
                            {IronAndWind, 13, 70, 50, 0},
                            {Board, 13, 60, 50, 0},
                            {Cheap, 13, 48, 36, 0},
                            {Default, 14, 80, 60, 0},
                            {MoreReward, 14, 80, 60, 0},
                            {IronAndWind, 14, 50, 40, 20},
                            {Board, 14, 80, 60, 0},
                            {Cheap, 14, 48, 36, 0},
                            {Default, 15, 60, 50, 0},
                            {MoreReward, 15, 60, 50, 0},
                            {IronAndWind, 15, 70, 40, 30},
                            {Board, 15, 80, 60, 0},
                            {Cheap, 15, 36, 30, 0},
                            {Default, 16, 100, 80, 0},
                            {MoreReward, 16, 100, 80, 0},
                            {IronAndWind, 16, 60, 30, 20},
                            {Board, 16, 60, 50, 0},
                            {Cheap, 16, 60, 48, 0},
                            {Default, 17, 80, 60, 0},
                            {MoreReward, 17, 80, 60, 0},
                            {IronAndWind, 17, 60, 40, 0},
                            {Board, 17, 100, 80, 0},
                            {Cheap, 17, 48, 36, 0},
                            {Default, 18, 100, 80, 0},
                            {MoreReward, 18, 100, 80, 0},
                            {IronAndWind, 18, 60, 40, 0},
                            {Board, 18, 80, 60, 0},
                            {Cheap, 18, 60, 48, 0},
                            {Default, 19, 100, 80, 0},
                            {MoreReward, 19, 100, 80, 0},
                            {IronAndWind, 19, 80, 60, 40},
                            {Board, 19, 100, 80, 0},
                            {Cheap, 19, 60, 48, 0},
                            {Default, 20, 0, 70, 0},
                            {MoreReward, 20, 0, 70, 0},
                            {IronAndWind, 20, 100, 80, 50},
                            {Board, 20, 100, 80, 0},
                            {Cheap, 20, 0, 42, 0},
                            {Default, 21, 80, 60, 0},
                            {MoreReward, 21, 80, 60, 0},
                            {IronAndWind, 21, 80, 40, 0},
                            {Board, 21, 0, 70, 0},
                            {Cheap, 21, 48, 36, 0},
                            {Default, 22, 80, 60, 0},
                            {MoreReward, 22, 80, 60, 0},
                            {IronAndWind, 22, 80, 60, 30},
                            {Board, 22, 80, 60, 0},
                            {Cheap, 22, 48, 36, 0},
                            {Default, 23, 100, 40, 0},
                            {MoreReward, 23, 100, 40, 0},
                            {IronAndWind, 23, 100, 80, 40},
                            {Board, 23, 80, 60, 0},
                            {Cheap, 23, 60, 24, 0},
                            {Default, 24, 100, 40, 0},
                            {MoreReward, 24, 100, 40, 0},
                            {IronAndWind, 24, 100, 70, 30},
                            {Board, 24, 100, 40, 0},
                            {Cheap, 24, 60, 24, 0},
                            {Default, 25, 160, 60, 0},
                            {MoreReward, 25, 160, 60, 0},
                            {IronAndWind, 25, 110, 90, 60},
                            {Board, 25, 100, 40, 0},
                            {Cheap, 25, 96, 36, 0},
                            {Default, 26, 100, 40, 0},
                            {MoreReward, 26, 100, 40, 0},
                            {IronAndWind, 26, 120, 100, 60},
                            {Board, 26, 160, 60, 0},
                            {Cheap, 26, 60, 24, 0},
                            {Default, 27, 120, 80, 0},
                            {MoreReward, 27, 120, 80, 0},
                            {IronAndWind, 27, 120, 80, 0},
                            {Board, 27, 100, 40, 0},
                            {Cheap, 27, 72, 48, 0},
                            {IronAndWind, 28, 130, 100, 0},
                            {Board, 28, 120, 80, 0},
                            {IronAndWind, 29, 140, 110, 90},
                            {IronAndWind, 30, 120, 100, 60},
                            {IronAndWind, 31, 120, 80, 50},
                            {IronAndWind, 32, 130, 100, 60},
                            {IronAndWind, 33, 140, 110, 70},
                            {Default, 28, 120, 140, 0},
                            {Default, 29, 140, 160, 0},
                            {Default, 33, 220, 240, 0},
                            {Default, 34, 240, 260, 0},
                            {Default, 60, 760, 780, 0},
                            {IronAndWind, 34, 240, 260, 0},
                            {IronAndWind, 35, 260, 280, 0},
                            {IronAndWind, 60, 760, 780, 0},
                            {Board, 29, 120, 140, 0},
                            {Board, 33, 200, 220, 0},
                            {Board, 34, 220, 240, 0},
                            {Board, 60, 740, 760, 0},
                            {Cheap, 28, 72, 84, 0},
                            {Cheap, 29, 84, 96, 0},
                            {Cheap, 33, 132, 144, 0},
                            {Cheap, 34, 144, 156, 0},
                            {Cheap, 60, 456, 468, 0},
                            {MoreReward, 28, 120, 140, 0},
                            {MoreReward, 29, 140, 160, 0},
                            {MoreReward, 33, 220, 240, 0},
                            {MoreReward, 34, 240, 260, 0},
                            {MoreReward, 60, 760, 780, 0}};
    for (const NeedRow& r : rows) {
        SCOPED_TRACE(testing::Message() << Name(r.column) << ", research " << r.index);
        // Passing the counter explicitly keeps this independent of any scene; the flags stand in
        // for what the cohort selector would supply.
        EXPECT_EQ(PriceManager::GetNeedLabResources(r.index, Flags(r.column)),
                  List(r.oil, r.plastic, r.iron));
    }
}

// Ties two cohorts to the default table by rule, which covers the indices between the rows above.
// The rocket has no matching test for Cheap, because some of its cheap amounts are not six tenths.
TEST(PriceManagerTest, LabCheapIsExactlySixTenthsAndBoardIsOneResearchLate) {
    // Here `c` is the research counter, not a column. The range runs far past 33, the last
    // individual value, so both rules are also checked on the formulas.
    for (int c = 0; c <= 80; ++c) {
        SCOPED_TRACE(c);
        auto def = PriceManager::GetNeedLabResources(c, Flags(Default));
        auto cheap = PriceManager::GetNeedLabResources(c, Flags(Cheap));
        // Stops the test on a length mismatch, since the loop below uses the default's length to
        // index the cheap list.
        ASSERT_EQ(cheap.size(), def.size());
        for (size_t slot = 0; slot < def.size(); ++slot) {
            // Cross-multiplying checks the ratio of 3 to 5 in whole numbers, so no rounding can
            // hide an error. For research 6 the plastic is 35 and 21, and both sides come to 105.
            EXPECT_EQ(cheap[slot] * 5, def[slot] * 3) << "slot " << slot;
        }
        // Research 0 has no predecessor to borrow from, so the board cohort has its own value
        // there, checked after the loop.
        if (c > 0) {
            EXPECT_EQ(PriceManager::GetNeedLabResources(c, Flags(Board)),
                      PriceManager::GetNeedLabResources(c - 1, Flags(Default)));
        }
    }
    EXPECT_EQ(PriceManager::GetNeedLabResources(0, Flags(Board)), List(5, 0));
    // Research 20 needs plastic only.
    EXPECT_EQ(PriceManager::GetNeedLabResources(20, Flags(Default)), List(0, 70));
}

// ---- depot, start pile, storage, factory input ----

TEST(PriceManagerTest, DepotRewardGrowsWithPlanetAndVideosWatched) {
    struct Row {
        Column column;
        int planet, videos;
        int oil, plastic;
    };
    // Each video adds an amount that itself grows with the planet. The default rows fit 25 + 5 *
    // planet oil plus (5 + 5 * planet) per video: planet 5 with 3 videos gives 50 + 3 * 30 = 140.
    // Its plastic fits 10 + 5 * planet plus (5 + 4 * planet) per video, so 35 + 3 * 25 = 110.
    // MoreReward starts higher but gains less per video, 25 oil at planet 5 where the default
    // gains 30.
    const Row rows[] = {
        {Default, 0, 0, 25, 10},     {Default, 0, 1, 30, 15},     {Default, 0, 3, 40, 25},
        {Default, 1, 0, 30, 15},     {Default, 1, 1, 40, 24},     {Default, 1, 3, 60, 42},
        {Default, 5, 0, 50, 35},     {Default, 5, 1, 80, 60},     {Default, 5, 3, 140, 110},
        {MoreReward, 0, 0, 35, 15},  {MoreReward, 0, 1, 40, 19},  {MoreReward, 0, 3, 50, 27},
        {MoreReward, 1, 0, 50, 20},  {MoreReward, 1, 1, 59, 27},  {MoreReward, 1, 3, 77, 41},
        {MoreReward, 5, 0, 110, 40}, {MoreReward, 5, 1, 135, 59}, {MoreReward, 5, 3, 185, 97},
        {Cheap, 0, 0, 15, 6},        {Cheap, 0, 1, 18, 9},        {Cheap, 0, 3, 24, 15},
        {Cheap, 1, 0, 20, 9},        {Cheap, 1, 1, 26, 15},       {Cheap, 1, 3, 38, 27},
        {Cheap, 5, 0, 40, 21},       {Cheap, 5, 1, 58, 39},       {Cheap, 5, 3, 94, 75}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << Name(r.column) << ", planet " << r.planet << ", videos " << r.videos);
        EXPECT_EQ(PriceManager::GetRVResources(r.planet, r.videos, Flags(r.column)),
                  List(r.oil, r.plastic));
    }
    // The depot knows only the cheap and the bigger-reward cohorts.
    for (int planet : {0, 3, 12}) {
        for (int videos : {0, 2}) {
            auto def = PriceManager::GetRVResources(planet, videos, Flags(Default));
            EXPECT_EQ(PriceManager::GetRVResources(planet, videos, Flags(IronAndWind)), def);
            EXPECT_EQ(PriceManager::GetRVResources(planet, videos, Flags(Board)), def);
            // Both flags set at once is another state that Flags() does not produce. The cheap
            // amounts must win, in line with the precedence that Cheap has in the other prices.
            PriceCohort both = Flags(Cheap);
            both.MORE_REWARD = true;
            EXPECT_EQ(PriceManager::GetRVResources(planet, videos, both),
                      PriceManager::GetRVResources(planet, videos, Flags(Cheap)));
        }
    }
}

TEST(PriceManagerTest, StartPileIsFiveOilOnTheFirstPlanetThenThirteen) {
    // Five oil is exactly the price of the first oil factory, so a new game can begin building at
    // once. From planet 1 on the pile no longer depends on the planet.
    EXPECT_EQ(PriceManager::GetStartResources(0), List(5, 0));
    for (int planet : {1, 2, 12, 100})
        EXPECT_EQ(PriceManager::GetStartResources(planet), List(13, 0));
}

TEST(PriceManagerTest, StorageGrowsByTwentyUpToLevelFive) {
    // The capacity is 20 per level with the level held between 0 and 5. Level 5 gives 100, and so
    // do 6 and 1000, while -1 gives 0 and not a negative capacity.
    const std::pair<int, int> rows[] = {{-1, 0}, {0, 0},   {1, 20},  {2, 40},  {3, 60},
                                        {4, 80}, {5, 100}, {6, 100}, {7, 100}, {1000, 100}};
    for (auto [level, capacity] : rows) {
        EXPECT_EQ(PriceManager::GetStorageMaxValue(level), capacity) << level;
    }
}

TEST(PriceManagerTest, FactoryInputIsOilByProductAndLevel) {
    struct Row {
        ResourceType product;
        int level, oil;
    };
    // A factory takes 5 oil per level for plastic and 10 per level for iron, so level 4 needs 20
    // and 40. Level 0 needs nothing. Oil and food are products without an input, and their level
    // of 3 shows that the zero comes from the product and not from the level.
    const Row rows[] = {
        {ResourceType::plastic, 0, 0},  {ResourceType::plastic, 1, 5},
        {ResourceType::plastic, 4, 20}, {ResourceType::iron, 0, 0},
        {ResourceType::iron, 1, 10},    {ResourceType::iron, 4, 40},
        {ResourceType::oil, 3, 0},      {ResourceType::food, 3, 0},
    };
    // The need is always expressed in oil, whatever the product, which is why the expected list
    // fills slot 0 and leaves plastic and iron at zero.
    for (const Row& r : rows) {
        EXPECT_EQ(PriceManager::GetNeedResourcesForFactory(r.product, r.level), List(r.oil, 0))
            << static_cast<int>(r.product) << ", level " << r.level;
    }
}

// ---- planet names ----

TEST(PriceManagerTest, LevelNameUsesTheNamedPlanetsThenTheStemWithANumber) {
    // Key 0 holds the stem for numbered planets, while keys 1 to 12 hold full names. The generated
    // names carry their key's number, so an index that is off by one can be read straight from the
    // failure message.
    Localisation localisation;
    localisation.Set("planet_0", "Kepler");
    for (int i = 1; i <= 12; ++i)
        localisation.Set("planet_" + std::to_string(i), "Name" + std::to_string(i));
    const auto keys = PriceManager::DefaultPlanetNames();
    // Twelve names plus the stem. The assertion stops the test here if the list is shorter,
    // because the rows below rely on key 12 being the last named planet.
    ASSERT_EQ(keys.size(), 13u);

    // Planet n uses key n + 1, so planets 0 to 11 have names of their own. From planet 12 on the
    // stem is followed by n + 216: planet 12 becomes 228 and planet 100 becomes 316.
    const std::pair<int, std::string> rows[] = {{0, "Name1"},       {5, "Name6"},
                                                {11, "Name12"},     {12, "Kepler 228"},
                                                {13, "Kepler 229"}, {100, "Kepler 316"}};
    for (const auto& [planet, name] : rows) {
        EXPECT_EQ(PriceManager::GetLevelName(planet, keys, &localisation), name) << planet;
    }
    // Without a localisation the keys show, so a missing table is visible but harmless.
    EXPECT_EQ(PriceManager::GetLevelName(3, keys, nullptr), "planet_4");
    // A short name list from the scene data falls back to the standard keys.
    EXPECT_EQ(PriceManager::GetLevelName(3, {"planet_0"}, &localisation), "Name4");
}

// ---- the game's form: planet, counters and cohort from the managers ----

// A scene with the progress store, the cohort selector and the price component, as the level
// has them. Nothing is initialised ahead: the prices must start the selector themselves.
class PriceManagerSceneTest : public testing::Test {
protected:
    // The services are filled in before the scene is made from them. Only the ad platform, which
    // carries the cohort label, and the localisation are set; the tests of this group put progress
    // values directly into the manager's data.
    void SetUp() override {
        services.ads = &ads;
        services.localisation = &localisation;
        scene = std::make_unique<Scene>(services);
    }

    // Builds the managers; `label` is the platform's cohort label.
    void Build(const std::string& label) {
        // The label goes in before any component exists, so it is in place whenever the selector
        // first asks for it, whether on waking or later.
        ads.cohortLabel = label;
        SceneObject* root = scene->CreateObject("managers");
        // This test class has no builder and runs no frame, so the tests see the components just
        // as AddComponent leaves them. The price component comes last, after the managers it reads
        // from.
        store = root->AddComponent<DataManager>();
        cohorts = root->AddComponent<CohortManager>();
        prices = root->AddComponent<PriceManager>();
    }

    // Order matters here: members are destroyed in reverse, so the scene and its components go
    // before the localisation, the ad platform and the services they use.
    Services services;
    ScriptedAdPlatform ads;
    Localisation localisation;
    std::unique_ptr<Scene> scene;
    // Plain pointers into the scene, which owns the components. They stay null until a test builds
    // them, and they must not be used once the scene is gone.
    DataManager* store = nullptr;
    CohortManager* cohorts = nullptr;
    PriceManager* prices = nullptr;
};

TEST_F(PriceManagerSceneTest, PricesReadThePlanetCountersAndCohortOfTheManagers) {
    Build("AB3_faster_progression");
    ASSERT_EQ(PriceManager::instance.Get(), prices);
    // Confirms the starting point of the test: building the managers alone must leave the selector
    // uninitialised, or the check after the first price would prove nothing.
    ASSERT_FALSE(cohorts->inited);
    store->data.level = 4;
    // The entry for rv_resources holds the number of depot videos watched, which the overload
    // without arguments passes on as the second value of the explicit form.
    store->data.buildingsData2[static_cast<int>(BuildingType::rv_resources)] = 2;

    // The first price asked initialises the selector: the cheap cohort is in force at once.
    EXPECT_EQ(PriceManager::GetNeedRocketResources(), List(152, 96));
    EXPECT_TRUE(cohorts->inited);
    // Comparing with the explicit overload shows that planet 4 and 2 videos both arrive. By the
    // pattern of the cheap rows that is 35 + 2 * 15 = 65 oil and 18 + 2 * 15 = 48 plastic.
    EXPECT_EQ(PriceManager::GetRVResources(), PriceManager::GetRVResources(4, 2, Flags(Cheap)));
    // The research counter still comes from the caller here; the cohort alone is taken from the
    // managers. The 42 is six tenths of the default 70.
    EXPECT_EQ(PriceManager::GetNeedLabResources(20), List(0, 42));
    EXPECT_EQ(PriceManager::GetCurrentCost(BuildingType::greenhouse, 0), List(0, 4));
    EXPECT_EQ(PriceManager::GetStartResources(), List(13, 0));
    // Changing the progress data is enough to change the next answer, so the planet must be read
    // on each call and not remembered from an earlier one.
    store->data.level = 0;
    EXPECT_EQ(PriceManager::GetStartResources(), List(5, 0));
}

TEST_F(PriceManagerSceneTest, ACohortSwitchChangesPricesAtOnce) {
    Build("AB4_more_rewards_from_RV");
    // Planet 1 without videos separates the two cohorts clearly: 50 oil and 20 plastic with the
    // bigger reward, 30 and 15 in the default one.
    store->data.level = 1;
    EXPECT_EQ(PriceManager::GetRVResources(), List(50, 20));
    // The tuning panel's dropdown recalculates the cohort in place.
    cohorts->RecalculateCohortInfo(0);
    EXPECT_EQ(PriceManager::GetRVResources(), List(30, 15));
    // Index 1 is the iron-and-wind cohort. Planet 5 is the first whose rocket asks for iron, so
    // the 80 in the result shows that the switch reached the prices.
    cohorts->RecalculateCohortInfo(1);
    store->data.level = 5;
    EXPECT_EQ(PriceManager::GetNeedRocketResources(), List(400, 250, 80));
}

TEST_F(PriceManagerSceneTest, LevelNameLocalisesThePlanetOfTheProgress) {
    Build("CONTROL");
    localisation.Set("planet_0", "Planet");
    localisation.Set("planet_12", "Ember Tithe");
    // Planet 11 is the last one with a name of its own and uses key 12. One planet further the
    // name is built from the stem under key 0 and the number 12 + 216 = 228.
    store->data.level = 11;
    EXPECT_EQ(prices->GetLevelName(), "Ember Tithe");
    store->data.level = 12;
    EXPECT_EQ(prices->GetLevelName(), "Planet 228");
}

TEST_F(PriceManagerSceneTest, WithoutManagersPricesAreThoseOfTheFirstPlanetInTheDefaultCohort) {
    // Build() is left out on purpose, so the scene holds neither progress store nor cohort
    // selector. The prices must then fall back to planet 0, no videos and no cohort flags instead
    // of failing.
    SceneObject* root = scene->CreateObject("prices");
    prices = root->AddComponent<PriceManager>();
    EXPECT_EQ(PriceManager::GetNeedRocketResources(), List(20, 0));
    // 25 oil and 10 plastic are the default depot amounts for planet 0 with no video watched, so
    // the missing video count is taken as zero.
    EXPECT_EQ(PriceManager::GetRVResources(), List(25, 10));
    EXPECT_EQ(PriceManager::GetStartResources(), List(5, 0));
    EXPECT_EQ(PriceManager::GetCurrentCost(BuildingType::windFarm, 0), List(90, 40));
}

TEST_F(PriceManagerSceneTest, OnlyTheFirstPriceManagerRegisters) {
    Build("CONTROL");
    // The second component sits on its own object in the same scene. It is created normally but
    // must leave `instance` pointing at the first, so callers of the static functions keep one
    // stable source.
    PriceManager* second = scene->CreateObject("second")->AddComponent<PriceManager>();
    EXPECT_EQ(PriceManager::instance.Get(), prices);
    // Makes sure that a new component was really added; if the first had been handed back, the
    // check above would hold without testing anything.
    EXPECT_NE(second, prices);
}

}  // namespace
