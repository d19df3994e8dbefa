#include "platform/Scene.h"

#include <algorithm>

#include "platform/Input.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace outpost {

namespace {
// More physics steps than this in one frame are dropped, so one long frame (a debugger stop,
// a slow disk) does not make the next frames slower still.
constexpr int kMaxPhysicsStepsPerFrame = 10;

// Shared by every scene, so a pointer that kept what it found in one scene never takes a
// later scene at the same address for it.
uint64_t NextUiVersion() {
    static uint64_t counter = 0;
    return ++counter;
}
}  // namespace

// ---- Component ----

uint32_t detail::NextComponentTypeId() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    BlockTick(kDisabled, !enabled);
    if (uiElement_) object_->GetScene().UiChanged();
    if (destroyed_ || !object_->ActiveInHierarchy() || !woken_) return;
    if (enabled) {
        object_->GetScene().Activate(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (destroyed_ || !object_->ActiveInHierarchy()) return {};
    return object_->GetScene().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    object_->GetScene().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    object_->GetScene().Routines().StopAll(this);
}

// ---- SceneObject ----

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    MarkDirty();
}

int SceneObject::SiblingIndex() const {
    if (!parent_) return -1;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (SceneObject* c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (uiBelow_ > 0) scene_->UiChanged();
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) {
        c->objectActive_ = now;
        c->BlockTick(Component::kInactive, !now);
    }
    // Callbacks may add components or children: walk by index over what is there now.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (now) {
            scene_->Activate(c);
        } else {
            scene_->Deactivate(c);
        }
        if (activeInHierarchy_ != now) return;  // a callback flipped us back
    }
    std::vector<SceneObject*> children = children_;
    for (SceneObject* child : children)
        child->UpdateActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_) {
        assert(p != this && "an object cannot become its own descendant");
        if (p == this) return;
    }
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();

    auto& oldList = parent_ ? parent_->children_ : scene_->roots_;
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    const uint32_t ui = uiBelow_;
    if (ui > 0 && parent_) parent_->AddUiBelow(-static_cast<int64_t>(ui));
    parent_ = parent;
    (parent_ ? parent_->children_ : scene_->roots_).push_back(this);
    if (ui > 0) {
        if (parent_) parent_->AddUiBelow(ui);
        scene_->UiChanged();
    }

    // The world transform now comes from another parent, whatever the local values end up.
    MarkDirty();
    scene_->Physics().ParentChanged(*this);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Setting a transform to what it already is (bit for bit) leaves the world transform, and so
// every cached world value below it, as it is.
void SceneObject::SetLocalPosition(Vector3 p) {
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    MarkDirty();
}

void SceneObject::SetLocalRotation(Quaternion q) {
    const Quaternion n = q.Normalized();
    if (SameBits(n, localRotation_)) return;
    localRotation_ = n;
    basisValid_ = false;
    MarkDirty();
}

void SceneObject::SetLocalScale(Vector3 s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    basisValid_ = false;
    MarkDirty();
}

void SceneObject::SetPosition(Vector3 world) {
    SetLocalPosition(parent_ ? parent_->WorldInverse().MultiplyPoint(world) : world);
}

void SceneObject::SetPositionAndRotation(Vector3 world, Quaternion rotation) {
    SetPositionAndLocalRotation(
        world, (parent_ ? parent_->Rotation().Inverse() * rotation : rotation).Normalized());
}

void SceneObject::SetPositionAndLocalRotation(Vector3 world, Quaternion local) {
    const Vector3 p = parent_ ? parent_->WorldInverse().MultiplyPoint(world) : world;
    const bool moved = !SameBits(p, localPosition_);
    const bool turned = !SameBits(local, localRotation_);
    if (!moved && !turned) return;
    if (moved) localPosition_ = p;
    if (turned) {
        localRotation_ = local;
        basisValid_ = false;
    }
    MarkDirty();
}

Quaternion SceneObject::UpdateRotation() const {
    worldRotation_ = parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
    rotationDirty_ = false;
    return worldRotation_;
}

