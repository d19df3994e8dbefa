#pragma once

// A material shared by renderers: changing its colour or texture offset changes every
// renderer that holds it, as the game relies on (belts scroll, glass fades, plates switch).
// Renderers hold it by MaterialRef; the level content creates one per look.

#include <memory>
#include <string>
#include <utility>

#include "platform/Math.h"

namespace outpost {

struct Material {
    std::string name;
    Color color = Color::White();
    // Scrolled by the game to move a texture across a surface (belts, treadmills).
    Vector2 mainTextureOffset;
    // A texture hint for the renderer: "" plain, "stripes" for belts and treadmills.
    std::string texture;
    // Drawn blended with its alpha (glass, fading panels).
    bool transparent = false;

    static std::shared_ptr<Material> Make(std::string name, Color color, std::string texture = {}) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        m->color = color;
        m->texture = std::move(texture);
        m->transparent = color.a < 1;
        return m;
    }
};
using MaterialRef = std::shared_ptr<Material>;

}  // namespace outpost
