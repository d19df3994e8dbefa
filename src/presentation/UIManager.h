#pragma once

// The heads-up display: the planet name (typed out as a title the first time a planet is
// entered), one counter per resource kind, the settings panel with its sound and vibration
// switches, and the display switches of the tuning record applied to the HUD elements the
// level controller holds.
//
// Every field marked "scene" is level content, set by the level builder before the HUD
// wakes. Expected layout:
//   ResourcesTransform  child i is the counter of resource kind i (ResourceType value); each
//                       counter starts inactive and its child 1 carries the number's UiText.
//   SettingsButton      carries a UiButton: opens the panel.
//   SettingsPanel       starts inactive; an optional UiButton on SettingsCloseButton closes it.
//   Vibro_Panel,        carry a UiButton (or a UiToggle): the switches.
//   Sound_Panel
//   Vibro_No_Image,     the "switched off" overlays, shown while the setting is off.
//   Sound_No_Image
//   Debug_Button        carries a UiButton: opens and closes the tuning panel.
//   Debug_Panel         the tuning panel: tab buttons (Debug_Buttons, each with a UiImage) and
//                       their pages (Debug_ScrollViews); the toggles, sliders, texts, previews
//                       and the dropdown named below. Any button inside the panel or the colour
//                       picker's window named after a panel operation calls it: "ClearData",
//                       "Cam_PosX_Reset", or with its argument after a colon, "PlusResources:3",
//                       "DebugPanelButton:1", "BackPackSizeUp:0" (0 false, 1 true).
// Controls whose callback the level content leaves empty are wired here at start.

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class AirPlaneWindow;
class Camera;
class CohortManager;
class UiColorPicker;
class UiDropdown;
class UiImage;
class UiSlider;
class UiText;
class UiToggle;

class UIManager : public Component {
public:
    // Lead-in before the title types, and the pause between the title and the name's fade.
    static constexpr float TITLE_LEAD_SECONDS = 2;
    static constexpr float TITLE_PAUSE_SECONDS = 2;
    // One character typed or erased per step.
    static constexpr float TITLE_CHAR_SECONDS = 0.05f;
    // The cursor blinks this often, each half of a blink this long.
    static constexpr int TITLE_BLINKS = 7;
    static constexpr float TITLE_BLINK_SECONDS = 0.4f;
    static constexpr const char* TITLE_CURSOR = "|";
    // The blink's "on" half sets the bar apart from the last letter.
    static constexpr const char* TITLE_BLINK_CURSOR = "  |";

    // The permanent planet-name label. Scene.
    Ref<UiText> LevelText;
    // The typewriter title; destroyed once it has played or when it is not needed. Scene.
    Ref<UiText> LevelText2;
    // Parent of the resource counters. Scene.
    Ref<SceneObject> ResourcesTransform;
    // Number text of each counter, in child order (none where a counter has no text).
    std::vector<Ref<UiText>> ResourceTexts;
    // Counter i has been shown at least once in this scene.
    std::vector<bool> resourceInited;
    // The settings panel and the button that opens it. Scene.
    Ref<SceneObject> SettingsPanel;
    Ref<SceneObject> SettingsButton;
    // The switches and their "off" overlays. Scene.
    Ref<SceneObject> Vibro_Panel;
    Ref<SceneObject> Vibro_No_Image;
    Ref<SceneObject> Sound_Panel;
    Ref<SceneObject> Sound_No_Image;
    // The control that closes the settings panel. Scene; optional.
    Ref<SceneObject> SettingsCloseButton;

    // ---- the tuning panel. Scene, unless marked otherwise. ----
    // Target of the cohort dropdown (the registered selector when left empty).
    Ref<CohortManager> cohortManager;
    // The game camera: turned and zoomed by the camera controls.
    Ref<Camera> cam;
    // The button that opens the tuning panel; shown only while the panel is unlocked.
    Ref<SceneObject> Debug_Button;
    Ref<SceneObject> Debug_Panel;
    // One page per tab, and the tab buttons (each with an image) in the same order.
    std::vector<Ref<SceneObject>> Debug_ScrollViews;
    std::vector<Ref<SceneObject>> Debug_Buttons;
    // The eleven toggles.
    Ref<UiToggle> UI_ads;
    Ref<UiToggle> UI_joystick;
    Ref<UiToggle> UI_resources;
    Ref<UiToggle> UI_rocket_storage;
    Ref<UiToggle> UI_level_name;
    Ref<UiToggle> UI_hp_bars;
    Ref<UiToggle> UI_food_warnings;
    Ref<UiToggle> UI_storage_warnings;
    Ref<UiToggle> UI_sparks;
    Ref<UiToggle> UI_cam_trasitions;
    Ref<UiToggle> Color_custom_ground_color;
    // The camera controls: the value written with two decimals, and a slider from 0 to 1.
    Ref<UiText> Cam_posX_text;
    Ref<UiSlider> Cam_posX_slider;
    Ref<UiText> Cam_posY_text;
    Ref<UiSlider> Cam_posY_slider;
    Ref<UiText> Cam_posZ_text;
    Ref<UiSlider> Cam_posZ_slider;
    Ref<UiText> Cam_rotX_text;
    Ref<UiSlider> Cam_rotX_slider;
    Ref<UiText> Cam_rotY_text;
    Ref<UiSlider> Cam_rotY_slider;
    Ref<UiText> Cam_rotZ_text;
    Ref<UiSlider> Cam_rotZ_slider;
    Ref<UiText> Cam_size_text;
    Ref<UiSlider> Cam_size_slider;
    // The colour-picker control: read every frame while a colour is picked.
    Ref<UiColorPicker> colorPicker;
    // The picker's window, and the part of the panel hidden while it is open.
    Ref<SceneObject> ColorPicker;
    Ref<SceneObject> Sizable;
    // Previews of the ground colour and of the six character colours.
    Ref<UiImage> CustomColorImage;
    Ref<UiImage> Color_player_suit_Image;
    Ref<UiImage> Color_player_head_Image;
    Ref<UiImage> Color_player_boots_Image;
    Ref<UiImage> Color_worker_suit_Image;
    Ref<UiImage> Color_worker_head_Image;
    Ref<UiImage> Color_worker_boots_Image;
    // The cohort list; its options and value are set by the cohort selector.
    Ref<UiDropdown> Cohorts_dropdown;
    // The backpack override values.
    Ref<UiText> Backpack_size_text;
    Ref<UiText> Backpack_column_text;
    // Not scene: the panel is open; which colour the picker edits (0 none, 1 ground, 2-4 the
    // avatar's suit, head and boots, 5-7 the workers').
    bool debugOpened = false;
    int colorPickerInt = 0;

