/*
 * Turns the frame's world-space pieces and screen UI into one list of rectangles in window pixels,
 * then draws from that list and answers pointer queries with it. Layout comes first: it places the
 * world pieces, arranges them as boards, sorts them by depth and appends the screen UI. Draw
 * paints the list from start to end, so later entries cover earlier ones, and HitTest searches it
 * from the end, so the topmost control gets the press. The pointer calls hand UiPointer a view of
 * the same list, which ties presses to what the last Layout placed.
 */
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

// A mesh or a NavAgent ends the climb in GroupRoot, so pictures hung on such an object are grouped
// just below it.
bool IsSolid(const SceneObject& o) {
    return o.GetComponent<MeshRenderer>() || o.GetComponent<NavAgent>();
}

// The node a flat picture is grouped under (see the header).
const SceneObject& GroupRoot(const SceneObject& o) {
    // Climbs until the parent is solid or is itself the top of the scene. In the chain top, worker
    // with a NavAgent, bubble, icon, the icon's group is the bubble.
    const SceneObject* g = &o;
    while (g->Parent() && g->Parent()->Parent() && !IsSolid(*g->Parent()))
        g = g->Parent();
    return *g;
}

// A value of 2.5 reads "3" on a whole-number slider and "2.50" on any other.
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

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

UiRect Union(const UiRect& a, const UiRect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width),
          y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// These glyphs are signs about a board rather than parts of it: ArrangeBoards neither pairs them
// with a number nor counts them in a board's extent.
bool IsWarning(IconPainter::Glyph g) {
    return g == IconPainter::Glyph::Warning || g == IconPainter::Glyph::Full ||
           g == IconPainter::Glyph::Hungry;
}

// The window picks colours in its tuning tool window; the scene's picker is neither drawn nor
// pressed here.
bool IsControl(const UiElement& e) {
    return UiPointer::IsControl(e) && !dynamic_cast<const UiColorPicker*>(&e);
}

}  // namespace

// The controls where the last frame drew them.
class UiOverlay::DrawnLayout final : public UiLayout {
public:
    // Made as a temporary for a single pointer call; it copies no rectangles and reads the
    // overlay's current list.
    DrawnLayout(const UiOverlay& overlay, Vector2 screen) : overlay_(overlay), screen_(screen) {}
    UiElement* HitTest(Vector2 p) const override { return overlay_.HitTest(p); }
    bool RectOf(const UiElement& e, UiRect& rect) const override {
        return overlay_.RectOf(&e, rect);
    }
    Vector2 Screen() const override { return screen_; }

private:
    const UiOverlay& overlay_;
    Vector2 screen_;
};

float UiOverlay::CanvasScale(Vector2 screen) {
    // The headless touch router hits the HUD with the same rule.
    return UiElement::LayoutScale(screen);
}

// The anchor is a fraction of the screen, while offset and size are canvas units and get scaled.
// Anchor 0.5, offset 100 and size 200 at scale 2 on a screen 1000 wide give a centre of 700 and a
// rect from 500 to 900. y grows upwards here, so rect.y is the lower edge.
UiRect UiOverlay::ScreenRect(const UiElement& e, Vector2 screen) {
    float scale = CanvasScale(screen);
    Vector2 centre{e.anchor.x * screen.x + e.offset.x * scale,
                   e.anchor.y * screen.y + e.offset.y * scale};
    return {centre.x - e.size.x * scale * 0.5f, centre.y - e.size.y * scale * 0.5f,
            e.size.x * scale, e.size.y * scale};
}

