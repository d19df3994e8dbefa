#pragma once

// The UI model: buttons, toggles, sliders, dropdowns, images and texts as components. The game
// writes them; a front end (the desktop HUD, tests, the autopilot) finds them with
// Scene::ForEachComponent, draws them and feeds pointer events back through the methods below.
// Screen-space elements are laid out on a reference canvas 1080 units wide; world-space ones
// (panels over sites) take their place from their object's world position.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

// A rectangle in screen pixels, y up, from its lower left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class UiElement : public Component {
public:
    // Width of the reference canvas the layout is written for; the height follows the
    // screen's aspect, so elements keep their size relative to the screen width.
    static constexpr float CANVAS_WIDTH = 1080;

    bool interactable = true;
    bool worldSpace = false;
    // Screen-space placement on the reference canvas: the element's centre sits at `anchor`
    // (0..1 of the screen, y up) moved by `offset`; `offset` and `size` in canvas units.
    // World-space elements are centred on their object's projected position instead.
    Vector2 anchor{0.5f, 0.5f};
    Vector2 offset;
    Vector2 size{100, 100};

    // The layout is written for a portrait phone, 1080 x 1920 canvas units. On screens of
    // that shape or narrower canvas units scale with the screen width; on wider screens (a
    // desktop window) with the mean of the width and height ratios, so that elements stacked
    // at height fractions of the screen do not run into each other. Every front end lays out
    // and hits the HUD with this rule, so a touch lands where the window draws.
    static constexpr float REFERENCE_HEIGHT = 1920;
    static float LayoutScale(Vector2 screen) {
        float across = std::max(screen.x, 1.0f) / CANVAS_WIDTH;
        float up = std::max(screen.y, 1.0f) / REFERENCE_HEIGHT;
        // Equal at the reference shape, so the two rules meet without a jump.
        return up >= across ? across : std::sqrt(across * up);
    }
    UiRect LayoutRect(Vector2 screen) const {
        float scale = LayoutScale(screen);
        Vector2 centre{anchor.x * screen.x + offset.x * scale,
                       anchor.y * screen.y + offset.y * scale};
        return {centre.x - size.x * scale * 0.5f, centre.y - size.y * scale * 0.5f, size.x * scale,
                size.y * scale};
    }

    // Where a screen-space element lies on a screen of `screenSize` pixels, canvas units
    // scaled with the width alone.
    UiRect ScreenRect(Vector2 screenSize) const {
        float scale = screenSize.x / CANVAS_WIDTH;
        Vector2 centre{anchor.x * screenSize.x + offset.x * scale,
                       anchor.y * screenSize.y + offset.y * scale};
        return {centre.x - size.x * scale * 0.5f, centre.y - size.y * scale * 0.5f, size.x * scale,
                size.y * scale};
    }

    std::function<void()> onPointerDown;
    std::function<void()> onPointerUp;
    std::function<void()> onPointerExit;
    std::function<void(Vector2 delta)> onDrag;
    // Where the pointer pressing or dragging this element is, in screen pixels (y up); a front
    // end sets it before PointerDown and Drag.
    Vector2 pointerPosition;

    // Called by a front end for the element under the pointer. A non-interactable element
    // swallows the event without acting on it.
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
    void DragAt(Vector2 position, Vector2 delta) {
        pointerPosition = position;
        Drag(delta);
    }
    // Drawn and hit by the pointer: the element's object is active and the component enabled.
    bool Visible() const { return IsActiveAndEnabled(); }
};

class UiButton final : public UiElement {
public:
    std::string label;
    std::function<void()> onClick;
    // A press released over the button; a front end calls it after PointerUp.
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
    // Clamps to the range (and rounds to the nearest whole number when `wholeNumbers` is
    // set); notifies only when the stored value changes.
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
    // Back to the first option, without notifying: whoever clears is refilling the list.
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
        return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    }
};

class UiImage final : public UiElement {
public:
    std::string sprite;
    Color color = Color::White();
    // Drawn cut to FillAmount from the left (bars, timers) rather than whole.
    bool filled = false;
    // Fraction shown for filled images (hunger bars, timers), kept within 0..1.
    // NaN (a 0/0 ratio of an empty bar) reads as empty.
    void SetFillAmount(float f) { fillAmount_ = f > 0 ? (f < 1 ? f : 1) : 0; }
    float FillAmount() const { return fillAmount_; }

private:
    float fillAmount_ = 1;
};

// A colour picker: its current colour, which whoever edits a colour reads, and a starting
// colour the game sets. A front end edits `color` through SetColor.
class UiColorPicker final : public UiElement {
public:
    Color color = Color::White();
    std::function<void(Color)> onValueChanged;
    void SetColor(Color c) {
        if (c == color) return;
        color = c;
        if (onValueChanged) onValueChanged(c);
    }
    void SetColorWithoutNotify(Color c) { color = c; }
};

class UiText final : public UiElement {
public:
    std::string text;
    Color color = Color::White();
    float fontSize = 36;
};

inline float UiSlider::Constrain(float v) const {
    // A range written the wrong way round still bounds the value.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        v = std::round(v);
        // Rounding must not leave a range with fractional ends, if a whole number fits.
        if (v > hi && std::floor(hi) >= lo) v = std::floor(hi);
        if (v < lo && std::ceil(lo) <= hi) v = std::ceil(lo);
    }
    return v;
}

}  // namespace outpost
