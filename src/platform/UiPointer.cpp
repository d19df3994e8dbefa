/*
 * Turns the presses, moves and releases of one pointer into handler calls and value changes on the
 * control it pressed. The overloads taking a scene wrap it in a layout that reads rectangles live,
 * then forward to the overloads taking a layout, which hold the logic. A press captures the
 * pointer and remembers its element; moves and the release do nothing without that capture. An
 * open dropdown list comes before hit testing, so the press after opening it never reaches a
 * control.
 */
#include "platform/UiPointer.h"

#include <algorithm>

namespace outpost {

namespace {

// `screenOnly` leaves out the world-space elements.
void Collect(SceneObject& o, std::vector<UiElement*>& out, bool screenOnly) {
    // Returning here skips the whole subtree, not just this object.
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        // The type answer is kept per class.
        if (auto* e = detail::ComponentCast<UiElement>(c.get());
            e && !(screenOnly && e->worldSpace))
            out.push_back(e);
    }
    // Children come after their parent's own components, so walking the list backwards meets the
    // topmost element first.
    for (SceneObject* child : o.Children())
        Collect(*child, out, screenOnly);
}

// The topmost control of `shown` (bottom first) under `p`.
UiElement* TopControlAt(const std::vector<UiElement*>& shown, Vector2 p, Vector2 screen) {
    // Elements that are not controls are passed over, so a text or image drawn on top of a button
    // does not block it.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        UiElement* e = *it;
        if (!e->worldSpace && UiPointer::IsControl(*e) && e->LayoutRect(screen).Contains(p))
            return e;
    }
    return nullptr;
}

// The scene's own layout, read afresh at every event; the pointer's kept list of shown
// elements stands for the walk of the scene while the scene's UI stays as it was.
class SceneLayout final : public UiLayout {
public:
    SceneLayout(const Scene& scene, Vector2 screen, UiPointer& pointer)
        : scene_(scene), screen_(screen), pointer_(pointer) {}
    UiElement* HitTest(Vector2 p) const override {
        return pointer_.KeptHitTest(scene_, p, screen_);
    }
    bool RectOf(const UiElement& e, UiRect& rect) const override {
        if (e.IsDestroyed() || !e.Visible()) return false;
        rect = e.LayoutRect(screen_);
        return true;
    }
    Vector2 Screen() const override { return screen_; }

private:
    const Scene& scene_;
    Vector2 screen_;
    UiPointer& pointer_;
};

}  // namespace

std::vector<UiElement*> UiPointer::ScreenElements(const Scene& scene) {
    std::vector<UiElement*> out;
    for (SceneObject* root : scene.Roots())
        Collect(*root, out, true);
    return out;
}

bool UiPointer::IsControl(const UiElement& e) {
    Component* c = const_cast<UiElement*>(&e);
    return detail::ComponentCast<UiButton>(c) || detail::ComponentCast<UiToggle>(c) ||
           detail::ComponentCast<UiSlider>(c) || detail::ComponentCast<UiDropdown>(c) ||
           detail::ComponentCast<UiColorPicker>(c) || e.onPointerDown || e.onPointerUp ||
           e.onPointerExit || e.onDrag;
}

UiElement* UiPointer::HitTest(const Scene& scene, Vector2 p, Vector2 screen) {
    return TopControlAt(ScreenElements(scene), p, screen);
}

UiElement* UiPointer::KeptHitTest(const Scene& scene, Vector2 p, Vector2 screen) {
    // The kept list holds plain pointers, so it may be read only while both the scene and its
    // version match.
    if (keptScene_ != &scene || keptVersion_ != scene.UiVersion()) {
        kept_.clear();
        for (SceneObject* root : scene.Roots())
            Collect(*root, kept_, false);
        keptScene_ = &scene;
        keptVersion_ = scene.UiVersion();
    }
    return TopControlAt(kept_, p, screen);
}

std::vector<UiRect> UiPointer::OptionRects(const UiDropdown& d, const UiRect& box, Vector2 screen) {
    std::vector<UiRect> rows;
    const size_t n = d.options.size();
    if (n == 0) return rows;
    float rowHeight = box.height;
    const float below = box.y, above = screen.y - (box.y + box.height);
    const float need = rowHeight * static_cast<float>(n);
    // The list opens upwards only when it does not fit below and there is more room above. On a
    // screen 1000 high, a box at y 200 of height 100 with 5 options needs 500, has 200 below and
    // 700 above, so it opens upwards. With 10 options it needs 1000, and the rows shrink to 70.
    const bool down = need <= below || below >= above;
    const float room = down ? below : above;
    if (need > room) rowHeight = std::max(room / static_cast<float>(n), 1.0f);
    for (size_t i = 0; i < n; ++i) {
        // The first option is the top row in both directions; in the upward case of 5 rows above,
        // it starts at 300 + 100 * 4 = 700.
        const float y = down ? box.y - rowHeight * static_cast<float>(i + 1)
                             : box.y + box.height + rowHeight * static_cast<float>(n - 1 - i);
        rows.push_back({box.x, y, box.width, rowHeight});
    }
    return rows;
}

