#pragma once

// The 2D layer over the 3D picture, drawn with ImGui draw lists from the UI model: sprites,
// world-space elements and text labels at their objects' projected positions, then the
// screen-space HUD on the 1080-wide reference canvas in hierarchy order, then an open
// dropdown's list.
//
// Flat world pictures are stacked the way the content lays them out: the pictures of one
// panel (a plate, its icons and counts, a bar and its fill) form a group, the run of nodes
// below the nearest solid object (one with a mesh or a navigation agent) or below a top-level
// object; groups are drawn far to near, and within a group a picture placed further along the
// group's local -z lies on top (the content puts texts and icons 0.01 in front of plates). It also
// routes the pointer: a press on a control (a button, toggle, slider or dropdown, or any element
// with pointer handlers) belongs to the UI and is fed back through the model's PointerDown / Drag /
// PointerExit / PointerUp / Click; other presses are left to the game as touches.
//
// The press, drag and dropdown rules are UiPointer's, hit against this frame's layout. Holds no
// raw pointer across frames: the pressed element and the open dropdown are weak references,
// and the layout is rebuilt from the scene every frame.

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/SceneDrawList.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Ui.h"
#include "platform/UiPointer.h"

namespace outpost {

class TextLabel;

class UiOverlay {
public:
    // The layout is written for a portrait phone, 1080 x 1920 canvas units. On screens of
    // that shape or narrower, canvas units scale with the screen width, as the UI model's
    // ScreenRect says. On wider screens (a desktop window) sizes follow the mean of the width
    // and height ratios, so that elements stacked at height fractions of the screen do not
    // run into each other while the HUD stays readable.
    static constexpr float REFERENCE_HEIGHT = 1920;
    static float CanvasScale(Vector2 screen);
    // Where a screen-space element lies on `screen` with that scale.
    static UiRect ScreenRect(const UiElement& element, Vector2 screen);

    // Text is drawn from the font baked nearest above its size, so that it is scaled down a
    // little rather than blown up or shrunk to mush: `tiny` up to TINY_FONT_LIMIT pixels,
    // `small` up to SMALL_FONT_LIMIT, `large` above. Any may be null (a neighbour is used,
    // or ImGui's default font).
    static constexpr float TINY_FONT_LIMIT = 15;
    static constexpr float SMALL_FONT_LIMIT = 30;
    void SetFonts(ImFont* tiny, ImFont* small, ImFont* large) {
        tiny_ = tiny, small_ = small, large_ = large;
    }

    // Places the frame's elements; call once per frame before Draw and before pointer events
    // of the frame. `screen` is the window size in the same pixels as the pointer.
    void Layout(const SceneDrawList& list, const CameraView& view, Vector2 screen);
    void Draw(ImDrawList* draw);
    // The on-screen joystick: a ring where the touch went down, the knob toward the touch,
    // held within `radius`.
    void DrawJoystick(ImDrawList* draw, Vector2 down, Vector2 current, float radius) const;

    // Pointer events in screen pixels, y up. PointerDown answers whether the UI takes the
    // press; if it does, the matching moves and the release belong to it too.
    bool PointerDown(Vector2 p);
    void PointerMove(Vector2 p);
    void PointerUp(Vector2 p);
    // Forgets a press without releasing it (the window lost the pointer).
    void CancelPointer();
    // Closes an open dropdown list; whether one was open.
    bool CloseDropdown();
    // Called after a press released over a control acts on it (a click, a switch flipped, a
    // list opened): the front end's click sound.
    std::function<void()> onControlUsed;
    bool Captured() const { return pointer_.Captured(); }
    // A screen-space image of the joystick picture was laid out this frame. The picture marks
    // where the content wants a joystick (and the tuning switches it); it is not drawn in
    // place, the joystick appears under the finger instead.
    bool JoystickShown() const { return joystickShown_; }

    // Boards in the world are drawn at least this large on screen: their smallest text is
    // magnified (around the board's foot) up to MIN_BOARD_TEXT_SHARE of the screen's shorter
    // side, never below MIN_BOARD_TEXT_PIXELS, and by at most MAX_BOARD_MAGNIFY.
    static constexpr float MIN_BOARD_TEXT_SHARE = 0.026f;
    static constexpr float MIN_BOARD_TEXT_PIXELS = 14;
    static constexpr float MAX_BOARD_MAGNIFY = 3.2f;

    // Where an element was placed in the last layout (false when it is not shown).
    bool RectOf(const UiElement* element, UiRect& rect) const;
    // Where a world picture (a sprite, a text label or a world-space element) was placed in
    // the last layout; a label's rectangle is its text's box.
    bool RectOfComponent(const Component* component, UiRect& rect) const;
    // The rectangle a text takes at `pixels` high (estimated from the font's digit width
    // when no font is loaded).
    float TextWidth(const std::string& text, float pixels) const;
    // The topmost control under `p` in the last layout, or null.
    UiElement* HitTest(Vector2 p) const;
    // The components of the last layout in drawing order, bottom first.
    std::vector<const Component*> DrawOrder() const;

private:
    class DrawnLayout;
    struct Placed {
        Component* component;  // the UiElement, TextLabel or SpriteRenderer
        UiElement* element;    // null for labels and sprites
        UiRect rect;           // y up
        float scale;           // canvas units -> pixels for this element
        float textPixels;      // text labels: character height in pixels
        float depth;           // world layer: depth of the element's group
        float layer;           // world layer: local z in the group, larger is further back
        // Pointer events arrive between frames, after the end-of-frame destroys: they reach
        // the element only through this.
        Ref<Component> ref;
        // World layer: the object the picture is grouped under, and its place on screen.
        const SceneObject* group = nullptr;
        Vector2 anchor;
        bool leftAligned = false;  // labels set beside their row's icon
    };

    // Gives every board a legible size, sets each row's number beside its icon within the
    // plate, and lifts warning signs off other boards.
    void ArrangeBoards();
    // Sizes the screen-space panels that wrap their children (placed from `first` on).
    void FitPanels(size_t first);
    void DrawElement(ImDrawList* draw, const Placed& p);
    void DrawLabel(ImDrawList* draw, const Placed& p);
    void DrawSprite(ImDrawList* draw, const Placed& p);
    void DrawOpenDropdown(ImDrawList* draw);
    void Text(ImDrawList* draw, const std::string& text, ImVec2 centre, float pixels, ImU32 colour,
              bool leftAligned = false, float left = 0) const;
    ImFont* FontFor(float pixels) const;
    // The text size at most `pixels` high that keeps `text` within `width` on one line.
    float FitText(const std::string& text, float pixels, float width) const;
    ImVec2 Im(Vector2 p) const { return {p.x, screen_.y - p.y}; }
    ImVec2 TopLeft(const UiRect& r) const { return {r.x, screen_.y - (r.y + r.height)}; }
    ImVec2 BottomRight(const UiRect& r) const { return {r.x + r.width, screen_.y - r.y}; }

    ImFont* tiny_ = nullptr;
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    Vector2 screen_{1, 1};
    float canvasScale_ = 1;
    std::vector<Placed> placed_;

    UiPointer pointer_;
    bool joystickShown_ = false;
};

}  // namespace outpost
