#pragma once

// One pass of building content into a scene: the level itself, or one template being made.
// Objects and components are created in the first pass; references between them are queued
// and resolved in the second, once the whole tree exists, so content may point forward.
//
// References are paths:
//   #id/2/name   the object with content id "id", then its child 2, then its child "name"
//   ./1  ../0    from the object the field belongs to (".", ".." and child steps)
//   1/0          the same as ./1/0
// A step is a child index or a child name.

#include <functional>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace outpost {

class LevelContent;

class BuildContext {
public:
    BuildContext(Scene& scene, LevelContent& content, std::string file)
        : scene_(scene), content_(content), file_(std::move(file)) {}

    Scene& GetScene() const { return scene_; }
    LevelContent& Content() const { return content_; }
    const std::string& File() const { return file_; }

    // Queues a step of the second pass.
    void Defer(std::function<void()> step) { deferred_.push_back(std::move(step)); }
    // Runs the queued steps in order (steps queued meanwhile run too).
    void ResolveDeferred();

    // The object `path` names, seen from `from`; null after a warning when there is none.
    SceneObject* Resolve(const std::string& path, SceneObject* from, const std::string& where);

    // "file: where: message" into the content's warnings.
    void Warn(const std::string& where, const std::string& message) const;

private:
    Scene& scene_;
    LevelContent& content_;
    std::string file_;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace outpost
