// Binders of the HUD controller and the camera rig.

#include "platform/Camera.h"
#include "platform/Ui.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

void BindPresentationComponents(ComponentBinders& binders) {
    binders.Add("UIManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UIManager>();
        f.Reference("Cohorts_dropdown", c->Cohorts_dropdown);
        return c;
    });
    binders.Add("CameraController", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<CameraController>();
        f.Vec3("startPos", c->startPos);
        return c;
    });
    binders.Add("Camera", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Camera>();
        f.Float("orthographicSize", c->orthographicSize);
        f.Colour("clearColor", c->clearColor);
        f.Float("nearClip", c->nearClip);
        f.Float("farClip", c->farClip);
        return c;
    });
}

}  // namespace outpost
