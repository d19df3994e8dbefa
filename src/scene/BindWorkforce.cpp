// Binders of the workers, their engines and hunger bars.

#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "workforce/Engine.h"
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
}

}  // namespace outpost
