/*
 * Flattens the scene tree into per-type lists of raw pointers by a depth-first walk from each
 * root. Collect empties the lists, then Visit files an object's components before descending to
 * its children, which gives the lists their order. The lists own nothing, so they are valid only
 * while the collected objects and components live.
 */
#include "desktop/SceneDrawList.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/ParticleEffect.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Ui.h"

namespace outpost {

// Both camera pointers must return to null, because Visit fills them only while they are null and
// would otherwise keep the previous walk's cameras.
void SceneDrawList::Clear() {
    meshes.clear();
    avatarMeshes.clear();
    sprites.clear();
    particles.clear();
    labels.clear();
    shadowCasters.clear();
    shadowRadius.clear();
    screenUi.clear();
    worldUi.clear();
    worldLayer.clear();
    camera = nullptr;
    namedCamera = nullptr;
}

void SceneDrawList::Collect(const Scene& scene) {
    Clear();
    for (SceneObject* root : scene.Roots())
        Visit(*root, false);
}

void SceneDrawList::Visit(SceneObject& object, bool avatar) {
    // Returning here also skips the whole subtree, not just this object.
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    if (!namedCamera && object.Name() == "Camera") namedCamera = &object;

    // The largest radius over all the components wins, so an object with several meshes still gets
    // one shadow.
    float shadow = 0;
    for (const auto& c : object.Components()) {
        Component* component = c.get();
        if (component->IsDestroyed() || !component->Enabled()) continue;
        if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
            meshes.push_back(mesh);
            if (avatar) avatarMeshes.push_back(mesh);
            if (mesh->castShadow) {
                Vector3 s = object.LossyScale().Scale(mesh->size);
                // Half the wider horizontal side: a scaled size of (2, 3, 4) gives 2. The absolute
                // values keep mirrored, negative scales from losing their shadow.
                shadow = std::max(shadow, 0.5f * std::max(std::fabs(s.x), std::fabs(s.z)));
            }
        } else if (auto* ui = dynamic_cast<UiElement*>(component)) {
            (ui->worldSpace ? worldUi : screenUi).push_back(ui);
            if (ui->worldSpace) worldLayer.push_back(ui);
        } else if (auto* label = dynamic_cast<TextLabel*>(component)) {
            if (label->visible) {
                labels.push_back(label);
                worldLayer.push_back(label);
            }
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(component)) {
            sprites.push_back(sprite);
            worldLayer.push_back(sprite);
        } else if (auto* effect = dynamic_cast<ParticleEffect*>(component)) {
            particles.push_back(effect);
        } else if (auto* agent = dynamic_cast<NavAgent*>(component)) {
            Vector3 s = object.LossyScale();
            shadow = std::max(shadow, agent->radius * std::max(std::fabs(s.x), std::fabs(s.z)));
        } else if (auto* cam = dynamic_cast<Camera*>(component)) {
            if (!camera) camera = cam;
        }
    }
    if (shadow > 0) {
        // Pushed in pairs, so one index serves both lists.
        shadowCasters.push_back(&object);
        shadowRadius.push_back(shadow);
    }
    const bool player = object.CompareTag("Player");
    // Once set, the flag passes down to every descendant, but "body" counts only as a direct child
    // of the tagged object.
    for (SceneObject* child : object.Children())
        Visit(*child, avatar || (player && child->Name() == "body"));
}

}  // namespace outpost
