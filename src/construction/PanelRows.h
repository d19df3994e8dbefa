#pragma once

// The resource rows of a price board (the construction site's, the upgrade's, the lab's):
// every child of the board from `firstRow` on is a row whose child 0 holds the count's text
// and child 1 the resource's icon. A row missing either gets a reference that reads as none,
// so the lists stay index for index with the rows.

#include <cstddef>
#include <vector>

#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost {

inline void BindPanelRows(SceneObject& board, size_t firstRow, std::vector<Ref<TextLabel>>& texts,
                          std::vector<Ref<SpriteRenderer>>& sprites) {
    for (size_t i = firstRow; i < board.ChildCount(); ++i) {
        SceneObject* row = board.Child(i);
        SceneObject* label = row ? row->Child(0) : nullptr;
        SceneObject* icon = row ? row->Child(1) : nullptr;
        texts.push_back(label ? label->GetComponent<TextLabel>() : nullptr);
        sprites.push_back(icon ? icon->GetComponent<SpriteRenderer>() : nullptr);
    }
}

}  // namespace outpost