void UiOverlay::Layout(const SceneDrawList& list, const CameraView& view, Vector2 screen) {
    // A minimised window can have size 0; one pixel keeps toWindow above zero.
    screen_ = {std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)};
    canvasScale_ = CanvasScale(screen_);
    // The view may be rendered at another resolution than the window's pointer pixels.
    float toWindow = screen_.y / view.height;
    // World-space UI keeps its size relative to the world: zooming the camera in enlarges it.
    float zoom = CameraView::DEFAULT_ORTHOGRAPHIC_SIZE / view.orthographicSize;
    placed_.clear();

    for (Component* c : list.worldLayer) {
        SceneObject& o = c->Object();
        const SceneObject& group = GroupRoot(o);
        Vector3 s = view.WorldToScreen(group.Position());
        // The test uses the group's root, so the near and far planes keep or drop a board as a
        // whole.
        if (s.z < view.nearClip || s.z > view.farClip) continue;
        float pixelsPerUnit = view.PixelsPerUnit() * toWindow;
        // A panel faces the camera as a whole: its pictures keep their places on it, in its
        // own units, rather than each being projected (which would squeeze a column of rows
        // seen from above until they overlap).
        Vector3 local = group.InverseTransformPoint(o.Position());
        // InverseTransformPoint has taken the group's scale out of local, so it is multiplied back
        // in. A local x of 2 at group scale 0.5 and 40 pixels a unit lies 40 pixels right of the
        // root.
        Vector3 groupScale = group.LossyScale();
        Vector2 centre{s.x * toWindow + local.x * groupScale.x * pixelsPerUnit,
                       s.y * toWindow + local.y * groupScale.y * pixelsPerUnit};
        Vector3 scale = o.LossyScale();
        // The raw pointer serves drawing; the reference in the last field is what HitTest and the
        // rect queries use to notice a component destroyed after the layout.
        Placed p{c, nullptr, {}, 0, 0, 0, 0, c};
        p.anchor = centre;
        if (auto* e = dynamic_cast<UiElement*>(c)) {
            p.element = e;
            // An element's size is in canvas units, so it follows the canvas scale and the zoom,
            // whereas labels and sprites below use pixelsPerUnit. fabs keeps a mirrored object
            // from getting a negative size.
            p.scale = canvasScale_ * zoom * std::fabs(scale.y);
            float w = e->size.x * canvasScale_ * zoom * std::fabs(scale.x);
            float h = e->size.y * p.scale;
            p.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
            p.textPixels = label->size * std::fabs(scale.y) * pixelsPerUnit;
            const float w = TextWidth(label->text, p.textPixels);
            // 1.1 text heights a line is the spacing Text draws with, and the two have to agree. A
            // label of 20 pixels with one newline is 44 high.
            const float h =
                p.textPixels * 1.1f *
                static_cast<float>(1 + std::count(label->text.begin(), label->text.end(), '\n'));
            p.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) {
            float w = sprite->size.x * std::fabs(scale.x) * pixelsPerUnit;
            float h = sprite->size.y * std::fabs(scale.y) * pixelsPerUnit;
            p.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        }
        // Off-screen and vanishing ones cost nothing further.
        float reach = std::max({p.rect.width, p.rect.height, p.textPixels * 20});
        // The margin is a full width or height, or 20 text heights if that is more, because
        // ArrangeBoards can still enlarge or shift a piece that starts outside the edge.
        if (centre.x < -reach || centre.x > screen_.x + reach || centre.y < -reach ||
            centre.y > screen_.y + reach)
            continue;
        p.depth = view.Depth(group.Position());
        // Depth is shared by the whole group, while layer is the piece's own z within it; the sort
        // below uses the first between boards and the second inside one.
        p.layer = local.z;
        p.group = &group;
        Vector3 foot = view.WorldToScreen(group.Position());
        // Until here the anchor was the piece's own centre. Now it is the projected root, the one
        // fixed point from which ArrangeBoards magnifies all pieces of the group.
        p.anchor = {foot.x * toWindow, foot.y * toWindow};
        placed_.push_back(p);
    }
    ArrangeBoards();
    // Farther boards come first, and within a board the larger z, so nearer pieces are painted
    // over them. Being stable, the sort leaves equal pieces in the order of worldLayer.
    std::stable_sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) {
        // Groups a hair apart in depth are the same distance away: keep their layers apart.
        if (std::fabs(a.depth - b.depth) > 1e-4f) return a.depth > b.depth;
        return a.layer > b.layer;
    });

    joystickShown_ = false;
    // The screen UI starts at this index. FitPanels works from here on and leaves the world pieces
    // before it untouched.
    const size_t firstScreen = placed_.size();
    // Appended unsorted after the world pieces: the screen UI covers them, and its own order is
    // that of the list.
    for (UiElement* e : list.screenUi) {
        Placed p{e, e, ScreenRect(*e, screen_), canvasScale_, 0, 0, 0, e};
        if (auto* image = dynamic_cast<UiImage*>(e);
            image && IconPainter::Classify(image->sprite) == IconPainter::Glyph::Joystick)
            joystickShown_ = true;
        placed_.push_back(p);
    }
    FitPanels(firstScreen);
}

