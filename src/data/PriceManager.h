#pragma once

// The economy in one place: what every construction step, research, launch and factory batch
// costs, what the start pile and the rewarded-video depot hand out, how much a factory stores,
// and the planet's display name.
//
// Every price comes in two forms. The explicit form takes the planet, level, counters and
// cohort flags as arguments and touches nothing else, so tools and tests can price any
// situation. The game form (the argument lists the callers know) reads the planet and counters
// from the progress record and the flags from the cohort selector, initialising the selector
// first, and then calls the explicit form: both forms always agree.

#include <string>
#include <vector>

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Localisation;
struct CohortInfo;

// The cohort flags that change prices. When several are set, CHEAP wins over everything, then
// IRON_AND_WIND, then BOARD; MORE_REWARD only changes the depot.
struct PriceCohort {
    bool CHEAP = false;
    bool MORE_REWARD = false;
    bool IRON_AND_WIND = false;
    bool BOARD = false;

    static PriceCohort From(const CohortInfo& info);
};

class PriceManager : public Component {
public:
    // Every result list has this many slots, indexed by ResourceType.
    static constexpr int RESOURCE_SLOTS = 30;
    // The plastic-factory-like costs carry one spare slot, always 0.
    static constexpr int PLASTIC_FACTORY_COST_SLOTS = 31;
    // Number of entries of PlanetNames: the stem for late planets, then planets 0-11.
    static constexpr int PLANET_NAME_COUNT = 13;

    static inline Ref<PriceManager> instance;

    // Localisation keys of the planet names. Entry 0 is the stem of planets 12 and above,
    // entries 1-12 name planets 0-11.
    std::vector<std::string> PlanetNames = DefaultPlanetNames();

    void Wake() override;

    // Cost of the next step of a structure of `itemGroupType` at its current `level`
    // (0 = the first construction). Kinds without a price cost nothing.
    static std::vector<int> GetCurrentCost(BuildingType itemGroupType, int level);
    static std::vector<int> GetCurrentCost(BuildingType itemGroupType, int level,
                                           const PriceCohort& cohort);

    // The start pile of a new planet.
    static std::vector<int> GetStartResources();
    static std::vector<int> GetStartResources(int planet);

    // One depot delivery, after `videosWatched` videos on this planet.
    static std::vector<int> GetRVResources();
    static std::vector<int> GetRVResources(int planet, int videosWatched,
                                           const PriceCohort& cohort);

    // Storage capacity of a factory of `level`.
    static int GetStorageMaxValue(int level);

    // Input a factory of `level` making `resourceType` needs per item.
    static std::vector<int> GetNeedResourcesForFactory(ResourceType resourceType, int level);

    // What the rocket needs on the current planet / on `planet`.
    static std::vector<int> GetNeedRocketResources();
    static std::vector<int> GetNeedRocketResources(int planet, const PriceCohort& cohort);

    // What the next research needs once `level` research items are done.
    static std::vector<int> GetNeedLabResources(int level);
    static std::vector<int> GetNeedLabResources(int level, const PriceCohort& cohort);

    // Display name of the current planet, localised through the scene's services.
    std::string GetLevelName() const;
    // Display name of `planet` from `planetNames` keys; without a localisation the keys show.
    static std::string GetLevelName(int planet, const std::vector<std::string>& planetNames,
                                    const Localisation* localisation);

    // The flags in force, after making sure the cohort selector has initialised. Without a
    // cohort selector no flag is set.
    static PriceCohort CurrentCohort();

    static std::vector<std::string> DefaultPlanetNames();
};

}  // namespace outpost
