/*
 * Points the player at an open oil factory site. Target decides from the game data and the scene
 * whether there is a site to show, and Draw projects that position and paints a ring and an arrow
 * with ImGui. Neither keeps any state: the animation follows from `time` alone, so the caller asks
 * Target first and draws only when it returns a position.
 */
#include "desktop/SiteHint.h"

#include <algorithm>
#include <cmath>

#include "construction/Building.h"
#include "construction/CostPanel.h"
#include "data/DataManager.h"
#include "platform/Scene.h"

namespace outpost {

std::optional<Vector3> SiteHint::Target(const Scene& scene) {
    const DataManager* dm = DataManager::instance.Get();
    constexpr size_t FIRST = static_cast<size_t>(BuildingType::oil_factory);
    // The size test comes before the index, so a list too short for this type gives no hint
    // instead of a read past its end. A value above zero ends the hint.
    if (!dm || dm->data.buildings.size() <= FIRST || dm->data.buildings[FIRST] > 0) return {};
    std::optional<Vector3> target;
    scene.ForEachComponent<Building>([&](Building& b) {
        // Testing `target` first keeps the first match; later buildings fall through.
        if (target || b.buildingType != BuildingType::oil_factory) return;
        const CostPanel* panel = b.CostPanel.Get();
        // The site is open while its board shows what it needs.
        if (panel && panel->Object().ActiveInHierarchy()) target = b.Object().Position();
    });
    return target;
}

void SiteHint::Draw(ImDrawList* draw, const CameraView& view, float toWindow, Vector2 screen,
                    Vector3 target, double time) {
    // Runs from 0 up to 1 in each pulse. At time 3.0 the remainder is about 0.6, so phase is 0.5:
    // the moving ring has radius 3.0 and alpha 110, and the bob passes through zero.
    const float phase = static_cast<float>(std::fmod(time, PULSE_SECONDS) / PULSE_SECONDS);
    const float unit = view.PixelsPerUnit() * toWindow;
    const ImU32 gold = IM_COL32(255, 214, 64, 255);
    auto toIm = [&](Vector3 world) {
        Vector3 s = view.WorldToScreen(world);
        // The view counts y up and ImGui counts it down, hence the flip after scaling to window
        // pixels.
        return ImVec2{s.x * toWindow, screen.y - s.y * toWindow};
    };

    // The ring: an ellipse on the ground, widening and fading, under a steady one.
    auto ring = [&](float radius, ImU32 colour, float thickness) {
        constexpr int N = 40;
        ImVec2 points[N];
        for (int i = 0; i < N; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / N;
            // Raised slightly off the ground plane. The closed flag joins the last point to the
            // first, so the start is not repeated.
            points[i] = toIm(target + Vector3{std::cos(a) * radius, 0.05f, std::sin(a) * radius});
        }
        draw->AddPolyline(points, N, colour, ImDrawFlags_Closed, thickness);
    };
    const float thick = std::max(2.0f, unit * 0.12f);
    ring(2.2f + 1.6f * phase, IM_COL32(255, 214, 64, static_cast<int>(220 * (1 - phase))), thick);
    ring(2.2f, IM_COL32(255, 214, 64, 150), thick * 0.7f);

    // The arrow: above the site, bobbing; at the edge when the site is out of sight.
    ImVec2 tip = toIm(target + Vector3{0, 5.2f, 0});
    const float bob = std::sin(phase * 6.2831853f) * unit * 0.35f;
    const float size = std::max(18.0f, std::min(screen.x, screen.y) * 0.045f);
    const float margin = size * 1.4f;
    const bool inside =
        tip.x > margin && tip.x < screen.x - margin && tip.y > margin && tip.y < screen.y - margin;
    ImVec2 dir{0, 1};  // the way the arrow points, y down
    if (!inside) {
        ImVec2 centre{screen.x * 0.5f, screen.y * 0.5f};
        ImVec2 d{tip.x - centre.x, tip.y - centre.y};
        // At least 1, so a target projected onto the centre does not divide by zero.
        float length = std::max(std::sqrt(d.x * d.x + d.y * d.y), 1.0f);
        dir = {d.x / length, d.y / length};
        // Distance from the centre to the margin along each axis; the nearer one wins, and an axis
        // the arrow does not move along gets a huge value so it cannot. On a 1280x720 window, size
        // is 32.4 and margin 45.36, so a site straight to the right gives kx = 594.64 and a tip at
        // x = 1234.64.
        float kx = dir.x != 0 ? (centre.x - margin) / std::fabs(dir.x) : 1e9f;
        float ky = dir.y != 0 ? (centre.y - margin) / std::fabs(dir.y) : 1e9f;
        float k = std::min(kx, ky);
        tip = {centre.x + dir.x * k, centre.y + dir.y * k};
    } else {
        tip.y += bob;
    }
    // `side` is perpendicular to `dir`, so the head and tail below turn with the arrow in any
    // direction.
    const ImVec2 side{-dir.y, dir.x};
    const ImVec2 back{tip.x - dir.x * size, tip.y - dir.y * size};
    const ImVec2 a{back.x + side.x * size * 0.6f, back.y + side.y * size * 0.6f};
    const ImVec2 b{back.x - side.x * size * 0.6f, back.y - side.y * size * 0.6f};
    const ImVec2 tail0{back.x + side.x * size * 0.22f, back.y + side.y * size * 0.22f};
    const ImVec2 tail1{back.x - side.x * size * 0.22f, back.y - side.y * size * 0.22f};
    const ImVec2 tail2{tail1.x - dir.x * size * 0.7f, tail1.y - dir.y * size * 0.7f};
    const ImVec2 tail3{tail0.x - dir.x * size * 0.7f, tail0.y - dir.y * size * 0.7f};
    const ImVec2 shadowOffset{2, 3};
    auto shift = [&](ImVec2 p) { return ImVec2{p.x + shadowOffset.x, p.y + shadowOffset.y}; };
    // Shadows go first because ImGui paints in call order.
    draw->AddTriangleFilled(shift(tip), shift(a), shift(b), IM_COL32(0, 0, 0, 90));
    draw->AddQuadFilled(shift(tail0), shift(tail1), shift(tail2), shift(tail3),
                        IM_COL32(0, 0, 0, 90));
    draw->AddTriangleFilled(tip, a, b, gold);
    draw->AddQuadFilled(tail0, tail1, tail2, tail3, gold);
    draw->AddTriangle(tip, a, b, IM_COL32(120, 80, 0, 255), std::max(1.0f, size * 0.06f));
}

}  // namespace outpost
