/*
 * Turns JSON node descriptions into scene objects with components and children. Build expands a
 * node, creates an object for each result and hands it to Apply, which sets the members and calls
 * Build again for the children; BuildInto applies a template's node to an object that already
 * exists. Expand merges a used template with the node's own members and passes a repeat rule to
 * Repeat, which returns one description per copy. Component entries reach their binder through a
 * FieldReader. Objects without a parent stay inactive and are listed in roots_ for the caller to
 * activate.
 */
#include "scene/NodeBuilder.h"

#include <cstdint>
#include <exception>
#include <set>
#include <string_view>
#include <utility>

#include "scene/BuildContext.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"
#include "scene/LevelContent.h"

namespace outpost {

namespace {

// Deep enough for any sensible nesting of templates, shallow enough to stop a cycle at once.
constexpr int MAX_USE_DEPTH = 16;
// A repeat this large is a typing error, not a level.
constexpr int64_t MAX_REPEAT = 20000;

// The members of a node that Apply reads, found in one pass over the node: every node built
// during play is looked through, and a look-up by name would scan it again for each.
struct NodeMembers {
    // Null means the node lacks the member, and Apply then leaves that side of the object alone.
    // The pointers lead into the description, which must outlive their use.
    const Json* tag = nullptr;
    const Json* id = nullptr;
    const Json* active = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* mesh = nullptr;
    const Json* obstacle = nullptr;
    const Json* trigger = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
};

// Every member a node may have, with where Apply keeps it (none for those read elsewhere).
constexpr std::pair<std::string_view, const Json * NodeMembers::*> NODE_KEYS[] = {
    {"name", nullptr},
    {"id", &NodeMembers::id},
    {"tag", &NodeMembers::tag},
    {"active", &NodeMembers::active},
    {"position", &NodeMembers::position},
    {"rotation", &NodeMembers::rotation},
    {"scale", &NodeMembers::scale},
    {"mesh", &NodeMembers::mesh},
    {"obstacle", &NodeMembers::obstacle},
    {"trigger", &NodeMembers::trigger},
    {"components", &NodeMembers::components},
    {"children", &NodeMembers::children},
    {"use", nullptr},
    {"repeat", nullptr},
    {"override", nullptr},
};

// Files `value` under `key`; false for a member a node does not have.
bool FileNodeMember(NodeMembers& members, std::string_view key, const Json* value) {
    // A name with a null slot is accepted but not filed, so "use" or "name" returns true and draws
    // no unknown-member warning.
    for (const auto& [name, slot] : NODE_KEYS) {
        if (name != key) continue;
        // The first of repeated members counts, as a look-up by name would find it.
        if (slot && !(members.*slot)) members.*slot = value;
        return true;
    }
    return false;
}

bool IsNote(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

std::string ReplaceIndex(std::string text, size_t i) {
    const std::string token = "{i}";
    const std::string value = std::to_string(i);
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), value);
        // Moves past the inserted digits so the search goes on behind them: "crate_{i}_{i}" with 3
        // becomes "crate_3_3".
        at += value.size();
    }
    return text;
}

// A fixed pseudo-random number in -1..1 for (seed, i, axis): the same layout on every build.
float Jitter(int64_t seed, size_t i, int axis) {
    // Each pair of piece and axis gets its own offset from the seed: piece 0 adds 1 and 2, piece 1
    // adds 3 and 4. This holds for the axes 0 and 1. The arithmetic is unsigned, so overflow wraps
    // and a negative seed is allowed.
    uint64_t z = static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + i * 2 + axis + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly. Dividing by 2^53 gives 0 up to but not including 1,
    // which is then stretched to the range around zero: a half becomes 0.
    return static_cast<float>(static_cast<double>(z >> 11) / 9007199254740992.0 * 2.0 - 1.0);
}

// A missing name, or one that is not a text, becomes "node" without a warning.
std::string NodeName(const Json& desc) {
    auto it = desc.find("name");
    return it != desc.end() && it->is_string() ? it->get<std::string>() : std::string("node");
}

// Whether Expand would give back just a copy of `desc`.
bool StandsForItself(const Json& desc) {
    // Anything that is not an object gives false, which sends it to Expand to be reported and
    // skipped.
    return desc.is_object() && !desc.contains("use") && !desc.contains("repeat");
}

}  // namespace

