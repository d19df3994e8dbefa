#pragma once

// The component classes the level content can name, each with its binder: a function that adds
// the component to an object and sets its scene fields from the content entry. Every subsystem
// registers its own classes in its Bind*.cpp, so a new class joins the content by adding one
// binder there. Content entries of a class with no binder are skipped (the content may run
// ahead of the code) and reported.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace outpost {

class FieldReader;

class ComponentBinders {
public:
    // Adds the component, sets its fields and returns it. Every entry may also carry
    // "enabled": false, which the builder applies to the component returned.
    using Bind = std::function<Component*(SceneObject& object, FieldReader& fields)>;

    void Add(const std::string& type, Bind bind) { binders_[type] = std::move(bind); }
    const Bind* Find(const std::string& type) const {
        auto it = binders_.find(type);
        return it == binders_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Types() const;

    // Every class of the game.
    static const ComponentBinders& Game();

    // Binds a component with no scene fields.
    template <typename T>
    void AddPlain(const std::string& type) {
        Add(type, [](SceneObject& o, FieldReader&) -> Component* { return o.AddComponent<T>(); });
    }

private:
    std::map<std::string, Bind> binders_;
};

// The binders of each subsystem (scene/Bind*.cpp).
void BindPlatformComponents(ComponentBinders& binders);
void BindDataComponents(ComponentBinders& binders);
void BindLevelComponents(ComponentBinders& binders);
void BindLogisticsComponents(ComponentBinders& binders);
void BindConstructionComponents(ComponentBinders& binders);
void BindWorkforceComponents(ComponentBinders& binders);
void BindPresentationComponents(ComponentBinders& binders);
void BindAdsComponents(ComponentBinders& binders);

}  // namespace outpost