// Wraps each panel that has fitChildren around what it shows. First the visible children move up
// into the slots of hidden ones, then the panel's rect becomes the union of everything inside it
// plus padding. The order matters, since the union has to see the moved rectangles.
void UiOverlay::FitPanels(size_t first) {
    for (size_t i = first; i < placed_.size(); ++i) {
        auto* panel = dynamic_cast<UiImage*>(placed_[i].element);
        if (!panel || !panel->fitChildren) continue;
        const SceneObject& owner = panel->Object();
        // The shown children close up: the n-th one shown takes the place the content gave
        // the n-th child, so the panel holds no gaps for counters not shown yet.
        std::vector<float> slots;
        std::vector<const SceneObject*> shown;
        for (const SceneObject* child : owner.Children()) {
            const UiElement* lead = child->GetComponent<UiElement>();
            // A child without an element of its own is placed by the first of its children that
            // has one; if there is none, it takes no slot.
            for (size_t k = 0; !lead && k < child->ChildCount(); ++k)
                lead = child->Child(k)->GetComponent<UiElement>();
            if (!lead) continue;
            // Hidden children add their slot too. ScreenRect gives the place set by the content,
            // unaffected by shifts already made in placed_.
            slots.push_back(ScreenRect(*lead, screen_).Center().y);
            if (child->ActiveInHierarchy()) {
                // This child's slot is already in the list, so shown.size() is a valid index. With
                // slots at 300, 260 and 220 and the second child hidden, the third gets 260 - 220
                // = 40 and moves up into the second slot.
                const float shift = slots[shown.size()] - slots.back();
                shown.push_back(child);
                if (shift == 0) continue;
                for (size_t j = first; j < placed_.size(); ++j) {
                    const SceneObject* o = &placed_[j].element->Object();
                    // The child moves together with its direct children; elements nested deeper
                    // keep their place.
                    if (o == child || o->Parent() == child) placed_[j].rect.y += shift;
                }
            }
        }
        bool any = false;
        UiRect box;
        for (size_t j = first; j < placed_.size(); ++j) {
            if (j == i) continue;
            const SceneObject* o = &placed_[j].element->Object();
            bool inside = false;
            // Unlike the shift above, this accepts descendants at any depth.
            for (const SceneObject* up = o->Parent(); up && !inside; up = up->Parent())
                inside = up == &owner;
            if (!inside) continue;
            UiRect r = placed_[j].rect;
            // A number longer than its box still belongs inside the panel.
            if (auto* text = dynamic_cast<UiText*>(placed_[j].element)) {
                float w = TextWidth(text->text, text->fontSize * placed_[j].scale);
                // Text is centred on its box, so the excess is split between both sides: a number
                // 60 wide in a box of 40 reaches 10 further left and right.
                if (w > r.width) r = {r.x - (w - r.width) / 2, r.y, w, r.height};
            }
            // The first rect starts the box, as a union with the default one would pull in a
            // rectangle that belongs to nothing.
            box = any ? Union(box, r) : r;
            any = true;
        }
        if (!any) {
            // With nothing to hold, the panel gets an empty rect, which DrawElement skips as
            // smaller than half a pixel.
            placed_[i].rect = {};
            continue;
        }
        // The padding is in canvas units, like the element sizes, so it is scaled before it is
        // added on both sides.
        const float px = panel->fitPadding.x * placed_[i].scale;
        const float py = panel->fitPadding.y * placed_[i].scale;
        placed_[i].rect = {box.x - px, box.y - py, box.width + 2 * px, box.height + 2 * py};
    }
}

// Chooses a face by text size. If that face is not loaded, the order is small, large, tiny and at
// last ImGui's current font, so callers get a font in any case.
ImFont* UiOverlay::FontFor(float pixels) const {
    ImFont* f = pixels <= TINY_FONT_LIMIT ? tiny_ : pixels <= SMALL_FONT_LIMIT ? small_ : large_;
    if (!f) f = small_ ? small_ : large_ ? large_ : tiny_;
    return f ? f : ImGui::GetFont();
}

