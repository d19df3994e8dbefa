#pragma once

// Touch input that reaches the HUD first, as a finger on a phone does: a touch that goes down
// on a screen-space control presses it (see UiPointer) and is hidden from the game until it is
// released; every other touch passes through unchanged. Wraps the device (scripted touches in
// headless runs and tests); the window routes its pointer itself.
//
// The scene is read at the start of each frame, after the device is sampled, so a press acts
// on the controls as they stand then; set it once the scene exists.

#include "platform/Input.h"
#include "platform/UiPointer.h"

namespace outpost {

class Scene;

class UiTouchInput final : public Input {
public:
    explicit UiTouchInput(Input& device) : device_(device) {}
    void SetScene(const Scene* scene) { scene_ = scene; }

    void BeginFrame(double unscaledTime) override;
    bool TouchDown() const override { return !toUi_ && device_.TouchDown(); }
    bool TouchHeld() const override { return !toUi_ && device_.TouchHeld(); }
    bool TouchUp() const override { return !toUi_ && device_.TouchUp(); }
    Vector2 TouchPosition() const override { return device_.TouchPosition(); }
    float ScreenWidth() const override { return device_.ScreenWidth(); }
    float ScreenHeight() const override { return device_.ScreenHeight(); }

    // The touch of this frame belongs to the UI.
    bool TouchOnUi() const { return toUi_; }

private:
    Input& device_;
    const Scene* scene_ = nullptr;
    UiPointer pointer_;
    bool toUi_ = false;
};

}  // namespace outpost
