/*
 * Finds the scene's singletons afresh on each call, so the results follow their creation and
 * destruction, which a pointer kept by the caller would not.
 */
#include "data/ProgressAccess.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/GameSettings.h"

namespace outpost {

Data_Progress* Progress() {
    DataManager* dm = DataManager::instance.Get();
    return dm ? &dm->data : nullptr;
}

int ResourceTypeCount() {
    const GameSettings* gs = GameSettings::instance.Get();
    const int n = gs ? gs->RESOURCE_TYPE_COUNT : Data_Progress::RESOURCE_SLOTS;
    return std::clamp(n, 0, Data_Progress::RESOURCE_SLOTS);
}

}  // namespace outpost