    static inline Ref<UIManager> instance;
    // The no-connection window. Scene.
    Ref<AirPlaneWindow> airPlaneWindow;
    // The settings panel is open; the avatar does not move meanwhile.
    bool settingsOpened = false;

    void Wake() override;
    void Start() override;

    // Refreshes the counters from the progress record's carried resources. A counter shows
    // from the first time its resource is held and then stays, showing 0 when empty.
    void RenderResources();
    // Opens or closes the settings panel.
    void SettingsOpen(bool open);
    // The panel's switches: flip the setting in the progress record (saved with the next save
    // of the progress) and show the overlay while it is off.
    void Vibro_Change();
    void Sound_Change();
    // Fills the panel's controls from the tuning record and applies the record to the scene:
    // the display switches, the ground colour of the planet, the camera's angles and the
    // character colours. Runs at start, whenever a worker sets up its hunger bar, and after
    // every tuning change. The camera's size is not applied here.
    void Recalculate_Debug_UI();

    // The frame tick serves only the colour picker.
    void Tick() override;

    // ---- tuning panel operations ----
    void DebugButton();
    void DebugPanelButton(int num);
    // The toggles: each writes its setting, then recalculates.
    void Debug_UI_ads(bool value);
    void Debug_UI_joystick(bool value);
    void Debug_UI_resources(bool value);
    void Debug_UI_building_rocket_storage(bool value);
    void Debug_UI_level_name(bool value);
    void Debug_UI_HP_bars(bool value);
    void Debug_UI_food_warnings(bool value);
    void Debug_UI_storage_warnings(bool value);
    void Debug_UI_sparks(bool value);
    void Debug_UI_cam_transitions(bool value);
    void Debug_Color_custom_ground(bool value);
    // Camera controls: Set takes the slider value 0..1, Reset restores the default.
    void Cam_PosX_Set(float val);
    void Cam_PosY_Set(float val);
    void Cam_PosZ_Set(float val);
    void Cam_RotX_Set(float val);
    void Cam_RotY_Set(float val);
    void Cam_RotZ_Set(float val);
    void Cam_Size_Set(float val);
    void Cam_PosX_Reset();
    void Cam_PosY_Reset();
    void Cam_PosZ_Reset();
    void Cam_RotX_Reset();
    void Cam_RotY_Reset();
    void Cam_RotZ_Reset();
    void Cam_Size_Reset();
    // Character colours back to their reset colours (suits and boots pure white).
    void Color_Reset_player_suit();
    void Color_Reset_player_head();
    void Color_Reset_player_boots();
    void Color_Reset_worker_suit();
    void Color_Reset_worker_head();
    void Color_Reset_worker_boots();
    void OpenColorPicker(int num);
    void CloseColorPicker();
    void Cohord_dropdown_change(int num);
    // Wipes the saved progress and loads the level again from fresh progress.
    void ClearData();
    void BackPackSizeUp(bool plus);
    void BackPackColumnUp(bool plus);
    // Five of a resource into the backpack, whatever its capacity.
    void PlusResources(int resourceNum);

    // Runs the panel operation `name` with `arg` (a number, 0/1 for a bool); false for a name
    // that is no panel operation. The names the panel's buttons may carry.
    bool RunOperation(const std::string& name, float arg);
    static bool IsOperation(const std::string& name);

    // Two decimals, as the camera texts show values.
    static std::string F2(float value);
    // The ground colour of planet `level` from a list of colours (none: nullopt).
    static bool GroundColorFor(const std::vector<Color>& colors, int level, Color& out);

    // Typewriter title on LevelText2, then the fade-in of LevelText.
    Routine LevelTextAnim();

private:
    void SetUpLevelName();
    void WireControls();
    void WirePanel();
    // Text and slider of one camera control from its setting.
    void ShowCamera(int control);
    void ApplyCameraAngles();
    void SetCamera(int control, float v);
    void ResetCamera(int control);
    void SetTitle(const std::string& text) const;
};

}  // namespace outpost
