#pragma once

// A flat picture in the world (signs, icons, smoke puffs), facing the camera. Drawn while
// the object is active and the component enabled.

#include <string>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class SpriteRenderer final : public Component {
public:
    std::string sprite;  // name of the picture in the renderer's atlas
    Color color = Color::White();
    Vector2 size{1, 1};  // in local units, before the object's scale
    bool flipX = false;
};

}  // namespace outpost
