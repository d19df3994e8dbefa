#pragma once

// The tuning panel as a desktop tool window, drawn with Dear ImGui: tabs, toggles, sliders,
// a colour picker and the cohort dropdown. It is the window's face of the HUD's tuning panel:
// it shows while the panel is open, every control goes through the same operations and the
// same UI model as a finger on the panel would, and the panel's own flat picture is left out
// of the HUD layer meanwhile.
//
// The panel opens by holding the hidden button in the top left corner for more than 10 s (the
// unlock), then pressing the "Tuning" button; on the desktop KEY (F9) also unlocks and opens
// or closes it.

#include <SDL.h>

namespace outpost {

struct SceneDrawList;

class TuningPanelWindow {
public:
    static constexpr SDL_Keycode KEY = SDLK_F9;

    // The key: unlocks the panel if needed, then opens or closes it.
    static void Toggle();
    // Opens it (unlocked) if it is not open, on page `page`.
    static void Open(int page = 0);
    // Leaves the panel's own elements out of the HUD layer while the window stands in.
    static void HideModelPanel(SceneDrawList& list);
    // Draws the window for this ImGui frame; nothing while the panel is closed.
    void Draw();

private:
    // The page the window shows, -1 before it first draws after opening.
    int shownTab_ = -1;
};

}  // namespace outpost
