#pragma once

// A draggable panel element: dragged, its node follows the pointer in the plane of the
// screen (it keeps its local x and y, its local z goes to 0).

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class UI_ItemDragable : public Component {
public:
    void Start() override;
    // The pointer at screen position `p` (pixels, y up).
    void OnDrag(Vector2 p);
};

}  // namespace outpost
