/*
 * Turns counts handed in by the caller into a laid-out board, and rescales it by the avatar's
 * distance as frames pass. Init finds the sprites, labels and measuring point once; Start,
 * ResetLevel and Recalculate all go through it, so either refresh may come before Start. Tick does
 * not, and stays idle until the measuring point is known.
 */
#include "level/LabPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "construction/PanelRows.h"
#include "data/DataManager.h"
#include "level/GameManager.h"
#include "logistics/PlayerController.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost {

// Falls in a straight line between 2.5 and 5 units: a distance of 4 gives 1.5 - 4 / 5 = 0.7, while
// at 2 the raw 1.1 is cut to 1.
float LabPanel::DistanceScale(float d) {
    return std::clamp(1.5f - d / DIST_DELTA, 0.5f, 1.0f);
}

void LabPanel::Start() {
    Init();
}

void LabPanel::Init() {
    if (inited) return;
    inited = true;
    if (SceneObject* parent = Object().Parent()) place = parent->Child(1);
    SceneObject* root = Object().Child(0);
    if (!root) return;
    if (SceneObject* holder = root->Child(PICTURE_CHILD)) {
        if (SceneObject* image = holder->Child(0))
            LevelSprite = image->GetComponent<SpriteRenderer>();
    }
    BindPanelRows(*root, FIRST_ROW, TextList, SpriteList);
}

void LabPanel::ResetLevel(bool opened) {
    Init();
    SpriteRenderer* picture = LevelSprite.Get();
    const GameManager* gm = GameManager::instance.Get();
    if (!picture || !gm) return;
    if (!opened) {
        picture->sprite = gm->LabNoneSprite;
        return;
    }
    const DataManager* dm = DataManager::instance.Get();
    const int c = dm && !dm->data.buildings.empty() ? dm->data.buildings[0] : 0;
    const int count = static_cast<int>(gm->LabSprites.size());
    // An empty picture list must leave here, because the clamp below would get an upper bound of
    // -1, under its lower one. With 3 pictures a counter of 5 shows index 2, so the last picture
    // stays when the counter runs past the list.
    if (count == 0) return;
    picture->sprite = gm->LabSprites[static_cast<size_t>(std::clamp(c, 0, count - 1))];
}

void LabPanel::Recalculate(const std::vector<int>& resourceCount, bool opened) {
    Init();
    // Counts {0, 4, 0, 2} give the kinds {1, 3}, so the first row shows 4 and the second 2.
    resourceTypes.clear();
    if (opened) {
        for (int k = 0; k < static_cast<int>(resourceCount.size()); ++k) {
            if (resourceCount[k] > 0) resourceTypes.push_back(k);
        }
    }
    SceneObject* root = Object().Child(0);
    if (!root) return;
    // Rows left over from a longer list would stay visible if they were not hidden first.
    for (size_t i = FIRST_ROW; i < root->ChildCount(); ++i)
        root->Child(i)->SetActive(false);

    const GameManager* gm = GameManager::instance.Get();
    const int n = static_cast<int>(resourceTypes.size());
    // Rows are never created: the board shows at most as many kinds as it has rows.
    const int rows = static_cast<int>(TextList.size());
    for (int r = 0; r < n && r < rows; ++r) {
        const int k = resourceTypes[r];
        if (TextLabel* label = TextList[r].Get()) label->text = std::to_string(resourceCount[k]);
        root->Child(static_cast<size_t>(FIRST_ROW + r))->SetActive(true);
        if (SpriteRenderer* icon = SpriteList[r].Get()) {
            if (gm && k < static_cast<int>(gm->ResourceSprites.size()))
                icon->sprite = gm->ResourceSprites[static_cast<size_t>(k)];
        }
    }

    // Two rows give a plate 4.05 high centred at 2.1. The centre moves by half of what the height
    // gains, so the lower edge stays at 0.075 and the plate grows upward.
    const float rowsShown = static_cast<float>(n);
    if (SceneObject* holder = root->Child(PICTURE_CHILD))
        holder->SetLocalPosition({0, PICTURE_ROW_STEP * rowsShown + PICTURE_BASE, 0});
    if (SceneObject* plate = root->Child(0)) {
        if (SpriteRenderer* sprite = plate->GetComponent<SpriteRenderer>())
            sprite->size = {PLATE_WIDTH, PLATE_ROW_STEP * rowsShown + PLATE_BASE_HEIGHT};
        plate->SetLocalPosition({0, PLATE_CENTRE_STEP * rowsShown + PLATE_CENTRE_BASE, 0});
    }
}

void LabPanel::Tick() {
    const PlayerController* player = PlayerController::instance.Get();
    const SceneObject* from = place.Get();
    if (!player || !from) return;
    const Vector3 a = from->Position();
    const Vector3 b = player->Object().Position();
    // Height is left out, so only the distance along the ground changes the size.
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    const float s = DistanceScale(std::sqrt(dx * dx + dz * dz));
    Object().SetLocalScale({s, s, s});
}

}  // namespace outpost
