#pragma once

// Reads the fields of one component entry of the level content into the component. Each read
// names the member it takes; a member of the wrong form is reported and leaves the field at its
// default, and Finish() reports the members no read took (a mistyped field name never passes
// silently). References are resolved in the second pass of the build (see BuildContext.h).
//
// Forms: numbers and booleans as JSON; vectors as [x, y, z]; colours as [r, g, b] or
// [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa"; enumerations as their name or number;
// templates and materials by name; object and component references as paths.

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Handle.h"
#include "platform/Json.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "scene/BuildContext.h"
#include "scene/ContentNames.h"

namespace outpost {

class FieldReader {
public:
    FieldReader(const Json& entry, SceneObject& object, BuildContext& ctx, std::string where)
        : entry_(entry), object_(object), ctx_(ctx), where_(std::move(where)), whereKnown_(true) {}
    // The place is "`node` (`type`)", put together only when a message or a reference needs
    // it: items are built from their entries all through play. Both must outlive the reader.
    FieldReader(const Json& entry, SceneObject& object, BuildContext& ctx, const std::string& node,
                const std::string& type)
        : entry_(entry), object_(object), ctx_(ctx), node_(&node), type_(&type) {}

    SceneObject& Object() const { return object_; }
    BuildContext& Context() const { return ctx_; }
    const std::string& Where() const;

    bool Has(const char* name) const { return entry_.contains(name); }
    // The member, marked as read; null when absent.
    const Json* Take(const char* name);

    bool Bool(const char* name, bool& out);
    bool Int(const char* name, int& out);
    bool Float(const char* name, float& out);
    bool Text(const char* name, std::string& out);
    bool Vec2(const char* name, Vector2& out);
    bool Vec3(const char* name, Vector3& out);
    bool Colour(const char* name, Color& out);
    bool IntList(const char* name, std::vector<int>& out);
    bool FloatList(const char* name, std::vector<float>& out);
    bool TextList(const char* name, std::vector<std::string>& out);
    bool Vec3List(const char* name, std::vector<Vector3>& out);
    bool ColourList(const char* name, std::vector<Color>& out);

    template <typename E>
    bool Enum(const char* name, E& out) {
        const Json* v = Take(name);
        if (!v) return false;
        std::optional<E> e = ParseEnum<E>(*v);
        if (!e) return Bad(name, "a name or number of its kind");
        out = *e;
        return true;
    }
    template <typename E>
    bool EnumList(const char* name, std::vector<E>& out) {
        const Json* v = Take(name);
        if (!v) return false;
        if (!v->is_array()) return Bad(name, "a list");
        std::vector<E> list;
        for (const Json& item : *v) {
            std::optional<E> e = ParseEnum<E>(item);
            if (!e) return Bad(name, "a list of names or numbers of its kind");
            list.push_back(*e);
        }
        out = std::move(list);
        return true;
    }

    // An object (T = SceneObject) or a component of type T on the object the path names.
    template <typename T>
    void Reference(const char* name, Ref<T>& out) {
        const Json* v = Take(name);
        if (!v || v->is_null()) return;
        if (!v->is_string()) {
            Bad(name, "a path");
            return;
        }
        DeferReference<T>(v->get<std::string>(), name, [&out](T* t) { out = t; });
    }
    template <typename T>
    void ReferenceList(const char* name, std::vector<Ref<T>>& out) {
        const Json* v = Take(name);
        if (!v) return;
        if (!v->is_array()) {
            Bad(name, "a list of paths");
            return;
        }
        out.assign(v->size(), Ref<T>());
        for (size_t i = 0; i < v->size(); ++i) {
            const Json& item = (*v)[i];
            if (item.is_null()) continue;
            if (!item.is_string()) {
                Bad(name, "a list of paths");
                continue;
            }
            DeferReference<T>(item.get<std::string>(), name, [&out, i](T* t) { out[i] = t; });
        }
    }

    void Template(const char* name, TemplateRef& out);
    void TemplateList(const char* name, std::vector<TemplateRef>& out);
    void Material(const char* name, MaterialRef& out);
    void MaterialList(const char* name, std::vector<MaterialRef>& out);

    // A reference to a component of a class this build does not have yet: the member is taken
    // and, when present, counted with the missing classes of the report.
    void Ahead(const char* name, const char* className);

    // Reports a member of the wrong form; returns false for the caller's convenience.
    bool Bad(const char* name, const std::string& expected);
    // Reports a problem with a member's value.
    void Warn(const std::string& message) const;
    // Reports every member that no read took.
    void Finish();

    template <typename E>
    static std::optional<E> ParseEnum(const Json& v) {
        const auto& names = EnumNames<E>::names;
        if (v.is_number_integer()) {
            const auto n = v.get<int64_t>();
            if (n >= 0 && n < static_cast<int64_t>(names.size())) return static_cast<E>(n);
            return std::nullopt;
        }
        if (v.is_string()) {
            if (auto i = IndexOfName(names, v.get<std::string>())) return static_cast<E>(*i);
        }
        return std::nullopt;
    }

private:
    template <typename T, typename Set>
    void DeferReference(std::string path, const char* name, Set set) {
        SceneObject* from = &object_;
        std::string where = Where() + " field \"" + name + "\"";
        BuildContext& ctx = ctx_;
        ctx_.Defer([&ctx, from, path = std::move(path), where = std::move(where), set] {
            SceneObject* target = ctx.Resolve(path, from, where);
            if (!target) return;
            if constexpr (std::is_same_v<T, SceneObject>) {
                set(target);
            } else {
                T* component = target->GetComponent<T>();
                if (!component) {
                    ctx.Warn(where, "\"" + path + "\" (" + target->Name() +
                                        ") has no component of the kind the field holds");
                    return;
                }
                set(component);
            }
        });
    }

    const Json& entry_;
    SceneObject& object_;
    BuildContext& ctx_;
    const std::string* node_ = nullptr;
    const std::string* type_ = nullptr;
    mutable std::string where_;
    mutable bool whereKnown_ = false;
    // The members read so far, by address: a component reads a handful, so a look along
    // them is cheaper than a set of copied names. The first few stay in the reader itself.
    static constexpr size_t kTakenInPlace = 16;
    const Json* takenInPlace_[kTakenInPlace] = {};
    size_t takenCount_ = 0;
    std::vector<const Json*> takenMore_;
    void MarkTaken(const Json* member);
    // The template or material a field names, with a warning naming the field when unknown.
    TemplateRef TemplateNamed(const char* field, const std::string& templateName);
    MaterialRef MaterialNamed(const char* field, const std::string& materialName);
    // "file: node (type) field "name"", for messages.
    std::string FieldPlace(const char* field) const;
    bool WasTaken(const Json* member) const;
};

// The shared readers of the value forms above; nullopt when `v` has another form.
std::optional<Vector3> ReadVector3(const Json& v);
std::optional<Vector2> ReadVector2(const Json& v);
std::optional<Color> ReadColour(const Json& v);

}  // namespace outpost
