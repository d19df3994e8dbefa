// Binders of the construction sites and their panels.

#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "workforce/Greenhouse.h"

namespace outpost {

// Each lambda constructs its component first and fills the fields afterwards, so a constructor
// cannot rely on values from the content.
void BindConstructionComponents(ComponentBinders& binders) {
    binders.Add("Building", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Building>();
        f.Material("mainMat", c->mainMat);
        f.Material("mainMat1", c->mainMat1);
        f.Enum("buildingType", c->buildingType);
        f.Reference("UpgradePanel", c->UpgradePanel);
        // These four links are read whatever buildingType says; the binder does not tie a type to
        // a link.
        f.Reference("factory", c->factory);
        f.Reference("greenhouse", c->greenhouse);
        f.Reference("conveyor", c->conveyor);
        f.Reference("carriage", c->carriage);
        // Positions and sizes arrive as two separate lists, and their lengths are not compared
        // here.
        f.Vec3List("colliderPositions", c->colliderPositions);
        f.Vec3List("colliderSize", c->colliderSize);
        return c;
    });
    binders.Add("CostPanel", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<CostPanel>();
        // The flags are independent keys, so a panel can carry none, one or several of them.
        f.Bool("isRocket", c->isRocket);
        f.Bool("isFactory", c->isFactory);
        f.Bool("isRV", c->isRV);
        return c;
    });
    binders.Add("UpgradePanel", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UpgradePanel>();
        // Where the upgrade gate is not evaluated (the first planet) this stays as given.
        f.Bool("opened", c->opened);
        return c;
    });
}

}  // namespace outpost
