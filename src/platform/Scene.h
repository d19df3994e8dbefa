#pragma once

// The scene graph and the component lifecycle.
//
// Lifecycle, in the order the game relies on:
//   Wake      once, when the component's object is created active (during the creating
//             call: a template's components all wake at the end of Instantiate), or when it
//             is first activated if it was created inactive.
//   OnEnable  after Wake and whenever the component becomes active and enabled again.
//   Start     once, before the component's first tick, in the first frame it is active and
//             enabled. Starts run at the beginning of the frame, before the physics steps,
//             again after each physics step and once more before the ticks, so a component
//             made during a step or a contact starts before it ticks or is stepped again.
//   Tick      every frame while active in the hierarchy and enabled (only for classes that
//             override it; the others cost nothing per frame).
//   OnContactEnter / Stay / Exit  from physics steps, see Physics.h.
//   OnFocus / OnPause / OnQuit    application events, delivered to every active component.
//   OnDisable when deactivated or disabled, and at once when destroyed (Destroy calls it
//             during the call, so the physics and navigation worlds let go of it before the
//             next step); OnDestroy when the destroyed component is removed, at the end of the
//             frame.
// Deactivating an object stops the routines of its components and their ticks; disabling a
// component stops its ticks only; destroying stops its routines at once and removes it (and,
// for an object, its children) at the end of the frame.
//
// Frame order (Scene::Frame): sample input -> starts -> fixed physics steps of 0.02 s of game
// time, each followed by starts -> starts and ticks -> routines resume -> navigation agents
// move -> render -> end-of-frame routines -> destroys and scene reload.

#include <atomic>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace outpost {

class Scene;
class SceneObject;
class TriggerVolume;
struct Services;
class Component;

namespace detail {
// Dense ids of component classes, handed out as each class is first added to an object.
uint32_t NextComponentTypeId();
template <typename T>
uint32_t ComponentTypeId() {
    static const uint32_t id = NextComponentTypeId();
    return id;
}
// Whether a component of class id i is a T, learnt by one dynamic_cast per pair of classes:
// 0 not known yet, 1 yes, 2 no. Lookups then cost a load instead of a walk of the type info.
constexpr uint32_t kComponentTypeCacheSize = 1024;
template <typename T>
inline std::atomic<uint8_t> componentIsA[kComponentTypeCacheSize];
template <typename T>
T* ComponentCast(Component* c);
}  // namespace detail

class Component : public HandleTarget {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Object() const { return *object_; }
    Scene& GetScene() const;
    const Services& Svc() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active in the hierarchy and enabled.
    bool IsActiveAndEnabled() const;
    // Whether the class overrides one of the contact hooks.
    bool HearsContacts() const { return hearsContacts_; }
    bool IsDestroyed() const { return destroyed_; }

    // Routines (see Routine.h). StartRoutine on an inactive component starts nothing.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Lifecycle hooks; see the order at the top of this file.
    virtual void Wake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Tick() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactEnter(TriggerVolume& /*other*/) {}
    virtual void OnContactStay(TriggerVolume& /*other*/) {}
    virtual void OnContactExit(TriggerVolume& /*other*/) {}
    // Whether this component cares about contacts with `other` at all. A pair of volumes of
    // which no component on either side cares is never tested, so piles of things that only
    // react to a few kinds of visitor cost nothing among themselves. Asked when the pair could
    // begin; the answer may depend on `other`'s tag and name (a change of tag asks again), not
    // on state that changes while the volumes overlap. Only classes that override one of the
    // contact hooks are asked; the others never care.
    virtual bool ListensForContactWith(const SceneObject& /*other*/) const { return true; }
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}

