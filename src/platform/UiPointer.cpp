#include "platform/UiPointer.h"

#include <algorithm>

namespace outpost {

namespace {

void Collect(SceneObject& o, std::vector<UiElement*>& out) {
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* e = dynamic_cast<UiElement*>(c.get()); e && !e->worldSpace) out.push_back(e);
    }
    for (SceneObject* child : o.Children())
        Collect(*child, out);
}

}  // namespace

std::vector<UiElement*> UiPointer::ScreenElements(const Scene& scene) {
    std::vector<UiElement*> out;
    for (SceneObject* root : scene.Roots())
        Collect(*root, out);
    return out;
}

bool UiPointer::IsControl(const UiElement& e) {
    return dynamic_cast<const UiButton*>(&e) || dynamic_cast<const UiToggle*>(&e) ||
           dynamic_cast<const UiSlider*>(&e) || dynamic_cast<const UiDropdown*>(&e) ||
           dynamic_cast<const UiColorPicker*>(&e) || e.onPointerDown || e.onPointerUp ||
           e.onPointerExit || e.onDrag;
}

UiElement* UiPointer::HitTest(const Scene& scene, Vector2 p, Vector2 screen) {
    std::vector<UiElement*> all = ScreenElements(scene);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        UiElement* e = *it;
        if (IsControl(*e) && e->LayoutRect(screen).Contains(p)) return e;
    }
    return nullptr;
}

std::vector<UiRect> UiPointer::OptionRects(const UiDropdown& d, const UiRect& box, Vector2 screen) {
    std::vector<UiRect> rows;
    const size_t n = d.options.size();
    if (n == 0) return rows;
    float rowHeight = box.height;
    const float below = box.y, above = screen.y - (box.y + box.height);
    const float need = rowHeight * static_cast<float>(n);
    const bool down = need <= below || below >= above;
    const float room = down ? below : above;
    if (need > room) rowHeight = std::max(room / static_cast<float>(n), 1.0f);
    for (size_t i = 0; i < n; ++i) {
        const float y = down ? box.y - rowHeight * static_cast<float>(i + 1)
                             : box.y + box.height + rowHeight * static_cast<float>(n - 1 - i);
        rows.push_back({box.x, y, box.width, rowHeight});
    }
    return rows;
}

float UiPointer::SliderValueAt(const UiSlider& s, const UiRect& r, Vector2 p) {
    const float knob = std::min(r.height * 0.35f, r.width * 0.1f);
    const float span = r.width - 2 * knob;
    const float t = std::clamp(span > 0 ? (p.x - r.x - knob) / span : 0.0f, 0.0f, 1.0f);
    return s.minValue + (s.maxValue - s.minValue) * t;
}

bool UiPointer::PointerDown(const Scene& scene, Vector2 p, Vector2 screen) {
    last_ = p;
    if (UiDropdown* d = open_.Get()) {
        if (!d->IsDestroyed() && d->Visible()) {
            std::vector<UiRect> rows = OptionRects(*d, d->LayoutRect(screen), screen);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].Contains(p)) {
                    d->SetValue(static_cast<int>(i));
                    break;
                }
            }
        }
        open_.Reset();
        captured_ = true;
        pressed_.Reset();
        return true;
    }
    UiElement* e = HitTest(scene, p, screen);
    if (!e) return false;
    captured_ = true;
    inside_ = true;
    pressed_ = e;
    e->pointerPosition = p;
    e->PointerDown();
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable && !s->IsDestroyed())
        s->SetValue(SliderValueAt(*s, s->LayoutRect(screen), p));
    return true;
}

void UiPointer::PointerMove(const Scene& /*scene*/, Vector2 p, Vector2 screen) {
    if (!captured_) return;
    const Vector2 delta = p - last_;
    last_ = p;
    UiElement* e = pressed_.Get();
    if (!e || e->IsDestroyed()) return;
    if (delta.x != 0 || delta.y != 0) e->DragAt(p, delta);
    if (e->IsDestroyed()) return;
    const bool shown = e->Visible();
    const UiRect r = e->LayoutRect(screen);
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable && shown)
        s->SetValue(SliderValueAt(*s, r, p));
    if (inside_ && (!shown || !r.Contains(p))) {
        inside_ = false;
        e->PointerExit();
    }
}

void UiPointer::PointerUp(const Scene& scene, Vector2 p, Vector2 screen) {
    if (!captured_) return;
    PointerMove(scene, p, screen);
    captured_ = false;
    UiElement* e = pressed_.Get();
    pressed_.Reset();
    if (!e || e->IsDestroyed()) return;
    const bool inside = e->Visible() && e->LayoutRect(screen).Contains(p);
    e->PointerUp();
    // The handlers above may have hidden or destroyed it; the click goes only to a live one.
    if (!inside || e->IsDestroyed() || !e->Visible() || !e->interactable) return;
    if (auto* b = dynamic_cast<UiButton*>(e)) {
        b->Click();
    } else if (auto* t = dynamic_cast<UiToggle*>(e)) {
        t->SetIsOn(!t->isOn);
    } else if (auto* d = dynamic_cast<UiDropdown*>(e)) {
        if (!d->options.empty()) open_ = d;
    }
}

void UiPointer::Cancel() {
    captured_ = false;
    pressed_.Reset();
}

}  // namespace outpost
