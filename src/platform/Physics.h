#pragma once

// Trigger volumes and physics bodies.
//
// Contacts: in every fixed physics step (0.02 s of game time; none at time scale 0) each pair
// of overlapping active volumes of which at least one belongs to a body (an enabled
// PhysicsBody on the volume's object or one of its parents) is reported to the active and
// enabled components of both objects: OnContactEnter in the first step they overlap,
// OnContactStay in that and every following step while they overlap, OnContactExit in the
// first step they no longer overlap or one side was deactivated, disabled or destroyed. A
// destroyed volume is removed at the end of its frame; if no physics step came before that,
// its exits are delivered then, so `other` always names a volume that still exists. When the
// body sits on a parent of the volume's object, the body's object hears the contact too (a
// character's child volumes report to the character). Two volumes of the same body never
// pair, and volumes without bodies never test against each other. Only volumes that changed
// since the last step (moved, resized, a body gained or lost, newly taking part) look for
// partners; a pair of two unchanged volumes keeps its contact, or its absence, untested, so
// resting items and fixed sites cost nothing at all: the world hears of moves from the scene
// graph and of new shapes from ShapeChanged, and never looks at the others. A pair
// on which every contact-hearing component declines (Component::ListensForContactWith) is
// never tested nor reported; a pair that no component hears at all still counts. The
// listeners' answers for a pair are kept until a contact-hearing component on either side is
// added, destroyed or moves with another body, or the tag or name of either volume's object
// changes (a name is looked at again when its volume next moves or changes): they are asked
// once, not in every step the pair is near.
//
// Reports of one step go out in registration order of the volumes (the pair's earlier
// volume first). Receivers may destroy, deactivate or reparent objects and add or remove
// volumes: the step's pairs are collected before any report goes out, a report to a side
// that has gone meanwhile is skipped, and volumes added during a step take part from the
// next one.
//
// Shapes: a box is centred at `center` in the object's local space and oriented and scaled
// with the object; a sphere's radius is scaled by the largest axis of the object's scale.
// Touching counts as overlapping.
//
// Bodies: a non-kinematic body falls with gravity, lands on the ground plane, slides to a
// stop there and rests until pushed; a kinematic one is moved only by the game. AddForce is
// a single push applied at the next physics step. A resting or kinematic body is not looked
// at in the steps that follow until something could change it: a push, a new velocity, rest
// offset or kinematic flag, a move of its object (or of a parent) or of the ground plane.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class PhysicsBody;

class TriggerVolume : public Component {
public:
    enum class Shape { Box, Sphere };

    explicit TriggerVolume(Shape shape) : shape_(shape) {}
    ~TriggerVolume() override;
    Shape GetShape() const { return shape_; }

    // Centre in the object's local space. After changing it (or a box's size or a sphere's
    // radius) on a volume taking part, call ShapeChanged so the next step tests it again.
    Vector3 center;
    void ShapeChanged();

    // The body this volume moves with: the nearest enabled PhysicsBody on its object or a
    // parent, or nullptr. Walks the parents; the physics world caches the answer.
    PhysicsBody* AttachedBody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // World-space axis-aligned bounds of the volume.
    void WorldBounds(Vector3& min, Vector3& max) const;
    // Exact overlap test in world space.
    bool Overlaps(const TriggerVolume& other) const;

    // Bookkeeping of the physics world.
    int worldIndex = -1;

private:
    friend class PhysicsWorld;
    Shape shape_;
    PhysicsWorld* world_ = nullptr;  // set while taking part
};

class BoxTrigger final : public TriggerVolume {
public:
    BoxTrigger() : TriggerVolume(Shape::Box) {}
    Vector3 size = Vector3::One();  // in the object's local space
};

class SphereTrigger final : public TriggerVolume {
public:
    SphereTrigger() : TriggerVolume(Shape::Sphere) {}
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
};

