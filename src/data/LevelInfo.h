#pragma once

// A level research plan, one per cohort. List n holds the research items that can be done
// from planet n - 1 on; list 1 holds the single starting item. The plans are level content.

#include <vector>

#include "data/Enums.h"

namespace outpost {

struct LevelInfo {
    std::vector<LabItems> LabUpgrades1;
    std::vector<LabItems> LabUpgrades2;
    std::vector<LabItems> LabUpgrades3;
    std::vector<LabItems> LabUpgrades4;
    std::vector<LabItems> LabUpgrades5;
    std::vector<LabItems> LabUpgrades6;
    std::vector<LabItems> LabUpgrades7;
    std::vector<LabItems> LabUpgrades8;
    std::vector<LabItems> LabUpgrades9;
    std::vector<LabItems> LabUpgrades10;

    static constexpr int LIST_COUNT = 10;
    // List n (1-10) of the plan.
    const std::vector<LabItems>& List(int n) const;
    std::vector<LabItems>& List(int n);

    bool operator==(const LevelInfo&) const = default;
};

}  // namespace outpost