float UiPointer::SliderValueAt(const UiSlider& s, const UiRect& r, Vector2 p) {
    // The travel is inset by `knob` at both ends. A slider 200 wide and 40 high gets 14 and a span
    // of 172, so a pointer 100 from its left edge gives 86 / 172 = 0.5.
    const float knob = std::min(r.height * 0.35f, r.width * 0.1f);
    const float span = r.width - 2 * knob;
    const float t = std::clamp(span > 0 ? (p.x - r.x - knob) / span : 0.0f, 0.0f, 1.0f);
    return s.minValue + (s.maxValue - s.minValue) * t;
}

bool UiPointer::PointerDown(const Scene& scene, Vector2 p, Vector2 screen) {
    return PointerDown(SceneLayout(scene, screen, *this), p);
}

void UiPointer::PointerMove(const Scene& scene, Vector2 p, Vector2 screen) {
    PointerMove(SceneLayout(scene, screen, *this), p);
}

void UiPointer::PointerUp(const Scene& scene, Vector2 p, Vector2 screen) {
    PointerUp(SceneLayout(scene, screen, *this), p);
}

bool UiPointer::PointerDown(const UiLayout& layout, Vector2 p) {
    last_ = p;
    if (UiDropdown* d = open_.Get()) {
        // An open list takes the next press wherever it lands: a pick, or closing it.
        UiRect box;
        if (!d->IsDestroyed() && layout.RectOf(*d, box)) {
            std::vector<UiRect> rows = OptionRects(*d, box, layout.Screen());
            for (size_t i = 0; i < rows.size(); ++i) {
                // Neighbouring rows share an edge that both contain; the first match, the upper
                // row, wins.
                if (rows[i].Contains(p)) {
                    d->SetValue(static_cast<int>(i));
                    break;
                }
            }
        }
        open_.Reset();
        // Captured with no pressed element: this touch's moves and release stay with the UI but
        // act on nothing.
        captured_ = true;
        pressed_.Reset();
        return true;
    }
    UiElement* e = layout.HitTest(p);
    if (!e) return false;
    captured_ = true;
    inside_ = true;
    pressed_ = e;
    e->pointerPosition = p;
    e->PointerDown();
    // The handler just called may have destroyed the element, so this is checked before the slider
    // jumps to the pointer.
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable && !s->IsDestroyed()) {
        UiRect r;
        if (layout.RectOf(*s, r)) s->SetValue(SliderValueAt(*s, r, p));
    }
    return true;
}

void UiPointer::PointerMove(const UiLayout& layout, Vector2 p) {
    if (!captured_) return;
    const Vector2 delta = p - last_;
    last_ = p;
    UiElement* e = pressed_.Get();
    if (!e || e->IsDestroyed()) return;
    if (delta.x != 0 || delta.y != 0) e->DragAt(p, delta);
    if (e->IsDestroyed()) return;
    UiRect r;
    const bool shown = layout.RectOf(*e, r);
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable && shown)
        s->SetValue(SliderValueAt(*s, r, p));
    // Fires at most once per press, also when the element gets hidden. Sliding back does not set
    // `inside_` again, yet a release there still clicks, since PointerUp tests the rectangle
    // itself.
    if (inside_ && (!shown || !r.Contains(p))) {
        inside_ = false;
        e->PointerExit();
    }
}

bool UiPointer::PointerUp(const UiLayout& layout, Vector2 p) {
    if (!captured_) return false;
    // Must run while `captured_` is still set, or the last drag and a possible exit would be lost.
    PointerMove(layout, p);
    captured_ = false;
    UiElement* e = pressed_.Get();
    pressed_.Reset();
    if (!e || e->IsDestroyed()) return false;
    UiRect r;
    // Measured before the PointerUp handler runs, so a control it moves still counts as released
    // over.
    const bool inside = layout.RectOf(*e, r) && r.Contains(p);
    e->PointerUp();
    // The handlers above may have hidden or destroyed it; the click goes only to a live one.
    if (!inside || e->IsDestroyed() || !e->Visible() || !e->interactable) return false;
    if (auto* b = dynamic_cast<UiButton*>(e)) {
        b->Click();
    } else if (auto* t = dynamic_cast<UiToggle*>(e)) {
        t->SetIsOn(!t->isOn);
    } else if (auto* d = dynamic_cast<UiDropdown*>(e)) {
        if (!d->options.empty()) open_ = d;
    } else {
        return false;
    }
    return true;
}

bool UiPointer::CloseDropdown() {
    const bool open = static_cast<bool>(open_.Get());
    open_.Reset();
    return open;
}

void UiPointer::Cancel() {
    // An open dropdown list stays open, and the element gets neither PointerUp nor PointerExit.
    captured_ = false;
    pressed_.Reset();
}

}  // namespace outpost