class PhysicsBody final : public Component {
public:
    // A setting that may set a resting body going: assigning it wakes the body, so the world
    // never has to look at bodies at rest to find out. Reads and assigns as a plain T.
    template <typename T>
    class WakingSetting {
    public:
        WakingSetting(PhysicsBody* body, T value) : body_(body), value_(value) {}
        WakingSetting(const WakingSetting&) = delete;
        WakingSetting& operator=(const WakingSetting& other) { return *this = other.value_; }
        WakingSetting& operator=(const T& value) {
            value_ = value;
            body_->Rouse();
            return *this;
        }
        operator const T&() const { return value_; }
        friend bool operator==(const WakingSetting& a, const T& b) { return a.value_ == b; }

    private:
        PhysicsBody* body_;
        T value_;
    };

    float mass = 1;
    WakingSetting<bool> isKinematic{this, false};
    bool useGravity = true;
    WakingSetting<Vector3> velocity{this, {}};
    // Height of the object's position above the body's bottom: the body rests with its
    // object at groundHeight + restOffset.
    WakingSetting<float> restOffset{this, 0};

    // A single push: the force acts over the next physics step (velocity += F / m * dt).
    // Wakes a resting body; a kinematic body ignores it.
    void AddForce(Vector3 force) {
        pendingForce_ += force;
        resting_ = false;
        Rouse();
    }
    // On the ground and no longer moving. Setting a velocity or lifting the object off the
    // ground wakes it at the next step.
    bool IsResting() const { return resting_; }

    ~PhysicsBody() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    // Back among the bodies the next step looks at.
    void Rouse() {
        if (world_ && !awake_) WakeInWorld();
    }
    void WakeInWorld();

    Vector3 pendingForce_;
    bool resting_ = false;
    bool registered_ = false;
    // Looked at in every step; a body at rest or kinematic leaves until woken.
    bool awake_ = false;
    // Asleep at rest, counted by its object, whose moves wake it. A kinematic body asleep
    // does not care where it is moved.
    bool wakesOnMove_ = false;
    uint32_t bodyIndex_ = 0;         // its place among the world's bodies, while registered
    PhysicsWorld* world_ = nullptr;  // set while registered
};

// The physics of one scene. Owned by the scene, stepped from Scene::Frame.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 gravity{0, -9.81f, 0};
    float groundHeight = 0;

    // One fixed step: bodies move, then contacts are reported. Costs a grid query per volume
    // that changed since the last step; called from Scene::Frame.
    void Step(float dt);

    // Called by the components as they are enabled and disabled.
    void Register(TriggerVolume* v);
    void Unregister(TriggerVolume* v);
    // Delivers at once the exits still owed for `v`'s ended contacts, while `v` can still be
    // named as the other side. Called from TriggerVolume::OnDestroy, just before the volume
    // goes.
    void FlushExits(TriggerVolume* v);
    void Register(PhysicsBody* b);
    void Unregister(PhysicsBody* b);
    // A registered body that may move again: it is looked at from the next step on.
    void Wake(PhysicsBody* b);
    // A volume or body freed while still taking part (swept away with its scene): let go of
    // it without reports and without touching its object.
    void Forget(TriggerVolume* v);
    void Forget(PhysicsBody* b);
    // Notices from the scene graph: `o`'s world transform may have changed (its volumes are
    // tested again in the next step), `o` moved to another parent (the volumes of its subtree
    // may move with another body), a volume's shape parameters were changed.
    void ObjectMoved(const SceneObject& o);
    void ParentChanged(const SceneObject& o);
    void ShapeChanged(TriggerVolume* v);

    // Volumes taking part (active and enabled).
    size_t VolumeCount() const;
    // Pairs in contact after the last step.
    size_t ContactCount() const;
    // Pairs the grid handed to the exact test in the last step (for measurements).
    size_t LastPairTests() const;
    // Bodies the next step will look at: the moving ones and those woken since the last step.
    size_t AwakeBodyCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace outpost