private:
    friend class Scene;
    friend class SceneObject;
    friend class RoutineScheduler;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool wantsTick_ = false;
    bool hearsContacts_ = false;
    // The object's active-in-hierarchy flag, kept here so the tick loop need not visit the
    // object.
    bool objectActive_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;
    // A UiElement: its enabled flag decides what the pointer may hit (see Scene::UiVersion).
    bool uiElement_ = false;
    // Why the component may not tick now, one bit per reason: kept beside the flags above so
    // the frame's tick loop tests one byte per ticker.
    static constexpr uint8_t kNotStarted = 1, kDisabled = 2, kDestroyed = 4, kInactive = 8;
    uint8_t tickBlocked_ = kNotStarted | kInactive;
    void BlockTick(uint8_t reason, bool blocked) {
        tickBlocked_ =
            static_cast<uint8_t>(blocked ? tickBlocked_ | reason : tickBlocked_ & ~reason);
    }
    uint32_t typeId_ = UINT32_MAX;  // the class it was added as (see detail::ComponentCast)
    std::vector<uint32_t> routineSlots_;

    template <typename T>
    friend T* detail::ComponentCast(Component* c);
};

// A node of the scene graph: name, tag, activation, transform, ordered children and
// components. Owned by the scene; hold Ref<SceneObject> to keep a reference across frames.
class SceneObject : public HandleTarget {
public:
    ~SceneObject() override;

    Scene& GetScene() const { return *scene_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    // A new tag may change who cares about this object's contacts (see
    // Component::ListensForContactWith), so the physics looks at its volumes again.
    void SetTag(std::string tag);
    // Asked for every pair of nearby volumes in each physics step: a literal tag is compared
    // in place, not copied into a string first.
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // Activation: own flag and the effective flag through the parents.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // Hierarchy. Children keep their order; SetParent appends to the new parent.
    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<SceneObject*>& Children() const { return children_; }
    int SiblingIndex() const;
    // Finds a direct child by name, or nullptr.
    SceneObject* FindChild(const std::string& name) const;
    // Reparents, keeping the world position, rotation and (as far as possible) scale when
    // `keepWorld` is set; otherwise keeps the local values. nullptr makes it a root.
    void SetParent(SceneObject* parent, bool keepWorld = true);

    // Transform, local to the parent.
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    // Transform in world space.
    Vector3 Position() const { return WorldMatrix().Translation(); }
    void SetPosition(Vector3 world);
    // The kept world values are read in line; only a dirty one costs a call.
    Quaternion Rotation() const { return rotationDirty_ ? UpdateRotation() : worldRotation_; }
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 LossyScale() const;
    const Matrix4& WorldMatrix() const { return dirty_ ? UpdateWorldMatrix() : world_; }
    Vector3 TransformPoint(Vector3 local) const { return WorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return WorldInverse().MultiplyPoint(world);
    }
    // WorldMatrix().AffineInverse(), kept until the world transform changes: every child
    // placed in world space asks its parent for it.
    const Matrix4& WorldInverse() const {
        return !dirty_ && inverseValid_ ? worldInverse_ : UpdateWorldInverse();
    }
    // SetPosition and SetRotation in one call, with one change marked; the same values as
    // the two calls one after the other.
    void SetPositionAndRotation(Vector3 world, Quaternion rotation);
    // The same with the rotation already local and normalised, as LocalRotation holds it: for
    // a caller that keeps (Parent()->Rotation().Inverse() * rotation).Normalized() itself.
    void SetPositionAndLocalRotation(Vector3 world, Quaternion local);
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());
    // Differs from every earlier answer once this node's world transform may have changed.
    // Keep the answer and compare later with TransformChangedSince.
    uint64_t TransformVersion() const {
        // The answer is being kept: the next change below any of these nodes must be told.
        for (const SceneObject* o = this; o; o = o->parent_)
            o->versionSeen_ = true;
        return transformVersion_;
    }
    bool TransformChangedSince(uint64_t version) const { return transformVersion_ != version; }

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class PhysicsWorld;
    SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

    Component* AddComponentImpl(std::unique_ptr<Component> c, bool wantsTick);
    void MarkDirty() const;
    const Matrix4& UpdateWorldMatrix() const;
    Quaternion UpdateRotation() const;
    const Matrix4& UpdateWorldInverse() const;
    // Dirty all the way down with nothing new to tell (see MarkDirty).
    bool MarkedBelow() const { return dirty_ && rotationDirty_ && !versionSeen_; }
    void UpdateActiveInHierarchy(bool parentActive);