void SceneObject::SetRotation(Quaternion world) {
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * world : world);
}

Vector3 SceneObject::LossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* p = parent_; p; p = p->parent_)
        s = s.Scale(p->localScale_);
    return s;
}

const Matrix4& SceneObject::UpdateWorldMatrix() const {
    if (!basisValid_) {
        local_ = Matrix4::TRS(localPosition_, localRotation_, localScale_);
        basisValid_ = true;
    } else {
        // TRS puts the translation there as it is.
        local_.m[12] = localPosition_.x;
        local_.m[13] = localPosition_.y;
        local_.m[14] = localPosition_.z;
    }
    world_ = parent_ ? parent_->WorldMatrix() * local_ : local_;
    dirty_ = false;
    return world_;
}

const Matrix4& SceneObject::UpdateWorldInverse() const {
    const Matrix4& world = WorldMatrix();
    if (!inverseValid_) {
        worldInverse_ = world.AffineInverse();
        inverseValid_ = true;
    }
    return worldInverse_;
}

void SceneObject::MarkDirty() const {
    // Dirty here means dirty all the way down, and with no version asked since the last bump
    // the subtree has nothing new to tell: a moving object's children are walked once per
    // frame rather than once per change.
    if (MarkedBelow()) return;
    static uint64_t counter = 0;
    dirty_ = true;
    inverseValid_ = false;
    rotationDirty_ = true;
    versionSeen_ = false;
    transformVersion_ = ++counter;
    if (volumeCount_ > 0 || asleepBodies_ > 0) scene_->Physics().ObjectMoved(*this);
    // Tested here, not in the call: most children of a node moving every frame are already
    // marked.
    for (SceneObject* c : children_) {
        if (!c->MarkedBelow()) c->MarkDirty();
    }
}

void SceneObject::AddUiBelow(int64_t n) {
    for (SceneObject* o = this; o; o = o->parent_) {
        assert(static_cast<int64_t>(o->uiBelow_) + n >= 0);
        o->uiBelow_ = static_cast<uint32_t>(static_cast<int64_t>(o->uiBelow_) + n);
    }
}

void SceneObject::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 dir = worldTarget - Position();
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

Component* SceneObject::AddComponentImpl(std::unique_ptr<Component> c, bool wantsTick) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->objectActive_ = activeInHierarchy_;
    raw->BlockTick(Component::kInactive, !activeInHierarchy_);
    components_.push_back(std::move(c));
    raw->uiElement_ = detail::ComponentCast<UiElement>(raw) != nullptr;
    if (raw->uiElement_) {
        AddUiBelow(1);
        scene_->UiChanged();
    }
    // A new listener may care about contacts the physics has so far left untested.
    if (raw->hearsContacts_) MarkDirty();
    scene_->Register(raw, wantsTick);
    return raw;
}

// ---- Scene ----

Scene::Scene(const Services& services)
    : services_(&services),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      navigation_(std::make_unique<Navigation>(*this)),
      uiVersion_(NextUiVersion()) {}

Scene::~Scene() {
    // Destroying the objects stops every routine, then the worlds go empty.
    DestroyAll();
    navigation_.reset();
    physics_.reset();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
    SceneObject* o = objects_.back().get();
    o->parent_ = parent;
    if (parent) {
        parent->children_.push_back(o);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(o);
    }
    return o;
}

SceneObject* Scene::Instantiate(const ObjectTemplate& tmpl, SceneObject* parent) {
    ++buildDepth_;
    SceneObject* root = CreateObject(tmpl.name, parent);
    if (tmpl.build) tmpl.build(*root);
    --buildDepth_;
    FlushWakes();
    return root;
}

SceneObject* Scene::Instantiate(const ObjectTemplate& tmpl, Vector3 position, Quaternion rotation,
                                SceneObject* parent) {
    // Placed before anything wakes, so Wake sees the final position.
    ++buildDepth_;
    SceneObject* root = Instantiate(tmpl, parent);
    root->SetPosition(position);
    root->SetRotation(rotation);
    --buildDepth_;
    FlushWakes();
    return root;
}

