/*
 * Runs a floating board that shows a level row above either a list of resource counts or a closed
 * look. Recalculate lays out the rows and plate from the counts and `opened`, while ResetLevel
 * sets the level's text and colour. Both call Init first, so they also work before Start has run.
 * Tick separately scales the whole root by the pop-up factor times the distance factor, using the
 * curves of CostPanel.
 */
#include "construction/UpgradePanel.h"

#include <algorithm>
#include <string>

#include "construction/CostPanel.h"
#include "construction/PanelRows.h"
#include "level/GameManager.h"
#include "logistics/PlayerController.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost {

namespace {

void SetActive(SceneObject* o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

void UpgradePanel::Start() {
    Init();
}

void UpgradePanel::Init() {
    // Binding appends to the lists, so a second pass would duplicate every row. The flag is set
    // before the root check: a board without a root is not tried again.
    if (inited) return;
    inited = true;
    SceneObject* root = Root();
    if (!root) return;
    BindPanelRows(*root, FIRST_ROW, TextList, SpriteList);
    if (SceneObject* levelRow = root->Child(LEVEL_ROW)) {
        if (SceneObject* text = levelRow->Child(0)) LevelText = text->GetComponent<TextLabel>();
        if (SceneObject* plate = levelRow->Child(1))
            LevelSprite = plate->GetComponent<SpriteRenderer>();
    }
}

void UpgradePanel::Recalculate(const std::vector<int>& resourceCount) {
    Init();
    SceneObject* root = Root();
    if (!root) return;
    const int rows = std::max(static_cast<int>(root->ChildCount()) - FIRST_ROW, 0);
    for (int r = 0; r < rows; ++r)
        SetActive(root->Child(FIRST_ROW + r), false);

    SceneObject* levelRow = root->Child(LEVEL_ROW);
    SceneObject* plate = root->Child(0);
    SpriteRenderer* plateSprite = plate ? plate->GetComponent<SpriteRenderer>() : nullptr;

    if (opened) {
        resourceTypes.clear();
        for (int k = 0; k < static_cast<int>(resourceCount.size()); ++k) {
            if (resourceCount[k] > 0) resourceTypes.push_back(k);
        }
        const int n = static_cast<int>(resourceTypes.size());
        const GameManager* gm = GameManager::instance.Get();
        // Init bound one list entry per row, so the `rows` limit also keeps the TextList and
        // SpriteList indices in range. Kinds beyond the last row are not shown.
        for (int i = 0; i < n && i < rows; ++i) {
            const int k = resourceTypes[i];
            if (TextLabel* label = TextList[i].Get())
                label->text = std::to_string(resourceCount[k]);
            SetActive(root->Child(FIRST_ROW + i), true);
            if (SpriteRenderer* icon = SpriteList[i].Get()) {
                if (gm && k < static_cast<int>(gm->ResourceSprites.size()))
                    icon->sprite = gm->ResourceSprites[k];
            }
        }
        // The level row sits on top of the rows, the plate grows with them.
        if (levelRow) levelRow->SetLocalPosition({0, 0.623f * (n + 1), 0});
        // Each row adds 0.6 of height and 0.3 to the centre, so the lower edge stays put: for n =
        // 2 the height is 1.85, the centre 1.0 and the edge 0.075.
        if (plateSprite) plateSprite->size = {PLATE_WIDTH, 0.6f * n + 0.65f};
        if (plate) plate->SetLocalPosition({0, 0.3f * n + 0.4f, 0});
    } else {
        // Closed: the first row's frame stays up to carry the closed look, without a number.
        SetActive(root->Child(FIRST_ROW), true);
        // The closed sizes equal the open layout with n = 1.
        if (levelRow) levelRow->SetLocalPosition({0, 1.246f, 0});
        if (plateSprite) plateSprite->size = {PLATE_WIDTH, 1.25f};
        if (plate) plate->SetLocalPosition({0, 0.7f, 0});
    }

    // Row 0 is active in the closed look too, so its number and icon are switched separately, and
    // back on when opened.
    if (!TextList.empty()) {
        if (TextLabel* label = TextList[0].Get()) label->Object().SetActive(opened);
    }
    if (!SpriteList.empty()) {
        if (SpriteRenderer* icon = SpriteList[0].Get()) icon->Object().SetActive(opened);
    }
    if (SceneObject* holder = root->Child(1)) SetActive(holder->Child(0), !opened);
}

void UpgradePanel::ResetLevel(int level) {
    Init();
    if (TextLabel* text = LevelText.Get()) text->text = "LEVEL " + std::to_string(level);
    const GameManager* gm = GameManager::instance.Get();
    SpriteRenderer* plate = LevelSprite.Get();
    // An empty list must leave here, or `last` would be -1 and the clamp range invalid.
    if (!plate || !gm || gm->LevelColors.empty()) return;
    const int last = static_cast<int>(gm->LevelColors.size()) - 1;
    // Level 1 takes the first colour; with three colours, level 5 clamps from index 4 to 2.
    plate->color = gm->LevelColors[std::clamp(level - 1, 0, last)];
}

// Unlike the cost panel's, this pop-up restarts on every call. The factor is not reset, so a
// restart mid-bounce holds the current size through the delay.
void UpgradePanel::PopUp() {
    popUpBool = true;
    popUpFloat1 = 0;
}

void UpgradePanel::Tick() {
    if (popUpBool) {
        popUpFloat1 += GetScene().GetTime().deltaTime;
        if (popUpFloat1 < CostPanel::POP_UP_END) {
            popUpFloat = CostPanel::PopUpCurve(popUpFloat1, popUpFloat);
        } else {
            popUpFloat = 1;
            popUpBool = false;
        }
    }

    SceneObject* root = Root();
    const PlayerController* player = PlayerController::instance.Get();
    if (!root || !player) return;
    const float d = Vector3::Distance(Object().Position(), player->Object().Position());
    const Vector3 scale = Vector3::One() * (popUpFloat * CostPanel::DistanceScale(d, DIST_DELTA));
    // As for the cost panel: an unchanged size is not set again.
    if (root->LocalScale() != scale) root->SetLocalScale(scale);
}

}  // namespace outpost
