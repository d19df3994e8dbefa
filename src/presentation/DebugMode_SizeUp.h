#pragma once

// The tuning panel's size handle: dragged, its node follows the pointer up and down only
// (it keeps nothing but its local height).

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class Camera;

class DebugMode_SizeUp : public Component {
public:
    void Start() override;
    // The pointer at screen position `p` (pixels, y up).
    void OnDrag(Vector2 p);
};

// Where the main camera sees screen position `p` at depth 1 (the node's own position when
// the scene has no camera).
Vector3 PointerToWorld(const Component& c, Vector2 p);

}  // namespace outpost
