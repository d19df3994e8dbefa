/*
 * Works out building, rocket and research prices, resource grants, storage limits and planet
 * names. Where a function comes in two forms, the short one looks up the current planet, cohort or
 * other state and passes it to the longer one, which computes from its arguments alone. Costs come
 * back as lists indexed by ResourceType. Rocket and research needs are read from tables first and
 * from linear formulas past the last row, with cohort flags choosing between them.
 */
#include "data/PriceManager.h"

#include <algorithm>
#include <cstdint>

#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/ProgressAccess.h"
#include "platform/Services.h"

namespace outpost {

namespace {

// Prices are 32-bit integers that wrap on overflow; the formulas run in 64 bits and wrap once
// when stored, so an absurd level gives a wrapped price rather than undefined behaviour.
int Wrap(int64_t v) {
    // Going through unsigned keeps the low 32 bits: 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// List positions taken from the stored enum: 0, 1 and 3. Position 2, food, is never priced here
// and stays 0.
constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int PLASTIC = static_cast<int>(ResourceType::plastic);
constexpr int IRON = static_cast<int>(ResourceType::iron);

// `size` must be at least 4, because the iron entry is written even when it is 0.
std::vector<int> Slots(int64_t oil, int64_t plastic, int64_t iron = 0,
                       int size = PriceManager::RESOURCE_SLOTS) {
    std::vector<int> r(size, 0);
    r[OIL] = Wrap(oil);
    r[PLASTIC] = Wrap(plastic);
    r[IRON] = Wrap(iron);
    return r;
}

// One table row; a row that leaves out iron needs none.
struct Need {
    int oil = 0;
    int plastic = 0;
    int iron = 0;
};

std::vector<int> Slots(const Need& n) {
    return Slots(n.oil, n.plastic, n.iron);
}

// clang-format off
// Rocket needs per planet; beyond the last row each table continues with its formula. The
// comment is the planet of the row's first entry.
constexpr Need ROCKET_DEFAULT[] = {
    {20, 0},          {60, 30},         {80, 40},         {180, 70},        {380, 160},     // 0
    {600, 180},       {1100, 410},      {2200, 500},      {2800, 700},      {3800, 1000},   // 5
};
constexpr Need ROCKET_IRON_AND_WIND[] = {
    {20, 0},          {60, 30},         {80, 40},         {180, 70},        {380, 160},     // 0
    {400, 250, 80},   {900, 400, 160},  {1000, 440, 180}, {1200, 700, 300}, {2000, 1000, 450}, // 5
};
// Not simply 0.6 of the default table: planet 4 asks 152 oil, where 0.6 of 380 would be 228. The
// rows therefore have to be kept separately.
constexpr Need ROCKET_CHEAP[] = {
    {12, 0},          {36, 18},         {48, 20},         {108, 28},        {152, 96},      // 0
    {360, 108},       {660, 246},       {1320, 300},      {1680, 420},      {2280, 600},    // 5
};
// The board cohort gets an easy second planet and then follows the default table a planet late.
constexpr Need ROCKET_BOARD_PLANET_1 = {30, 10};

// Research needs per research counter (the comment: the counter of the row's first entry). The
// cheap cohort pays exactly 0.6 of the default table and the board cohort follows it one
// research late, so only the iron-and-wind cohort has a table of its own.
constexpr Need LAB_DEFAULT[] = {
    {10, 0},          {10, 5},          {30, 20},         {40, 30},         {30, 20},       // 0
    {40, 30},         {50, 35},         {40, 30},         {40, 30},         {60, 50},       // 5
    {40, 30},         {50, 40},         {60, 50},         {80, 60},         {80, 60},       // 10
    {60, 50},         {100, 80},        {80, 60},         {100, 80},        {100, 80},      // 15
    {0, 70},          {80, 60},         {80, 60},         {100, 40},        {100, 40},      // 20
    {160, 60},        {100, 40},        {120, 80},                                          // 25
};
constexpr Need LAB_IRON_AND_WIND[] = {
    {10, 0},          {10, 5},          {30, 20},         {40, 30},         {30, 20},       // 0
    {40, 30},         {50, 35},         {40, 30},         {40, 30},         {60, 40},       // 5
    {40, 30},         {50, 40},         {60, 40},         {70, 50},         {50, 40, 20},   // 10
    {70, 40, 30},     {60, 30, 20},     {60, 40},         {60, 40},         {80, 60, 40},   // 15
    {100, 80, 50},    {80, 40},         {80, 60, 30},     {100, 80, 40},    {100, 70, 30},  // 20
    {110, 90, 60},    {120, 100, 60},   {120, 80},        {130, 100},       {140, 110, 90}, // 25
    {120, 100, 60},   {120, 80, 50},    {130, 100, 60},   {140, 110, 70},                   // 30
};
// clang-format on
constexpr Need LAB_BOARD_FIRST = {5, 0};

// Signed, so that comparing it with the 64-bit counters never mixes signed and unsigned values.
template <size_t N>
constexpr int64_t Rows(const Need (&)[N]) {
    return static_cast<int64_t>(N);
}

// Negative counters only come from a damaged save; they price like the first row.
int64_t NotNegative(int64_t v) {
    return std::max<int64_t>(v, 0);
}

// `p` must not be negative, since it indexes the table directly. The formula carries on from the
// last row: planet 10 needs 4300 oil and 1300 plastic, 500 and 300 more than planet 9.
std::vector<int> DefaultRocket(int64_t p) {
    if (p < Rows(ROCKET_DEFAULT)) return Slots(ROCKET_DEFAULT[p]);
    return Slots(500 * p - 700, 300 * p - 1700);
}

// `c` must not be negative. The table covers counters 0 to 27; counter 28 is the first to use the
// formula and needs 120 oil and 140 plastic, with 20 more of each per further research.
std::vector<int> DefaultLab(int64_t c) {
    if (c < Rows(LAB_DEFAULT)) return Slots(LAB_DEFAULT[c]);
    return Slots(20 * c - 440, 20 * c - 420);
}

// The plastic factory and the harvester share one price outside the iron-and-wind cohort.
std::vector<int> PlasticFactoryCost(int64_t l, bool cheap) {
    // This list has its own length, but the resource positions are the same as in the other cost
    // lists. At level 2 the price is 30 oil and 20 plastic, or 18 and 12 when cheap.
    const int size = PriceManager::PLASTIC_FACTORY_COST_SLOTS;
    if (cheap) return Slots(l == 0 ? 6 : 6 * l + 6, 6 * l, 0, size);
    return Slots(l == 0 ? 10 : 10 * l + 10, 10 * l, 0, size);
}

}  // namespace

// Copies just the flags that pricing reads, so the price functions can be called with a hand-made
// cohort.
PriceCohort PriceCohort::From(const CohortInfo& info) {
    PriceCohort c;
    c.CHEAP = info.CHEAP;
    c.MORE_REWARD = info.MORE_REWARD;
    c.IRON_AND_WIND = info.IRON_AND_WIND;
    c.BOARD = info.BOARD;
    return c;
}

// The first instance to wake stays registered; later ones do not replace it.
void PriceManager::Wake() {
    if (!instance) instance = this;
}

// Builds the same "planet_N" keys that GetLevelName falls back to when a name list is too short.
std::vector<std::string> PriceManager::DefaultPlanetNames() {
    std::vector<std::string> names;
    for (int i = 0; i < PLANET_NAME_COUNT; ++i)
        names.push_back("planet_" + std::to_string(i));
    return names;
}

PriceCohort PriceManager::CurrentCohort() {
    CohortManager* cohorts = CohortManager::instance.Get();
    if (!cohorts) return {};
    // Prices may be asked before the selector's own start; Init runs only once.
    cohorts->Init();
    return PriceCohort::From(cohorts->cohortInfo);
}

namespace {

// Without a progress record, prices are those of planet 0.
int CurrentPlanet() {
    const Data_Progress* p = Progress();
    return p ? p->level : 0;
}

}  // namespace

std::vector<int> PriceManager::GetCurrentCost(BuildingType itemGroupType, int level) {
    return GetCurrentCost(itemGroupType, level, CurrentCohort());
}

std::vector<int> PriceManager::GetCurrentCost(BuildingType itemGroupType, int level,
                                              const PriceCohort& cohort) {
    // Widened before the arithmetic, so a huge level cannot overflow inside the formulas; Wrap
    // narrows the result.
    const int64_t l = level;
    const bool cheap = cohort.CHEAP;
    // CHEAP wins when both flags are set, so the cases below can test the two in any order.
    const bool ironAndWind = !cheap && cohort.IRON_AND_WIND;
    switch (itemGroupType) {
        case BuildingType::oil_factory:
            // Level 0 is a special low price: 5 oil, then 20 oil and 10 plastic at level 1.
            return Slots(l == 0 ? 5 : 10 * l + 10, 10 * l);
        case BuildingType::runPanels:
            // Levels 0, 1 and 2 cost 3, 5 and 7 oil; from level 3 on the price stays at 10.
            return Slots(l < 3 ? 2 * l + 3 : 10, 0);
        case BuildingType::plastic_factory:
            return PlasticFactoryCost(l, cheap);
        case BuildingType::greenhouse:
            if (cheap) return Slots(0, l == 0 ? 4 : 6 * l + 6);
            return Slots(0, l == 0 ? 5 : 10 * l + 10);
        case BuildingType::runPanels2:
            return Slots(cheap ? 4 * l + 4 : 5 * l + 10, 0);
        case BuildingType::solarPanels:
            if (cheap) return Slots(30 * (l + 1), 18 * (l + 1));
            // The only cohort that pays iron here: level 1 costs 50 oil, 30 plastic and 15 iron.
            if (ironAndWind) return Slots(10 * l + 40, 10 * l + 20, 5 * l + 10);
            return Slots(50 * (l + 1), 30 * (l + 1));
        case BuildingType::conveyor:
            if (cheap) return Slots(3 * l + 6, 3 * l + 6);
            return Slots(5 * l + 10, 5 * l + 10);
        case BuildingType::carriage:
            if (cheap) return Slots(12 * l + 12, 12 * l + 12);
            if (ironAndWind) return Slots(10 * l + 30, 10 * l + 20, 10 * l + 10);
            return Slots(20 * l + 20, 20 * l + 20);
        case BuildingType::rails:
            // Rails cost the same at every level.
            if (cheap) return Slots(3, 3);
            if (ironAndWind) return Slots(0, 5, 5);
            return Slots(5, 5);
        case BuildingType::runPanels3:
            return Slots(cheap ? 4 * l + 8 : 5 * l + 15, 0);
        case BuildingType::windFarm:
            if (cheap) return Slots(54 * (l + 1), 24 * (l + 1));
            if (ironAndWind) return Slots(20 * l + 60, 20 * l + 30, 10 * l + 20);
            return Slots(90 * (l + 1), 40 * (l + 1));
        case BuildingType::harvester:
            if (ironAndWind) return Slots(10 * l + 40, 10 * l + 30, 0, PLASTIC_FACTORY_COST_SLOTS);
            return PlasticFactoryCost(l, cheap);
        // Kinds without a price here, such as the couriers, give a list of zeros. The lab and the
        // rocket land here too; their needs come from GetNeedLabResources and
        // GetNeedRocketResources.
        default:
            return std::vector<int>(RESOURCE_SLOTS, 0);
    }
}

std::vector<int> PriceManager::GetStartResources() {
    return GetStartResources(CurrentPlanet());
}

std::vector<int> PriceManager::GetStartResources(int planet) {
    return Slots(planet > 0 ? 13 : 5, 0);
}

std::vector<int> PriceManager::GetRVResources() {
    const Data_Progress* p = Progress();
    // The number of videos watched is kept in the progress record's entry for rv_resources;
    // without a record it counts as 0.
    int videos = p ? ListEntry(p->buildingsData2, BuildingType::rv_resources) : 0;
    return GetRVResources(CurrentPlanet(), videos, CurrentCohort());
}

std::vector<int> PriceManager::GetRVResources(int planet, int videosWatched,
                                              const PriceCohort& cohort) {
    const int64_t p = planet;
    const int64_t k = videosWatched;
    // CHEAP is tested before MORE_REWARD and wins if both are set. Each video watched raises the
    // grant, and by more on later planets. With neither flag, planet 2 after one video gives 10 +
    // 15 + 25 = 50 oil and 10 + 13 + 10 = 33 plastic.
    if (cohort.CHEAP) return Slots(5 * p + k * (3 * p + 3) + 15, 3 * p + k * (3 * p + 3) + 6);
    if (cohort.MORE_REWARD)
        return Slots(15 * p + k * (4 * p + 5) + 35, 5 * p + k * (3 * p + 4) + 15);
    return Slots(5 * p + k * (5 * p + 5) + 25, 5 * p + k * (4 * p + 5) + 10);
}

int PriceManager::GetStorageMaxValue(int level) {
    // Level 1 holds 20 and level 5 holds 100; higher levels stay at 100, and level 0 or below
    // gives 0.
    return 20 * std::clamp(level, 0, 5);
}

std::vector<int> PriceManager::GetNeedResourcesForFactory(ResourceType resourceType, int level) {
    const int64_t l = level;
    // Stays 0 for resources other than plastic and iron. At level 3, plastic takes 15 oil and iron
    // takes 30.
    int64_t oil = 0;
    if (resourceType == ResourceType::plastic) oil = 5 * l;
    if (resourceType == ResourceType::iron) oil = 10 * l;
    return Slots(oil, 0);
}

std::vector<int> PriceManager::GetNeedRocketResources() {
    return GetNeedRocketResources(CurrentPlanet(), CurrentCohort());
}

std::vector<int> PriceManager::GetNeedRocketResources(int planet, const PriceCohort& cohort) {
    const int64_t p = NotNegative(planet);
    if (cohort.CHEAP) {
        if (p < Rows(ROCKET_CHEAP)) return Slots(ROCKET_CHEAP[p]);
        // Equals 0.6 of the default formula: planet 10 needs 2580 oil and 780 plastic.
        return Slots(300 * p - 420, 180 * p - 1020);
    }
    if (cohort.IRON_AND_WIND) {
        if (p < Rows(ROCKET_IRON_AND_WIND)) return Slots(ROCKET_IRON_AND_WIND[p]);
        // Iron stops growing at the last row's 450, while oil and plastic continue: planet 10
        // needs 3000 and 1300.
        return Slots(1000 * p - 7000, 300 * p - 1700, 450);
    }
    if (cohort.BOARD) {
        if (p == 0) return DefaultRocket(0);
        if (p == 1) return Slots(ROCKET_BOARD_PLANET_1);
        // Planet 2 pays the default planet 1 row, 60 oil and 30 plastic. The shift also delays the
        // formula, which starts at planet 11 here.
        return DefaultRocket(p - 1);
    }
    return DefaultRocket(p);
}

std::vector<int> PriceManager::GetNeedLabResources(int level) {
    return GetNeedLabResources(level, CurrentCohort());
}

std::vector<int> PriceManager::GetNeedLabResources(int level, const PriceCohort& cohort) {
    const int64_t c = NotNegative(level);
    if (cohort.CHEAP) {
        // Past the table the scaled formula is used directly, so the int multiplication below only
        // sees small table values. Counter 28 gives 72 oil and 84 plastic, 0.6 of the default 120
        // and 140.
        if (c >= Rows(LAB_DEFAULT)) return Slots(12 * c - 264, 12 * c - 252);
        // Every default need is a multiple of 5, so the 0.6 scale is exact.
        std::vector<int> r = DefaultLab(c);
        // Multiplying comes first because 3 / 5 alone is 0 in integers; 35 becomes 105 and then
        // 21.
        for (int& v : r)
            v = v * 3 / 5;
        return r;
    }
    if (cohort.IRON_AND_WIND) {
        if (c < Rows(LAB_IRON_AND_WIND)) return Slots(LAB_IRON_AND_WIND[c]);
        // Reached from counter 34, which needs 240 oil and 260 plastic but no iron.
        return Slots(20 * c - 440, 20 * c - 420);
    }
    if (cohort.BOARD) {
        if (c == 0) return Slots(LAB_BOARD_FIRST);
        // Counter 1 pays the default table's first row, 10 oil.
        return DefaultLab(c - 1);
    }
    return DefaultLab(c);
}

std::string PriceManager::GetLevelName() const {
    return GetLevelName(CurrentPlanet(), PlanetNames, Svc().localisation);
}

std::string PriceManager::GetLevelName(int planet, const std::vector<std::string>& planetNames,
                                       const Localisation* localisation) {
    auto text = [&](size_t index) {
        // A short name list in the scene data falls back to the standard key.
        std::string key =
            index < planetNames.size() ? planetNames[index] : "planet_" + std::to_string(index);
        // Without a localisation service the key itself is shown.
        return localisation ? localisation->Get(key) : key;
    };
    const int64_t p = NotNegative(planet);
    // Entry 0 of the list is kept for the far planets, so planet 0 uses entry 1 and planet 11 uses
    // entry 12.
    if (p <= 11) return text(static_cast<size_t>(p + 1));
    // From planet 12 on, names share entry 0 and differ by number: planet 12 ends in 228.
    return text(0) + " " + std::to_string(p + 216);
}

}  // namespace outpost
