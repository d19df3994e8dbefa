/*
 * Runs the HUD and its debug panel by moving values between two shared records, the tuning
 * settings and the player's progress, and the widgets, materials and camera that show them. A
 * panel control writes its setting first and then refreshes the view, in many cases through
 * Recalculate_Debug_UI, which pushes the settings out without firing the controls again. Controls
 * are bound once at start, either from widget references or by finding objects whose names spell
 * an operation. While a colour is being picked, Tick copies the picker's colour into the chosen
 * setting on every frame. The level title is a coroutine that types the planet's name, erases it
 * and then fades in the permanent label.
 */
#include "presentation/UIManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Backpack.h"
#include "logistics/Resource.h"
#include "platform/Camera.h"
#include "platform/Interpolation.h"
#include "platform/KeyValueStore.h"
#include "platform/Material.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "presentation/SparkCreator.h"

namespace outpost {

namespace {

// Index of the oil factory in the progress record's list of building levels; SetUpLevelName uses
// it to decide whether the title plays.
constexpr int OIL_FACTORY = static_cast<int>(BuildingType::oil_factory);

// Does nothing for an empty reference or a destroyed object, so callers can pass optional scene
// references without checking them first.
void SetActive(const Ref<SceneObject>& ref, bool active) {
    if (SceneObject* o = ref.Get(); o && !o->IsDestroyed()) o->SetActive(active);
}

// Planet names are localised, so the title types and erases whole characters, never the
// bytes of one.
std::vector<std::string> Characters(const std::string& s) {
    // The top bits of a UTF-8 lead byte give the sequence length. For example, 0xC3 shifted right
    // by 5 is 6, so "é" (C3 A9) is taken as one two-byte character.
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 1;
        // A broken sequence still advances: each stray byte counts as one character.
        n = std::min(n, s.size() - i);
        // Stops at the first byte that is not a continuation byte (10xxxxxx), so a broken sequence
        // can't swallow the next character. With E2 41 the lead promises 3 bytes, the string end
        // cuts that to 2, and 0x41 fails the test at k = 1, which leaves E2 alone and "A" to be
        // read next.
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                n = k;
                break;
            }
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Puts the first `count` characters back together; a count beyond the list gives the whole text.
// The title uses it to erase from the end without cutting a multi-byte character.
std::string Join(const std::vector<std::string>& chars, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < chars.size(); ++i)
        out += chars[i];
    return out;
}

// Binds a control's action unless the level content has bound one already. The control may
// outlive the HUD (destroyed on its own), so it holds the HUD by weak reference.
void WireClick(const Ref<SceneObject>& ref, Ref<UIManager> hud,
               const std::function<void(UIManager&)>& action) {
    // A missing object is skipped, so a scene without this control still starts up normally.
    SceneObject* o = ref.Get();
    if (!o) return;
    // The HUD is looked up again at each click, and the action is copied into the closure because
    // the caller's function object is gone by then.
    auto run = [hud, action] {
        if (UIManager* ui = hud.Get(); ui && !ui->IsDestroyed()) action(*ui);
    };
    if (UiButton* b = o->GetComponent<UiButton>(); b && !b->onClick) b->onClick = run;
    // The toggle's new value is dropped: the bound actions flip or set the state themselves, so a
    // toggle acts here just like a button.
    if (UiToggle* t = o->GetComponent<UiToggle>(); t && !t->onValueChanged)
        t->onValueChanged = [run](bool) { run(); };
}

}  // namespace

// Fills two lists that run parallel to the counter objects: the text that shows each amount, and
// whether that counter has been revealed. RenderResources uses the same index for both lists and
// for the resource slots, so the order of the counters in the scene decides which resource each
// one shows.
void UIManager::Wake() {
    // The first HUD to wake becomes the shared instance; a later one does not replace it while
    // that reference is still set.
    if (!instance) instance = this;

    ResourceTexts.clear();
    resourceInited.clear();
    if (SceneObject* counters = ResourcesTransform.Get()) {
        for (SceneObject* counter : counters->Children()) {
            // The number is the counter's second child. When it is missing, a null entry is still
            // pushed, because skipping it would shift every later counter onto the wrong text.
            SceneObject* number = counter->Child(1);
            ResourceTexts.push_back(number ? number->GetComponent<UiText>() : nullptr);
            resourceInited.push_back(false);
        }
    }
}

// Binds the controls, prepares the level name, then applies the settings. The recalculation comes
// after SetUpLevelName, so the level-name switch acts on the label and title in the state they
// were left in.
void UIManager::Start() {
    WireControls();
    SetUpLevelName();
    Recalculate_Debug_UI();

    GameSettings* gs = GameSettings::instance.Get();
    // The button is only ever switched on here. With the flag unset, it keeps the state the scene
    // gave it.
    if (gs && gs->data.debug_mode_showed) SetActive(Debug_Button, true);

    if (const Data_Progress* progress = Progress()) {
        // The "No" images mark a feature as off, so they are shown when the flag is false.
        // Vibro_Change and Sound_Change keep the same inversion.
        SetActive(Vibro_No_Image, !progress->vibro);
        SetActive(Sound_No_Image, !progress->music);
    }
}