// Takes width as proportional to text size, so one measurement is enough: text 200 wide at 30
// pixels, to fit 100, comes back as 15. It shrinks but does not enlarge, and with no width to fit
// it returns the size unchanged.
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
    // The top of the block, with y growing downwards as ImGui draws. Three lines of 20 pixels are
    // 66 high, so the first starts 33 above the centre.
    float y = centre.y - lineHeight * static_cast<float>(lines.size()) * 0.5f;
    // The shadow fades along with the text: opaque text gets 0.45, text with alpha 0.4 gets 0.18.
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
    // The option rows are not entries of placed_, and drawing them last puts them over everything
    // else.
    DrawOpenDropdown(draw);
}

void UiOverlay::DrawLabel(ImDrawList* draw, const Placed& p) {
    // Draw has checked the type before calling, which the static_cast depends on.
    auto* label = static_cast<TextLabel*>(p.component);
    Text(draw, label->text, Im(p.rect.Center()), p.textPixels, U32(label->color), p.leftAligned,
         p.rect.x);
}

float UiOverlay::TextWidth(const std::string& text, float pixels) const {
    float widest = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        float w;
        // Without a loaded font FontFor would turn to ImGui, so the estimate lets the layout
        // measure without it: "120" at 20 pixels counts as 42 wide.
        if (tiny_ || small_ || large_)
            w = FontFor(pixels)->CalcTextSizeA(pixels, 1e9f, 0, line.c_str()).x;
        else
            // The bold sans face's digits are 0.7 of the height wide.
            w = 0.7f * pixels * static_cast<float>(line.size());
        widest = std::max(widest, w);
    }
    return widest;
}

