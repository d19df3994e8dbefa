#pragma once

// What a frame shows, gathered in one walk over the scene: every component the window draws,
// on objects active in the hierarchy, in hierarchy order (parents before children, siblings in
// order), which is also the order screen-space UI is stacked in. Nothing here knows a game
// class: whatever the content puts in the scene shows through these few engine components.

#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class Camera;
class MeshRenderer;
class NavAgent;
class ParticleEffect;
class SpriteRenderer;
class TextLabel;
class UiElement;

struct SceneDrawList {
    std::vector<MeshRenderer*> meshes;
    // The avatar's own shapes (the meshes under the "body" child of the object tagged
    // "Player"), also in `meshes`: drawn again as a silhouette where something hides them, so
    // a tall backpack stack or a building never loses the player.
    std::vector<MeshRenderer*> avatarMeshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleEffect*> particles;
    std::vector<TextLabel*> labels;
    // Objects that get a round shadow on the ground: characters (navigation agents) and the
    // objects of renderers that cast a shadow. Each object once; `shadowRadius` alongside.
    std::vector<SceneObject*> shadowCasters;
    std::vector<float> shadowRadius;
    std::vector<UiElement*> screenUi;
    std::vector<UiElement*> worldUi;
    // Sprites, world-space UI elements and text labels together, in hierarchy order: they are
    // flat pictures facing the camera, stacked as one layer over the 3D picture.
    std::vector<Component*> worldLayer;
    // The first active camera in hierarchy order, or null.
    Camera* camera = nullptr;
    // An object named "Camera" (the rig) when no camera component is found.
    SceneObject* namedCamera = nullptr;

    void Collect(const Scene& scene);
    void Clear();

private:
    void Visit(SceneObject& object, bool avatar);
};

}  // namespace outpost
