#pragma once

// Navigation on a walkable surface built from the ground and the obstacle boxes of the level.
//
// Agents move in the navigation phase of the frame (after the routines), by game time: at
// time scale 0 they stand. An agent either follows a path to its destination, or, when the
// game sets its velocity directly (the avatar's steering), moves at that velocity, sliding
// along walls. A stopped agent brakes to rest with its own acceleration.

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class NavAgent final : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 720.0f;  // degrees per second the agent turns toward its motion
    float radius = 0.5f;
    float height = 2.0f;
    float stoppingDistance = 0.0f;
    bool updateRotation = true;
    bool isStopped = false;

    // Path following. Returns false when no point of the surface is near `target`.
    bool SetDestination(Vector3 target);
    Vector3 Destination() const { return destination_; }
    bool HasPath() const { return hasPath_; }
    // Distance left along the path (0 without one).
    float RemainingDistance() const;

    // Direct control: moves at this velocity from the next navigation phase on, until a
    // destination is set again.
    void SetVelocity(Vector3 v);
    // The agent's current velocity.
    Vector3 Velocity() const { return velocity_; }
    // Moves the agent to the nearest point of the surface at once.
    bool Warp(Vector3 position);
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Bookkeeping of the navigation world.
    int crowdIndex = -1;

private:
    friend class Navigation;
    Vector3 destination_;
    Vector3 velocity_;
    Vector3 requestedVelocity_;
    bool hasPath_ = false;
    bool velocityMode_ = false;
    bool targetDirty_ = false;
    bool velocityDirty_ = false;
};

// A box that agents walk around. Enabled obstacles are cut from the walkable surface; the
// surface follows when one is switched on or off or moved (see Navigation::Update).
class NavObstacle final : public Component {
public:
    Vector3 center;                 // local space
    Vector3 size = Vector3::One();  // local space
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    int obstacleIndex = -1;
};

class Navigation {
public:
    explicit Navigation(Scene& scene);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // The ground: the walkable area at height `groundY` between `min` and `max` (x, z).
    void SetGround(Vector3 min, Vector3 max);
    // Builds (or rebuilds) the walkable surface from the ground and every enabled obstacle.
    // Returns false when the surface could not be built.
    bool Build();
    bool IsBuilt() const;
    // Moves every enabled agent by `dt` seconds; applies obstacle changes first.
    void Update(float dt);

    // Nearest point of the walkable surface within `searchRadius` of `p`; false if none.
    bool ClosestPoint(Vector3 p, Vector3& out, float searchRadius = 4.0f) const;
    // Length of the shortest walkable path, or a negative number when there is none.
    float PathLength(Vector3 from, Vector3 to) const;

    void Register(NavAgent* a);
    void Unregister(NavAgent* a);
    void Register(NavObstacle* o);
    void Unregister(NavObstacle* o);
    void MarkObstaclesDirty();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace outpost