// Makes the world boards legible in four passes: magnify each board, put numbers beside their
// icons and widen the plates, even out stacked plates, lift the warning signs. Their order
// matters, because each pass measures rectangles the earlier ones changed. No entry is added or
// removed meanwhile, so pointers into placed_ stay valid.
void UiOverlay::ArrangeBoards() {
    // The larger of a fixed pixel size and a share of the shorter screen side, so the minimum
    // rises on big screens.
    const float minText =
        std::max(MIN_BOARD_TEXT_PIXELS, MIN_BOARD_TEXT_SHARE * std::min(screen_.x, screen_.y));
    // Anything but a sprite answers Panel, which fails both the plate test and the warning test
    // below.
    auto glyphOf = [](const Placed& p) {
        auto* sprite = dynamic_cast<SpriteRenderer*>(p.component);
        return sprite ? IconPainter::Classify(sprite->sprite) : IconPainter::Glyph::Panel;
    };
    auto labelOf = [](const Placed& p) {
        auto* label = dynamic_cast<TextLabel*>(p.component);
        return label && !label->text.empty() ? label : nullptr;
    };

    // A board is a group with text. Its smallest text sets how much it is magnified.
    std::vector<const SceneObject*> boards;
    // Runs parallel to boards: smallest[i] belongs to boards[i]. Text sizes of zero or less are
    // left out because the value becomes a divisor.
    std::vector<float> smallest;
    for (const Placed& p : placed_) {
        if (!labelOf(p) || p.textPixels <= 0) continue;
        auto it = std::find(boards.begin(), boards.end(), p.group);
        if (it == boards.end()) {
            boards.push_back(p.group);
            smallest.push_back(p.textPixels);
        } else {
            float& m = smallest[static_cast<size_t>(it - boards.begin())];
            m = std::min(m, p.textPixels);
        }
    }
    for (Placed& p : placed_) {
        auto it = std::find(boards.begin(), boards.end(), p.group);
        if (it == boards.end()) continue;
        // One factor for the whole board, and it does not shrink. If the minimum is 24 and the
        // smallest text 16, k is 1.5, provided MAX_BOARD_MAGNIFY allows it.
        const float k = std::clamp(minText / smallest[static_cast<size_t>(it - boards.begin())],
                                   1.0f, MAX_BOARD_MAGNIFY);
        if (k <= 1) continue;
        Vector2 c = p.rect.Center();
        // The distance from the anchor grows by the same factor as the size, so the board keeps
        // its proportions: 10 pixels away becomes 15 at k = 1.5.
        Vector2 moved = p.anchor + (c - p.anchor) * k;
        p.rect = {moved.x - p.rect.width * k / 2, moved.y - p.rect.height * k / 2, p.rect.width * k,
                  p.rect.height * k};
        p.textPixels *= k;
        p.scale *= k;
    }

    // Rows: a number goes right of the icon beside it; a plate too narrow for its longest
    // number widens, both ways, to hold it.
    for (Placed& p : placed_) {
        TextLabel* label = labelOf(p);
        if (!label) continue;
        // Sharing the direct parent makes an icon and a number one row. The first sprite found
        // there that is not a warning sign is taken as the icon.
        const SceneObject* row = label->Object().Parent();
        const Placed* icon = nullptr;
        for (const Placed& q : placed_) {
            if (&q == &p || q.group != p.group || !dynamic_cast<SpriteRenderer*>(q.component))
                continue;
            if (q.component->Object().Parent() == row && !IsWarning(glyphOf(q))) {
                icon = &q;
                break;
            }
        }
        if (!icon) continue;
        // Used between icon and number and again as the margin at the plate's ends; an icon 40
        // high gives 10.
        const float gap = 0.25f * icon->rect.height;
        p.rect.x = icon->rect.x + icon->rect.width + gap;
        p.rect.y = icon->rect.y + icon->rect.height / 2 - p.rect.height / 2;
        // Tells DrawLabel to start at rect.x instead of centring the text.
        p.leftAligned = true;
        // The plate the row lies on: the largest plate of the board under the icon.
        Placed* plate = nullptr;
        for (Placed& q : placed_) {
            if (q.group != p.group || glyphOf(q) != IconPainter::Glyph::Plate ||
                !dynamic_cast<SpriteRenderer*>(q.component) ||
                !q.rect.Contains(icon->rect.Center()))
                continue;
            if (!plate || q.rect.width * q.rect.height > plate->rect.width * plate->rect.height)
                plate = &q;
        }
        if (!plate) continue;
        const float centre = plate->rect.x + plate->rect.width / 2;
        // The plate widens around its own centre, so half of it must cover the farther end and not
        // fall below its present half. With centre 100, width 80, gap 10, the icon from 70 and the
        // number ending at 150, reach is 60 and the plate runs from 40 to 160.
        const float reach = std::max({p.rect.x + p.rect.width + gap - centre,
                                      centre - (icon->rect.x - gap), plate->rect.width / 2});
        plate->rect.x = centre - reach;
        plate->rect.width = 2 * reach;
    }
    // Plates stacked on one board (a second plate over the first) take the widest width.
    for (Placed& p : placed_) {
        if (glyphOf(p) != IconPainter::Glyph::Plate || !dynamic_cast<SpriteRenderer*>(p.component))
            continue;
        for (const Placed& q : placed_) {
            if (&q == &p || q.group != p.group || glyphOf(q) != IconPainter::Glyph::Plate ||
                !dynamic_cast<SpriteRenderer*>(q.component) || q.rect.width <= p.rect.width ||
                !Overlap(p.rect, q.rect))
                continue;
            // p keeps its centre and has its new width at once, so the plates still to come are
            // compared with that and not with the width it started with.
            const float centre = p.rect.x + p.rect.width / 2;
            p.rect.x = centre - q.rect.width / 2;
            p.rect.width = q.rect.width;
        }
    }

    // Warning signs never sit on another board: one that would is lifted clear above it.
    std::vector<UiRect> extents(boards.size());
    std::vector<bool> seen(boards.size(), false);
    auto isWarning = [&](const Placed& p) {
        return dynamic_cast<SpriteRenderer*>(p.component) && IsWarning(glyphOf(p));
    };
    for (const Placed& p : placed_) {
        auto it = std::find(boards.begin(), boards.end(), p.group);
        // A sign counted in its own board's extent would overlap that board wherever it was moved.
        if (it == boards.end() || isWarning(p)) continue;
        const size_t i = static_cast<size_t>(it - boards.begin());
        extents[i] = seen[i] ? Union(extents[i], p.rect) : p.rect;
        seen[i] = true;
    }
    for (Placed& p : placed_) {
        if (!isWarning(p)) continue;
        // Lifting off one board may land on the next one up; a few rounds settle it.
        for (int round = 0; round < 4; ++round) {
            bool moved = false;
            // The sign's own board is not exempt: if it has text and the sign lies over it, the
            // sign is lifted off as well.
            for (size_t i = 0; i < boards.size(); ++i) {
                if (!seen[i] || !Overlap(p.rect, extents[i])) continue;
                // Adding to y moves up. A board from 100 with height 60 and a sign 30 high give
                // 163, a tenth of the sign's height above the board's top.
                p.rect.y = extents[i].y + extents[i].height + 0.1f * p.rect.height;
                moved = true;
            }
            if (!moved) break;
        }
    }
}

