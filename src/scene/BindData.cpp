// Binders of the game-data managers: the tuning holder, the progress store, the cohort
// selector, the price tables and the offline timer.

#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "level/GameManager.h"
#include "presentation/UIManager.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "scene/LevelContent.h"

namespace outpost {

void BindDataComponents(ComponentBinders& binders) {
    binders.Add("GameSettings", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<GameSettings>();
        // RESOURCE_TYPE_COUNT is an ordinary member despite its capitals: the content can set it,
        // so code should read it from the settings object and not assume a fixed number.
        f.Int("RESOURCE_TYPE_COUNT", c->RESOURCE_TYPE_COUNT);
        f.Float("Tomato_grow_time_min", c->Tomato_grow_time_min);
        f.Float("Tomato_grow_time_max", c->Tomato_grow_time_max);
        f.Float("food_healing_hp_human", c->food_healing_hp_human);
        f.Float("food_damage_value", c->food_damage_value);
        f.Float("hp_max_val_human", c->hp_max_val_human);
        f.Reference("DataManager", c->DataManager);
        f.Reference("cohortManager", c->cohortManager);
        return c;
    });
    binders.Add("DataManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<DataManager>();
        f.Reference("gs", c->gs);
        return c;
    });
    binders.Add("CohortManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<CohortManager>();
        f.Reference("uIManager", c->uIManager);
        f.Reference("gameManager", c->gameManager);
        // The plans are a file of their own, so designers edit them apart from the layout.
        std::string file;
        // The field holds the name of a plans file, not the plans. The second argument of Plans
        // says where that name was read: with File() "base.json" and Where() "X" it becomes
        // base.json: X field "levelInfos".
        if (f.Text("levelInfos", file)) {
            const std::vector<LevelInfo>* plans = f.Context().Content().Plans(
                file, f.Context().File() + ": " + f.Where() + " field \"levelInfos\"");
            // The plans are copied, so later changes to the selector's list leave the loaded plans
            // as they were. A null result leaves levelInfos untouched.
            if (plans) c->levelInfos = *plans;
        }
        return c;
    });
    binders.Add("PriceManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<PriceManager>();
        // The list is read before its size is tested, and a wrong size only warns: the names stay
        // in place. Entry 0 is the stem, so planet 0 is at index 1 and planet 11 at index 12.
        if (f.TextList("PlanetNames", c->PlanetNames) &&
            c->PlanetNames.size() != static_cast<size_t>(PriceManager::PLANET_NAME_COUNT))
            f.Warn("field \"PlanetNames\" should hold " +
                   std::to_string(PriceManager::PLANET_NAME_COUNT) +
                   " names: the stem of late planets, then planets 0 to 11");
        return c;
    });
    binders.AddPlain<AfkController>("AfkController");
}

}  // namespace outpost