std::vector<Json> NodeBuilder::Expand(const Json& desc, const std::string& where, int depth) {
    if (!desc.is_object()) {
        ctx_.Warn(where, "a node must be a JSON object; skipped");
        return {};
    }
    // The merge works on copies, so the template tree, shared by all its users, stays unchanged.
    Json node = desc;
    if (auto use = node.find("use"); use != node.end()) {
        if (!use->is_string()) {
            ctx_.Warn(where, "\"use\" must name a template; skipped");
            return {};
        }
        const std::string name = use->get<std::string>();
        const Json* base = ctx_.Content().TemplateTree(name);
        if (!base) {
            ctx_.Warn(where, "\"use\": no template named \"" + name + "\"; skipped");
            return {};
        }
        // Each nested "use" adds one to the depth. A template that uses itself would recurse
        // without end; here the use met at depth 16 is refused, and the empty result travels back
        // up.
        if (depth >= MAX_USE_DEPTH) {
            ctx_.Warn(where, "\"use\" of \"" + name + "\" nests too deep (a cycle?); skipped");
            return {};
        }
        // The template is expanded first, so one that itself uses another arrives fully merged,
        // and the outermost node has the last word.
        std::vector<Json> expanded = Expand(*base, where + " (use " + name + ")", depth + 1);
        // An empty expansion has been reported where it failed.
        if (expanded.empty()) return {};
        // A template with a "repeat" at its root can yield several nodes, and then there is no
        // single one to merge into.
        if (expanded.size() != 1) {
            ctx_.Warn(where, "template \"" + name + "\" must be a single node to be used; skipped");
            return {};
        }
        Json merged = std::move(expanded[0]);
        // The node's members are laid over the template's: components and children are appended,
        // "override" edits components in place, and anything else replaces the template's value
        // whole. A node's "position" of [4, 0, 2] therefore wins over a template's [0, 0, 0].
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            if (key == "use") continue;
            if (key == "components" || key == "children") {
                if (!it->is_array()) continue;  // reported when the node is built
                Json& list = merged[key];
                // Indexing creates a null when the template has no such list, and that must become
                // an array before items are appended.
                if (!list.is_array()) list = Json::array();
                for (const Json& item : *it)
                    list.push_back(item);
            } else if (key == "override") {
                if (!it->is_object()) {
                    ctx_.Warn(where, "\"override\" must map class names to fields");
                    continue;
                }
                for (auto o = it->begin(); o != it->end(); ++o) {
                    bool found = false;
                    if (merged.contains("components") && merged["components"].is_array()) {
                        for (Json& c : merged["components"]) {
                            if (c.is_object() && c.value("type", "") == o.key()) {
                                for (auto f = o->begin(); f != o->end(); ++f)
                                    c[f.key()] = f.value();
                                found = true;
                                // Only the first component of the class is changed, and fields the
                                // override does not name keep the template's values.
                                break;
                            }
                        }
                    }
                    if (!found)
                        ctx_.Warn(where, "\"override\": template \"" + name + "\" has no " +
                                             o.key() + " component");
                }
            } else {
                merged[key] = *it;
            }
        }
        node = std::move(merged);
    }
    // Comes after the merge, so the copies carry the template's members as well. A "repeat" of the
    // template itself was already used up in the nested call.
    if (node.contains("repeat")) return Repeat(std::move(node), where);
    return {std::move(node)};
}

