#pragma once

// The UI model: buttons, toggles, sliders, dropdowns, images and texts as components. The game
// writes them; a front end (the desktop HUD, tests, the autopilot) finds them with
// Scene::ForEachComponent, draws them and feeds pointer events back through the methods below.
// Screen-space elements are laid out on a reference canvas 1080 units wide; world-space ones
// (panels over sites) take their place from their object's world position.

#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class UiElement : public Component {
public:
    bool interactable = true;
    bool worldSpace = false;
    // Screen-space placement on the reference canvas: anchor (0..1 of the screen, y up),
    // offset from it and size, in canvas units.
    Vector2 anchor{0.5f, 0.5f};
    Vector2 offset;
    Vector2 size{100, 100};

    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;
    std::function<void()> onPointerExit;
    std::function<void(Vector2 delta)> onDrag;

    // Called by a front end.
    void PointerDown() {
        if (interactable && onPointerDown) onPointerDown();
    }
    void PointerUp() {
        if (interactable && onPointerUp) onPointerUp();
    }
    void PointerExit() {
        if (interactable && onPointerExit) onPointerExit();
    }
    void Drag(Vector2 delta) {
        if (interactable && onDrag) onDrag(delta);
    }
    // Visible: the element's object is active and the component enabled.
    bool Visible() const { return IsActiveAndEnabled(); }
};

class UiButton final : public UiElement {
public:
    std::string label;
    std::function<void()> onClick;
    void Click() {
        if (interactable && onClick) onClick();
    }
};

class UiToggle final : public UiElement {
public:
    std::string label;
    bool isOn = false;
    std::function<void(bool)> onValueChanged;
    // Notifies only when the value changes.
    void SetIsOn(bool on) {
        if (on == isOn) return;
        isOn = on;
        if (onValueChanged) onValueChanged(on);
    }
    void SetIsOnWithoutNotify(bool on) { isOn = on; }
};

class UiSlider final : public UiElement {
public:
    std::string label;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    std::function<void(float)> onValueChanged;
    // Clamps to the range (and rounds for whole numbers); notifies only on a change.
    void SetValue(float v) {
        v = Constrain(v);
        if (v == value) return;
        value = v;
        if (onValueChanged) onValueChanged(v);
    }
    void SetValueWithoutNotify(float v) { value = Constrain(v); }

private:
    float Constrain(float v) const;
};

class UiDropdown final : public UiElement {
public:
    std::vector<std::string> options;
    int value = 0;
    std::function<void(int)> onValueChanged;
    void ClearOptions() {
        options.clear();
        value = 0;
    }
    void AddOptions(const std::vector<std::string>& labels) {
        options.insert(options.end(), labels.begin(), labels.end());
    }
    // Clamps to the options; notifies only on a change.
    void SetValue(int v) {
        v = Constrain(v);
        if (v == value) return;
        value = v;
        if (onValueChanged) onValueChanged(v);
    }
    void SetValueWithoutNotify(int v) { value = Constrain(v); }

private:
    int Constrain(int v) const {
        if (options.empty()) return 0;
        return v < 0 ? 0
                     : (v >= static_cast<int>(options.size()) ? static_cast<int>(options.size()) - 1
                                                              : v);
    }
};

class UiImage final : public UiElement {
public:
    std::string sprite;
    Color color = Color::White();
    // Fraction shown for filled images (hunger bars, timers), kept within 0..1.
    void SetFillAmount(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
    float FillAmount() const { return fillAmount_; }

private:
    float fillAmount_ = 1;
};

class UiText final : public UiElement {
public:
    std::string text;
    Color color = Color::White();
    float fontSize = 36;
};

inline float UiSlider::Constrain(float v) const {
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    if (wholeNumbers) v = static_cast<float>(static_cast<int>(v + (v >= 0 ? 0.5f : -0.5f)));
    return v;
}

}  // namespace outpost
