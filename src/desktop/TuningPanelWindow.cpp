/*
 * Draws a Dear ImGui window in place of the HUD's debug panel and keeps no settings of its own.
 * Each frame Draw reads toggles, sliders, texts and colours from the UI model, and a change goes
 * back through the model's setters or an operation of UIManager. Whether the window shows depends
 * on the panel's scene object being active. The one state held here is shownTab_: on opening, the
 * window takes over the panel's page, and from then on a tab change is pushed the other way.
 */
#include "desktop/TuningPanelWindow.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "data/GameSettings.h"
#include "desktop/SceneDrawList.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"

namespace outpost {

namespace {

// Asks the scene rather than UIManager's debugOpened flag, because the flag can be set while the
// panel or one of its parents is inactive. Toggle relies on that difference.
bool PanelOpen(const UIManager& ui) {
    const SceneObject* panel = ui.Debug_Panel.Get();
    return panel && !panel->IsDestroyed() && panel->ActiveInHierarchy();
}

// The walk starts at the object itself, so an element sitting on the root counts as within it.
bool Within(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        if (p == &root) return true;
    }
    return false;
}

// The numbered name stands in when the ref is empty, the object has no button or its label is
// blank; index 2 gives "Page 3".
std::string LabelOf(const Ref<SceneObject>& tab, int index) {
    if (const SceneObject* o = tab.Get()) {
        if (const UiButton* b = o->GetComponent<UiButton>(); b && !b->label.empty())
            return b->label;
    }
    return "Page " + std::to_string(index + 1);
}

// A toggle of the panel, shown as a checkbox; flipping it flips the model's toggle.
void Checkbox(const char* label, const Ref<UiToggle>& ref) {
    UiToggle* t = ref.Get();
    if (!t) return;
    // ImGui edits this copy, which leaves the change of isOn itself to SetIsOn.
    bool on = t->isOn;
    if (ImGui::Checkbox(label, &on)) t->SetIsOn(on);
}

// One line of the camera page. The fields are pointers to members of UIManager, not to objects, so
// the table can be constant and is applied to the live instance each frame.
struct CameraRow {
    const char* label;
    Ref<UiSlider> UIManager::*slider;
    Ref<UiText> UIManager::*text;
    void (UIManager::*reset)();
};

const CameraRow CAMERA_ROWS[] = {
    {"Offset x", &UIManager::Cam_posX_slider, &UIManager::Cam_posX_text,
     &UIManager::Cam_PosX_Reset},
    {"Height", &UIManager::Cam_posY_slider, &UIManager::Cam_posY_text, &UIManager::Cam_PosY_Reset},
    {"Offset z", &UIManager::Cam_posZ_slider, &UIManager::Cam_posZ_text,
     &UIManager::Cam_PosZ_Reset},
    {"Pitch", &UIManager::Cam_rotX_slider, &UIManager::Cam_rotX_text, &UIManager::Cam_RotX_Reset},
    {"Yaw", &UIManager::Cam_rotY_slider, &UIManager::Cam_rotY_text, &UIManager::Cam_RotY_Reset},
    {"Roll", &UIManager::Cam_rotZ_slider, &UIManager::Cam_rotZ_text, &UIManager::Cam_RotZ_Reset},
    {"Zoom", &UIManager::Cam_size_slider, &UIManager::Cam_size_text, &UIManager::Cam_Size_Reset},
};

// A row's picker number must be unique and not 0, since ColoursPage reads colorPickerInt 0 as no
// picker being open. A null reset leaves the row without a Reset button.
struct ColourRow {
    const char* label;
    int picker;
    Ref<UiImage> UIManager::*preview;
    void (UIManager::*reset)();
};

const ColourRow COLOUR_ROWS[] = {
    {"Ground", 1, &UIManager::CustomColorImage, nullptr},
    {"Suit", 2, &UIManager::Color_player_suit_Image, &UIManager::Color_Reset_player_suit},
    {"Head", 3, &UIManager::Color_player_head_Image, &UIManager::Color_Reset_player_head},
    {"Boots", 4, &UIManager::Color_player_boots_Image, &UIManager::Color_Reset_player_boots},
    {"Worker suit", 5, &UIManager::Color_worker_suit_Image, &UIManager::Color_Reset_worker_suit},
    {"Worker head", 6, &UIManager::Color_worker_head_Image, &UIManager::Color_Reset_worker_head},
    {"Worker boots", 7, &UIManager::Color_worker_boots_Image, &UIManager::Color_Reset_worker_boots},
};

// GamePage passes the index to PlusResources, so reordering the names would make a button add
// something other than it says.
const char* const RESOURCE_NAMES[] = {"oil", "plastic", "food", "iron"};

void DisplayPage(UIManager& ui) {
    Checkbox("Banner and rating prompt", ui.UI_ads);
    Checkbox("Joystick", ui.UI_joystick);
    Checkbox("Resource counters", ui.UI_resources);
    Checkbox("Rocket storage", ui.UI_rocket_storage);
    Checkbox("Level name", ui.UI_level_name);
    Checkbox("Hunger bars", ui.UI_hp_bars);
    Checkbox("Food warnings", ui.UI_food_warnings);
    Checkbox("Storage warnings", ui.UI_storage_warnings);
    Checkbox("Power sparks", ui.UI_sparks);
    Checkbox("Camera visits", ui.UI_cam_trasitions);
}

void CameraPage(UIManager& ui) {
    for (const CameraRow& row : CAMERA_ROWS) {
        UiSlider* slider = (ui.*row.slider).Get();
        const UiText* text = (ui.*row.text).Get();
        if (!slider) continue;
        // Each row has a button called Reset; the pushed ID keeps ImGui from taking them for one
        // widget.
        ImGui::PushID(row.label);
        float v = slider->value;
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.55f);
        // The slider shows the setting's own value, as the panel's text does.
        if (ImGui::SliderFloat(row.label, &v, 0, 1, text ? text->text.c_str() : "%.2f"))
            slider->SetValue(v);
        ImGui::SameLine();
        if (ImGui::Button("Reset")) (ui.*row.reset)();
        ImGui::PopID();
    }
}

