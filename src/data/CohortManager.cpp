/*
 * Chooses the player's cohort once and spreads its effects. Init takes the override from the
 * settings, or the number of the platform's label when there is none, and passes it to
 * RecalculateCohortInfo, which sets the parameters and hands the level its plan. The dropdown is
 * filled last because it falls back on the number that was applied. Ads, store, host, settings,
 * level and UI may each be absent; the steps that need them are then skipped or use a default.
 */
#include "data/CohortManager.h"

#include <iostream>

#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "platform/Host.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"

namespace outpost {

namespace {

// The table fills these by position, and the order differs from CohortInfo's, where CHEAP comes
// first. The values are therefore copied over by name.
struct CohortRow {
    bool IRON_AND_WIND, BOARD, CHEAP, MORE_REWARD;
    int RVInterval;
};

// By cohort number. Every row sets every flag, so switching cohorts never leaves one behind.
constexpr CohortRow COHORT_TABLE[CohortManager::COHORT_COUNT] = {
    {false, false, false, false, 180}, {true, false, false, false, 180},
    {false, true, false, false, 180},  {false, false, true, false, 180},
    {false, false, false, true, 180},  {false, false, false, false, 60},
};

}  // namespace

void CohortManager::Wake() {
    if (!instance) instance = this;
}

void CohortManager::Start() {
    Init();
}

void CohortManager::Init() {
    if (inited) return;
    const Services& svc = Svc();
    const std::string label = svc.ads ? svc.ads->PlayerCohortLabel() : std::string();

    if (svc.store) {
        const std::string key =
            COHORT_KEY_PREFIX + (svc.host ? svc.host->AppVersion() : std::string());
        if (!svc.store->HasKey(key)) svc.store->SetString(key, label);
    }

    cohortInfo = CohortInfo{};
    Data_Settings* settings = GameSettings::instance ? &GameSettings::instance->data : nullptr;
    int n = settings ? settings->cohortCustom : -1;
    // -1 means no override. An override of 0 is a real choice and forces the control cohort
    // whatever the label says.
    if (n == -1) n = GetCohortNumByString(label);
    RecalculateCohortInfo(n);
    // Records the label's own cohort even while an override is in force, so the two stay
    // distinguishable.
    if (settings) settings->cohort = GetCohortNumByString(label);

    UIManager* ui = uIManager ? uIManager.Get() : UIManager::instance.Get();
    if (ui && ui->Cohorts_dropdown) {
        UiDropdown& dropdown = *ui->Cohorts_dropdown;
        dropdown.ClearOptions();
        dropdown.AddOptions(std::vector<std::string>(COHORT_LABELS.begin(), COHORT_LABELS.end()));
        int shown = cohortInfo.cohortNum;
        if (settings)
            shown = settings->cohortCustom != -1 ? settings->cohortCustom : settings->cohort;
        // An override of 9, say, was applied as cohort 0, so the dropdown shows 0 instead of an
        // option it does not have.
        if (shown < 0 || shown >= COHORT_COUNT) shown = cohortInfo.cohortNum;
        // Only what the dropdown shows: the override changes when the player picks an option.
        dropdown.SetValueWithoutNotify(shown);
    }
    inited = true;
}

void CohortManager::RecalculateCohortInfo(int num) {
    // Must come before the lookups below, which use the number as an index.
    if (num < 1 || num >= COHORT_COUNT) num = 0;
    cohortInfo.cohortNum = num;

    // Without a level manager the parameters are still set, and no plan is handed over.
    GameManager* level = gameManager ? gameManager.Get() : GameManager::instance.Get();
    if (level) {
        if (static_cast<size_t>(num) < levelInfos.size()) {
            level->levelInfo = levelInfos[num];
        } else {
            std::cerr << "outpost: the level has no research plan for cohort " << num
                      << "; keeping the current plan\n";
        }
    }

    const CohortRow& row = COHORT_TABLE[num];
    cohortInfo.IRON_AND_WIND = row.IRON_AND_WIND;
    cohortInfo.BOARD = row.BOARD;
    cohortInfo.CHEAP = row.CHEAP;
    cohortInfo.MORE_REWARD = row.MORE_REWARD;
    cohortInfo.RVInterval = row.RVInterval;
}

int CohortManager::GetCohortNumByString(const std::string& s) {
    // Starts at 1 because label 0 gives the same result as no match. "AB3_faster_progression"
    // gives 3.
    for (int i = 1; i < COHORT_COUNT; ++i) {
        if (s == COHORT_LABELS[i]) return i;
    }
    return 0;
}

}  // namespace outpost
