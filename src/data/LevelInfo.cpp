/*
 * Maps a list number from 1 to 10 onto the ten separate list members.
 */
#include "data/LevelInfo.h"

#include <algorithm>
#include <cassert>

namespace outpost {

const std::vector<LabItems>& LevelInfo::List(int n) const {
    assert(n >= 1 && n <= LIST_COUNT);
    const std::vector<LabItems>* lists[] = {
        &LabUpgrades1, &LabUpgrades2, &LabUpgrades3, &LabUpgrades4, &LabUpgrades5,
        &LabUpgrades6, &LabUpgrades7, &LabUpgrades8, &LabUpgrades9, &LabUpgrades10};
    // With assertions compiled out, 0 gives list 1 and 14 gives list 10.
    return *lists[std::clamp(n, 1, LIST_COUNT) - 1];
}

std::vector<LabItems>& LevelInfo::List(int n) {
    // Casting const away is valid because this object is not const.
    return const_cast<std::vector<LabItems>&>(static_cast<const LevelInfo&>(*this).List(n));
}

}  // namespace outpost
