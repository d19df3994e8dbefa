#pragma once

// Items that leave the physics world when a machine takes them: a carried or conveyed item
// follows its holder, so its body would only fall or collide.

#include "platform/Physics.h"
#include "platform/Scene.h"

namespace outpost {

// Destroys the item's physics body (at the end of the frame, as every destroy), if it has one.
inline void RemoveBody(SceneObject& item) {
    if (PhysicsBody* body = item.GetComponent<PhysicsBody>()) item.GetScene().Destroy(body);
}

}  // namespace outpost