void ColoursPage(UIManager& ui) {
    Checkbox("Custom ground colour", ui.Color_custom_ground_color);
    ImGui::Separator();
    // While a colour is being picked, the picker replaces the rows; the return below keeps them
    // hidden until colorPickerInt is 0 again.
    if (ui.colorPickerInt != 0) {
        const ColourRow* editing = nullptr;
        for (const ColourRow& row : COLOUR_ROWS)
            if (row.picker == ui.colorPickerInt) editing = &row;
        ImGui::Text("Picking: %s", editing ? editing->label : "?");
        if (UiColorPicker* picker = ui.colorPicker.Get()) {
            float c[4] = {picker->color.r, picker->color.g, picker->color.b, picker->color.a};
            if (ImGui::ColorPicker4("##picker", c, ImGuiColorEditFlags_NoSidePreview))
                picker->SetColor({c[0], c[1], c[2], c[3]});
        }
        if (ImGui::Button("Done", {120, 0})) ui.CloseColorPicker();
        return;
    }
    for (const ColourRow& row : COLOUR_ROWS) {
        // "##preview", "Pick" and "Reset" repeat from row to row, so the picker number makes their
        // IDs distinct.
        ImGui::PushID(row.picker);
        Color shown = Color::White();
        if (const UiImage* preview = (ui.*row.preview).Get()) shown = preview->color;
        ImGui::ColorButton("##preview", {shown.r, shown.g, shown.b, shown.a}, 0, {40, 20});
        ImGui::SameLine();
        ImGui::Text("%s", row.label);
        // A fixed column start lines the Pick buttons up whatever the length of the label.
        ImGui::SameLine(200);
        if (ImGui::Button("Pick")) ui.OpenColorPicker(row.picker);
        if (row.reset) {
            ImGui::SameLine();
            if (ImGui::Button("Reset")) (ui.*row.reset)();
        }
        ImGui::PopID();
    }
}

