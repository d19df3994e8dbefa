// Binders of the workers, their engines and hunger bars.

#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "workforce/Courier.h"
#include "workforce/Engine.h"
#include "workforce/Greenhouse.h"
#include "workforce/HP_Bar.h"
#include "workforce/Human.h"
#include "workforce/HumanLab.h"

namespace outpost {

void BindWorkforceComponents(ComponentBinders& binders) {
    binders.Add("Engine", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Engine>();
        f.Enum("engineType", c->engineType);
        f.Float("speed", c->speed);
        return c;
    });
    // The site and the worker set everything else when they create them.
    binders.AddPlain<Human>("Human");
    binders.AddPlain<HP_Bar>("HP_Bar");
    // Its agent and animator are its own; the level controller sends it to its place.
    binders.AddPlain<HumanLab>("HumanLab");
    // Its plants are its children; the crop comes from the progress record.
    binders.Add("Greenhouse", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Greenhouse>();
        f.Float("HP", c->HP);
        return c;
    });
    // Its route, templates and load come from the level controller and the progress record.
    binders.Add("Courier", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Courier>();
        f.Reference("greenhouse", c->greenhouse);
        f.Enum("buildingType", c->buildingType);
        return c;
    });
}

}  // namespace outpost
