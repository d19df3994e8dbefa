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

    // The world point under screen position (x, y) on a screen of `screen` pixels (y up),
    // `screenPoint.z` units in front of the camera: the centre of the screen lies on the
    // camera's axis and the screen's height spans twice the orthographic size.
    Vector3 ScreenToWorldPoint(Vector3 screenPoint, Vector2 screen) const {
        const SceneObject& o = Object();
        const float height = screen.y > 0 ? screen.y : 1;
        const float unitsPerPixel = 2 * orthographicSize / height;
        return o.Position() + o.Right() * ((screenPoint.x - screen.x * 0.5f) * unitsPerPixel) +
               o.Up() * ((screenPoint.y - height * 0.5f) * unitsPerPixel) +
               o.Forward() * screenPoint.z;
    }
};

}  // namespace outpost
