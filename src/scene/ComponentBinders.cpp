/*
 * Gathers the binders of all subsystems into one table, built on first use and constant
 * afterwards.
 */
#include "scene/ComponentBinders.h"

namespace outpost {

// The names come out sorted, as the map keeps them.
std::vector<std::string> ComponentBinders::Types() const {
    std::vector<std::string> types;
    for (const auto& [type, bind] : binders_)
        types.push_back(type);
    return types;
}

const ComponentBinders& ComponentBinders::Game() {
    static const ComponentBinders binders = [] {
        ComponentBinders b;
        BindPlatformComponents(b);
        // Order matters only for a name registered twice: the later call wins.
        BindDataComponents(b);
        BindLevelComponents(b);
        BindLogisticsComponents(b);
        BindConstructionComponents(b);
        BindWorkforceComponents(b);
        BindPresentationComponents(b);
        BindAdsComponents(b);
        return b;
    }();
    return binders;
}

}  // namespace outpost
