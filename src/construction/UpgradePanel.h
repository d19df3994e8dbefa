#pragma once

// The board of an upgradable construction site: the site's level as "LEVEL n" on a plate
// coloured per level and, while the upgrade is allowed (`opened`), one row per missing resource
// kind. While it is not allowed the board shows a closed layout instead of the rows. Like the
// cost panel it grows and shrinks with the avatar's distance and bounces when asked.
//
// Scene layout (children by index):
//   child 0  the panel root, scaled by the board
//     child 0  the background plate (a sprite, sized and moved)
//     child 1  holds, as its child 0, the closed marker
//     child 2  the level row: child 0 the level text, child 1 the level plate
//     child 3 ... last  resource rows: child 0 a text label, child 1 a sprite (the icon). In the
//              closed layout row 3 stays shown with its label and icon hidden.

#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class SpriteRenderer;
class TextLabel;

class UpgradePanel : public Component {
public:
    // Full size within 2.5 units of the avatar, half size from 5 on.
    static constexpr float DIST_DELTA = 5;
    static constexpr float PLATE_WIDTH = 2.86f;
    static constexpr int LEVEL_ROW = 2;
    static constexpr int FIRST_ROW = 3;

    // The upgrade may be made now. Set by the site.
    bool opened = false;

    void Start() override;
    // The pop-up step, then the scaling.
    void Tick() override;

    // Collects the rows, the level text and the level plate once.
    void Init();
    // Rebuilds the board for the current `opened` from the still-missing count per kind.
    void Recalculate(const std::vector<int>& resourceCount);
    // Shows the level and colours its plate.
    void ResetLevel(int level);
    void SetOpen(bool open) { opened = open; }
    // Starts the pop-up, every time it is called.
    void PopUp();

    // The kinds shown, in row order (kept from the last open layout while closed).
    const std::vector<int>& ResourceTypes() const { return resourceTypes; }

private:
    SceneObject* Root() const { return Object().Child(0); }

    std::vector<Ref<TextLabel>> TextList;
    std::vector<Ref<SpriteRenderer>> SpriteList;
    Ref<TextLabel> LevelText;
    Ref<SpriteRenderer> LevelSprite;
    float popUpFloat = 1;
    bool popUpBool = false;
    float popUpFloat1 = 0;
    bool inited = false;
    std::vector<int> resourceTypes;
};

}  // namespace outpost