void UiOverlay::DrawSprite(ImDrawList* draw, const Placed& p) {
    // Draw sends here what is neither an element nor a label, so the world layer should hold just
    // sprites besides those two.
    auto* sprite = static_cast<SpriteRenderer*>(p.component);
    ImVec2 lo = TopLeft(p.rect), hi = BottomRight(p.rect);
    if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return;
    IconPainter::Paint(draw, IconPainter::Classify(sprite->sprite), lo, hi, Vec(sprite->color));
}

// Draws by the first type that matches; an element that matches none is not drawn. Rect and scale
// are taken as the layout left them, and the sizes inside a control are mostly shares of its
// height, capped in canvas units times p.scale.
void UiOverlay::DrawElement(ImDrawList* draw, const Placed& p) {
    UiElement* e = p.element;
    ImVec2 lo = TopLeft(p.rect), hi = BottomRight(p.rect);
    ImVec2 mid{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
    float w = hi.x - lo.x, h = hi.y - lo.y;
    if (w < 0.5f || h < 0.5f) return;
    bool pressed = pointer_.Held() == e;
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
            // Clipping uncovers the picture from the left instead of squeezing it: at 0.25 a bar
            // 200 wide shows its first 50 pixels.
            draw->PushClipRect(lo, {lo.x + w * fill, hi.y}, true);
            IconPainter::Paint(draw, glyph, lo, hi, tint);
            draw->PopClipRect();
        } else {
            IconPainter::Paint(draw, glyph, lo, hi, tint);
        }
    } else if (auto* text = dynamic_cast<UiText*>(e)) {
        // Not shrunk to its box as captions are, which is why FitPanels measures the text itself.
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
            // The image is painted by its own entry in the list, so the press is shown as a dark
            // veil.
            draw->AddRectFilled(lo, hi, U32(0, 0, 0, 0.18f), std::min(h * 0.18f, 14.0f));
        }
        ImU32 ink = drawnByImage ? U32(1, 1, 1, dim) : U32(0.15f, 0.16f, 0.22f, dim);
        // The caption follows the button's height up to 44 canvas units and is then shrunk to
        // leave 6 percent of the width free on each side.
        float px = FitText(button->label, std::min(h * 0.45f, 44 * p.scale), w * 0.88f);
        Text(draw, button->label, mid, px, ink);
    } else if (auto* toggle = dynamic_cast<UiToggle*>(e)) {
        float box = std::min(h * 0.8f, w);
        // Without a label the box is centred in the rect; with one it stands at the left edge to
        // make room for the caption.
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
        // The gap of 0.3 box widths is taken off the available width here and added to the text's
        // start below, so the two must change together.
        float px =
            FitText(toggle->label, std::min(h * 0.5f, 40 * p.scale), hi.x - b1.x - box * 0.3f);
        Text(draw, toggle->label, {mid.x, mid.y}, px, U32(1, 1, 1, dim), true, b1.x + box * 0.3f);
    } else if (auto* slider = dynamic_cast<UiSlider*>(e)) {
        float range = slider->maxValue - slider->minValue;
        // Equal limits would divide by zero, so the knob then rests at the left end. A value of 15
        // between 10 and 30 gives 0.25.
        float t = range != 0 ? (slider->value - slider->minValue) / range : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        float knob = std::min(h * 0.35f, w * 0.1f);
        // A label takes the upper part of the rect, which pushes the track down to 0.68 of the
        // height.
        float y = slider->label.empty() ? mid.y : lo.y + h * 0.68f;
        // The track stops a knob radius short of either edge, so the knob stays inside the rect at
        // both ends.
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
        // The text starts 0.3 h from the left and the arrow begins 0.61 h from the right, so a
        // width of w - h makes it end just before the arrow.
        float px = FitText(current, std::min(h * 0.5f, 40 * p.scale), w - h * 1.0f);
        Text(draw, current, mid, px, U32(0.15f, 0.16f, 0.22f, dim), true, lo.x + h * 0.3f);
        float a = h * 0.16f;
        ImVec2 c{hi.x - h * 0.45f, mid.y};
        draw->AddTriangleFilled({c.x - a, c.y - a * 0.5f}, {c.x + a, c.y - a * 0.5f},
                                {c.x, c.y + a * 0.7f}, U32(0.3f, 0.32f, 0.4f, dim));
    }
}

