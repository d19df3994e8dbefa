#pragma once

// The invisible button that unlocks the tuning panel: held for more than 10 s of game time it
// toggles the unlock (kept in the tuning record's `debug_mode_showed`), showing the panel's
// button or hiding the button and the panel. Holding on toggles again after another 10 s;
// releasing or sliding off the button starts the count again.
//
// Listens to the pointer events of the UI element on its own object.

#include "platform/Scene.h"

namespace outpost {

class HiddenButton : public Component {
public:
    // The hold must exceed this.
    static constexpr float HOLD_SECONDS = 10;

    float timer = 0;
    bool mouseIsDown = false;

    void Start() override;
    void Tick() override;

    void PointerDown();
    void PointerUp();
    void PointerExit();
};

}  // namespace outpost