// Bindings set earlier by the level content are kept, since both WirePanel and WireClick skip a
// control that already has a handler.
void UIManager::WireControls() {
    WirePanel();
    WireClick(SettingsButton, this, [](UIManager& ui) { ui.SettingsOpen(true); });
    WireClick(SettingsCloseButton, this, [](UIManager& ui) { ui.SettingsOpen(false); });
    WireClick(Vibro_Panel, this, [](UIManager& ui) { ui.Vibro_Change(); });
    WireClick(Sound_Panel, this, [](UIManager& ui) { ui.Sound_Change(); });
}

// Copies the held amounts into the counters. A counter stays untouched until its resource is first
// held, and after that it is updated for good. Going 0, 5, 0 leaves it alone, then shows "5", then
// shows "0" without hiding it again.
void UIManager::RenderResources() {
    const Data_Progress* progress = Progress();
    SceneObject* counters = ResourcesTransform.Get();
    if (!progress || !counters) return;

    // Counters beyond the ones seen at wake, or beyond the record's slots, have nothing to show.
    const size_t count =
        std::min({counters->ChildCount(), resourceInited.size(), progress->resources.size()});
    for (size_t i = 0; i < count; ++i) {
        const int held = progress->resources[i];
        // The flag only ever goes from false to true, so spending the last unit does not take the
        // counter off the screen.
        if (!resourceInited[i] && held > 0) resourceInited[i] = true;
        if (!resourceInited[i]) continue;
        SceneObject* counter = counters->Child(i);
        if (!counter->ActiveSelf()) counter->SetActive(true);
        if (UiText* text = ResourceTexts[i].Get()) text->text = std::to_string(held);
    }
}

// The button and the panel are always set to opposite states, so the settings can be opened only
// while closed and the other way round.
void UIManager::SettingsOpen(bool open) {
    settingsOpened = open;
    SetActive(SettingsButton, !open);
    SetActive(SettingsPanel, open);
}

// Flips the flag in the progress record and mirrors it in the image. Nothing is saved here, and
// without a progress record the click has no effect.
void UIManager::Vibro_Change() {
    Data_Progress* progress = Progress();
    if (!progress) return;
    progress->vibro = !progress->vibro;
    SetActive(Vibro_No_Image, !progress->vibro);
}

void UIManager::Sound_Change() {
    Data_Progress* progress = Progress();
    if (!progress) return;
    progress->music = !progress->music;
    SetActive(Sound_No_Image, !progress->music);
}

// Pushes the whole settings record out to the toggles, picker, labels, scene objects, materials
// and camera angles. It can be called after any change, because it reads the record and never
// writes it. Without settings it does nothing; without a game manager the HUD's own widgets are
// still refreshed.
void UIManager::Recalculate_Debug_UI() {
    GameSettings* gs = GameSettings::instance.Get();
    if (!gs) return;
    const Data_Settings& settings = gs->data;
    GameManager* gm = GameManager::instance.Get();

    // The toggles show the record; filling them must not write it back.
    const std::pair<const Ref<UiToggle>*, bool> toggles[] = {
        {&UI_ads, settings.ads},
        {&UI_joystick, settings.UI_joystick},
        {&UI_resources, settings.UI_resources},
        {&UI_rocket_storage, settings.UI_building_rocket_storage},
        {&UI_level_name, settings.UI_level_name},
        {&UI_hp_bars, settings.UI_HP_bars},
        {&UI_food_warnings, settings.UI_food_warnings},
        {&UI_storage_warnings, settings.UI_storage_warnings},
        {&UI_sparks, settings.UI_sparks},
        {&UI_cam_trasitions, settings.UI_cam_transitions},
        {&Color_custom_ground_color, settings.color_custom_ground},
    };
    // The silent setter matters here: these toggles' handlers call this method, so a notifying
    // setter could lead straight back into it.
    for (const auto& [toggle, on] : toggles) {
        if (UiToggle* t = toggle->Get()) t->SetIsOnWithoutNotify(on);
    }

    // The picker starts from the ground colour.
    if (UiColorPicker* picker = colorPicker.Get())
        picker->SetColorWithoutNotify(settings.color_ground);
    if (UiImage* preview = CustomColorImage.Get()) preview->color = settings.color_ground;

    // Display switches.
    if (gm) {
        SetActive(gm->UI_JoyStick, settings.UI_joystick);
        SetActive(gm->UI_Resources_Panel, settings.UI_resources);
        for (const Ref<SceneObject>& bar : gm->HP_bars)
            SetActive(bar, settings.UI_HP_bars);
        for (const Ref<SceneObject>& warning : gm->FoodWarnings)
            SetActive(warning, settings.UI_food_warnings);
        for (const Ref<SceneObject>& warning : gm->StorageWarnings)
            SetActive(warning, settings.UI_storage_warnings);
        // Switches the emitter component rather than its object, so the spark objects beneath it
        // stay active.
        for (const Ref<SparkCreator>& emitter : gm->SparkCreators) {
            if (SparkCreator* s = emitter.Get()) s->SetEnabled(settings.UI_sparks);
        }
    }
    if (UiText* name = LevelText.Get()) SetActive(&name->Object(), settings.UI_level_name);
    // The title is gone once it has played.
    if (UiText* title = LevelText2.Get()) SetActive(&title->Object(), settings.UI_level_name);
    if (gm) SetActive(gm->UI_Rocket_storage, settings.UI_building_rocket_storage);

    // The ground: the custom colour, or the planet's.
    if (gm && gm->GroudMaterial) {
        const Data_Progress* progress = Progress();
        Color ground;
        // The custom colour wins when its switch is on. Otherwise the planet's level picks from
        // the list, with level 0 standing in when there is no progress. If that list is empty, the
        // material keeps its current colour.
        if (settings.color_custom_ground)
            gm->GroudMaterial->color = settings.color_ground;
        else if (GroundColorFor(gm->GroundColors, progress ? progress->level : 0, ground))
            gm->GroudMaterial->color = ground;
    }

    // Camera controls, then the camera's angles (its size stays as it is).
    for (int control = 0; control < 7; ++control)
        ShowCamera(control);
    // Applied once after the loop, since ShowCamera only refreshes text and sliders and the three
    // angles are set together.
    ApplyCameraAngles();

    // Character colours; the avatar's boots follow its means of transport instead.
    if (gm) {
        const std::pair<const MaterialRef*, Color> materials[] = {
            {&gm->Player_suit_material, settings.color_player_suit},
            {&gm->Player_head_material, settings.color_player_head},
            {&gm->Worker_suit_material, settings.color_worker_suit},
            {&gm->Worker_head_material, settings.color_worker_head},
            {&gm->Worker_boots_material, settings.color_worker_boots},
        };
        for (const auto& [material, colour] : materials) {
            if (*material) (*material)->color = colour;
        }
    }

    // Previews.
    const std::pair<const Ref<UiImage>*, Color> previews[] = {
        {&Color_player_suit_Image, settings.color_player_suit},
        {&Color_player_head_Image, settings.color_player_head},
        {&Color_player_boots_Image, settings.color_player_boots},
        {&Color_worker_suit_Image, settings.color_worker_suit},
        {&Color_worker_head_Image, settings.color_worker_head},
        {&Color_worker_boots_Image, settings.color_worker_boots},
    };
    // All six character colours have a preview, including the player's boots, whose material is
    // left out of the list above.
    for (const auto& [image, colour] : previews) {
        if (UiImage* i = image->Get()) i->color = colour;
    }

    // Backpack override.
    if (UiText* t = Backpack_size_text.Get())
        t->text = std::to_string(settings.custom_backpack_size * 5);
    if (UiText* t = Backpack_column_text.Get())
        t->text = std::to_string(settings.custom_backpack_column);
}

