#pragma once

// The cohort selector: turns the publishing platform's cohort label (or the tuning panel's
// override) into a cohort number 0-5, the parameters of that cohort and its level plan.

#include <array>
#include <string>
#include <vector>

#include "data/CohortInfo.h"
#include "data/LevelInfo.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class UIManager;
class GameManager;

class CohortManager : public Component {
public:
    static constexpr int COHORT_COUNT = 6;
    // The platform's labels by cohort number; also the options of the tuning panel's dropdown.
    static constexpr std::array<const char*, COHORT_COUNT> COHORT_LABELS = {
        "CONTROL",
        "AB1_new_resource_and_buildings",
        "AB2_monowheel_at_2nd_planet",
        "AB3_faster_progression",
        "AB4_more_rewards_from_RV",
        "AB5_RV_1_min_FS_60_sec",
    };
    // Followed by the app version: the first label seen under that version. Written, never read.
    static constexpr const char* COHORT_KEY_PREFIX = "cohort_v";

    static inline Ref<CohortManager> instance;
    // Scene references. When one is left empty the registered instance stands in.
    Ref<UIManager> uIManager;
    // One plan per cohort number.
    std::vector<LevelInfo> levelInfos;
    Ref<GameManager> gameManager;
    CohortInfo cohortInfo;
    bool inited = false;

    void Wake() override;
    void Start() override;

    // Runs once; safe to call from whoever needs the cohort first. Needs the tuning record
    // (GameSettings) loaded before the first call.
    void Init();
    // Sets the parameters and the level plan of cohort `num`; numbers outside 1-5 mean 0.
    void RecalculateCohortInfo(int num);
    // Exact, case-sensitive; unknown labels (and "CONTROL") are cohort 0.
    static int GetCohortNumByString(const std::string& s);
};

}  // namespace outpost
