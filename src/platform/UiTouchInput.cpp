#include "platform/UiTouchInput.h"

#include "platform/Scene.h"

namespace outpost {

void UiTouchInput::BeginFrame(double unscaledTime) {
    device_.BeginFrame(unscaledTime);
    const Vector2 screen{device_.ScreenWidth(), device_.ScreenHeight()};
    const Vector2 p = device_.TouchPosition();
    // A release ends the UI's touch in the frame it is seen; the game sees neither.
    if (toUi_ && !pointer_.Captured()) toUi_ = false;
    if (!scene_) return;

    if (device_.TouchDown() && !toUi_) {
        // A touch the game already holds (down again without an up) stays the game's.
        toUi_ = pointer_.PointerDown(*scene_, p, screen);
        if (toUi_ && device_.TouchUp()) pointer_.PointerUp(*scene_, p, screen);
        return;
    }
    if (!toUi_) return;
    if (device_.TouchUp() || !device_.TouchHeld())
        pointer_.PointerUp(*scene_, p, screen);
    else
        pointer_.PointerMove(*scene_, p, screen);
}

}  // namespace outpost
