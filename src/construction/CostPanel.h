#pragma once

// A small board floating over something the player feeds with resources: a construction
// site's next slot, a factory's input store, the rocket storage or the rewarded-video depot.
// One row per resource kind, an icon and a number. It grows and shrinks with the avatar's
// distance and can play a short double bounce once in its life. It only displays.
//
// Scene layout (children by index):
//   child 0  the panel root, scaled by the board
//     child 0  the background plate (a sprite, sized and moved); on a rocket board its own
//              child 0 is a second plate sized alongside
//     child 1  not addressed
//     child 2 ... last  resource rows: child 0 a text label (the number), child 1 a sprite (the
//              icon); on a depot board the last child is an extra element above the rows
//
// Three scene flags choose what the numbers mean: plain missing counts (sites), missing counts
// with a second plate (rocket), stock over need (factory), or granted counts with a "+"
// (depot).

#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Factory;
class SpriteRenderer;
class TextLabel;

class CostPanel : public Component {
public:
    // Distance scale: full size within half of it, half size from it on.
    static constexpr float DIST_DELTA = 4;
    static constexpr float DIST_DELTA_RV = 7;
    // Plate geometry, world units: width (factory boards show "stock/need" and are wider),
    // height per row and the base height the header takes.
    static constexpr float PLATE_WIDTH = 2.02f;
    static constexpr float PLATE_WIDTH_FACTORY = 2.67f;
    static constexpr float ROW_HEIGHT = 0.6f;
    static constexpr float PLATE_BASE_HEIGHT = 0.45f;
    // The depot board is a little taller for its extra element.
    static constexpr float PLATE_EXTRA_HEIGHT_RV = 0.3f;
    static constexpr float PLATE_EXTRA_RAISE_RV = 0.15f;
    static constexpr int FIRST_ROW = 2;
    // The pop-up: a delay, then two bounces to twice the size and back, each half a bounce
    // taking POP_UP_HALF seconds; it ends at POP_UP_END with the factor exactly 1.
    static constexpr float POP_UP_DELAY = 1.5f;
    static constexpr float POP_UP_HALF = 0.2f;
    static constexpr float POP_UP_END = POP_UP_DELAY + 4 * POP_UP_HALF;

    // Scene flags.
    bool isRocket = false;
    bool isFactory = false;
    bool isRV = false;
    // Factory board: the factory whose items-per-resource divides the stock. Set by the factory.
    Ref<outpost::Factory> factory;

    void Start() override;
    // The pop-up step, then the scaling.
    void Tick() override;

    // Collects the rows once; runs at start or at the first Recalculate, whichever is first.
    void Init();
    // Rebuilds the rows: `resourceCount` per kind (missing, stock or granted, by board), and on
    // a factory board `maxRresourceCount`, the need per kind, which also picks the kinds shown.
    // An empty list stands for none.
    void Recalculate(const std::vector<int>& resourceCount,
                     const std::vector<int>& maxRresourceCount = {});
    // Starts the pop-up, only the first time in the board's life.
    void PopUp();

    // Pop-up factor at `t` seconds into the pop-up (before POP_UP_END); `current` is kept
    // during the delay. Shared with the upgrade panel.
    static float PopUpCurve(float t, float current);
    // Size factor at distance `d` from the avatar: 1 near, 0.5 far, linear in between.
    static float DistanceScale(float d, float distDelta);

    float DistDelta() const { return distDelta; }
    // The kinds shown, in row order.
    const std::vector<int>& ResourceTypes() const { return resourceTypes; }

private:
    SceneObject* Root() const { return Object().Child(0); }
    // Rows exist as root children 2 ... last, less the depot's extra element.
    int RowCount() const;

    std::vector<Ref<TextLabel>> TextList;
    std::vector<Ref<SpriteRenderer>> SpriteList;
    float distDelta = DIST_DELTA;
    bool inited = false;
    float popUpFloat = 1;
    bool popUpAnimShowed = false;
    bool popUpBool = false;
    float popUpFloat1 = 0;
    std::vector<int> resourceTypes;
};

}  // namespace outpost
