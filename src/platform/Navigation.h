#pragma once

// Navigation on a walkable surface built from the ground and the obstacle boxes of the level.
//
// Agents move in the navigation phase of the frame (after the routines), by game time: at
// time scale 0 they stand. An agent either follows a path to its destination, or, when the
// game sets its velocity directly (the avatar's steering), moves at that velocity, sliding
// along walls. A stopped agent brakes to rest with its own acceleration.
//
// The surface keeps one agent radius (0.5) clear of obstacles and of the ground's edges,
// whatever the agents' own radius (which only keeps agents apart). It is flat: every position
// the navigation writes or answers lies at the ground's height.
//
// An enabled agent joins the crowd at the next navigation phase, at its object's position
// snapped to the surface. When the game moves the object itself (a teleport, a docking
// animation) the agent follows it there in the next phase; the object is written back only
// when the agent actually moves, so an agent at rest never drags its object back onto the
// surface.

#include <limits>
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
    // Path following and remembered velocity give way to braking; a velocity set while
    // stopped still moves the agent in the next navigation phase (the game steers a stopped
    // agent by setting its velocity every frame and lets go by not setting it). Clearing the
    // flag resumes the path or the velocity.
    bool isStopped = false;

    // Path following, from the next navigation phase on (also on a disabled agent, which
    // follows it once enabled). Returns false, changing nothing, when the surface is built and
    // no point of it lies within 4 units of `target`.
    bool SetDestination(Vector3 target);
    Vector3 Destination() const { return destination_; }
    bool HasPath() const { return hasPath_; }
    // Distance left along the path (0 without one). Costs a straight-path query, or a path
    // search while the crowd is still planning.
    float RemainingDistance() const;

    // Direct control: moves at this velocity (reached with the agent's acceleration, height
    // ignored) from the next navigation phase on, until a destination is set again. Drops the
    // path.
    void SetVelocity(Vector3 v);
    // The agent's real motion in the last navigation phase: against a wall it is what the
    // agent slid, not what was asked.
    Vector3 Velocity() const { return velocity_; }
    // Moves the agent (and its object) to the nearest point of the surface within 4 units at
    // once, keeping its destination. False when there is none.
    bool Warp(Vector3 position);
    // Forgets the destination and the velocity; the agent brakes to rest.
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
    // Returns false when some of it could not be built (that part stays unwalkable). A 100 x
    // 100 level with 40 structures takes about 30 ms. Update builds it by itself when the
    // ground is set and it was never built; a later SetGround rebuilds it there.
    bool Build();
    bool IsBuilt() const;
    // Moves every enabled agent by `dt` seconds; applies obstacle changes first (rebuilding the
    // 16 x 16 tiles they touch, 1 to 2 ms for a structure). With `dt` 0 requests are taken in
    // but nothing moves.
    void Update(float dt);

    // Nearest point of the walkable surface within `searchRadius` of `p`; false if none.
    bool ClosestPoint(Vector3 p, Vector3& out, float searchRadius = 4.0f) const;
    // Length of the shortest walkable path, or a negative number when there is none. A
    // caller that only cares for ways of at most `limit` gets infinity (way or no way),
    // without the search, when the ends lie farther apart than that.
    float PathLength(Vector3 from, Vector3 to,
                     float limit = std::numeric_limits<float>::infinity()) const;

    void Register(NavAgent* a);
    void Unregister(NavAgent* a);
    void Register(NavObstacle* o);
    void Unregister(NavObstacle* o);
    // Rebuilds the whole surface at the next Update. Moved, resized, switched and removed
    // obstacles are found without it (only the tiles they touch are rebuilt).
    void MarkObstaclesDirty();

    struct Impl;

private:
    friend class NavAgent;
    std::unique_ptr<Impl> impl_;
};

}  // namespace outpost
