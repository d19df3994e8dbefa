// Binders of the depot, the ad manager and the small ad-related controls of the HUD.

#include "ads/AdManager.h"
#include "ads/AirPlaneWindow.h"
#include "ads/DeactivateIfAndroid.h"
#include "ads/PrivacyPolicyButton.h"
#include "ads/RV_Resources.h"
#include "construction/CostPanel.h"
#include "platform/Navigation.h"
#include "platform/Ui.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

// The first string of each binding is the component's name in the level content and the strings in
// its body are field names there, so renaming one breaks levels that use it, while renaming a C++
// member does not. AddPlain suits components that take no fields from the content.
void BindAdsComponents(ComponentBinders& binders) {
    binders.AddPlain<AdManager>("AdManager");
    // Its panel is its child 0.
    binders.AddPlain<AirPlaneWindow>("AirPlaneWindow");
    binders.AddPlain<DeactivateIfAndroid>("DeactivateIfAndroid");
    binders.Add("PrivacyPolicyButton", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<PrivacyPolicyButton>();
        f.Reference("button", c->button);
        return c;
    });
    // CostPanel is both a type and a field here; the key names the field. The links are read one
    // by one, and the binder itself does not check that they are set.
    binders.Add("RV_Resources", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<RV_Resources>();
        f.Material("buttonMaterial", c->buttonMaterial);
        f.Reference("Rocket", c->Rocket);
        f.Reference("Storage", c->Storage);
        f.Reference("NewSend", c->NewSend);
        f.Reference("Door", c->Door);
        f.Reference("ButtonTransform", c->ButtonTransform);
        f.Reference("FX", c->FX);
        f.Reference("CostPanel", c->CostPanel);
        f.Reference("TimerImage", c->TimerImage);
        f.Reference("meshObstacle", c->meshObstacle);
        return c;
    });
}

}  // namespace outpost
