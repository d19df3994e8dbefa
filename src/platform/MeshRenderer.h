#pragma once

// What a renderer draws for an object: a simple low-poly primitive in the object's local
// space, in its materials' colours. Drawn while the object is active and the component
// enabled (Component::SetEnabled hides it without deactivating the object).

#include <utility>
#include <vector>

#include "platform/Material.h"
#include "platform/Scene.h"

namespace outpost {

class MeshRenderer final : public Component {
public:
    enum class Primitive { Box, Cylinder, Sphere, Cone, Plane, Capsule };

    Primitive primitive = Primitive::Box;
    Vector3 size = Vector3::One();  // extent of the primitive in local units
    Vector3 offset;                 // centre of the primitive in local space
    // Shared, not copied: the game swaps whole lists (run and stop plates) or recolours one
    // material for every renderer that holds it.
    std::vector<MaterialRef> materials;
    bool castShadow = false;

    // The first material, or nullptr without any.
    Material* SharedMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
    // Puts `material` in the first slot, keeping the others.
    void SetSharedMaterial(MaterialRef material) {
        if (materials.empty())
            materials.push_back(std::move(material));
        else
            materials[0] = std::move(material);
    }
};

}  // namespace outpost
