#include "desktop/UiOverlay.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "desktop/IconPainter.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost {

namespace {

ImVec4 Vec(Color c) {
    return {c.r, c.g, c.b, c.a};
}
ImU32 U32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(Vec(c));
}
ImU32 U32(float r, float g, float b, float a = 1) {
    return ImGui::ColorConvertFloat4ToU32({r, g, b, a});
}

bool IsSolid(const SceneObject& o) {
    return o.GetComponent<MeshRenderer>() || o.GetComponent<NavAgent>();
}

// The node a flat picture is grouped under (see the header).
const SceneObject& GroupRoot(const SceneObject& o) {
    const SceneObject* g = &o;
    while (g->Parent() && g->Parent()->Parent() && !IsSolid(*g->Parent()))
        g = g->Parent();
    return *g;
}

std::string ValueText(const UiSlider& s) {
    std::ostringstream out;
    if (s.wholeNumbers) {
        out << static_cast<long long>(std::lround(s.value));
    } else {
        out.setf(std::ios::fixed);
        out.precision(2);
        out << s.value;
    }
    return out.str();
}

}  // namespace

bool UiOverlay::IsControl(const UiElement& e) {
    return dynamic_cast<const UiButton*>(&e) || dynamic_cast<const UiToggle*>(&e) ||
           dynamic_cast<const UiSlider*>(&e) || dynamic_cast<const UiDropdown*>(&e) ||
           e.onPointerDown || e.onPointerUp || e.onPointerExit || e.onDrag;
}

float UiOverlay::CanvasScale(Vector2 screen) {
    // The headless touch router hits the HUD with the same rule.
    return UiElement::LayoutScale(screen);
}

UiRect UiOverlay::ScreenRect(const UiElement& e, Vector2 screen) {
    float scale = CanvasScale(screen);
    Vector2 centre{e.anchor.x * screen.x + e.offset.x * scale,
                   e.anchor.y * screen.y + e.offset.y * scale};
    return {centre.x - e.size.x * scale * 0.5f, centre.y - e.size.y * scale * 0.5f,
            e.size.x * scale, e.size.y * scale};
}

void UiOverlay::Layout(const SceneDrawList& list, const CameraView& view, Vector2 screen) {
    screen_ = {std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)};
    canvasScale_ = CanvasScale(screen_);
    // The view may be rendered at another resolution than the window's pointer pixels.
    float toWindow = screen_.y / view.height;
    // World-space UI keeps its size relative to the world: zooming the camera in enlarges it.
    float zoom = CameraView::DEFAULT_ORTHOGRAPHIC_SIZE / view.orthographicSize;
    placed_.clear();

    for (Component* c : list.worldLayer) {
        SceneObject& o = c->Object();
        Vector3 s = view.WorldToScreen(o.Position());
        if (s.z < view.nearClip || s.z > view.farClip) continue;
        Vector2 centre{s.x * toWindow, s.y * toWindow};
        Vector3 scale = o.LossyScale();
        float pixelsPerUnit = view.PixelsPerUnit() * toWindow;
        Placed p{c, nullptr, {}, 0, 0, 0, 0, c};
        if (auto* e = dynamic_cast<UiElement*>(c)) {
            p.element = e;
            p.scale = canvasScale_ * zoom * std::fabs(scale.y);
            float w = e->size.x * canvasScale_ * zoom * std::fabs(scale.x);
            float h = e->size.y * p.scale;
            p.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
            p.textPixels = label->size * std::fabs(scale.y) * pixelsPerUnit;
            p.rect = {centre.x, centre.y, 0, 0};
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) {
            float w = sprite->size.x * std::fabs(scale.x) * pixelsPerUnit;
            float h = sprite->size.y * std::fabs(scale.y) * pixelsPerUnit;
            p.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        }
        // Off-screen and vanishing ones cost nothing further.
        float reach = std::max({p.rect.width, p.rect.height, p.textPixels * 20});
        if (centre.x < -reach || centre.x > screen_.x + reach || centre.y < -reach ||
            centre.y > screen_.y + reach)
            continue;
        const SceneObject& group = GroupRoot(o);
        p.depth = view.Depth(group.Position());
        p.layer = group.InverseTransformPoint(o.Position()).z;
        placed_.push_back(p);
    }
    std::stable_sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) {
        // Groups a hair apart in depth are the same distance away: keep their layers apart.
        if (std::fabs(a.depth - b.depth) > 1e-4f) return a.depth > b.depth;
        return a.layer > b.layer;
    });

    joystickShown_ = false;
    for (UiElement* e : list.screenUi) {
        Placed p{e, e, ScreenRect(*e, screen_), canvasScale_, 0, 0, 0, e};
        if (auto* image = dynamic_cast<UiImage*>(e);
            image && IconPainter::Classify(image->sprite) == IconPainter::Glyph::Joystick)
            joystickShown_ = true;
        placed_.push_back(p);
    }
}