void GamePage(UIManager& ui) {
    if (UiDropdown* d = ui.Cohorts_dropdown.Get(); d && !d->options.empty()) {
        // The stored value may lie outside the list, so it is clamped before it serves as an
        // index: 5 with three options shows the third. This needs the check for an empty list
        // above, which would otherwise give an upper bound of -1.
        const int current = std::clamp(d->value, 0, static_cast<int>(d->options.size()) - 1);
        if (ImGui::BeginCombo("Cohort", d->options[static_cast<size_t>(current)].c_str())) {
            for (size_t i = 0; i < d->options.size(); ++i) {
                const bool selected = static_cast<int>(i) == current;
                if (ImGui::Selectable(d->options[i].c_str(), selected))
                    d->SetValue(static_cast<int>(i));
            }
            ImGui::EndCombo();
        }
        ImGui::TextDisabled("Prices change at once, the research plan at the next load.");
    }
    ImGui::Separator();
    // One line with a minus button, the value and a plus button; op gets false for minus and true
    // for plus. The value is the model's own text, and the label's ID separates the two steppers'
    // equal buttons.
    auto stepper = [&ui](const char* label, const Ref<UiText>& text, void (UIManager::*op)(bool)) {
        ImGui::PushID(label);
        ImGui::Text("%s", label);
        ImGui::SameLine(160);
        if (ImGui::Button("-", {28, 0})) (ui.*op)(false);
        ImGui::SameLine();
        ImGui::Text("%5s", text ? text->text.c_str() : "");
        ImGui::SameLine();
        if (ImGui::Button("+", {28, 0})) (ui.*op)(true);
        ImGui::PopID();
    };
    stepper("Backpack size", ui.Backpack_size_text, &UIManager::BackPackSizeUp);
    stepper("Stack column", ui.Backpack_column_text, &UIManager::BackPackColumnUp);
    ImGui::Separator();
    ImGui::Text("Add to the backpack");
    for (int i = 0; i < 4; ++i) {
        if (i) ImGui::SameLine();
        const std::string label = std::string("+5 ") + RESOURCE_NAMES[i];
        if (ImGui::Button(label.c_str())) ui.PlusResources(i);
    }
    ImGui::Separator();
    if (ImGui::Button("Wipe progress...")) ImGui::OpenPopup("wipe");
    // OpenPopup above marks the popup as open for one click; this draws it in each later frame
    // until it is closed. Both calls have to sit at the same ID level to mean the same popup.
    if (ImGui::BeginPopup("wipe")) {
        ImGui::Text("Start this game again from the first planet?");
        if (ImGui::Button("Wipe")) {
            ImGui::CloseCurrentPopup();
            ui.ClearData();
        }
        ImGui::SameLine();
        if (ImGui::Button("Keep")) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

}  // namespace

// Without GameSettings the unlock step is skipped and the panel still opens or closes.
void TuningPanelWindow::Toggle() {
    UIManager* ui = UIManager::instance.Get();
    GameSettings* gs = GameSettings::instance.Get();
    if (!ui || ui->IsDestroyed()) return;
    if (gs && !gs->data.debug_mode_showed) {
        gs->data.debug_mode_showed = true;
        if (SceneObject* b = ui->Debug_Button.Get()) b->SetActive(true);
    }
    // The button's operation, so the panel's state stays the HUD's.
    if (!PanelOpen(*ui) && ui->debugOpened) ui->DebugButton();
    // DebugButton flips the panel. If debugOpened is set while nothing shows, a single call would
    // only take the flag down, so the extra call above does that and this one opens the panel.
    ui->DebugButton();
}

void TuningPanelWindow::Open(int page) {
    UIManager* ui = UIManager::instance.Get();
    if (!ui || ui->IsDestroyed()) return;
    // Toggle would close a panel that is already open, so it is called only for a closed one.
    if (!PanelOpen(*ui)) Toggle();
    ui->DebugPanelButton(page);
}

// Filters this frame's list and leaves the scene alone: the panel has to stay active, or PanelOpen
// would report it closed. It must run before UiOverlay::Layout reads the list. The order of the
// remaining elements is kept, as it is their drawing order.
void TuningPanelWindow::HideModelPanel(SceneDrawList& list) {
    const UIManager* ui = UIManager::instance.Get();
    if (!ui || ui->IsDestroyed() || !PanelOpen(*ui)) return;
    const SceneObject& panel = *ui->Debug_Panel;
    auto& shown = list.screenUi;
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](UiElement* e) { return Within(e->Object(), panel); }),
                shown.end());
}