    Scene* scene_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    // Its components have heard OnDestroy in a pass of the end-of-frame flush, which frees it
    // at the end of that pass. An object destroyed from within that pass is only marked
    // destroyed and waits for the next one.
    bool flushed_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    mutable Matrix4 world_;
    // Matrix4::TRS of the local values, whose rotation and scale part holds while
    // `basisValid_`: a node below a moving one, or one that only moves, has its world matrix
    // worked out again without the rotation of the axes.
    mutable Matrix4 local_;
    mutable bool basisValid_ = false;
    mutable Quaternion worldRotation_;
    mutable Matrix4 worldInverse_;
    mutable bool dirty_ = true;
    mutable bool rotationDirty_ = true;
    // worldInverse_ is the inverse of world_ (never while dirty_).
    mutable bool inverseValid_ = false;
    // TransformVersion was asked here or below since this node's version was last bumped.
    mutable bool versionSeen_ = true;
    mutable uint64_t transformVersion_ = 0;
    // Trigger volumes of this object taking part in the physics, which then hears of moves.
    uint32_t volumeCount_ = 0;
    // Bodies of this object asleep in the physics: a move must wake them.
    uint32_t asleepBodies_ = 0;
    // UI elements among the components here and below: only a change to a subtree holding
    // some can change what the pointer may hit.
    uint32_t uiBelow_ = 0;
    void AddUiBelow(int64_t n);
};

// Asked by nearly every tick: in line rather than a call.
inline Scene& Component::GetScene() const {
    return object_->GetScene();
}
inline bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->ActiveInHierarchy();
}

// An object template: builds an object tree under a fresh root. Templates are how the level
// content describes everything the game creates while playing (items, workers, couriers...).
struct ObjectTemplate {
    std::string name;
    std::function<void(SceneObject& root)> build;
};
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

class PhysicsWorld;
class Navigation;

// Per-frame clock of a scene. Game time is unscaled time x time scale.
struct Time {
    float deltaTime = 0;          // this frame's game-time step (0 while time scale is 0)
    float unscaledDeltaTime = 0;  // this frame's real step
    double time = 0;              // game time since start: the sum of the steps
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// The scene: owns the objects, runs the frame. Engine services come from `Services`, so a
// test installs its own.
class Scene {
public:
    explicit Scene(const Services& services);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const Services& Svc() const { return *services_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    RoutineScheduler& Routines() { return routines_; }
    PhysicsWorld& Physics() { return *physics_; }
    Navigation& Nav() { return *navigation_; }

    // Creates an empty active object. Its components wake as they are added.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Builds an object tree from a template, places it (world position and rotation) and
    // wakes its active components before returning.
    SceneObject* Instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const ObjectTemplate& tmpl, Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr);
    // Marks an object (and its subtree) or a component for removal at the end of the frame.
    // Routines stop at once; contacts exit in the next physics step.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);

    const std::vector<SceneObject*>& Roots() const { return roots_; }
    // Depth-first search by name over the whole scene (active or not).
    SceneObject* Find(const std::string& name) const;
    // Every live object, in creation order; for renderers and tools.
    template <typename F>
    void ForEachObject(F&& f) const;
    template <typename T>
    void ForEachComponent(const std::function<void(T&)>& f) const;

    // Runs one frame of `unscaledDelta` real seconds (see the order at the top).
    void Frame(float unscaledDelta);
    // Hooks between the routines and the end of the frame (the renderer draws here).
    std::function<void()> onRender;

    // Application events, delivered to every active component in creation order.
    void SendFocus(bool focused);
    void SendPause(bool paused);
    void SendQuit();

    // Reloading: at the end of the frame every object is destroyed (OnDestroy runs) and the
    // builder runs again on the empty scene. Without a builder the scene stays empty.
    void SetBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
    void RequestReload() { reloadRequested_ = true; }
    void Build();
    bool ReloadPending() const { return reloadRequested_; }
    uint64_t LoadCount() const { return loadCount_; }

    size_t ObjectCount() const { return objects_.size(); }

