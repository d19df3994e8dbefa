#pragma once

// Routes one pointer to the screen-space controls of the UI model as a finger on the HUD
// would: a press on a control (a button, toggle, slider, dropdown or colour picker, or any
// element with pointer handlers) belongs to the UI, and its moves and release go to it too:
// PointerDown, Drag, PointerExit when it slides off, PointerUp, then the click (a button's
// Click, a toggle's flip, a dropdown's list) if released over it. Sliders follow the pointer;
// an open dropdown lists its options below (or above) its box, one row of the box's height
// each, and takes the next press as a pick or a dismissal. Presses elsewhere are left to the
// game.
//
// Controls are laid out with UiElement::LayoutRect and hit topmost first, in the hierarchy
// order the window draws them (later siblings on top). World-space elements are not hit here.
// Between calls it holds weak references, and the list of shown elements it last found in a
// scene with the scene's UiVersion, walking the scene again only once that changes; the layout
// and the handlers are read from the elements at every call, or from a UiLayout (a window
// routes its pointer against the frame it last drew).

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace outpost {

// Where the controls stand for one pointer event.
class UiLayout {
public:
    virtual ~UiLayout() = default;
    // The topmost control under `p`, or null.
    virtual UiElement* HitTest(Vector2 p) const = 0;
    // Where `e` lies; false when it is not shown.
    virtual bool RectOf(const UiElement& e, UiRect& rect) const = 0;
    virtual Vector2 Screen() const = 0;
};

class UiPointer {
public:
    // Whether the UI takes the press.
    bool PointerDown(const Scene& scene, Vector2 p, Vector2 screen);
    void PointerMove(const Scene& scene, Vector2 p, Vector2 screen);
    void PointerUp(const Scene& scene, Vector2 p, Vector2 screen);
    bool PointerDown(const UiLayout& layout, Vector2 p);
    void PointerMove(const UiLayout& layout, Vector2 p);
    // Whether the release acted on a control (a click, a switch flipped, a list opened).
    bool PointerUp(const UiLayout& layout, Vector2 p);
    // Forgets a press without releasing it.
    void Cancel();
    bool Captured() const { return captured_; }
    // The element held down while the pointer is still over it, or null.
    const UiElement* Held() const { return captured_ && inside_ ? pressed_.Get() : nullptr; }
    UiDropdown* OpenDropdown() const { return open_.Get(); }
    // Closes an open dropdown list; whether one was open.
    bool CloseDropdown();

    // The topmost visible screen-space control under `p`, or null.
    static UiElement* HitTest(const Scene& scene, Vector2 p, Vector2 screen);
    // The same answer, from the kept list of shown elements.
    UiElement* KeptHitTest(const Scene& scene, Vector2 p, Vector2 screen);
    // Visible screen-space elements in drawing order, bottom first.
    static std::vector<UiElement*> ScreenElements(const Scene& scene);
    static bool IsControl(const UiElement& e);
    // The option rows of an open dropdown whose box is `box`.
    static std::vector<UiRect> OptionRects(const UiDropdown& d, const UiRect& box, Vector2 screen);
    // The slider value under `p` for a slider laid out at `r`.
    static float SliderValueAt(const UiSlider& s, const UiRect& r, Vector2 p);

private:
    bool captured_ = false;
    bool inside_ = false;
    Ref<UiElement> pressed_;
    Ref<UiDropdown> open_;
    Vector2 last_;
    // Shown elements of `keptScene_` in drawing order, world-space ones too (that flag is
    // read at every hit), as of its UiVersion `keptVersion_`.
    const Scene* keptScene_ = nullptr;
    uint64_t keptVersion_ = 0;
    std::vector<UiElement*> kept_;
};

}  // namespace outpost