std::vector<Json> NodeBuilder::Repeat(Json desc, const std::string& where) {
    // Copied before the erase below destroys it. The member has to go: a copy still carrying it
    // would be repeated again when an outer "use" merges it.
    const Json rule = desc["repeat"];
    desc.erase("repeat");

    int64_t count = 0;
    int64_t nx = 0, nz = 1;
    Vector3 step{1, 0, 0};
    Vector2 jitter;
    int64_t seed = 1;
    std::optional<Vector3> nearestFrom;
    if (rule.is_number_integer()) {
        // A bare count uses the defaults above: 3 puts pieces 0, 1 and 2 units along x from the
        // node's position.
        count = rule.get<int64_t>();
    } else if (rule.is_object()) {
        count = rule.value("count", int64_t{0});
        if (auto g = rule.find("grid"); g != rule.end()) {
            if (g->is_array() && g->size() == 2 && (*g)[0].is_number_integer() &&
                (*g)[1].is_number_integer()) {
                nx = (*g)[0].get<int64_t>();
                nz = (*g)[1].get<int64_t>();
            } else {
                ctx_.Warn(where, "\"repeat\": \"grid\" must be [columns, rows]");
            }
        }
        if (auto s = rule.find("step"); s != rule.end()) {
            if (auto v = ReadVector3(*s)) {
                step = *v;
            } else {
                ctx_.Warn(where, "\"repeat\": \"step\" must be [x, y, z]");
            }
        }
        if (auto j = rule.find("jitter"); j != rule.end()) {
            if (auto v = ReadVector2(*j)) {
                jitter = *v;
            } else {
                ctx_.Warn(where, "\"repeat\": \"jitter\" must be [x, z]");
            }
        }
        seed = rule.value("seed", int64_t{1});
        if (auto n = rule.find("nearest_from"); n != rule.end()) {
            nearestFrom = ReadVector3(*n);
            if (!nearestFrom) ctx_.Warn(where, "\"repeat\": \"nearest_from\" must be [x, y, z]");
        }
        for (auto it = rule.begin(); it != rule.end(); ++it) {
            static const std::set<std::string> keys = {"count",  "grid", "step",
                                                       "jitter", "seed", "nearest_from"};
            if (!keys.count(it.key()) && !IsNote(it.key()))
                ctx_.Warn(where, "\"repeat\": unknown member \"" + it.key() + "\"");
        }
    } else {
        ctx_.Warn(where, "\"repeat\" must be a count or a rule object; skipped");
        return {};
    }
    // A count of 0 is valid and yields no nodes, without a warning.
    if (count < 0 || count > MAX_REPEAT) {
        ctx_.Warn(where, "\"repeat\": the count must be from 0 to " + std::to_string(MAX_REPEAT));
        return {};
    }
    // Without a grid, all pieces lie in one row along x. Both sizes must be at least 1 here
    // because the loop below divides by them.
    if (nx <= 0) nx = count > 0 ? count : 1;
    if (nz <= 0) nz = 1;

    Vector3 origin;
    if (auto p = desc.find("position"); p != desc.end()) {
        if (auto v = ReadVector3(*p)) origin = *v;
    }
    std::vector<Vector3> positions;
    for (int64_t i = 0; i < count; ++i) {
        // Columns fill first, then rows, then layers upward. With a grid of [3, 2], piece 7 has ix
        // 1, iz 0 and iy 1: the second column of the first row, one layer up.
        const int64_t ix = i % nx, iz = (i / nx) % nz, iy = i / (nx * nz);
        Vector3 p =
            origin + Vector3{static_cast<float>(ix) * step.x, static_cast<float>(iy) * step.y,
                             static_cast<float>(iz) * step.z};
        // The rule gives jitter as [x, z], so its second number arrives in jitter.y and moves z;
        // the height is left alone. A jitter of 0.5 shifts a piece by at most 0.5 to either side.
        p.x += jitter.x * Jitter(seed, static_cast<size_t>(i), 0);
        p.z += jitter.y * Jitter(seed, static_cast<size_t>(i), 1);
        positions.push_back(p);
    }

    std::vector<size_t> order(positions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (nearestFrom) {
        // The walk a collector takes that always heads for the nearest piece not yet taken;
        // ties go to the piece generated first.
        std::vector<bool> taken(positions.size(), false);
        Vector3 at = *nearestFrom;
        for (size_t k = 0; k < positions.size(); ++k) {
            size_t best = 0;
            float bestDistance = -1;
            for (size_t i = 0; i < positions.size(); ++i) {
                if (taken[i]) continue;
                const float d = (positions[i] - at).SqrLength();
                // The negative start value means nothing is chosen yet. For pieces at x 0, 1, 2
                // and 3 and a start at 2.2 the order is 2, 1, 0, 3: from 2, both neighbours are
                // equally far and the strict comparison keeps the earlier one. Squared distances
                // order the pieces just as true ones would.
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            taken[best] = true;
            order[k] = best;
            at = positions[best];
        }
    }

    std::vector<Json> out;
    out.reserve(order.size());
    // Here k is the place in the final order, not the order of generation. With "nearest_from",
    // "ore_{i}" therefore names the first piece of the walk ore_0.
    for (size_t k = 0; k < order.size(); ++k) {
        Json copy = desc;
        const Vector3 p = positions[order[k]];
        copy["position"] = Json::array({p.x, p.y, p.z});
        copy["name"] = ReplaceIndex(NodeName(desc), k);
        // An id without "{i}" would be the same on all copies, and RegisterId lets only the first
        // keep it.
        if (auto id = desc.find("id"); id != desc.end() && id->is_string())
            copy["id"] = ReplaceIndex(id->get<std::string>(), k);
        out.push_back(std::move(copy));
    }
    return out;
}

std::vector<SceneObject*> NodeBuilder::Build(const Json& desc, SceneObject* parent,
                                             const std::string& where) {
    std::vector<SceneObject*> made;
    auto build = [&](const Json& node) {
        const std::string name = NodeName(node);
        SceneObject* object = ctx_.GetScene().CreateObject(name, parent);
        if (!parent) {
            // Nothing wakes while the level is being put together.
            object->SetActive(false);
            // The state is provisional: Apply replaces it with the node's "active" value, and
            // activation is left to the caller.
            roots_.push_back({object, true});
        }
        // The place grows with the nesting, so a message about a child reads like
        // "objects[0]/Base/Door".
        Apply(*object, node, where + "/" + name, !parent);
        made.push_back(object);
    };
    // Items, workers and panels are built from their templates all through play: a node that
    // stands for itself is built from its description as it is, not from a copy of it.
    if (StandsForItself(desc)) {
        build(desc);
    } else {
        for (const Json& node : Expand(desc, where))
            build(node);
    }
    return made;
}

void NodeBuilder::BuildInto(SceneObject& object, const Json& desc, const std::string& where) {
    // The object exists already and keeps its own name; the name in the description is not
    // applied. It is not treated as a root either, so an "active" of false takes effect at once.
    if (StandsForItself(desc)) {
        Apply(object, desc, where, false);
        return;
    }
    std::vector<Json> nodes = Expand(desc, where);
    if (nodes.size() != 1) {
        // With several nodes the first is still used after the warning; with none the object stays
        // as it was.
        ctx_.Warn(where, "a template must be one node (no \"repeat\" at its root)");
        if (nodes.empty()) return;
    }
    Apply(object, nodes[0], where, false);
}

void NodeBuilder::Apply(SceneObject& object, const Json& desc, const std::string& where,
                        bool isRoot) {
    NodeMembers members;
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        if (!FileNodeMember(members, it.key(), &*it) && !IsNote(it.key()))
            ctx_.Warn(where, "unknown node member \"" + it.key() + "\"");
    }

    if (const Json* tag = members.tag) {
        if (tag->is_string()) {
            object.SetTag(tag->get<std::string>());
        } else {
            ctx_.Warn(where, "\"tag\" must be a text");
        }
    }
    if (const Json* id = members.id) {
        if (id->is_string() && !id->get<std::string>().empty()) {
            // The content's own Warn adds no file name, so the place is passed with it.
            ctx_.Content().RegisterId(id->get<std::string>(), &object, ctx_.File() + ": " + where);
        } else {
            ctx_.Warn(where, "\"id\" must be a non-empty text");
        }
    }
    if (const Json* p = members.position) {
        if (auto v = ReadVector3(*p)) {
            object.SetLocalPosition(*v);
        } else {
            ctx_.Warn(where, "\"position\" must be [x, y, z]");
        }
    }
    if (const Json* r = members.rotation) {
        if (auto v = ReadVector3(*r)) {
            object.SetLocalEulerAngles(*v);
        } else {
            ctx_.Warn(where, "\"rotation\" must be [x, y, z] in degrees");
        }
    }
    if (const Json* s = members.scale) {
        if (s->is_number()) {
            const float k = s->get<float>();
            object.SetLocalScale({k, k, k});
        } else if (auto v = ReadVector3(*s)) {
            object.SetLocalScale(*v);
        } else {
            ctx_.Warn(where, "\"scale\" must be a number or [x, y, z]");
        }
    }

    // "mesh", "obstacle" and "trigger" are short forms of component entries with a fixed class, so
    // they need no "type". They are added before the listed components, whose binders can then
    // find them on the object.
    if (const Json* mesh = members.mesh) {
        if (mesh->is_object()) {
            AddComponent(object, "MeshRenderer", *mesh, where);
        } else {
            ctx_.Warn(where, "\"mesh\" must be an object of MeshRenderer fields");
        }
    }
    if (const Json* box = members.obstacle) {
        if (auto size = ReadVector3(*box)) {
            // The short form stands the box on the object's origin: a size of [2, 3, 4] gets the
            // centre [0, 1.5, 0], so it reaches from 0 to 3 in height.
            Json entry = {{"type", "NavObstacle"},
                          {"size", *box},
                          {"center", Json::array({0, size->y / 2, 0})}};
            AddComponent(object, entry, where);
        } else if (box->is_object()) {
            AddComponent(object, "NavObstacle", *box, where);
        } else {
            ctx_.Warn(where, "\"obstacle\" must be [x, y, z] or an object of NavObstacle fields");
        }
    }
    if (const Json* trigger = members.trigger) {
        if (trigger->is_object()) {
            AddComponent(object, "BoxTrigger", *trigger, where);
        } else {
            ctx_.Warn(where, "\"trigger\" must be an object of BoxTrigger fields");
        }
    }
    if (const Json* components = members.components) {
        if (components->is_array()) {
            for (const Json& entry : *components)
                AddComponent(object, entry, where);
        } else {
            ctx_.Warn(where, "\"components\" must be a list");
        }
    }
    // Children are built after the object's own components, and each passes through Build, so a
    // child may use templates and repeats too.
    if (const Json* children = members.children) {
        if (children->is_array()) {
            for (const Json& child : *children)
                Build(child, &object, where);
        } else {
            ctx_.Warn(where, "\"children\" must be a list");
        }
    }

    bool active = true;
    if (const Json* a = members.active) {
        if (a->is_boolean()) {
            active = a->get<bool>();
        } else {
            ctx_.Warn(where, "\"active\" must be true or false");
        }
    }
    // A root only has its wish recorded, since activating it now would wake components before the
    // deferred references are resolved. Other objects are switched off directly.
    if (isRoot) {
        for (Root& root : roots_) {
            if (root.object == &object) root.active = active;
        }
    } else if (!active) {
        object.SetActive(false);
    }
}

void NodeBuilder::AddComponent(SceneObject& object, const Json& entry, const std::string& where) {
    // Found once: every item built during play names the classes of its components.
    const Json* type = nullptr;
    if (entry.is_object()) {
        if (auto it = entry.find("type"); it != entry.end()) type = &*it;
    }
    if (!type || !type->is_string()) {
        ctx_.Warn(where, "a component entry needs a \"type\" naming its class; skipped");
        return;
    }
    // Passes a reference to the text inside the entry, which outlives the call, so no copy is
    // made.
    AddComponent(object, type->get_ref<const std::string&>(), entry, where);
}

void NodeBuilder::AddComponent(SceneObject& object, const std::string& type, const Json& entry,
                               const std::string& where) {
    const ComponentBinders::Bind* bind = ctx_.Content().Binders().Find(type);
    if (!bind) {
        // An unknown class is counted, not warned about, so many entries of one class make a
        // single item in the report's closing line.
        ctx_.Content().MissingComponent(type);
        return;
    }
    FieldReader fields(entry, object, ctx_, where, type);
    try {
        Component* component = (*bind)(object, fields);
        bool enabled = true;
        // "enabled" is read here for all classes, after the binder has set the fields. The read
        // comes before the null test, so the member counts as taken even when the binder returns
        // no component.
        if (fields.Bool("enabled", enabled) && component) component->SetEnabled(enabled);
    } catch (const std::exception& e) {
        // An exception costs this entry alone and the node's other members are still applied.
        // Finish is skipped, because it would report members that were merely not reached.
        ctx_.Warn(where + " (" + type + ")", std::string("could not be set up: ") + e.what());
        return;
    }
    fields.Finish();
}

}  // namespace outpost