ImFont* UiOverlay::FontFor(float pixels) const {
    ImFont* f = pixels <= TINY_FONT_LIMIT ? tiny_ : pixels <= SMALL_FONT_LIMIT ? small_ : large_;
    if (!f) f = small_ ? small_ : large_ ? large_ : tiny_;
    return f ? f : ImGui::GetFont();
}

float UiOverlay::FitText(const std::string& text, float pixels, float width) const {
    if (text.empty() || width <= 0) return pixels;
    ImVec2 size = FontFor(pixels)->CalcTextSizeA(pixels, 1e9f, 0, text.c_str());
    return size.x > width ? pixels * width / size.x : pixels;
}

void UiOverlay::Text(ImDrawList* draw, const std::string& text, ImVec2 centre, float pixels,
                     ImU32 colour, bool leftAligned, float left) const {
    if (text.empty() || pixels < 2 || (colour >> IM_COL32_A_SHIFT) == 0) return;
    ImFont* font = FontFor(pixels);
    // Lines are centred one by one around the centre, the block as a whole vertically.
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    float lineHeight = pixels * 1.1f;
    float y = centre.y - lineHeight * static_cast<float>(lines.size()) * 0.5f;
    ImU32 shadow = U32(0, 0, 0, 0.45f * static_cast<float>(colour >> IM_COL32_A_SHIFT) / 255.0f);
    float off = std::max(1.0f, pixels * 0.06f);
    for (const std::string& l : lines) {
        ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0, l.c_str());
        float x = leftAligned ? left : centre.x - size.x * 0.5f;
        float ly = y + (lineHeight - size.y) * 0.5f;
        draw->AddText(font, pixels, {x + off, ly + off}, shadow, l.c_str());
        draw->AddText(font, pixels, {x, ly}, colour, l.c_str());
        y += lineHeight;
    }
}

void UiOverlay::Draw(ImDrawList* draw) {
    for (const Placed& p : placed_) {
        if (p.element)
            DrawElement(draw, p);
        else if (dynamic_cast<TextLabel*>(p.component))
            DrawLabel(draw, p);
        else
            DrawSprite(draw, p);
    }
    DrawOpenDropdown(draw);
}

void UiOverlay::DrawLabel(ImDrawList* draw, const Placed& p) {
    auto* label = static_cast<TextLabel*>(p.component);
    Text(draw, label->text, Im({p.rect.x, p.rect.y}), p.textPixels, U32(label->color));
}

void UiOverlay::DrawSprite(ImDrawList* draw, const Placed& p) {
    auto* sprite = static_cast<SpriteRenderer*>(p.component);
    ImVec2 lo = TopLeft(p.rect), hi = BottomRight(p.rect);
    if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return;
    IconPainter::Paint(draw, IconPainter::Classify(sprite->sprite), lo, hi, Vec(sprite->color));
}