void Scene::UiChanged() {
    uiVersion_ = NextUiVersion();
}

void Scene::FlushWakes() {
    if (buildDepth_ > 0) return;
    std::vector<Component*> queue;
    queue.swap(wakeQueue_);
    for (Component* c : queue) {
        if (!c->destroyed_ && c->object_->activeInHierarchy_) Activate(c);
    }
}

void Scene::Register(Component* c, bool wantsTick) {
    c->wantsTick_ = wantsTick;
    if (wantsTick) tickers_.push_back(c);
    if (buildDepth_ > 0) {
        wakeQueue_.push_back(c);
    } else if (c->object_->activeInHierarchy_) {
        Activate(c);
    }
}

void Scene::Activate(Component* c) {
    if (c->destroyed_) return;
    if (!c->woken_) {
        c->woken_ = true;
        c->Wake();
    }
    if (c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy_) return;
    if (!c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
    if (!c->started_ && !c->startQueued_ && !c->destroyed_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
}

void Scene::Deactivate(Component* c) {
    routines_.StopAll(c);
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

void Scene::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        for (Component* c : queue) {
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_) continue;
            // Not active and enabled any more: Activate queues it again when it is.
            if (!c->enabled_ || !c->object_->activeInHierarchy_) continue;
            c->started_ = true;
            c->BlockTick(Component::kNotStarted, false);
            c->Start();
        }
    }
}

void Scene::RunTicks() {
    // Components added during the ticks have not started yet and tick from the next frame.
    const size_t count = tickers_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = tickers_[i];
        // Started, enabled, not destroyed and active in the hierarchy.
        if (c->tickBlocked_ == 0) c->Tick();
    }
}

void Scene::Frame(float unscaledDelta) {
    Time& t = time_;
    t.unscaledDeltaTime = unscaledDelta;
    t.deltaTime = unscaledDelta * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += unscaledDelta;
    ++t.frameCount;
    routines_.SetClocks(t.frameCount, t.time, t.unscaledTime);

    if (services_->input) services_->input->BeginFrame(t.unscaledTime);
    RunStarts();

    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    // A small tolerance keeps 0.02 s frames from drifting to 0 or 2 steps by rounding.
    while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7 && steps < kMaxPhysicsStepsPerFrame) {
        t.inFixedStep = true;
        physics_->Step(t.fixedDeltaTime);
        t.inFixedStep = false;
        fixedAccumulator_ -= t.fixedDeltaTime;
        ++steps;
        RunStarts();
    }
    if (steps == kMaxPhysicsStepsPerFrame) {
        fixedAccumulator_ = std::min<double>(fixedAccumulator_, t.fixedDeltaTime);
    }

    RunStarts();
    RunTicks();
    routines_.ResumeFrame(t.frameCount, t.time, t.unscaledTime);
    navigation_->Update(t.deltaTime);
    if (onRender) onRender();
    routines_.ResumeEndOfFrame(t.frameCount);
    FlushDestroys();

    if (reloadRequested_) {
        reloadRequested_ = false;
        DestroyAll();
        Build();
    }
}

void Scene::Build() {
    ++loadCount_;
    fixedAccumulator_ = 0;
    if (builder_) builder_(*this);
}

template <typename F>
void Scene::SendToActive(F&& send) {
    // Collected first: a handler may create or destroy objects.
    std::vector<Ref<Component>> targets;
    for (const auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (const auto& c : o->components_) {
            if (c->woken_ && c->enabled_ && !c->destroyed_) targets.emplace_back(c.get());
        }
    }
    for (auto& r : targets) {
        if (Component* c = r.Get(); c && !c->destroyed_) send(*c);
    }
}

void Scene::SendFocus(bool focused) {
    SendToActive([focused](Component& c) { c.OnFocus(focused); });
}

void Scene::SendPause(bool paused) {
    SendToActive([paused](Component& c) { c.OnPause(paused); });
}

void Scene::SendQuit() {
    SendToActive([](Component& c) { c.OnQuit(); });
}

