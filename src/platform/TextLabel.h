#pragma once

// World-space text (cost figures over sites, level numbers): drawn at the object's
// projected position while the object is active, the component enabled and `visible` set.

#include <string>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class TextLabel final : public Component {
public:
    std::string text;
    Color color = Color::White();
    float size = 1;  // character height in world units
    bool visible = true;

    bool Shown() const { return visible && IsActiveAndEnabled(); }
};

}  // namespace outpost
