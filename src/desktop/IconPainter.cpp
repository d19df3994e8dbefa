/*
 * Turns a picture's name into a glyph and draws that glyph with ImGui shapes. Classify splits the
 * name into lower-case words and tries groups of word stems in a fixed order until one fits. Paint
 * then works in two stages: the flat glyphs stretch over the rectangle and return early, while the
 * rest are laid out in unit coordinates that Box maps onto a centred square. Colours go through
 * Col, which applies the tint. No state is kept between calls, so a name can be classified once
 * and its glyph painted many times.
 */
#include "desktop/IconPainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace outpost {

namespace {

// The words of a sprite name, lower case: "OilIcon", "icon_oil" and "oil-icon2" all give
// "oil" and "icon".
std::vector<std::string> Words(const std::string& name) {
    std::vector<std::string> words;
    std::string current;
    char previous = 0;
    for (char ch : name) {
        // The character functions need a non-negative value; a plain char above 127 may be
        // negative, which is undefined behaviour for them.
        unsigned char c = static_cast<unsigned char>(ch);
        // A word ends at a non-letter, or at a capital that follows a small letter. Capitals in a
        // row stay together: "hpFill" gives "hp" and "fill", but "HPFill" gives the single word
        // "hpfill", which no "fill" stem matches.
        bool boundary = !std::isalpha(c) || (std::isupper(c) && previous &&
                                             std::islower(static_cast<unsigned char>(previous)));
        if (boundary && !current.empty()) {
            words.push_back(current);
            current.clear();
        }
        if (std::isalpha(c))
            current += static_cast<char>(std::tolower(c));
        else if (ch == '!')
            words.push_back("!");
        // Kept in its original case, since the next turn must see whether it was a small letter;
        // `current` has already been lowered.
        previous = ch;
    }
    // The last word has no boundary after it, so it is pushed here.
    if (!current.empty()) words.push_back(current);
    return words;
}

// A word of the name starts with one of `stems`; a stem written "=lab" must match whole.
bool Has(const std::vector<std::string>& words, std::initializer_list<const char*> stems) {
    for (const std::string& w : words) {
        for (const char* stem : stems) {
            // rfind with position 0 tests the start of the word alone: "oil" matches "oils" but
            // not "foil". For "=lab", stem + 1 skips the sign and the whole word is compared, so
            // "label" does not match.
            if (stem[0] == '=' ? w == stem + 1 : w.rfind(stem, 0) == 0) return true;
        }
    }
    return false;
}

// Alpha is multiplied as well as the colour, so a fading tint fades every part of a glyph in step:
// a shadow of 0.3 under a tint of 0.5 is drawn at 0.15.
ImU32 Col(ImVec4 tint, float r, float g, float b, float a = 1) {
    return ImGui::ColorConvertFloat4ToU32({r * tint.x, g * tint.y, b * tint.z, a * tint.w});
}

// A unit square mapped onto the glyph's box: (0,0) top left, (1,1) bottom right.
struct Box {
    // Top left corner, in ImGui coordinates; `s` is the side of the square in the same units.
    ImVec2 o;
    float s;
    // Maps a position. Values outside 0..1 are not clamped and land outside the box.
    ImVec2 P(float x, float y) const { return {o.x + x * s, o.y + y * s}; }
    // Scales a length, such as a radius or a line width, without adding the origin.
    float L(float v) const { return v * s; }
};

// Ten points, 36 degrees apart from the top, alternate between the outer radius and `inner` times
// it: 0.45 gives 0.48 and 0.216. The centre sits at 0.53 because a star reaches less far down than
// up: its tips span about 0.05 to 0.92.
void Star(ImDrawList* d, const Box& b, ImU32 c, float inner) {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = -1.5707963f + static_cast<float>(i) * 3.1415926f / 5;
        float r = i % 2 == 0 ? 0.48f : 0.48f * inner;
        pts[i] = b.P(0.5f + r * std::cos(a), 0.53f + r * std::sin(a));
    }
    // Convex fill cannot do a star: fan from the centre.
    for (int i = 0; i < 10; ++i)
        d->AddTriangleFilled(b.P(0.5f, 0.53f), pts[i], pts[(i + 1) % 10], c);
}

}  // namespace

