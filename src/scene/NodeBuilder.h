#pragma once

// Builds node descriptions of the level content into scene objects.
//
// A node:
//   "name", "id" (unique in the level; references use it), "tag", "active" (default true),
//   "position", "rotation" (Euler degrees), "scale" (a number or [x, y, z]), all local;
//   "components": [{"type": "ClassName", ...fields}, ...];
//   "children": [node, ...];
// shorthands for the most common components:
//   "mesh": {...}          a MeshRenderer with these fields
//   "obstacle": [x, y, z]  a NavObstacle of that size standing on the node's origin
//   "trigger": {...}       a BoxTrigger with these fields
// and two ways to write many nodes at once:
//   "use": "template"      the template's tree, with this node's members on top: its scalar
//                          members replace the template's, its components and children are
//                          added after the template's, and "override": {"Class": {fields}}
//                          changes fields of the template's first component of that class;
//   "repeat": n or {"count", "grid": [nx, nz], "step": [x, y, z], "jitter": [x, z], "seed",
//                   "nearest_from": [x, y, z]}
//                          n copies; copy i stands at position + (i mod nx, i / (nx nz),
//                          i / nx mod nz) * step (plus a fixed pseudo-random jitter), and with
//                          "nearest_from" the copies are ordered as a walk that always goes to
//                          the nearest copy not yet visited, starting from that point. "{i}" in
//                          the name and the id becomes the copy's index in the final order.
// Members starting with "_" are notes and are ignored.

#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Scene.h"

namespace outpost {

class BuildContext;

class NodeBuilder {
public:
    explicit NodeBuilder(BuildContext& ctx) : ctx_(ctx) {}

    // Builds `desc` under `parent`; a repeated node gives several objects. Roots (no parent)
    // are created inactive, so nothing wakes until the builder activates them: their own
    // "active" flag is kept in Roots().
    std::vector<SceneObject*> Build(const Json& desc, SceneObject* parent,
                                    const std::string& where);
    // Builds the tree of `desc` into `object` (a template's root); "repeat" is not allowed here.
    void BuildInto(SceneObject& object, const Json& desc, const std::string& where);

    // The concrete node descriptions `desc` stands for.
    std::vector<Json> Expand(const Json& desc, const std::string& where, int depth = 0);

    struct Root {
        SceneObject* object;
        bool active;
    };
    const std::vector<Root>& Roots() const { return roots_; }

private:
    void Apply(SceneObject& object, const Json& desc, const std::string& where, bool isRoot);
    void AddComponent(SceneObject& object, const Json& entry, const std::string& where);
    // A shorthand's fields, whose class the member named: a "type" among them is not read.
    void AddComponent(SceneObject& object, const std::string& type, const Json& fields,
                      const std::string& where);
    std::vector<Json> Repeat(Json desc, const std::string& where);

    BuildContext& ctx_;
    std::vector<Root> roots_;
};

}  // namespace outpost