    // Differs from every earlier answer (of any scene) once the UI elements a pointer may hit
    // could have changed: one added, freed, moved in the tree, enabled or disabled, destroyed,
    // or an object above one activated or deactivated. Their layout and handlers are not
    // covered; read those at every use.
    uint64_t UiVersion() const { return uiVersion_; }
    // How many components have been marked destroyed here. A component is marked before it
    // is freed, so while this stays every component seen alive and not destroyed still is.
    uint64_t DestroyMarks() const { return destroyMarks_; }

private:
    friend class SceneObject;
    friend class Component;

    void Register(Component* c, bool wantsTick);
    void WakeIfReady(Component* c);
    void Activate(Component* c);
    void Deactivate(Component* c);
    void FlushWakes();
    void NotifyDestroy(Component* c);
    template <typename F>
    void SendToActive(F&& send);
    void RunStarts();
    void RunTicks();
    void FlushDestroys();
    void DestroyNow(SceneObject* object);
    void DestroyAll();
    void MarkDestroyed(SceneObject* object);
    void UiChanged();

    const Services* services_;
    Time time_;
    RoutineScheduler routines_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Navigation> navigation_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> tickers_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> wakeQueue_;
    int buildDepth_ = 0;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    bool tickersDirty_ = false;
    std::function<void(Scene&)> builder_;
    bool reloadRequested_ = false;
    uint64_t loadCount_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t uiVersion_ = 0;
    uint64_t destroyMarks_ = 0;
};

inline const Services& Component::Svc() const {
    return object_->GetScene().Svc();
}

// ---- template implementations ----

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    // Only classes that declare their own Tick join the per-frame list.
    constexpr bool wantsTick = !std::is_same_v<decltype(&T::Tick), void (Component::*)()>;
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    constexpr bool hearsContacts =
        !std::is_same_v<decltype(&T::OnContactEnter), void (Component::*)(TriggerVolume&)> ||
        !std::is_same_v<decltype(&T::OnContactStay), void (Component::*)(TriggerVolume&)> ||
        !std::is_same_v<decltype(&T::OnContactExit), void (Component::*)(TriggerVolume&)>;
    T* raw = c.get();
    raw->typeId_ = detail::ComponentTypeId<T>();
    raw->hearsContacts_ = hearsContacts;
    AddComponentImpl(std::move(c), wantsTick);
    return raw;
}

namespace detail {
// The first look at a pair of classes, out of line so the look-ups after it stay small
// enough to be inlined where they are asked.
template <typename T>
[[gnu::noinline]] T* LearnComponentCast(Component* c, std::atomic<uint8_t>& known) {
    const uint8_t answer = dynamic_cast<T*>(c) ? 1 : 2;
    known.store(answer, std::memory_order_relaxed);
    return answer == 1 ? static_cast<T*>(c) : nullptr;
}
}  // namespace detail

template <typename T>
inline T* detail::ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component> || std::is_same_v<T, const Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        const uint32_t id = c->typeId_;
        if (id >= kComponentTypeCacheSize) [[unlikely]]
            return dynamic_cast<T*>(c);
        std::atomic<uint8_t>& known = componentIsA<std::remove_cv_t<T>>[id];
        const uint8_t answer = known.load(std::memory_order_relaxed);
        if (answer == 1) return static_cast<T*>(c);
        if (answer == 2) return nullptr;
        return LearnComponentCast<T>(c, known);
    } else {
        return dynamic_cast<T*>(c);  // an interface that is not a component class
    }
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* child : children_) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    }
}

template <typename F>
void Scene::ForEachObject(F&& f) const {
    for (const auto& o : objects_) {
        if (!o->IsDestroyed()) f(*o);
    }
}

template <typename T>
void Scene::ForEachComponent(const std::function<void(T&)>& f) const {
    for (const auto& o : objects_) {
        if (o->IsDestroyed()) continue;
        for (const auto& c : o->Components()) {
            if (c->IsDestroyed()) continue;
            if (auto* t = detail::ComponentCast<T>(c.get())) f(*t);
        }
    }
}

}  // namespace outpost