// The first group that matches any word wins, wherever that word stands in the name. A new stem
// must therefore be checked against the groups above it, which may take the name first, and
// against those below, which may lose names to it.
IconPainter::Glyph IconPainter::Classify(const std::string& sprite) {
    std::vector<std::string> s = Words(sprite);
    // No words at all: an empty name, or one of digits and separators such as "12".
    if (s.empty()) return Glyph::Panel;
    // The order matters where names combine words: "hp_fill" is a bar, not a heart;
    // "switch_off" an off mark, not a switch; "panel_closed" a lock, not a plate;
    // "panel_plate_rocket" a plate, not a rocket.
    if (Has(s, {"joystick", "stick"})) return Glyph::Joystick;
    // Must come before the bolt group, whose stem "wind" also starts "window".
    if (Has(s, {"connection", "window", "popup", "dialog"})) return Glyph::Plate;
    // "=bar" is a whole word because "barrel" starts with it and has to get as far as the oil
    // group.
    if (Has(s, {"fill", "=bar", "progress"})) return Glyph::Fill;
    if (Has(s, {"frame", "border", "outline"})) return Glyph::Frame;
    if (Has(s, {"timer", "clock"})) return Glyph::Timer;
    if (Has(s, {"smoke", "puff", "cloud", "steam", "dust"})) return Glyph::Puff;
    // "closed" is tested ahead of the cross group, whose stem "close" would match it too.
    if (Has(s, {"lock", "padlock", "closed"})) return Glyph::Lock;
    if (Has(s, {"panel", "plate", "=bg", "background", "card"})) return Glyph::Plate;
    // The two warnings a player must tell apart at a glance: a full store and a hungry worker.
    if (Has(s, {"warn", "alert", "attention", "!"})) {
        // Storage is asked first, so "warning_storage_food" is a full store and "warning_food" a
        // hungry worker.
        if (Has(s, {"storage", "=full", "crate", "stock"})) return Glyph::Full;
        if (Has(s, {"=hp", "hunger", "hungry", "food", "starv"})) return Glyph::Hungry;
        return Glyph::Warning;
    }
    // Whole words again: a stem "off" would swallow "offer", which belongs to the video group.
    // Standing above the sound group makes "sound_off" an off mark instead of a speaker.
    if (Has(s, {"=no", "=off", "slash", "disabled", "forbid"})) return Glyph::Off;
    if (Has(s, {"oil", "canister", "barrel"})) return Glyph::Oil;
    if (Has(s, {"plastic"})) return Glyph::Plastic;
    if (Has(s, {"food", "tomato", "apple"})) return Glyph::Food;
    if (Has(s, {"iron", "ingot", "=ore", "metal"})) return Glyph::Iron;
    if (Has(s, {"coin", "money", "=gold", "cash"})) return Glyph::Coin;
    // "=play" leaves "player" alone, and "=ad" leaves words such as "add" alone.
    if (Has(s, {"offer", "video", "=play", "=tv", "=rv", "=ad", "=ads", "reward"}))
        return Glyph::Video;
    // Without a warning word a store still gets the same crate glyph as the warning does.
    if (Has(s, {"=full", "storage", "crate"})) return Glyph::Full;
    // Reached by "hunger" only when no warning word came with it; "warning_hunger" has already
    // returned as Hungry.
    if (Has(s, {"heart", "hunger", "health", "=hp"})) return Glyph::Heart;
    if (Has(s, {"gear", "setting", "option", "=cog"})) return Glyph::Gear;
    if (Has(s, {"sound", "music", "speaker", "audio"})) return Glyph::Sound;
    if (Has(s, {"vibr", "phone", "haptic"})) return Glyph::Vibration;
    if (Has(s, {"arrow", "pointer"})) return Glyph::Arrow;
    if (Has(s, {"star"})) return Glyph::Star;
    if (Has(s, {"bolt", "energy", "power", "lightning", "solar", "wind"})) return Glyph::Bolt;
    if (Has(s, {"person", "worker", "human", "=man", "courier"})) return Glyph::Person;
    if (Has(s, {"check", "=tick", "=ok"})) return Glyph::Check;
    if (Has(s, {"close", "cross", "cancel"})) return Glyph::Cross;
    if (Has(s, {"rocket"})) return Glyph::Rocket;
    if (Has(s, {"=lab", "research", "flask", "science"})) return Glyph::Flask;
    if (Has(s, {"circle", "round", "=dot", "knob", "disc"})) return Glyph::Disc;
    // "hud_rocket" is a rocket; a name that says only where it sits is a plate.
    if (Has(s, {"=hud", "=ui"})) return Glyph::Plate;
    return Glyph::Panel;
}

