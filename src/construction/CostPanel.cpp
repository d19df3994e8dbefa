#include "construction/CostPanel.h"

#include <algorithm>
#include <string>

#include "construction/PanelRows.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost {

namespace {

void SetActive(SceneObject* o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

float CostPanel::PopUpCurve(float t, float current) {
    const float d = POP_UP_DELAY, h = POP_UP_HALF;
    if (t < d) return current;
    if (t < d + h) return 1 + (t - d) / h;
    if (t < d + 2 * h) return 2 - (t - (d + h)) / h;
    if (t < d + 3 * h) return 1 + (t - (d + 2 * h)) / h;
    if (t < d + 4 * h) return 2 - (t - (d + 3 * h)) / h;
    return 1;
}

float CostPanel::DistanceScale(float d, float distDelta) {
    return std::clamp(1.5f - d / distDelta, 0.5f, 1.0f);
}

int CostPanel::RowCount() const {
    SceneObject* root = Root();
    if (!root) return 0;
    const int rows = static_cast<int>(root->ChildCount()) - FIRST_ROW - (isRV ? 1 : 0);
    return std::max(rows, 0);
}

void CostPanel::Start() {
    Init();
    distDelta = isRV ? DIST_DELTA_RV : DIST_DELTA;
}

void CostPanel::Init() {
    if (inited) return;
    inited = true;
    SceneObject* root = Root();
    if (!root) return;
    BindPanelRows(*root, FIRST_ROW, TextList, SpriteList);
}

void CostPanel::Recalculate(const std::vector<int>& resourceCount,
                            const std::vector<int>& maxRresourceCount) {
    Init();
    resourceTypes.clear();
    // A factory board lists what the factory needs, even while its stock of it is empty.
    const std::vector<int>& listing = isFactory ? maxRresourceCount : resourceCount;
    for (int k = 0; k < static_cast<int>(listing.size()); ++k) {
        if (listing[k] > 0) resourceTypes.push_back(k);
    }

    SceneObject* root = Root();
    if (!root) return;
    const int rows = RowCount();
    for (int r = 0; r < rows; ++r)
        SetActive(root->Child(FIRST_ROW + r), false);

    // The hopper counts whole resources; a board without its factory has no divisor.
    int divisor = 0;
    if (isFactory) {
        if (const Factory* f = factory.Get()) divisor = f->factory_produses_items_per_resource;
    }
    const GameManager* gm = GameManager::instance.Get();
    const int n = static_cast<int>(resourceTypes.size());
    // Rows are never created: a board shows at most as many kinds as it has rows.
    for (int i = 0; i < n && i < rows; ++i) {
        const int k = resourceTypes[i];
        if (TextLabel* label = TextList[i].Get()) {
            if (isFactory) {
                const int q = divisor != 0 ? ListEntry(resourceCount, k) / divisor : 0;
                label->text = std::to_string(q) + "/" + std::to_string(maxRresourceCount[k]);
            } else if (isRV) {
                label->text = "+" + std::to_string(ListEntry(resourceCount, k));
            } else {
                label->text = std::to_string(ListEntry(resourceCount, k));
            }
        }
        SetActive(root->Child(FIRST_ROW + i), true);
        if (SpriteRenderer* icon = SpriteList[i].Get()) {
            if (gm && k < static_cast<int>(gm->ResourceSprites.size()))
                icon->sprite = gm->ResourceSprites[k];
        }
    }

    const float width = isFactory ? PLATE_WIDTH_FACTORY : PLATE_WIDTH;
    const float height = ROW_HEIGHT * n + PLATE_BASE_HEIGHT;
    if (SceneObject* plate = root->Child(0)) {
        if (SpriteRenderer* sprite = plate->GetComponent<SpriteRenderer>())
            sprite->size = {width, height + (isRV ? PLATE_EXTRA_HEIGHT_RV : 0)};
        // The plate grows upward from the board's foot, so its centre rises half a row per row.
        plate->SetLocalPosition({0, 0.3f * n + 0.3f + (isRV ? PLATE_EXTRA_RAISE_RV : 0), 0});
        if (isRocket) {
            SceneObject* second = plate->Child(0);
            if (SpriteRenderer* sprite = second ? second->GetComponent<SpriteRenderer>() : nullptr)
                sprite->size = {width, height};
        }
    }
    // The depot's extra element sits above the rows.
    if (isRV && root->ChildCount() > 0) {
        root->Child(root->ChildCount() - 1)->SetLocalPosition({0, 0.3f * (n - 2) + 2, 0});
    }
}

void CostPanel::PopUp() {
    if (popUpAnimShowed) return;
    popUpAnimShowed = true;
    popUpBool = true;
    popUpFloat1 = 0;
}

void CostPanel::Tick() {
    if (popUpBool) {
        popUpFloat1 += GetScene().GetTime().deltaTime;
        if (popUpFloat1 < POP_UP_END) {
            popUpFloat = PopUpCurve(popUpFloat1, popUpFloat);
        } else {
            popUpFloat = 1;
            popUpBool = false;
        }
    }

    SceneObject* root = Root();
    const PlayerController* player = PlayerController::instance.Get();
    if (!root || !player) return;
    const float d = Vector3::Distance(Object().Position(), player->Object().Position());
    const Vector3 scale = Vector3::One() * (popUpFloat * DistanceScale(d, distDelta));
    // Out of the player's reach the size stays put; setting it again would mark the whole
    // panel moved every frame.
    if (root->LocalScale() != scale) root->SetLocalScale(scale);
}

}  // namespace outpost