void UiOverlay::DrawOpenDropdown(ImDrawList* draw) {
    UiDropdown* d = pointer_.OpenDropdown();
    UiRect box;
    // An open dropdown that the latest layout did not place is no longer shown, so its list is
    // closed instead of being left hanging without it.
    if (!d || d->IsDestroyed() || !RectOf(d, box)) {
        pointer_.CloseDropdown();
        return;
    }
    // Row i stands for option i; the highlight and the text both rely on that.
    std::vector<UiRect> rows = UiPointer::OptionRects(*d, box, screen_);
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
    // Keeps the knob within the ring: a finger 150 pixels from the press with radius 100 draws it
    // 100 away in the same direction.
    Vector2 knob = down + (current - down).ClampLength(radius);
    draw->AddCircleFilled(c, radius, U32(0, 0, 0, 0.18f), 40);
    draw->AddCircle(c, radius, U32(1, 1, 1, 0.7f), 40, std::max(2.0f, radius * 0.06f));
    draw->AddCircleFilled(Im(knob), radius * 0.42f, U32(1, 1, 1, 0.85f), 32);
}

bool UiOverlay::RectOfComponent(const Component* component, UiRect& rect) const {
    for (const Placed& p : placed_) {
        // The reference has to agree with the raw pointer, so the entry of a component destroyed
        // after the layout is not reported.
        if (p.component == component && p.ref.Get() == component) {
            rect = p.rect;
            return true;
        }
    }
    return false;
}

// When it returns false, rect is left as the caller set it.
bool UiOverlay::RectOf(const UiElement* element, UiRect& rect) const {
    for (const Placed& p : placed_) {
        if (p.element && p.ref.Get() == element) {
            rect = p.rect;
            return true;
        }
    }
    return false;
}

// Searches from the end of the paint order. Entries that are not controls are passed over rather
// than blocking, so a press on a caption reaches the button under it.
UiElement* UiOverlay::HitTest(Vector2 pos) const {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
        // The reference is tested before the raw pointer is followed, because the element may have
        // been destroyed after the layout.
        if (!it->element || !it->ref) continue;
        UiElement* e = it->element;
        if (e->IsDestroyed() || !e->Visible() || !IsControl(*e)) continue;
        if (it->rect.Contains(pos)) return e;
    }
    return nullptr;
}

// From the back to the front, world pieces before the screen UI. The pointers are raw and last no
// longer than the components themselves.
std::vector<const Component*> UiOverlay::DrawOrder() const {
    std::vector<const Component*> order;
    for (const Placed& p : placed_)
        order.push_back(p.component);
    return order;
}

bool UiOverlay::PointerDown(Vector2 p) {
    return pointer_.PointerDown(DrawnLayout(*this, screen_), p);
}

void UiOverlay::PointerMove(Vector2 p) {
    pointer_.PointerMove(DrawnLayout(*this, screen_), p);
}

void UiOverlay::PointerUp(Vector2 p) {
    // PointerUp runs whether or not a callback is set; onControlUsed follows when it returns true.
    if (pointer_.PointerUp(DrawnLayout(*this, screen_), p) && onControlUsed) onControlUsed();
}

bool UiOverlay::CloseDropdown() {
    return pointer_.CloseDropdown();
}

void UiOverlay::CancelPointer() {
    pointer_.Cancel();
}

}  // namespace outpost
