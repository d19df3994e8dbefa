#pragma once

// The game camera: an orthographic view along its object's forward (+z), with +x to the right
// of the screen and +y up (the world's left-handed conventions). The renderer finds it with
// Scene::ForEachComponent and draws from its object's world transform; the camera rig moves
// the object (or a parent of it) and the tuning panel turns and zooms it.

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class Camera final : public Component {
public:
    // Half the height of the view in world units; the width follows the window's aspect.
    float orthographicSize = 17;
    Color clearColor{0.36f, 0.55f, 0.72f, 1};
    // Depth range of the view, in world units along the forward axis.
    float nearClip = 0.3f;
    float farClip = 1000;
};

}  // namespace outpost