void TuningPanelWindow::Draw() {
    UIManager* ui = UIManager::instance.Get();
    if (!ui || ui->IsDestroyed() || !PanelOpen(*ui)) {
        // Marks the next opening as a new one, so the window again starts on the panel's page.
        shownTab_ = -1;
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot {1, 0} places the window's top right corner, 16 pixels in from the display's edge.
    // ImGuiCond_Always repeats this each frame, so the window follows a resized display.
    ImGui::SetNextWindowPos({io.DisplaySize.x - 16, 16}, ImGuiCond_Always, {1, 0});
    ImGui::SetNextWindowSize({430, 0}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.96f);
    bool open = true;
    if (!ImGui::Begin("Tuning", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize)) {
        // ImGui wants End after Begin even when Begin returns false.
        ImGui::End();
        return;
    }
    ImGui::TextDisabled("Hidden button: hold the top left corner 10 s. Key: F9.");
    // Opened on the page the panel shows; afterwards the window's tabs lead.
    int modelPage = 0;
    // With several pages active the last one counts, with none page 0.
    for (size_t i = 0; i < ui->Debug_ScrollViews.size(); ++i) {
        if (const SceneObject* page = ui->Debug_ScrollViews[i].Get(); page && page->ActiveSelf())
            modelPage = static_cast<int>(i);
    }
    // Read before the loop changes shownTab_, so it holds for all tabs of this frame.
    const bool justOpened = shownTab_ < 0;
    if (ImGui::BeginTabBar("pages")) {
        // tabs is at least 4 and the loop stops at 4, so four tabs appear however many
        // Debug_Buttons there are; a missing button gives an empty ref and a numbered label.
        const int tabs = std::max<int>(4, static_cast<int>(ui->Debug_Buttons.size()));
        for (int i = 0; i < tabs && i < 4; ++i) {
            const std::string label = LabelOf(i < static_cast<int>(ui->Debug_Buttons.size())
                                                  ? ui->Debug_Buttons[static_cast<size_t>(i)]
                                                  : Ref<SceneObject>(),
                                              i);
            // Selecting the tab in later frames too would undo the user's own clicks.
            const ImGuiTabItemFlags flags =
                justOpened && i == modelPage ? ImGuiTabItemFlags_SetSelected : 0;
            // True just for the tab whose contents show, and EndTabItem may be called only in that
            // case.
            if (!ImGui::BeginTabItem(label.c_str(), nullptr, flags)) continue;
            // The panel's tab buttons follow the window's tabs.
            if (shownTab_ != i) {
                shownTab_ = i;
                ui->DebugPanelButton(i);
            }
            switch (i) {
                case 0:
                    DisplayPage(*ui);
                    break;
                case 1:
                    CameraPage(*ui);
                    break;
                case 2:
                    ColoursPage(*ui);
                    break;
                default:
                    GamePage(*ui);
                    break;
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
    // Begin clears open when the window's close button is pressed. The panel is then closed
    // through the model, and the next Draw finds it closed.
    if (!open) ui->DebugButton();
}

}  // namespace outpost
