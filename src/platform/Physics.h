#pragma once

// Trigger volumes and physics bodies.
//
// Contacts: in every fixed physics step (0.02 s of game time; none at time scale 0) each pair
// of overlapping active volumes of which at least one belongs to a body (a PhysicsBody on
// the volume's object or one of its parents) is reported to the components of both objects:
// OnContactEnter in the first step they overlap, OnContactStay in that and every following
// step while they overlap, OnContactExit in the first step they no longer overlap or one side
// was deactivated, disabled or destroyed. When the body sits on a parent of the volume's
// object, the body's object hears the contact too (a character's child volumes report to the
// character). Volumes without bodies never test against each other, so resting items and
// fixed sites cost nothing.
//
// Bodies: a non-kinematic body falls with gravity and comes to rest on the ground plane;
// a kinematic one is moved only by the game. AddForce is a single push applied at the next
// physics step.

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
    Shape GetShape() const { return shape_; }

    // Centre in the object's local space.
    Vector3 center;

    // The body this volume moves with (on its object or a parent), or nullptr.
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
    Shape shape_;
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
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    Vector3 velocity;
    // Bottom of the body relative to its object's position, for resting on the ground.
    float restOffset = 0;

    // A single push: the force acts over the next physics step (velocity += F / m * dt).
    void AddForce(Vector3 force) { pendingForce_ += force; }
    bool IsResting() const { return resting_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Vector3 pendingForce_;
    bool resting_ = false;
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

    // One fixed step: bodies move, then contacts are reported.
    void Step(float dt);

    void Register(TriggerVolume* v);
    void Unregister(TriggerVolume* v);
    void Register(PhysicsBody* b);
    void Unregister(PhysicsBody* b);

    size_t VolumeCount() const;
    size_t ContactCount() const;
    // Pairs tested in the last step after the broad phase (for measurements).
    size_t LastPairTests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace outpost
