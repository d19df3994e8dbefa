// Binders of items, the avatar and its backpack, the factories and the machines that move
// items without the player.

#include "ads/RV_Resources.h"
#include "level/RocketStorage.h"
#include "logistics/Backpack.h"
#include "logistics/Button_F.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "logistics/Factory.h"
#include "logistics/IronHarvester.h"
#include "logistics/IronMan.h"
#include "logistics/PlayerController.h"
#include "logistics/Resource.h"
#include "platform/ParticleEffect.h"
#include "platform/SpriteRenderer.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

// Add pairs a name with a function that builds and fills the component, AddPlain only with a type.
// Links between machines are plain references, so which factory feeds which machine is laid down
// in the level content and not worked out here.
void BindLogisticsComponents(ComponentBinders& binders) {
    binders.Add("Resource", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Resource>();
        // Enum is given only the key and the member, so the member's type decides which enum is
        // read.
        f.Enum("resourceType", c->resourceType);
        f.Bool("canTrigger", c->canTrigger);
        return c;
    });
    binders.Add("PlayerController", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<PlayerController>();
        f.Reference("gyroscooter", c->gyroscooter);
        f.Reference("board", c->board);
        // ironMan1 to ironMan6 are separate members numbered from 1, not a list; a seventh would
        // need its own member and its own line here.
        f.Reference("ironMan1", c->ironMan1);
        f.Reference("ironMan2", c->ironMan2);
        f.Reference("ironMan3", c->ironMan3);
        f.Reference("ironMan4", c->ironMan4);
        f.Reference("ironMan5", c->ironMan5);
        f.Reference("ironMan6", c->ironMan6);
        f.Reference("gyroscooterCircle1", c->gyroscooterCircle1);
        f.Reference("gyroscooterCircle2", c->gyroscooterCircle2);
        f.Reference("boardCircle1", c->boardCircle1);
        f.Reference("boardCircle2", c->boardCircle2);
        return c;
    });
    binders.AddPlain<Backpack>("Backpack");
    binders.Add("Factory", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Factory>();
        // The content gives resourceType, buildingType and factory_buildingType separately, and
        // the binder derives none of them from another.
        f.Enum("resourceType", c->resourceType);
        f.Enum("buildingType", c->buildingType);
        f.Enum("factory_buildingType", c->factory_buildingType);
        f.Material("conveierMaterial", c->conveierMaterial);
        // The yield is a whole number, so a fraction such as 0.5 items per resource cannot be
        // given.
        f.Int("factory_produses_items_per_resource", c->factory_produses_items_per_resource);
        f.Reference("StorageTransform", c->StorageTransform);
        f.Reference("WarningSprite", c->WarningSprite);
        f.Reference("placeToResources", c->placeToResources);
        f.Bool("finished", c->finished);
        return c;
    });
    binders.Add("Conveyor", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Conveyor>();
        f.Enum("buildingType", c->buildingType);
        f.Enum("resourceType", c->resourceType);
        f.Material("mainMat", c->mainMat);
        // Both ends are factories here, whereas a Carriage is given a factory and the rocket
        // storage.
        f.Reference("fromFactory", c->fromFactory);
        f.Reference("toFactory", c->toFactory);
        return c;
    });
    binders.Add("Carriage", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Carriage>();
        f.Enum("buildingType", c->buildingType);
        f.Enum("resourceType", c->resourceType);
        f.Reference("fromFactory", c->fromFactory);
        f.Reference("rocketStorage", c->rocketStorage);
        return c;
    });
    // Its plate is its child 0, found at start.
    binders.Add("Button_F", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Button_F>();
        // Three possible targets, all read the same way; the binder neither picks one nor checks
        // that one is set.
        f.Reference("conveyor", c->conveyor);
        f.Reference("carriage", c->carriage);
        f.Reference("rv_resources", c->rv_resources);
        return c;
    });
    // Its agent, fuel landing point and gauge are its own component and children.
    binders.Add("IronHarvester", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<IronHarvester>();
        f.Reference("factory", c->factory);
        f.Reference("IronOreParent", c->IronOreParent);
        f.Reference("FX_Smoke_L", c->FX_Smoke_L);
        f.Reference("FX_Smoke_R", c->FX_Smoke_R);
        f.Reference("Resources", c->Resources);
        return c;
    });
    // Takes no fields, so as they leave the binder two IronMan components differ only by the
    // object that carries them.
    binders.AddPlain<IronMan>("IronMan");
}

}  // namespace outpost