// Wraps the level around the colour list and returns false, leaving `out` untouched, when the list
// is empty. With 5 colours, level 7 gives index 2. Level -1 gives -1 % 5 = -1, then -1 + 5 = 4,
// the last colour; without the added n the index would be negative.
bool UIManager::GroundColorFor(const std::vector<Color>& colors, int level, Color& out) {
    if (colors.empty()) return false;
    const int n = static_cast<int>(colors.size());
    // A planet number below 0 never comes from play; it still picks a colour.
    out = colors[static_cast<size_t>(((level % n) + n) % n)];
    return true;
}

// Formats with two decimals, so -17.4 becomes "-17.40". snprintf never writes past the buffer: a
// number too long for it is cut off, still with a terminating zero.
std::string UIManager::F2(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

// ---- camera controls ----

namespace {

// One camera control: its setting, the Set mapping from the slider (and back) and its reset.
struct CameraControl {
    // Pointers to members let one set of functions serve all seven controls. They name a field,
    // not an object, and are applied to the live settings record or HUD at the time of use.
    float Data_Settings::*setting;
    float base, span;  // value = base + span * v
    float reset;
    Ref<UiText> UIManager::*text;
    Ref<UiSlider> UIManager::*slider;
};

// The row order is a contract: the Cam_*_Set and Cam_*_Reset methods pass fixed row numbers, and
// the rotation rows must stay at 3 to 5 with the size at 6. A slider at 0 gives base and at 1
// gives base + span, so position x runs from -30 to 30 and the size from 1 to 40.
const CameraControl CAMERA_CONTROLS[7] = {
    {&Data_Settings::cam_delta_pos_x, -30, 60, -10, &UIManager::Cam_posX_text,
     &UIManager::Cam_posX_slider},
    {&Data_Settings::cam_delta_pos_y, 0, 50, 20, &UIManager::Cam_posY_text,
     &UIManager::Cam_posY_slider},
    {&Data_Settings::cam_delta_pos_z, -30, 60, -17.4f, &UIManager::Cam_posZ_text,
     &UIManager::Cam_posZ_slider},
    {&Data_Settings::cam_delta_rot_x, 0, 360, 40, &UIManager::Cam_rotX_text,
     &UIManager::Cam_rotX_slider},
    {&Data_Settings::cam_delta_rot_y, 0, 360, 30, &UIManager::Cam_rotY_text,
     &UIManager::Cam_rotY_slider},
    {&Data_Settings::cam_delta_rot_z, 0, 360, 0, &UIManager::Cam_rotZ_text,
     &UIManager::Cam_rotZ_slider},
    {&Data_Settings::cam_size, 1, 39, 17, &UIManager::Cam_size_text, &UIManager::Cam_size_slider},
};
// Rows from FIRST_ROTATION up to but not including SIZE_CONTROL are angles. The rows before them
// are position offsets, which are only stored and shown here, not applied to the camera.
constexpr int FIRST_ROTATION = 3, SIZE_CONTROL = 6;

// Returns a pointer into the live record, so writing through it changes the settings at once. It
// is null while no GameSettings instance exists, and callers must check for that.
Data_Settings* Settings() {
    GameSettings* gs = GameSettings::instance.Get();
    return gs ? &gs->data : nullptr;
}

}  // namespace

// Turns the stored value back into a slider position, the inverse of SetCamera. Position y at 20
// gives (20 - 0) / 50 = 0.4. The slider is moved silently, because a notification would send the
// value through SetCamera again. `control` must be 0 to 6, as it is not checked.
void UIManager::ShowCamera(int control) {
    const Data_Settings* settings = Settings();
    if (!settings) return;
    const CameraControl& c = CAMERA_CONTROLS[control];
    const float value = settings->*c.setting;
    if (UiText* text = (this->*c.text).Get()) text->text = F2(value);
    if (UiSlider* slider = (this->*c.slider).Get())
        slider->SetValueWithoutNotify((value - c.base) / c.span);
}

// Sets all three angles from the record in one go, so changing one axis keeps the other two at
// their stored values.
void UIManager::ApplyCameraAngles() {
    const Data_Settings* settings = Settings();
    Camera* camera = cam.Get();
    if (!settings || !camera) return;
    camera->Object().SetLocalEulerAngles(
        {settings->cam_delta_rot_x, settings->cam_delta_rot_y, settings->cam_delta_rot_z});
}

// Stores the value for slider position v, updates the text and applies angles or size to the
// camera straight away. Size at v = 0.5 gives 1 + 39 * 0.5 = 20.5. The slider itself is not
// touched, since the value normally comes from it. `control` must be 0 to 6.
void UIManager::SetCamera(int control, float v) {
    Data_Settings* settings = Settings();
    if (!settings) return;
    const CameraControl& c = CAMERA_CONTROLS[control];
    settings->*c.setting = Lerp(c.base, c.base + c.span, v);
    if (UiText* text = (this->*c.text).Get()) text->text = F2(settings->*c.setting);
    if (control >= FIRST_ROTATION && control < SIZE_CONTROL) ApplyCameraAngles();
    if (control == SIZE_CONTROL) {
        if (Camera* camera = cam.Get()) camera->orthographicSize = settings->cam_size;
    }
}

// Puts one setting back to its table value. ShowCamera then moves the slider as well as the text,
// which SetCamera would not do, and the camera is updated for the angle and size rows.
void UIManager::ResetCamera(int control) {
    Data_Settings* settings = Settings();
    if (!settings) return;
    settings->*CAMERA_CONTROLS[control].setting = CAMERA_CONTROLS[control].reset;
    ShowCamera(control);
    if (control >= FIRST_ROTATION && control < SIZE_CONTROL) ApplyCameraAngles();
    if (control == SIZE_CONTROL) {
        if (Camera* camera = cam.Get()) camera->orthographicSize = settings->cam_size;
    }
}

void UIManager::Cam_PosX_Set(float val) {
    SetCamera(0, val);
}
void UIManager::Cam_PosY_Set(float val) {
    SetCamera(1, val);
}
void UIManager::Cam_PosZ_Set(float val) {
    SetCamera(2, val);
}
void UIManager::Cam_RotX_Set(float val) {
    SetCamera(3, val);
}
void UIManager::Cam_RotY_Set(float val) {
    SetCamera(4, val);
}
void UIManager::Cam_RotZ_Set(float val) {
    SetCamera(5, val);
}
void UIManager::Cam_Size_Set(float val) {
    SetCamera(6, val);
}
void UIManager::Cam_PosX_Reset() {
    ResetCamera(0);
}
void UIManager::Cam_PosY_Reset() {
    ResetCamera(1);
}
void UIManager::Cam_PosZ_Reset() {
    ResetCamera(2);
}
void UIManager::Cam_RotX_Reset() {
    ResetCamera(3);
}
void UIManager::Cam_RotY_Reset() {
    ResetCamera(4);
}
void UIManager::Cam_RotZ_Reset() {
    ResetCamera(5);
}
void UIManager::Cam_Size_Reset() {
    ResetCamera(6);
}

// ---- panel and tabs ----

void UIManager::DebugButton() {
    // The open state is kept in this flag and not read from the panel, so the two stay in step
    // only while the panel is shown and hidden through here.
    debugOpened = !debugOpened;
    SetActive(Debug_Panel, debugOpened);
}

// Highlights tab `num` in white, greys the others and shows only the page with the same index. A
// number outside the list greys every tab and hides every page that has one. A tab without an
// image is skipped but still counts towards the index.
void UIManager::DebugPanelButton(int num) {
    constexpr float GREY = 152 / 255.0f;
    for (size_t i = 0; i < Debug_Buttons.size(); ++i) {
        SceneObject* tab = Debug_Buttons[i].Get();
        UiImage* image = tab ? tab->GetComponent<UiImage>() : nullptr;
        if (image)
            image->color =
                static_cast<int>(i) == num ? Color{1, 1, 1, 1} : Color{GREY, GREY, GREY, 1};
    }
    // Pages are counted by the tab buttons.
    for (size_t i = 0; i < Debug_Buttons.size() && i < Debug_ScrollViews.size(); ++i)
        SetActive(Debug_ScrollViews[i], static_cast<int>(i) == num);
}

// ---- toggles ----

namespace {

// Common path of the plain switches: store the value, then refresh everything from the record. The
// order matters, because the refresh sets the toggles from the record and would otherwise flip the
// control back to its old value.
void Toggle(UIManager& ui, bool Data_Settings::*setting, bool value) {
    if (Data_Settings* settings = Settings()) settings->*setting = value;
    ui.Recalculate_Debug_UI();
}

}  // namespace

// Unlike the other switches, this one also acts on the ad platform directly, because
// Recalculate_Debug_UI only updates the toggle. The banner follows the switch even when there are
// no settings to store it in.
void UIManager::Debug_UI_ads(bool value) {
    if (Data_Settings* settings = Settings()) settings->ads = value;
    if (AdPlatform* ads = Svc().ads) value ? ads->ShowBanner() : ads->HideBanner();
    Recalculate_Debug_UI();
}
void UIManager::Debug_UI_joystick(bool value) {
    Toggle(*this, &Data_Settings::UI_joystick, value);
}
void UIManager::Debug_UI_resources(bool value) {
    Toggle(*this, &Data_Settings::UI_resources, value);
}
void UIManager::Debug_UI_building_rocket_storage(bool value) {
    Toggle(*this, &Data_Settings::UI_building_rocket_storage, value);
}
void UIManager::Debug_UI_level_name(bool value) {
    Toggle(*this, &Data_Settings::UI_level_name, value);
}
void UIManager::Debug_UI_HP_bars(bool value) {
    Toggle(*this, &Data_Settings::UI_HP_bars, value);
}
void UIManager::Debug_UI_food_warnings(bool value) {
    Toggle(*this, &Data_Settings::UI_food_warnings, value);
}
void UIManager::Debug_UI_storage_warnings(bool value) {
    Toggle(*this, &Data_Settings::UI_storage_warnings, value);
}
void UIManager::Debug_UI_sparks(bool value) {
    Toggle(*this, &Data_Settings::UI_sparks, value);
}
void UIManager::Debug_UI_cam_transitions(bool value) {
    Toggle(*this, &Data_Settings::UI_cam_transitions, value);
}
void UIManager::Debug_Color_custom_ground(bool value) {
    Toggle(*this, &Data_Settings::color_custom_ground, value);
}

// ---- colours ----

namespace {

// Ties together the three places a picked colour goes: the stored setting, the shared material and
// the preview image. Tick applies these member pointers to the live objects.
struct PickedColour {
    Color Data_Settings::*setting;
    MaterialRef GameManager::*material;
    Ref<UiImage> UIManager::*preview;
};

// By colorPickerInt - 1.
const PickedColour PICKED[7] = {
    {&Data_Settings::color_ground, &GameManager::GroudMaterial, &UIManager::CustomColorImage},
    {&Data_Settings::color_player_suit, &GameManager::Player_suit_material,
     &UIManager::Color_player_suit_Image},
    {&Data_Settings::color_player_head, &GameManager::Player_head_material,
     &UIManager::Color_player_head_Image},
    {&Data_Settings::color_player_boots, &GameManager::Player_boots_material,
     &UIManager::Color_player_boots_Image},
    {&Data_Settings::color_worker_suit, &GameManager::Worker_suit_material,
     &UIManager::Color_worker_suit_Image},
    {&Data_Settings::color_worker_head, &GameManager::Worker_head_material,
     &UIManager::Color_worker_head_Image},
    {&Data_Settings::color_worker_boots, &GameManager::Worker_boots_material,
     &UIManager::Color_worker_boots_Image},
};

// Stores a default colour and lets the full refresh carry it to the preview and, where the refresh
// handles it, the material.
void ResetColour(UIManager& ui, Color Data_Settings::*setting, Color colour) {
    if (Data_Settings* settings = Settings()) settings->*setting = colour;
    ui.Recalculate_Debug_UI();
}

}  // namespace

// Polls the picker while it is open; a target of 0 means closed, and the range check also protects
// the table lookup. Target 2 reads row 1, the player suit. The colour goes to setting, material
// and preview in the same frame, so the change is seen live, and a missing game manager or preview
// only skips that part.
void UIManager::Tick() {
    if (colorPickerInt < 1 || colorPickerInt > 7) return;
    const UiColorPicker* picker = colorPicker.Get();
    Data_Settings* settings = Settings();
    if (!picker || !settings) return;
    const Color c = picker->color;
    const PickedColour& p = PICKED[colorPickerInt - 1];
    settings->*p.setting = c;
    if (GameManager* gm = GameManager::instance.Get()) {
        if (const MaterialRef& material = gm->*p.material) material->color = c;
    }
    if (UiImage* preview = (this->*p.preview).Get()) preview->color = c;
}

void UIManager::Color_Reset_player_suit() {
    ResetColour(*this, &Data_Settings::color_player_suit, {1, 1, 1, 1});
}
void UIManager::Color_Reset_player_head() {
    ResetColour(*this, &Data_Settings::color_player_head, {0, 0, 0, 1});
}
void UIManager::Color_Reset_player_boots() {
    ResetColour(*this, &Data_Settings::color_player_boots, {1, 1, 1, 1});
}
void UIManager::Color_Reset_worker_suit() {
    ResetColour(*this, &Data_Settings::color_worker_suit, {1, 1, 1, 1});
}
void UIManager::Color_Reset_worker_head() {
    ResetColour(*this, &Data_Settings::color_worker_head, {0, 0, 0, 1});
}
void UIManager::Color_Reset_worker_boots() {
    ResetColour(*this, &Data_Settings::color_worker_boots, {1, 1, 1, 1});
}

// Hides the Sizable object, shows the picker and selects the colour Tick will write. `num` runs
// from 1 to 7, one more than the row in PICKED.
void UIManager::OpenColorPicker(int num) {
    SetActive(ColorPicker, true);
    SetActive(Sizable, false);
    if (num == 1) {
        // Picking a ground colour turns the custom ground on. Without this, the refresh in
        // CloseColorPicker would paint the planet's colour over the picked one.
        if (Data_Settings* settings = Settings()) settings->color_custom_ground = true;
        if (UiToggle* t = Color_custom_ground_color.Get()) t->SetIsOn(true);
    }
    colorPickerInt = num;
}

void UIManager::CloseColorPicker() {
    SetActive(ColorPicker, false);
    SetActive(Sizable, true);
    // Must be cleared before the next Tick. The refresh below resets the picker to the ground
    // colour, and a target still set to, say, 2 would then copy that colour onto the player's
    // suit.
    colorPickerInt = 0;
    Recalculate_Debug_UI();
}

// ---- cohort, progress, backpack, resources ----

void UIManager::Cohord_dropdown_change(int num) {
    // The choice is stored even when no cohort manager is found. A manager assigned to the HUD
    // takes precedence over the shared instance.
    if (Data_Settings* settings = Settings()) settings->cohortCustom = num;
    CohortManager* cohorts = cohortManager ? cohortManager.Get() : CohortManager::instance.Get();
    if (!cohorts) return;
    cohorts->Init();
    cohorts->RecalculateCohortInfo(num);
}

void UIManager::ClearData() {
    // The reload reads the tuning record back from the store: what was tuned since the last
    // save (the unlock itself, a cohort override) would otherwise be lost with the progress.
    if (GameSettings* gs = GameSettings::instance.Get()) gs->SaveData();
    // The progress is deleted before the replay or reload is requested, so that the next load
    // finds no stored progress under that key.
    if (KeyValueStore* store = Svc().store) store->DeleteKey(DataManager::progresss_string);
    if (GameManager* gm = GameManager::instance.Get())
        gm->Replay();
    else
        GetScene().RequestReload();
}

// Moves the size one step up or down within 0 to 100. The label shows steps times five, so step 3
// reads "15" and the upper limit reads "500".
void UIManager::BackPackSizeUp(bool plus) {
    Data_Settings* settings = Settings();
    if (!settings) return;
    settings->custom_backpack_size =
        std::clamp(settings->custom_backpack_size + (plus ? 1 : -1), 0, 100);
    if (UiText* t = Backpack_size_text.Get())
        t->text = std::to_string(settings->custom_backpack_size * 5);
}

// Changes the column setting by one but never below 1, then has the backpack recalculate its pack
// if there is one. The setting is written first, so it is already current when that call runs.
void UIManager::BackPackColumnUp(bool plus) {
    Data_Settings* settings = Settings();
    if (!settings) return;
    settings->custom_backpack_column =
        std::clamp(settings->custom_backpack_column + (plus ? 1 : -1), 1, 100);
    if (UiText* t = Backpack_column_text.Get())
        t->text = std::to_string(settings->custom_backpack_column);
    if (Backpack* backpack = Backpack::instance.Get()) backpack->RecalculatePack();
}

// Adds five units of a resource. Food is only a number, while other resources also get one item
// per unit in the backpack. A number outside the record's slots is ignored; the test for negatives
// comes first because the cast to size_t would turn -1 into a huge index.
void UIManager::PlusResources(int resourceNum) {
    constexpr int ADDED = 5;
    constexpr int FOOD = static_cast<int>(ResourceType::food);
    Data_Progress* progress = Progress();
    if (!progress || resourceNum < 0 ||
        static_cast<size_t>(resourceNum) >= progress->resources.size())
        return;
    Backpack* backpack = Backpack::instance.Get();
    if (resourceNum == FOOD) {
        progress->resources[FOOD] += ADDED;
        if (backpack) backpack->RecalculateFood();
        return;
    }
    GameManager* gm = GameManager::instance.Get();
    // A null template covers a missing game manager, a prefab list that is too short and an empty
    // entry. The loop then raises only the count.
    const ObjectTemplate* prefab =
        gm && static_cast<size_t>(resourceNum) < gm->ResourcePrefabs.size()
            ? gm->ResourcePrefabs[static_cast<size_t>(resourceNum)].get()
            : nullptr;
    for (int i = 0; i < ADDED; ++i) {
        progress->resources[static_cast<size_t>(resourceNum)] += 1;
        // Without an item to show, the count alone still goes up.
        if (!prefab || !backpack) continue;
        SceneObject* item = GetScene().Instantiate(*prefab);
        Resource* resource = item->GetComponent<Resource>();
        if (!resource) continue;
        // The item is initialised for the backpack and counted before Plus receives it, so Plus
        // runs with RESOURCE_COUNT and the progress record already including this unit.
        resource->InitToBackPack();
        backpack->RESOURCE_COUNT += 1;
        backpack->Plus(resource);
    }
    if (!backpack) RenderResources();
}

// ---- operations by name ----

namespace {

using Operation = std::function<void(UIManager&, float)>;

// Maps an operation's name to its call, so scene objects can trigger it by name. Every entry takes
// a float: number arguments are cut to an integer, and for the two backpack entries non-zero means
// up. "BackPackSizeUp:1" therefore adds a step, while "BackPackSizeUp" alone, with argument 0,
// takes one away. The table is built on first use and then shared.
const std::map<std::string, Operation>& Operations() {
    static const std::map<std::string, Operation> table = {
        {"DebugButton", [](UIManager& ui, float) { ui.DebugButton(); }},
        {"DebugPanelButton",
         [](UIManager& ui, float a) { ui.DebugPanelButton(static_cast<int>(a)); }},
        {"Cam_PosX_Reset", [](UIManager& ui, float) { ui.Cam_PosX_Reset(); }},
        {"Cam_PosY_Reset", [](UIManager& ui, float) { ui.Cam_PosY_Reset(); }},
        {"Cam_PosZ_Reset", [](UIManager& ui, float) { ui.Cam_PosZ_Reset(); }},
        {"Cam_RotX_Reset", [](UIManager& ui, float) { ui.Cam_RotX_Reset(); }},
        {"Cam_RotY_Reset", [](UIManager& ui, float) { ui.Cam_RotY_Reset(); }},
        {"Cam_RotZ_Reset", [](UIManager& ui, float) { ui.Cam_RotZ_Reset(); }},
        {"Cam_Size_Reset", [](UIManager& ui, float) { ui.Cam_Size_Reset(); }},
        {"Color_Reset_player_suit", [](UIManager& ui, float) { ui.Color_Reset_player_suit(); }},
        {"Color_Reset_player_head", [](UIManager& ui, float) { ui.Color_Reset_player_head(); }},
        {"Color_Reset_player_boots", [](UIManager& ui, float) { ui.Color_Reset_player_boots(); }},
        {"Color_Reset_worker_suit", [](UIManager& ui, float) { ui.Color_Reset_worker_suit(); }},
        {"Color_Reset_worker_head", [](UIManager& ui, float) { ui.Color_Reset_worker_head(); }},
        {"Color_Reset_worker_boots", [](UIManager& ui, float) { ui.Color_Reset_worker_boots(); }},
        {"OpenColorPicker",
         [](UIManager& ui, float a) { ui.OpenColorPicker(static_cast<int>(a)); }},
        {"CloseColorPicker", [](UIManager& ui, float) { ui.CloseColorPicker(); }},
        {"ClearData", [](UIManager& ui, float) { ui.ClearData(); }},
        {"BackPackSizeUp", [](UIManager& ui, float a) { ui.BackPackSizeUp(a != 0); }},
        {"BackPackColumnUp", [](UIManager& ui, float a) { ui.BackPackColumnUp(a != 0); }},
        {"PlusResources", [](UIManager& ui, float a) { ui.PlusResources(static_cast<int>(a)); }},
    };
    return table;
}

// "Name" or "Name:argument".
bool SplitOperation(const std::string& text, std::string& name, float& arg) {
    const size_t colon = text.find(':');
    // Without a colon, `colon` is npos and substr returns the whole text, so a bare name comes
    // back complete with argument 0.
    name = text.substr(0, colon);
    arg = 0;
    if (colon == std::string::npos) return true;
    try {
        size_t used = 0;
        arg = std::stof(text.substr(colon + 1), &used);
        // The number must fill everything after the colon. "OpenColorPicker:2" uses 1 of 1
        // characters and passes, while "OpenColorPicker:2a" uses 1 of 2 and is refused. An empty
        // or out-of-range number makes stof throw, which also ends in false.
        return used == text.size() - colon - 1;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Expects the name without its argument, as SplitOperation returns it.
bool UIManager::IsOperation(const std::string& name) {
    return Operations().count(name) > 0;
}

// Returns false for an unknown name and changes nothing in that case; true means the operation was
// called, not that it had an effect.
bool UIManager::RunOperation(const std::string& name, float arg) {
    auto it = Operations().find(name);
    if (it == Operations().end()) return false;
    it->second(*this, arg);
    return true;
}

// Binds the panel in two ways: toggles, sliders and the dropdown through the HUD's own references,
// and buttons through their object names. Handlers hold the HUD weakly and check it on each call,
// because a widget may outlive it.
void UIManager::WirePanel() {
    Ref<UIManager> self = this;
    auto bindToggle = [&](const Ref<UiToggle>& ref, void (UIManager::*op)(bool)) {
        UiToggle* t = ref.Get();
        // A missing toggle, or one that already has a handler, is left as it is, so calling this
        // again does not bind anything twice.
        if (!t || t->onValueChanged) return;
        t->onValueChanged = [self, op](bool v) {
            if (UIManager* ui = self.Get(); ui && !ui->IsDestroyed()) (ui->*op)(v);
        };
    };
    bindToggle(UI_ads, &UIManager::Debug_UI_ads);
    bindToggle(UI_joystick, &UIManager::Debug_UI_joystick);
    bindToggle(UI_resources, &UIManager::Debug_UI_resources);
    bindToggle(UI_rocket_storage, &UIManager::Debug_UI_building_rocket_storage);
    bindToggle(UI_level_name, &UIManager::Debug_UI_level_name);
    bindToggle(UI_hp_bars, &UIManager::Debug_UI_HP_bars);
    bindToggle(UI_food_warnings, &UIManager::Debug_UI_food_warnings);
    bindToggle(UI_storage_warnings, &UIManager::Debug_UI_storage_warnings);
    bindToggle(UI_sparks, &UIManager::Debug_UI_sparks);
    bindToggle(UI_cam_trasitions, &UIManager::Debug_UI_cam_transitions);
    bindToggle(Color_custom_ground_color, &UIManager::Debug_Color_custom_ground);

    for (int control = 0; control < 7; ++control) {
        UiSlider* slider = (this->*CAMERA_CONTROLS[control].slider).Get();
        if (!slider || slider->onValueChanged) continue;
        // The row number is captured by value, so each slider keeps its own; a reference to the
        // loop variable would be dangling by the time the slider moves.
        slider->onValueChanged = [self, control](float v) {
            if (UIManager* ui = self.Get(); ui && !ui->IsDestroyed()) ui->SetCamera(control, v);
        };
    }
    if (UiDropdown* d = Cohorts_dropdown.Get(); d && !d->onValueChanged) {
        d->onValueChanged = [self](int v) {
            if (UIManager* ui = self.Get(); ui && !ui->IsDestroyed()) ui->Cohord_dropdown_change(v);
        };
    }
    WireClick(Debug_Button, this, [](UIManager& ui) { ui.DebugButton(); });

    // Buttons named after an operation, inside the panel and the picker's window.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        std::string name;
        float arg = 0;
        // Most objects have ordinary names and fail one of these two tests, so only those that
        // spell a known operation with a valid argument are wired.
        if (SplitOperation(o.Name(), name, arg) && IsOperation(name)) {
            WireClick(&o, self, [name, arg](UIManager& ui) { ui.RunOperation(name, arg); });
        }
        // Children are visited even when their parent was wired, so an operation can sit at any
        // depth. The walk needs a std::function because a lambda can't call itself by name.
        for (SceneObject* child : o.Children())
            visit(*child);
    };
    if (SceneObject* panel = Debug_Panel.Get()) visit(*panel);
    if (SceneObject* picker = ColorPicker.Get(); picker && picker != Debug_Panel.Get()) {
        bool inside = false;
        // Climbs the picker's parents to see whether it lies inside the panel. If so, the first
        // walk has already covered it and a second one is not needed.
        for (SceneObject* p = picker->Parent(); p; p = p->Parent())
            inside = inside || p == Debug_Panel.Get();
        if (!inside) visit(*picker);
    }
}

// Fills the level label and decides how it appears. Until the planet has an oil factory, the
// animated title plays on each start; after that the label is shown at once in full white and the
// title object is destroyed.
void UIManager::SetUpLevelName() {
    PriceManager* prices = PriceManager::instance.Get();
    if (UiText* name = LevelText.Get(); name && prices) name->text = prices->GetLevelName();

    const Data_Progress* progress = Progress();
    // The size check covers a record with fewer building slots than the oil factory's index. Such
    // a record, or none at all, counts as level 0, so the title plays.
    const int oilFactory = progress && static_cast<int>(progress->buildings.size()) > OIL_FACTORY
                               ? progress->buildings[OIL_FACTORY]
                               : 0;
    if (oilFactory <= 0) {
        StartRoutine(LevelTextAnim());
        return;
    }
    if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, 1};
    if (UiText* title = LevelText2.Get()) GetScene().Destroy(&title->Object());
}

// Looks the title up on every call, because the coroutine lives across many frames and the title
// may be destroyed in between; the text is then simply dropped.
void UIManager::SetTitle(const std::string& text) const {
    if (UiText* title = LevelText2.Get(); title && !title->IsDestroyed()) title->text = text;
}

// Plays in order: a pause, typing, cursor blinks, erasing, removal of the title, another pause and
// a one-second fade of the label. It is suspended at each co_await, so scene objects are fetched
// again after a wait and not kept across it.
Routine UIManager::LevelTextAnim() {
    co_await Wait::Seconds(TITLE_LEAD_SECONDS);

    PriceManager* prices = PriceManager::instance.Get();
    // The name is split once and kept, so typing and erasing work on the same characters. With no
    // price manager or an empty name both loops are skipped, but the blinks and the fade still
    // run.
    const std::vector<std::string> chars = Characters(prices ? prices->GetLevelName() : "");
    const size_t length = chars.size();

    std::string shown;
    for (const std::string& c : chars) {
        shown += c;
        SetTitle(shown + TITLE_CURSOR);
        co_await Wait::Seconds(TITLE_CHAR_SECONDS);
    }

    for (int blink = 0; blink < TITLE_BLINKS; ++blink) {
        SetTitle(shown);
        co_await Wait::Seconds(TITLE_BLINK_SECONDS);
        SetTitle(shown + TITLE_BLINK_CURSOR);
        co_await Wait::Seconds(TITLE_BLINK_SECONDS);
    }

    // Down to the first character: the cursor never stands alone.
    for (size_t i = 0; i < length; ++i) {
        // Starts with the full name and drops one character per step. For "Mars" the lengths are
        // 4, 3, 2 and 1.
        SetTitle(Join(chars, length - i) + TITLE_CURSOR);
        co_await Wait::Seconds(TITLE_CHAR_SECONDS);
    }

    if (UiText* title = LevelText2.Get()) GetScene().Destroy(&title->Object());
    co_await Wait::Seconds(TITLE_PAUSE_SECONDS);

    float t = 0;
    do {
        t += GetScene().GetTime().deltaTime;
        // Alpha follows the elapsed seconds and is capped at 1, since the last frame usually
        // overshoots. Frames of 0.4 s give 0.4, 0.8 and then 1.0 instead of 1.2.
        if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, std::min(t, 1.0f)};
        co_await Wait::NextFrame();
    } while (t < 1);
    if (UiText* name = LevelText.Get()) name->color = Color{1, 1, 1, 1};
}

}  // namespace outpost
