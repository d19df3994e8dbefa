#include "ads/RV_Resources.h"

#include "data/DataManager.h"

namespace outpost {

namespace {

constexpr int DEPOT = static_cast<int>(BuildingType::rv_resources);

}  // namespace

void RV_Resources::Wake() {
    if (!instance) instance = this;
}

void RV_Resources::PressButton() {
    buttonPressed = true;
}

void RV_Resources::MinusResource(ResourceType resourceType) {
    DataManager* dm = DataManager::instance.Get();
    if (!dm || DEPOT >= static_cast<int>(dm->data.buildingResources.size())) return;
    std::vector<int>& pile = dm->data.buildingResources[DEPOT].resources;
    const int kind = static_cast<int>(resourceType);
    if (kind >= 0 && kind < static_cast<int>(pile.size())) pile[kind] -= 1;
}

void RV_Resources::ToTheRocket() {
    StopAllRoutines();
}

}  // namespace outpost
