// Binders of the HUD controller, the sound player and the camera rig.

#include "ads/AirPlaneWindow.h"
#include "platform/Camera.h"
#include "platform/Ui.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

void BindPresentationComponents(ComponentBinders& binders) {
    binders.Add("UIManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UIManager>();
        f.Reference("LevelText", c->LevelText);
        f.Reference("LevelText2", c->LevelText2);
        f.Reference("ResourcesTransform", c->ResourcesTransform);
        f.Reference("SettingsPanel", c->SettingsPanel);
        f.Reference("SettingsButton", c->SettingsButton);
        f.Reference("Vibro_Panel", c->Vibro_Panel);
        f.Reference("Vibro_No_Image", c->Vibro_No_Image);
        f.Reference("Sound_Panel", c->Sound_Panel);
        f.Reference("Sound_No_Image", c->Sound_No_Image);
        f.Reference("SettingsCloseButton", c->SettingsCloseButton);
        f.Reference("Debug_Button", c->Debug_Button);
        f.Reference("Cohorts_dropdown", c->Cohorts_dropdown);
        f.Reference("airPlaneWindow", c->airPlaneWindow);
        return c;
    });
    binders.Add("AudioManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<AudioManager>();
        // {"clip": "coin", "length": seconds at pitch 1}
        if (const Json* clip = f.Take("coinClip")) {
            const bool known = clip->is_object() && clip->value("clip", "") == "coin";
            if (!known) {
                f.Bad("coinClip", "{\"clip\": \"coin\", \"length\": seconds}");
            } else {
                c->coinClip.clip = AudioPlayer::Clip::Coin;
                if (clip->contains("length") && (*clip)["length"].is_number())
                    c->coinClip.length = (*clip)["length"].get<float>();
            }
        }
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