void IconPainter::Paint(ImDrawList* d, Glyph glyph, ImVec2 min, ImVec2 max, ImVec4 t,
                        float amount) {
    float w = max.x - min.x, h = max.y - min.y;
    // An empty or inverted rectangle draws nothing, so the sizes below are positive.
    if (w <= 0 || h <= 0) return;
    // Corners take 18% of the shorter side, up to 14: a 100 by 40 plate gets 7.2, a 200 by 100 one
    // would get 18 and is held at 14.
    float rounding = std::min(std::min(w, h) * 0.18f, 14.0f);
    // Alpha is left out of the test, so a white picture that is fading out keeps its own look. The
    // small margin accepts a white that is off by rounding.
    bool white = t.x >= 0.999f && t.y >= 0.999f && t.z >= 0.999f;
    // The tint's colour, or the look of its own under a white tint.
    auto own = [&](float r, float g, float b, float a) {
        // A coloured tint replaces the glyph's own alpha along with its colour: a plate of 0.82
        // under white is as opaque as the tint when tinted.
        return white ? Col(t, r, g, b, a) : Col(t, 1, 1, 1);
    };
    switch (glyph) {
        case Glyph::Panel:
            d->AddRectFilled(min, max, Col(t, 1, 1, 1), rounding);
            return;
        case Glyph::Plate:
            d->AddRectFilled(min, max, own(0.12f, 0.14f, 0.19f, 0.82f), rounding);
            // The faint rim belongs to the plate's own look, so a tinted plate goes without it.
            // Its width is 3% of the shorter side, but at least 1.
            if (white)
                d->AddRect(min, max, Col(t, 1, 1, 1, 0.25f), rounding, 0,
                           std::max(1.0f, std::min(w, h) * 0.03f));
            return;
        case Glyph::Frame:
            // Frame and fill use the same corner rule, so a fill as high as its frame has matching
            // corners. A height of 10 gives 3, a height of 30 stops at 6.
            d->AddRectFilled(min, max, own(0.08f, 0.08f, 0.1f, 0.85f), std::min(h * 0.3f, 6.0f));
            return;
        case Glyph::Fill:
            // `amount` plays no part here: the length of a bar is the width of the rectangle
            // passed in.
            d->AddRectFilled(min, max, own(0.35f, 0.85f, 0.35f, 1), std::min(h * 0.3f, 6.0f));
            return;
        default:
            break;
    }
    float s = std::min(w, h);
    // The largest centred square: in a 100 by 40 rectangle the side is 40 and the box starts 30 in
    // from the left.
    Box b{{min.x + (w - s) * 0.5f, min.y + (h - s) * 0.5f}, s};
    // Outlines scale with the glyph but never go below 1, so they do not vanish on small icons: a
    // side of 10 would give 0.8.
    float line = std::max(1.0f, b.L(0.08f));
    switch (glyph) {
        case Glyph::Oil: {  // a dark drop in a light rim, so it reads on dark plates too
            // The drop, a circle with a triangle on top, is drawn twice: large in the rim colour,
            // then smaller in the dark one. The difference in radius, 0.36 against 0.28, is the
            // visible rim, so the order matters.
            ImU32 rim = Col(t, 0.96f, 0.78f, 0.3f);
            d->AddCircleFilled(b.P(0.5f, 0.62f), b.L(0.36f), rim, 24);
            d->AddTriangleFilled(b.P(0.5f, -0.04f), b.P(0.17f, 0.52f), b.P(0.83f, 0.52f), rim);
            ImU32 c = Col(t, 0.1f, 0.1f, 0.13f);
            d->AddCircleFilled(b.P(0.5f, 0.62f), b.L(0.28f), c, 24);
            d->AddTriangleFilled(b.P(0.5f, 0.08f), b.P(0.255f, 0.52f), b.P(0.745f, 0.52f), c);
            d->AddCircleFilled(b.P(0.41f, 0.62f), b.L(0.07f), Col(t, 0.6f, 0.6f, 0.66f), 12);
            break;
        }
        case Glyph::Plastic: {  // a light blue hexagon block
            ImVec2 hex[6];
            for (int i = 0; i < 6; ++i) {
                // Starts at 30 degrees and steps by 60, which puts one corner straight up and one
                // straight down.
                float a = 0.5235988f + static_cast<float>(i) * 1.0471976f;
                hex[i] = b.P(0.5f + 0.45f * std::cos(a), 0.5f + 0.45f * std::sin(a));
            }
            d->AddConvexPolyFilled(hex, 6, Col(t, 0.3f, 0.72f, 0.95f));
            d->AddPolyline(hex, 6, Col(t, 0.12f, 0.4f, 0.65f), ImDrawFlags_Closed, line);
            break;
        }
        case Glyph::Food: {  // a tomato
            d->AddCircleFilled(b.P(0.5f, 0.57f), b.L(0.38f), Col(t, 0.9f, 0.2f, 0.15f), 28);
            d->AddCircleFilled(b.P(0.38f, 0.47f), b.L(0.08f), Col(t, 1, 0.55f, 0.5f), 12);
            d->AddTriangleFilled(b.P(0.5f, 0.1f), b.P(0.36f, 0.27f), b.P(0.64f, 0.27f),
                                 Col(t, 0.2f, 0.65f, 0.2f));
            break;
        }
        case Glyph::Iron: {  // an ingot
            ImVec2 side[4] = {b.P(0.06f, 0.72f), b.P(0.94f, 0.72f), b.P(0.8f, 0.38f),
                              b.P(0.2f, 0.38f)};
            d->AddConvexPolyFilled(side, 4, Col(t, 0.55f, 0.58f, 0.62f));
            // The light top overlaps the front face by 0.02 and is drawn after it, so no gap shows
            // where they meet.
            d->AddRectFilled(b.P(0.2f, 0.3f), b.P(0.8f, 0.4f), Col(t, 0.78f, 0.8f, 0.84f));
            break;
        }
        case Glyph::Coin: {
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.45f), Col(t, 0.98f, 0.78f, 0.15f), 28);
            d->AddCircle(b.P(0.5f, 0.5f), b.L(0.32f), Col(t, 0.8f, 0.55f, 0.05f), 28, line);
            break;
        }
        case Glyph::Warning: {
            d->AddTriangleFilled(b.P(0.5f, 0.05f), b.P(0.02f, 0.92f), b.P(0.98f, 0.92f),
                                 Col(t, 1, 0.8f, 0.1f));
            d->AddTriangle(b.P(0.5f, 0.05f), b.P(0.02f, 0.92f), b.P(0.98f, 0.92f),
                           Col(t, 0.5f, 0.3f, 0), line);
            d->AddRectFilled(b.P(0.45f, 0.32f), b.P(0.55f, 0.66f), Col(t, 0.15f, 0.1f, 0.05f));
            d->AddCircleFilled(b.P(0.5f, 0.78f), b.L(0.06f), Col(t, 0.15f, 0.1f, 0.05f), 12);
            break;
        }
        case Glyph::Full: {  // a yellow triangle holding a brimming crate
            d->AddTriangleFilled(b.P(0.5f, 0.02f), b.P(0.0f, 0.95f), b.P(1.0f, 0.95f),
                                 Col(t, 1, 0.8f, 0.1f));
            d->AddTriangle(b.P(0.5f, 0.02f), b.P(0.0f, 0.95f), b.P(1.0f, 0.95f),
                           Col(t, 0.5f, 0.3f, 0), line);
            // The crate has to fit inside the triangle, which at height 0.5 spans about 0.24 to
            // 0.76; the crate's 0.3 to 0.7 leaves a margin there, and the triangle only widens
            // below.
            d->AddRectFilled(b.P(0.3f, 0.5f), b.P(0.7f, 0.84f), Col(t, 0.55f, 0.34f, 0.12f),
                             b.L(0.03f));
            d->AddRectFilled(b.P(0.3f, 0.62f), b.P(0.7f, 0.67f), Col(t, 0.35f, 0.2f, 0.06f));
            // Stacked up above its rim.
            d->AddRectFilled(b.P(0.36f, 0.36f), b.P(0.64f, 0.5f), Col(t, 0.2f, 0.5f, 0.85f));
            break;
        }
        case Glyph::Hungry: {  // a red round badge with a white tomato and its leaf
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.48f), Col(t, 0.85f, 0.16f, 0.14f), 28);
            // Drawn on the edge of the red disc, so the badge stands out from a red or dark
            // ground.
            d->AddCircle(b.P(0.5f, 0.5f), b.L(0.48f), Col(t, 1, 1, 1), 28, line * 0.7f);
            d->AddCircleFilled(b.P(0.5f, 0.57f), b.L(0.22f), Col(t, 1, 1, 1), 20);
            d->AddTriangleFilled(b.P(0.5f, 0.22f), b.P(0.38f, 0.38f), b.P(0.62f, 0.38f),
                                 Col(t, 0.45f, 0.85f, 0.4f));
            break;
        }
        case Glyph::Heart: {
            ImU32 c = Col(t, 0.92f, 0.2f, 0.3f);
            d->AddCircleFilled(b.P(0.32f, 0.36f), b.L(0.22f), c, 20);
            d->AddCircleFilled(b.P(0.68f, 0.36f), b.L(0.22f), c, 20);
            // The triangle's upper corners lie on the outer edges of the two circles at that
            // height: 0.32 - sqrt(0.22² - 0.07²) is about 0.11. Move the circles and these corners
            // must follow, or the outline gets a notch.
            d->AddTriangleFilled(b.P(0.11f, 0.43f), b.P(0.89f, 0.43f), b.P(0.5f, 0.9f), c);
            break;
        }
        case Glyph::Lock: {
            d->AddCircle(b.P(0.5f, 0.4f), b.L(0.2f), Col(t, 0.6f, 0.6f, 0.65f), 20, b.L(0.09f));
            // Painted over the lower part of the ring, leaving the upper arc as the shackle.
            d->AddRectFilled(b.P(0.2f, 0.42f), b.P(0.8f, 0.9f), Col(t, 0.95f, 0.75f, 0.2f),
                             b.L(0.06f));
            break;
        }
        case Glyph::Video: {
            d->AddRectFilled(b.P(0.04f, 0.18f), b.P(0.96f, 0.82f), Col(t, 0.2f, 0.22f, 0.3f),
                             b.L(0.1f));
            d->AddTriangleFilled(b.P(0.4f, 0.32f), b.P(0.4f, 0.68f), b.P(0.7f, 0.5f),
                                 Col(t, 1, 1, 1));
            break;
        }
        case Glyph::Gear: {
            // On a round dark button of its own, so it reads over any ground.
            d->AddCircleFilled(b.P(0.5f, 0.53f), b.L(0.5f), Col(t, 0, 0, 0, 0.3f), 32);
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.5f), Col(t, 0.12f, 0.14f, 0.19f, 0.85f), 32);
            // From here on the unit square is the middle 66% of the button, leaving 17% on each
            // side. The right-hand side is worked out from the old box before it is assigned.
            // `line` still has the width of the full box.
            b = {b.P(0.17f, 0.17f), b.L(0.66f)};
            ImU32 c = Col(t, 0.85f, 0.87f, 0.9f);
            for (int i = 0; i < 8; ++i) {
                float a = static_cast<float>(i) * 0.7853982f;
                // `dir` points outwards along the tooth and `n` is the same vector turned a
                // quarter, used to give the tooth its width.
                ImVec2 dir{std::cos(a), std::sin(a)}, n{-dir.y, dir.x};
                // Teeth start at radius 0.3, inside the body's 0.33, so the body drawn afterwards
                // covers their roots without a gap.
                ImVec2 c0 = b.P(0.5f + dir.x * 0.3f, 0.5f + dir.y * 0.3f);
                ImVec2 c1 = b.P(0.5f + dir.x * 0.48f, 0.5f + dir.y * 0.48f);
                float hw = b.L(0.08f);
                ImVec2 quad[4] = {{c0.x + n.x * hw, c0.y + n.y * hw},
                                  {c1.x + n.x * hw, c1.y + n.y * hw},
                                  {c1.x - n.x * hw, c1.y - n.y * hw},
                                  {c0.x - n.x * hw, c0.y - n.y * hw}};
                d->AddConvexPolyFilled(quad, 4, c);
            }
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.33f), c, 24);
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.13f), Col(t, 0.3f, 0.33f, 0.4f), 16);
            break;
        }
        case Glyph::Sound: {
            ImU32 c = Col(t, 0.95f, 0.95f, 0.95f);
            d->AddRectFilled(b.P(0.1f, 0.38f), b.P(0.3f, 0.62f), c);
            ImVec2 cone[4] = {b.P(0.3f, 0.38f), b.P(0.55f, 0.15f), b.P(0.55f, 0.85f),
                              b.P(0.3f, 0.62f)};
            d->AddConvexPolyFilled(cone, 4, c);
            // The sound waves open to the right, about 52 degrees either way from the horizontal.
            // PathStroke also clears the path, so the second arc does not join onto the first.
            d->PathArcTo(b.P(0.55f, 0.5f), b.L(0.18f), -0.9f, 0.9f, 10);
            d->PathStroke(c, 0, line);
            d->PathArcTo(b.P(0.55f, 0.5f), b.L(0.32f), -0.9f, 0.9f, 12);
            d->PathStroke(c, 0, line);
            break;
        }
        case Glyph::Vibration: {
            ImU32 c = Col(t, 0.95f, 0.95f, 0.95f);
            d->AddRect(b.P(0.32f, 0.1f), b.P(0.68f, 0.9f), c, b.L(0.06f), 0, line);
            d->AddLine(b.P(0.18f, 0.3f), b.P(0.18f, 0.7f), c, line);
            d->AddLine(b.P(0.82f, 0.3f), b.P(0.82f, 0.7f), c, line);
            d->AddLine(b.P(0.06f, 0.38f), b.P(0.06f, 0.62f), c, line);
            d->AddLine(b.P(0.94f, 0.38f), b.P(0.94f, 0.62f), c, line);
            break;
        }
        case Glyph::Off: {
            ImU32 c = Col(t, 0.9f, 0.15f, 0.12f);
            d->AddCircle(b.P(0.5f, 0.5f), b.L(0.44f), c, 28, b.L(0.1f));
            // The slash ends about 0.42 from the centre, within the ring's stroke of 0.39 to 0.49,
            // so the two join up.
            d->AddLine(b.P(0.2f, 0.2f), b.P(0.8f, 0.8f), c, b.L(0.1f));
            break;
        }
        case Glyph::Arrow: {
            ImU32 c = Col(t, 1, 0.85f, 0.2f);
            // The arrow points down. The shaft runs 0.05 into the head to hide the seam.
            d->AddRectFilled(b.P(0.38f, 0.05f), b.P(0.62f, 0.5f), c);
            d->AddTriangleFilled(b.P(0.12f, 0.45f), b.P(0.88f, 0.45f), b.P(0.5f, 0.95f), c);
            break;
        }
        case Glyph::Star:
            Star(d, b, Col(t, 1, 0.82f, 0.2f), 0.45f);
            break;
        case Glyph::Bolt: {
            ImU32 c = Col(t, 1, 0.85f, 0.15f);
            d->AddTriangleFilled(b.P(0.62f, 0.02f), b.P(0.22f, 0.56f), b.P(0.55f, 0.5f), c);
            d->AddTriangleFilled(b.P(0.45f, 0.5f), b.P(0.78f, 0.44f), b.P(0.38f, 0.98f), c);
            // Bridges the two halves of the bolt: it shares the corner (0.22, 0.56) with the upper
            // triangle and (0.78, 0.44) with the lower one.
            d->AddQuadFilled(b.P(0.22f, 0.56f), b.P(0.5f, 0.44f), b.P(0.78f, 0.44f),
                             b.P(0.5f, 0.56f), c);
            break;
        }
        case Glyph::Person: {
            ImU32 c = Col(t, 0.95f, 0.95f, 0.95f);
            d->AddCircleFilled(b.P(0.5f, 0.25f), b.L(0.18f), c, 20);
            // Rounding the top corners alone makes shoulders and leaves the lower edge straight.
            d->AddRectFilled(b.P(0.22f, 0.48f), b.P(0.78f, 0.95f), c, b.L(0.2f),
                             ImDrawFlags_RoundCornersTop);
            break;
        }
        case Glyph::Disc:
            // Pure white, so the disc always takes the tint's colour.
            d->AddCircleFilled(b.P(0.5f, 0.5f), b.L(0.5f), Col(t, 1, 1, 1), 32);
            break;
        case Glyph::Check: {
            ImU32 c = Col(t, 0.3f, 0.85f, 0.35f);
            ImVec2 pts[3] = {b.P(0.12f, 0.52f), b.P(0.4f, 0.8f), b.P(0.9f, 0.22f)};
            d->AddPolyline(pts, 3, c, 0, b.L(0.14f));
            break;
        }
        case Glyph::Cross: {
            ImU32 c = Col(t, 0.95f, 0.95f, 0.95f);
            d->AddLine(b.P(0.2f, 0.2f), b.P(0.8f, 0.8f), c, b.L(0.14f));
            d->AddLine(b.P(0.8f, 0.2f), b.P(0.2f, 0.8f), c, b.L(0.14f));
            break;
        }
        case Glyph::Rocket: {
            d->AddTriangleFilled(b.P(0.5f, 0.02f), b.P(0.32f, 0.32f), b.P(0.68f, 0.32f),
                                 Col(t, 0.9f, 0.25f, 0.2f));
            d->AddRectFilled(b.P(0.32f, 0.32f), b.P(0.68f, 0.8f), Col(t, 0.92f, 0.92f, 0.95f));
            // The two fins mirror each other about x = 0.5 and share an edge with the body at 0.32
            // and 0.68.
            d->AddTriangleFilled(b.P(0.32f, 0.55f), b.P(0.12f, 0.9f), b.P(0.32f, 0.8f),
                                 Col(t, 0.9f, 0.25f, 0.2f));
            d->AddTriangleFilled(b.P(0.68f, 0.55f), b.P(0.68f, 0.8f), b.P(0.88f, 0.9f),
                                 Col(t, 0.9f, 0.25f, 0.2f));
            d->AddCircleFilled(b.P(0.5f, 0.48f), b.L(0.08f), Col(t, 0.3f, 0.6f, 0.9f), 12);
            break;
        }
        case Glyph::Flask: {
            ImU32 c = Col(t, 0.45f, 0.85f, 0.6f);
            d->AddRectFilled(b.P(0.4f, 0.06f), b.P(0.6f, 0.4f), Col(t, 0.85f, 0.9f, 0.95f));
            // The flask's body is a four-sided shape split along a diagonal into two triangles; it
            // starts at 0.38, over the end of the neck at 0.4.
            d->AddTriangleFilled(b.P(0.4f, 0.38f), b.P(0.1f, 0.92f), b.P(0.9f, 0.92f), c);
            d->AddTriangleFilled(b.P(0.4f, 0.38f), b.P(0.9f, 0.92f), b.P(0.6f, 0.38f), c);
            break;
        }
        case Glyph::Timer: {
            ImVec2 c = b.P(0.5f, 0.5f);
            float r = b.L(0.46f);
            d->AddCircleFilled(c, r, Col(t, 0.12f, 0.14f, 0.19f, 0.75f), 32);
            // Keeps the sweep between nothing and one full turn, whatever the caller passes.
            float share = std::clamp(amount, 0.0f, 1.0f);
            if (share > 0) {
                // Clockwise from the top, as a clock runs.
                d->PathLineTo(c);
                // Together with the centre point the arc outlines a pie slice. A share of 0.25
                // runs from the top to the right in 8 segments; the minimum of 4 keeps thin slices
                // curved.
                d->PathArcTo(c, r * 0.82f, -1.5707963f, -1.5707963f + share * 6.2831853f,
                             std::max(4, static_cast<int>(32 * share)));
                d->PathFillConvex(Col(t, 1, 0.8f, 0.2f));
            }
            // Drawn last, so the ring stays on top of both the ground and the slice.
            d->AddCircle(c, r, Col(t, 1, 1, 1, 0.8f), 32, line * 0.6f);
            break;
        }
        case Glyph::Joystick: {
            ImVec2 c = b.P(0.5f, 0.5f);
            d->AddCircleFilled(c, b.L(0.48f), Col(t, 0, 0, 0, 0.2f), 40);
            d->AddCircle(c, b.L(0.48f), Col(t, 1, 1, 1, 0.8f), 40, line * 0.6f);
            d->AddCircleFilled(c, b.L(0.2f), Col(t, 1, 1, 1, 0.9f), 28);
            break;
        }
        case Glyph::Puff: {
            ImVec2 c = b.P(0.5f, 0.5f);
            // Rings of falling opacity read as a soft round cloud.
            for (int i = 6; i >= 1; --i) {
                float k = static_cast<float>(i) / 6;
                // The discs overlap, so opacity builds up inwards: the rim lies under one disc at
                // 0.16, the centre under six, which gives 1 - 0.84^6, about 0.65, with an opaque
                // tint. Changing the number of rings changes that density too.
                d->AddCircleFilled(c, b.L(0.5f * k), Col(t, 0.92f, 0.92f, 0.94f, 0.16f), 24);
            }
            break;
        }
        // These have returned from the first switch. With them listed and no default, a compiler
        // that checks enum switches can point out a new glyph that has no drawing here.
        case Glyph::Panel:
        case Glyph::Plate:
        case Glyph::Frame:
        case Glyph::Fill:
            break;
    }
}

}  // namespace outpost