SceneObject* Scene::Find(const std::string& name) const {
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->destroyed_ && o->name_ == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

void Scene::MarkDestroyed(SceneObject* object) {
    object->destroyed_ = true;
    for (auto& c : object->components_) {
        if (!c->destroyed_) {
            routines_.StopAll(c.get());
            c->destroyed_ = true;
            ++destroyMarks_;
            c->BlockTick(Component::kDestroyed, true);
        }
    }
    for (SceneObject* child : object->children_) {
        if (!child->destroyed_) MarkDestroyed(child);
    }
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    if (object->uiBelow_ > 0) UiChanged();
    // Callbacks still see the object as it was; it is removed in FlushDestroys.
    std::vector<Component*> live;
    std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
        for (auto& c : o->components_) {
            if (!c->destroyed_) live.push_back(c.get());
        }
        for (SceneObject* ch : o->children_) {
            if (!ch->destroyed_) collect(ch);
        }
    };
    collect(object);
    MarkDestroyed(object);
    // Unregister from the worlds now (OnDisable), so no contact or agent step sees it again.
    for (Component* c : live) {
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (component->uiElement_) UiChanged();
    routines_.StopAll(component);
    component->destroyed_ = true;
    ++destroyMarks_;
    component->BlockTick(Component::kDestroyed, true);
    if (component->enabledCalled_) {
        component->enabledCalled_ = false;
        component->OnDisable();
    }
    componentDestroyQueue_.push_back(component);
}

void Scene::NotifyDestroy(Component* c) {
    // Only woken components hear OnDestroy, and only once.
    if (!c->woken_) return;
    c->woken_ = false;
    c->OnDestroy();
}

void Scene::DestroyNow(SceneObject* object) {
    object->flushed_ = true;
    for (auto& c : object->components_)
        NotifyDestroy(c.get());
    for (SceneObject* child : object->children_)
        DestroyNow(child);
}

void Scene::FlushDestroys() {
    // Callbacks may destroy more; loop until nothing is left to remove.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        std::vector<SceneObject*> objects;
        objects.swap(destroyQueue_);

        for (Component* c : components)
            NotifyDestroy(c);
        for (SceneObject* o : objects)
            DestroyNow(o);

        std::erase_if(tickers_, [](Component* c) { return c->destroyed_; });
        std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
        for (Component* c : components) {
            SceneObject* o = c->object_;
            if (o->destroyed_) continue;  // goes with its object below
            if (c->uiElement_) {
                o->AddUiBelow(-1);
                UiChanged();
            }
            std::erase_if(o->components_, [c](const auto& p) { return p.get() == c; });
        }

        // One pass over each list that lost entries, however many objects go at once. Only
        // what this pass flushed is freed: an object an OnDestroy above destroyed (a parent
        // of one that went, or another one altogether) still has its own pass to come, with
        // its subtree, and must not be left pointing at children freed here.
        std::vector<SceneObject*> parents;
        for (SceneObject* o : objects) {
            const bool parentStays = o->parent_ && !o->parent_->flushed_;
            if (parentStays) parents.push_back(o->parent_);
            if (o->uiBelow_ > 0) {
                if (parentStays) o->parent_->AddUiBelow(-static_cast<int64_t>(o->uiBelow_));
                UiChanged();
            }
        }
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (SceneObject* p : parents) {
            std::erase_if(p->children_, [](SceneObject* c) { return c->flushed_; });
        }
        std::erase_if(roots_, [](SceneObject* r) { return r->flushed_; });
        if (!objects.empty()) {
            std::erase_if(objects_,
                          [](const std::unique_ptr<SceneObject>& o) { return o->flushed_; });
        }
    }
}

void Scene::DestroyAll() {
    for (SceneObject* root : std::vector<SceneObject*>(roots_))
        Destroy(root);
    FlushDestroys();
    // Anything an OnDestroy created goes too, without further callbacks.
    for (auto& o : objects_)
        MarkDestroyed(o.get());
    tickers_.clear();
    startQueue_.clear();
    wakeQueue_.clear();
    roots_.clear();
    objects_.clear();
    UiChanged();
}

}  // namespace outpost
