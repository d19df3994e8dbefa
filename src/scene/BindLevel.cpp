// Binder of the level controller: every structure, template, material and colour list the
// rest of the base reaches through it.

#include "construction/Building.h"
#include "data/CohortManager.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "level/Lab.h"
#include "level/LabPanel.h"
#include "level/RocketStorage.h"
#include "logistics/Factory.h"
#include "presentation/SparkCreator.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "workforce/Greenhouse.h"

namespace outpost {

// The content must spell the keys exactly as written here, including GroudMaterial and the
// differing capitals of GreenhouseMat1 and GreenHouseMat2. A structure the content does not name
// here is out of reach for code that goes through the controller.
void BindLevelComponents(ComponentBinders& binders) {
    binders.Add("GameManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<GameManager>();
        f.ReferenceList("ALL_BUILDINGS", c->ALL_BUILDINGS);
        f.ColourList("LevelColors", c->LevelColors);
        f.ColourList("MainMaterialColors", c->MainMaterialColors);
        // Sprites are kept as text, like the sprite field of SpriteRenderer, and not as references
        // to objects.
        f.TextList("ResourceSprites", c->ResourceSprites);
        f.Material("GreenhouseMat1", c->GreenhouseMat1);
        f.Material("GreenHouseMat2", c->GreenHouseMat2);
        f.Material("GreenHouseMat3", c->GreenHouseMat3);
        f.MaterialList("RunPlatformRunMaterials", c->RunPlatformRunMaterials);
        f.MaterialList("RunPlatformStopMaterials", c->RunPlatformStopMaterials);
        f.Template("HumanPrefab", c->HumanPrefab);
        f.Template("HumanLabPrefab", c->HumanLabPrefab);
        f.Template("HumanRVPrefab", c->HumanRVPrefab);
        f.TemplateList("ResourcePrefabs", c->ResourcePrefabs);
        // The doors are separate members, and the first has no number: its key is Door, not Door1.
        f.Reference("Door", c->Door);
        f.Reference("Rocket", c->Rocket);
        f.Reference("Door2", c->Door2);
        f.Reference("Door3", c->Door3);
        f.Reference("Door4", c->Door4);
        f.Reference("FX_Smoke", c->FX_Smoke);
        f.Material("GroudMaterial", c->GroudMaterial);
        // A list because the ground colour is chosen by planet number; UIManager::GroundColorFor
        // takes such a list and a level.
        f.ColourList("GroundColors", c->GroundColors);
        f.Template("TomatoPrefab", c->TomatoPrefab);
        f.Template("ResourceFoodPrefab", c->ResourceFoodPrefab);
        f.Template("HP_Bar_Prefab", c->HP_Bar_Prefab);
        f.ReferenceList("UPGRADABLE_OBJECTS", c->UPGRADABLE_OBJECTS);
        f.Text("LabNoneSprite", c->LabNoneSprite);
        f.Reference("Lab", c->Lab);
        f.Reference("greenhouse", c->greenhouse);
        f.Reference("CourierPoints", c->CourierPoints);
        f.Material("ButtonOnMaterial", c->ButtonOnMaterial);
        f.Material("ButtonOffMaterial", c->ButtonOffMaterial);
        f.Reference("RocketEndPos", c->RocketEndPos);
        f.Reference("StartResources", c->StartResources);
        // UIManager applies its display switches to HUD elements held by this controller, so an
        // element left out here cannot be switched by that route.
        f.Reference("UI_JoyStick", c->UI_JoyStick);
        f.Reference("UI_Resources_Panel", c->UI_Resources_Panel);
        f.Reference("UI_Rocket_storage", c->UI_Rocket_storage);
        f.ReferenceList("SparkCreators", c->SparkCreators);
        f.ReferenceList("StorageWarnings", c->StorageWarnings);
        // The six character materials match the six character colours of the tuning panel: suit,
        // head and boots for the avatar, then the same for the workers.
        f.Material("Player_suit_material", c->Player_suit_material);
        f.Material("Player_head_material", c->Player_head_material);
        f.Material("Player_boots_material", c->Player_boots_material);
        f.Material("Worker_suit_material", c->Worker_suit_material);
        f.Material("Worker_head_material", c->Worker_head_material);
        f.Material("Worker_boots_material", c->Worker_boots_material);
        f.ReferenceList("Factories", c->Factories);
        f.Reference("gameSettings", c->gameSettings);
        // The selector's binder has a gameManager field pointing the other way. Each direction is
        // a separate key in the content, and filling one does not fill the other here.
        f.Reference("cohortManager", c->cohortManager);
        // The lab pictures are ten lists of sprite names, one per key, so a further kind needs a
        // new member and a new line here.
        f.TextList("LabOilSprites", c->LabOilSprites);
        f.TextList("LabPlasticSprites", c->LabPlasticSprites);
        f.TextList("LabGreenhouseSprites", c->LabGreenhouseSprites);
        f.TextList("LabBackpackSprites", c->LabBackpackSprites);
        f.TextList("LabConveyorSprites", c->LabConveyorSprites);
        f.TextList("LabBotSprites", c->LabBotSprites);
        f.TextList("LabRailsSprites", c->LabRailsSprites);
        f.TextList("LabIronSprites", c->LabIronSprites);
        f.TextList("LabSolarSprites", c->LabSolarSprites);
        f.TextList("LabWindfarmSprites", c->LabWindfarmSprites);
        f.Reference("IronOreTransform", c->IronOreTransform);
        return c;
    });
    // Its cost panel is its child 0, found at start.
    binders.AddPlain<RocketStorage>("RocketStorage");
    // The lab finds its panel, its place and its landing point as children; the panel its
    // rows and picture.
    binders.AddPlain<Lab>("Lab");
    // The lab looks for its panel among its children and gets no link to it from a field, so the
    // content has to attach LabPanel under this name.
    binders.AddPlain<LabPanel>("LabPanel");
}

}  // namespace outpost