void UiOverlay::DrawElement(ImDrawList* draw, const Placed& p) {
    UiElement* e = p.element;
    ImVec2 lo = TopLeft(p.rect), hi = BottomRight(p.rect);
    ImVec2 mid{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
    float w = hi.x - lo.x, h = hi.y - lo.y;
    if (w < 0.5f || h < 0.5f) return;
    bool pressed = captured_ && pressed_.Get() == e && pressedInside_;
    float dim = e->interactable ? 1.0f : 0.5f;

    if (auto* image = dynamic_cast<UiImage*>(e)) {
        IconPainter::Glyph glyph = IconPainter::Classify(image->sprite);
        // The joystick picture only marks that the joystick is on; see JoystickShown.
        if (glyph == IconPainter::Glyph::Joystick && !e->worldSpace) return;
        ImVec4 tint = Vec(image->color);
        if (pressed) tint = {tint.x * 0.8f, tint.y * 0.8f, tint.z * 0.8f, tint.w};
        if (glyph == IconPainter::Glyph::Timer) {
            IconPainter::Paint(draw, glyph, lo, hi, tint, image->FillAmount());
        } else if (image->filled) {
            float fill = image->FillAmount();
            if (fill <= 0) return;
            draw->PushClipRect(lo, {lo.x + w * fill, hi.y}, true);
            IconPainter::Paint(draw, glyph, lo, hi, tint);
            draw->PopClipRect();
        } else {
            IconPainter::Paint(draw, glyph, lo, hi, tint);
        }
    } else if (auto* text = dynamic_cast<UiText*>(e)) {
        Text(draw, text->text, mid, text->fontSize * p.scale, U32(text->color));
    } else if (auto* button = dynamic_cast<UiButton*>(e)) {
        // A button on an object with a visible image is drawn by that image; one without an
        // image or a label is an invisible touch area (a hidden tap target).
        UiImage* look = e->Object().GetComponent<UiImage>();
        bool drawnByImage = look && look->Visible();
        if (!drawnByImage && button->label.empty()) return;
        if (!drawnByImage) {
            float r = std::min(h * 0.25f, 18.0f);
            draw->AddRectFilled({lo.x, lo.y + 3}, {hi.x, hi.y + 3}, U32(0, 0, 0, 0.25f * dim), r);
            Color face = pressed ? Color{0.78f, 0.8f, 0.86f, dim} : Color{0.96f, 0.96f, 0.98f, dim};
            draw->AddRectFilled(lo, hi, U32(face), r);
        } else if (pressed) {
            draw->AddRectFilled(lo, hi, U32(0, 0, 0, 0.18f), std::min(h * 0.18f, 14.0f));
        }
        ImU32 ink = drawnByImage ? U32(1, 1, 1, dim) : U32(0.15f, 0.16f, 0.22f, dim);
        float px = FitText(button->label, std::min(h * 0.45f, 44 * p.scale), w * 0.88f);
        Text(draw, button->label, mid, px, ink);
    } else if (auto* toggle = dynamic_cast<UiToggle*>(e)) {
        float box = std::min(h * 0.8f, w);
        ImVec2 b0{lo.x + (toggle->label.empty() ? (w - box) * 0.5f : 0), mid.y - box * 0.5f};
        ImVec2 b1{b0.x + box, b0.y + box};
        draw->AddRectFilled(b0, b1, U32(0.96f, 0.96f, 0.98f, dim), box * 0.18f);
        draw->AddRect(b0, b1, U32(0.3f, 0.32f, 0.4f, dim), box * 0.18f, 0,
                      std::max(1.0f, box * 0.06f));
        if (toggle->isOn) {
            ImVec2 pts[3] = {{b0.x + box * 0.2f, b0.y + box * 0.52f},
                             {b0.x + box * 0.42f, b0.y + box * 0.74f},
                             {b0.x + box * 0.8f, b0.y + box * 0.26f}};
            draw->AddPolyline(pts, 3, U32(0.2f, 0.65f, 0.3f, dim), 0, std::max(2.0f, box * 0.14f));
        }
        float px =
            FitText(toggle->label, std::min(h * 0.5f, 40 * p.scale), hi.x - b1.x - box * 0.3f);
        Text(draw, toggle->label, {mid.x, mid.y}, px, U32(1, 1, 1, dim), true, b1.x + box * 0.3f);
    } else if (auto* slider = dynamic_cast<UiSlider*>(e)) {
        float range = slider->maxValue - slider->minValue;
        float t = range != 0 ? (slider->value - slider->minValue) / range : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        float knob = std::min(h * 0.35f, w * 0.1f);
        float y = slider->label.empty() ? mid.y : lo.y + h * 0.68f;
        float x0 = lo.x + knob, x1 = hi.x - knob, x = x0 + (x1 - x0) * t;
        float track = std::max(2.0f, knob * 0.45f);
        draw->AddRectFilled({x0, y - track * 0.5f}, {x1, y + track * 0.5f},
                            U32(0.2f, 0.22f, 0.3f, 0.8f * dim), track);
        draw->AddRectFilled({x0, y - track * 0.5f}, {x, y + track * 0.5f}, U32(0.35f, 0.7f, 1, dim),
                            track);
        draw->AddCircleFilled({x, y}, knob, U32(pressed ? 0.85f : 1, 1, 1, dim), 20);
        if (!slider->label.empty()) {
            float px = std::min(h * 0.3f, 34 * p.scale);
            Text(draw, slider->label + "  " + ValueText(*slider), {mid.x, lo.y + h * 0.22f}, px,
                 U32(1, 1, 1, dim), true, lo.x);
        }
    } else if (auto* dropdown = dynamic_cast<UiDropdown*>(e)) {
        float r = std::min(h * 0.2f, 12.0f);
        draw->AddRectFilled(lo, hi, U32(0.96f, 0.96f, 0.98f, dim), r);
        draw->AddRect(lo, hi, U32(0.3f, 0.32f, 0.4f, dim), r, 0, 1.5f);
        std::string current =
            dropdown->options.empty() ? std::string() : dropdown->options[dropdown->value];
        float px = FitText(current, std::min(h * 0.5f, 40 * p.scale), w - h * 1.0f);
        Text(draw, current, mid, px, U32(0.15f, 0.16f, 0.22f, dim), true, lo.x + h * 0.3f);
        float a = h * 0.16f;
        ImVec2 c{hi.x - h * 0.45f, mid.y};
        draw->AddTriangleFilled({c.x - a, c.y - a * 0.5f}, {c.x + a, c.y - a * 0.5f},
                                {c.x, c.y + a * 0.7f}, U32(0.3f, 0.32f, 0.4f, dim));
    }
}

std::vector<UiRect> UiOverlay::OptionRects(const UiDropdown& d, const UiRect& box) const {
    std::vector<UiRect> rows;
    size_t n = d.options.size();
    if (n == 0) return rows;
    float rowHeight = box.height;
    // Below the box if the list fits there, else above it, else squeezed onto the screen.
    float below = box.y, above = screen_.y - (box.y + box.height);
    float need = rowHeight * static_cast<float>(n);
    bool down = need <= below || below >= above;
    float room = down ? below : above;
    if (need > room) rowHeight = std::max(room / static_cast<float>(n), 1.0f);
    for (size_t i = 0; i < n; ++i) {
        float y = down ? box.y - rowHeight * static_cast<float>(i + 1)
                       : box.y + box.height + rowHeight * static_cast<float>(n - 1 - i);
        rows.push_back({box.x, y, box.width, rowHeight});
    }
    return rows;
}

void UiOverlay::DrawOpenDropdown(ImDrawList* draw) {
    UiDropdown* d = open_.Get();
    UiRect box;
    if (!d || d->IsDestroyed() || !RectOf(d, box)) {
        open_.Reset();
        return;
    }
    std::vector<UiRect> rows = OptionRects(*d, box);
    for (size_t i = 0; i < rows.size(); ++i) {
        ImVec2 lo = TopLeft(rows[i]), hi = BottomRight(rows[i]);
        bool current = static_cast<int>(i) == d->value;
        draw->AddRectFilled(lo, hi, current ? U32(0.8f, 0.88f, 1) : U32(0.97f, 0.97f, 0.99f));
        draw->AddRect(lo, hi, U32(0.6f, 0.62f, 0.7f), 0, 0, 1);
        float px = std::min(rows[i].height * 0.55f, 40 * canvasScale_);
        Text(draw, d->options[i], {lo.x, (lo.y + hi.y) * 0.5f}, px, U32(0.15f, 0.16f, 0.22f), true,
             lo.x + box.height * 0.3f);
    }
}

void UiOverlay::DrawJoystick(ImDrawList* draw, Vector2 down, Vector2 current, float radius) const {
    ImVec2 c = Im(down);
    Vector2 knob = down + (current - down).ClampLength(radius);
    draw->AddCircleFilled(c, radius, U32(0, 0, 0, 0.18f), 40);
    draw->AddCircle(c, radius, U32(1, 1, 1, 0.7f), 40, std::max(2.0f, radius * 0.06f));
    draw->AddCircleFilled(Im(knob), radius * 0.42f, U32(1, 1, 1, 0.85f), 32);
}

bool UiOverlay::RectOf(const UiElement* element, UiRect& rect) const {
    for (const Placed& p : placed_) {
        if (p.element && p.ref.Get() == element) {
            rect = p.rect;
            return true;
        }
    }
    return false;
}

UiElement* UiOverlay::HitTest(Vector2 pos) const {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
        if (!it->element || !it->ref) continue;
        UiElement* e = it->element;
        if (e->IsDestroyed() || !e->Visible() || !IsControl(*e)) continue;
        if (it->rect.Contains(pos)) return e;
    }
    return nullptr;
}

