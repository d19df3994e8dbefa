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
// Controls whose callback the level content leaves empty are wired here at start.

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class AirPlaneWindow;
class UiDropdown;
class UiText;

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

    // Tuning panel references. Scene.
    // The button that opens the tuning panel; shown at start while the panel is unlocked.
    Ref<SceneObject> Debug_Button;
    // The cohort list; filled by the cohort selector.
    Ref<UiDropdown> Cohorts_dropdown;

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
    // Applies the tuning record's display switches to the HUD and the level's indicators. Runs
    // at start, whenever a worker sets up its hunger bar, and after every tuning change.
    void Recalculate_Debug_UI();

    // Typewriter title on LevelText2, then the fade-in of LevelText.
    Routine LevelTextAnim();

private:
    void SetUpLevelName();
    void WireControls();
    void SetTitle(const std::string& text) const;
};

}  // namespace outpost
