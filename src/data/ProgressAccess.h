#pragma once

// How game code reaches the saved progress and the tuning's slot count, and reads their
// lists: one home for what every manager and structure needs, so a fix lands everywhere.

#include <vector>

#include "data/Data_Progress.h"
#include "data/Enums.h"

namespace outpost {

// The progress record of the scene's DataManager, or nullptr while there is none (before it
// wakes, after it is destroyed).
Data_Progress* Progress();

// How many resource kinds the tuning says the game has (RESOURCE_TYPE_COUNT), or every slot
// of the progress record without a GameSettings; never more than the record's slots.
int ResourceTypeCount();

// list[index], or 0 for an index outside the list: saved lists may be shorter than the game
// now expects.
inline int ListEntry(const std::vector<int>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                               : 0;
}
inline int ListEntry(const std::vector<int>& list, BuildingType kind) {
    return ListEntry(list, static_cast<int>(kind));
}

// A building's level, `buildings[kind]` of the progress record; 0 without a record.
inline int BuildingLevel(int kind) {
    const Data_Progress* p = Progress();
    return p ? ListEntry(p->buildings, kind) : 0;
}
inline int BuildingLevel(BuildingType kind) {
    return BuildingLevel(static_cast<int>(kind));
}
// Whether a machine runs: a negative `buildingsData[kind]` switches it off. Everything runs
// without a record.
inline bool BuildingRunning(BuildingType kind) {
    const Data_Progress* p = Progress();
    return !p || ListEntry(p->buildingsData, kind) >= 0;
}
// &list[index] to change it, or nullptr for an index outside the list.
inline int* ListSlot(std::vector<int>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)]
                                                               : nullptr;
}

}  // namespace outpost
