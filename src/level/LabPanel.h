#pragma once

// The board floating over the research lab: the picture of the next research and one row per
// resource kind it still needs, or the "closed" picture while nothing can be researched on this
// planet. It grows and shrinks with the avatar's distance. It only displays.
//
// Scene layout (children by index):
//   child 0  the panel root
//     child 0  the background plate (a sprite, sized and moved)
//     child 1  not addressed
//     child 2  the holder of the research picture, a sprite on its child 0
//     child 3 ... last  resource rows: child 0 a text label (the number), child 1 a sprite
// The point the avatar's distance is measured from is child 1 of the panel's parent (the lab).

#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class SpriteRenderer;
class TextLabel;

class LabPanel : public Component {
public:
    static constexpr int FIRST_ROW = 3;
    static constexpr int PICTURE_CHILD = 2;
    // Geometry per row shown: picture height, plate size and plate centre.
    static constexpr float PICTURE_ROW_STEP = 0.623f;
    static constexpr float PICTURE_BASE = 1.554f;
    static constexpr float PLATE_WIDTH = 3.39f;
    static constexpr float PLATE_ROW_STEP = 0.6f;
    static constexpr float PLATE_BASE_HEIGHT = 2.85f;
    static constexpr float PLATE_CENTRE_STEP = 0.3f;
    static constexpr float PLATE_CENTRE_BASE = 1.5f;
    // Distance scale: full size up to half of it, half size from it on (ground plane).
    static constexpr float DIST_DELTA = 5;

    std::vector<Ref<TextLabel>> TextList;
    std::vector<Ref<SpriteRenderer>> SpriteList;
    Ref<SpriteRenderer> LevelSprite;
    Ref<SceneObject> place;
    // The kinds shown, in row order.
    std::vector<int> resourceTypes;
    bool inited = false;

    void Start() override;
    // Scales with the avatar's distance.
    void Tick() override;

    // Collects the rows, the picture and the place once.
    void Init();
    // Shows the picture of the next research while `opened`, the closed picture otherwise.
    void ResetLevel(bool opened);
    // One row per kind with a positive count, while `opened`; none while closed.
    void Recalculate(const std::vector<int>& resourceCount, bool opened);

    // Size factor at ground distance `d` from the avatar.
    static float DistanceScale(float d);
};

}  // namespace outpost
