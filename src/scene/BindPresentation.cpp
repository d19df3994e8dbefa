// Binders of the HUD controller and its tuning panel, the sound player, the camera rig and
// the effects.

#include "ads/AirPlaneWindow.h"
#include "data/CohortManager.h"
#include "platform/Camera.h"
#include "platform/Ui.h"
#include "presentation/AudioManager.h"
#include "presentation/CameraController.h"
#include "presentation/DebugMode_SizeUp.h"
#include "presentation/Epicmoment.h"
#include "presentation/HiddenButton.h"
#include "presentation/Salut.h"
#include "presentation/SalutCloud.h"
#include "presentation/SalutPart.h"
#include "presentation/Shkala_TEST.h"
#include "presentation/SimpleImageAnimator.h"
#include "presentation/Spark.h"
#include "presentation/SparkCreator.h"
#include "presentation/UIManager.h"
#include "presentation/UI_ItemDragable.h"
#include "presentation/WindfarmRotate.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

// Fills the table of binders with the HUD, sound, camera and effect classes. Nothing is built
// here: each lambda is stored under its class name and runs later, once for every content entry it
// is called for. A binder adds its component first, so the fields start from the class's own
// values, and then lets the reader overwrite those the entry gives. The quoted names are the
// content's vocabulary and must match it letter for letter, whatever the member is called.
// Registering a name twice replaces the earlier binder.
void BindPresentationComponents(ComponentBinders& binders) {
    binders.Add("UIManager", [](SceneObject& o, FieldReader& f) -> Component* {
        // The component must exist before any field is read, because the reader writes straight
        // into its members. References are queued for the second pass, so the binder must not use
        // these pointers itself: the objects they name may not have been created yet.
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
        f.Reference("cohortManager", c->cohortManager);
        f.Reference("cam", c->cam);
        f.Reference("Debug_Button", c->Debug_Button);
        f.Reference("Debug_Panel", c->Debug_Panel);
        // A list field goes through its own reader call, under one content name for the whole
        // list.
        f.ReferenceList("Debug_ScrollViews", c->Debug_ScrollViews);
        f.ReferenceList("Debug_Buttons", c->Debug_Buttons);
        f.Reference("UI_ads", c->UI_ads);
        f.Reference("UI_joystick", c->UI_joystick);
        f.Reference("UI_resources", c->UI_resources);
        f.Reference("UI_rocket_storage", c->UI_rocket_storage);
        f.Reference("UI_level_name", c->UI_level_name);
        f.Reference("UI_hp_bars", c->UI_hp_bars);
        f.Reference("UI_food_warnings", c->UI_food_warnings);
        f.Reference("UI_storage_warnings", c->UI_storage_warnings);
        f.Reference("UI_sparks", c->UI_sparks);
        f.Reference("UI_cam_trasitions", c->UI_cam_trasitions);
        f.Reference("Color_custom_ground_color", c->Color_custom_ground_color);
        f.Reference("Cam_posX_text", c->Cam_posX_text);
        f.Reference("Cam_posX_slider", c->Cam_posX_slider);
        f.Reference("Cam_posY_text", c->Cam_posY_text);
        f.Reference("Cam_posY_slider", c->Cam_posY_slider);
        f.Reference("Cam_posZ_text", c->Cam_posZ_text);
        f.Reference("Cam_posZ_slider", c->Cam_posZ_slider);
        f.Reference("Cam_rotX_text", c->Cam_rotX_text);
        f.Reference("Cam_rotX_slider", c->Cam_rotX_slider);
        f.Reference("Cam_rotY_text", c->Cam_rotY_text);
        f.Reference("Cam_rotY_slider", c->Cam_rotY_slider);
        f.Reference("Cam_rotZ_text", c->Cam_rotZ_text);
        f.Reference("Cam_rotZ_slider", c->Cam_rotZ_slider);
        f.Reference("Cam_size_text", c->Cam_size_text);
        f.Reference("Cam_size_slider", c->Cam_size_slider);
        // This field and the next differ only in the case of the first letter. Field names are
        // compared exactly, so they are two separate entries, and swapping them would fill the
        // wrong member.
        f.Reference("colorPicker", c->colorPicker);
        f.Reference("ColorPicker", c->ColorPicker);
        f.Reference("Sizable", c->Sizable);
        f.Reference("CustomColorImage", c->CustomColorImage);
        f.Reference("Color_player_suit_Image", c->Color_player_suit_Image);
        f.Reference("Color_player_head_Image", c->Color_player_head_Image);
        f.Reference("Color_player_boots_Image", c->Color_player_boots_Image);
        f.Reference("Color_worker_suit_Image", c->Color_worker_suit_Image);
        f.Reference("Color_worker_head_Image", c->Color_worker_head_Image);
        f.Reference("Color_worker_boots_Image", c->Color_worker_boots_Image);
        f.Reference("Cohorts_dropdown", c->Cohorts_dropdown);
        f.Reference("airPlaneWindow", c->airPlaneWindow);
        f.Reference("Backpack_size_text", c->Backpack_size_text);
        f.Reference("Backpack_column_text", c->Backpack_column_text);
        return c;
    });
    binders.Add("AudioManager", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<AudioManager>();
        // {"clip": "coin", "length": seconds at pitch 1}
        if (const Json* clip = f.Take("coinClip")) {
            // The object test comes first because looking up a member with a default throws on a
            // JSON value that is not an object. A missing "clip" reads as "", which fails the
            // comparison and ends in the warning.
            const bool known = clip->is_object() && clip->value("clip", "") == "coin";
            if (!known) {
                // Only a warning results: the component is still returned, with the clip and
                // length it was constructed with.
                f.Bad("coinClip", "{\"clip\": \"coin\", \"length\": seconds}");
            } else {
                c->coinClip.clip = AudioPlayer::Clip::Coin;
                // The length is optional. The presence test must stay in front, since indexing a
                // const JSON object by a missing key is undefined. Without a numeric length the
                // component keeps its own.
                if (clip->contains("length") && (*clip)["length"].is_number())
                    c->coinClip.length = (*clip)["length"].get<float>();
            }
        }
        return c;
    });
    binders.Add("CameraController", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<CameraController>();
        // Takes an array of exactly three numbers; [0, 5] is refused with a warning and the start
        // position stays as constructed.
        f.Vec3("startPos", c->startPos);
        return c;
    });
    binders.Add("Salut", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Salut>();
        f.Float("main_scale", c->main_scale);
        // The list is replaced as a whole or not at all: one unreadable colour among several
        // leaves the component's own list in place.
        f.ColourList("colors", c->colors);
        f.Reference("cam", c->cam);
        // Templates are looked up by name at once rather than queued like references, and a JSON
        // null leaves the member untouched.
        f.Template("CloudPrefab", c->CloudPrefab);
        f.Template("PartPrefab", c->PartPrefab);
        f.Float("delay", c->delay);
        return c;
    });
    // Plain binders never look at the entry's fields. When one of these classes gains a field for
    // the content to set, it needs a full binder here; until then the reader's final check reports
    // that field as unknown.
    binders.AddPlain<SalutPart>("SalutPart");
    binders.AddPlain<SalutCloud>("SalutCloud");
    binders.AddPlain<Spark>("Spark");
    binders.Add("SparkCreator", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<SparkCreator>();
        // Must be written as a whole number: 3 is accepted, 3.0 is refused because JSON parses it
        // as a fraction type.
        f.Int("num", c->num);
        // The content may give the value's name or its number, so "windFarm" and 17 mean the same
        // building type. Reordering the name table would change what a name stands for.
        f.Enum("buildingType", c->buildingType);
        return c;
    });
    binders.AddPlain<WindfarmRotate>("WindfarmRotate");
    binders.Add("SimpleImageAnimator", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<SimpleImageAnimator>();
        // The sprites are plain texts at this point; nothing here checks that they name an
        // existing image.
        f.TextList("sprites", c->sprites);
        f.Float("fps", c->fps);
        return c;
    });
    binders.AddPlain<Shkala_TEST>("Shkala_TEST");
    binders.AddPlain<Epicmoment>("Epicmoment");
    binders.AddPlain<HiddenButton>("HiddenButton");
    binders.AddPlain<DebugMode_SizeUp>("DebugMode_SizeUp");
    binders.AddPlain<UI_ItemDragable>("UI_ItemDragable");
    binders.Add("Camera", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Camera>();
        // Each of the four values is independent: one that is missing or malformed keeps the
        // camera's own value while the others are still applied.
        f.Float("orthographicSize", c->orthographicSize);
        f.Colour("clearColor", c->clearColor);
        f.Float("nearClip", c->nearClip);
        f.Float("farClip", c->farClip);
        return c;
    });
}

}  // namespace outpost