std::vector<const Component*> UiOverlay::DrawOrder() const {
    std::vector<const Component*> order;
    for (const Placed& p : placed_)
        order.push_back(p.component);
    return order;
}

void UiOverlay::SlideTo(UiSlider& s, const UiRect& r, Vector2 p) {
    float knob = std::min(r.height * 0.35f, r.width * 0.1f);
    float span = r.width - 2 * knob;
    float t = span > 0 ? (p.x - r.x - knob) / span : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    s.SetValue(s.minValue + (s.maxValue - s.minValue) * t);
}

bool UiOverlay::PointerDown(Vector2 p) {
    last_ = p;
    if (UiDropdown* d = open_.Get()) {
        // An open list takes the next press wherever it lands: a pick, or closing it.
        UiRect box;
        if (!d->IsDestroyed() && RectOf(d, box)) {
            std::vector<UiRect> rows = OptionRects(*d, box);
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
    UiElement* e = HitTest(p);
    if (!e) return false;
    captured_ = true;
    pressed_ = e;
    pressedInside_ = true;
    e->pointerPosition = p;
    e->PointerDown();
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable) {
        UiRect r;
        if (RectOf(e, r)) SlideTo(*s, r, p);
    }
    return true;
}

void UiOverlay::PointerMove(Vector2 p) {
    if (!captured_) return;
    Vector2 delta = p - last_;
    last_ = p;
    UiElement* e = pressed_.Get();
    if (!e || e->IsDestroyed()) return;
    if (delta.x != 0 || delta.y != 0) e->DragAt(p, delta);
    UiRect r;
    bool shown = RectOf(e, r);
    if (auto* s = dynamic_cast<UiSlider*>(e); s && s->interactable && shown) SlideTo(*s, r, p);
    if (pressedInside_ && (!shown || !r.Contains(p))) {
        pressedInside_ = false;
        e->PointerExit();
    }
}

void UiOverlay::PointerUp(Vector2 p) {
    if (!captured_) return;
    PointerMove(p);
    captured_ = false;
    UiElement* e = pressed_.Get();
    pressed_.Reset();
    if (!e || e->IsDestroyed()) return;
    UiRect r;
    bool inside = RectOf(e, r) && r.Contains(p);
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

void UiOverlay::CancelPointer() {
    captured_ = false;
    pressed_.Reset();
}

}  // namespace outpost
