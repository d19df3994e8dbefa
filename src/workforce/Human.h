#pragma once

// A worker on a run-panel treadmill. It either walks onto its platform (a slot just built) or
// is placed there when the level loads, attaches its own engine to the site's factory and runs
// on the spot until the level ends; then it runs to the rocket and is removed. While the
// avatar stands still near a worker whose hunger bar is open for feeding, the worker takes
// tomatoes out of the backpack for itself.
//
// The site sets `num`, `angle`, `factory`, `RunPlatformMesh` and `sparksCrator` right after
// creating the worker and then calls RunToWorkPlace or StartWorking, both of which run Init in
// that same frame, so the hunger bar is created with the worker's final number.

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Animator;
class Engine;
class Factory;
class HP_Bar;
class MeshRenderer;
class NavAgent;

class Human : public Component {
public:
    // The avatar feeds a worker from closer than this (world units).
    static constexpr float FEED_DISTANCE = 3.5f;
    // Game seconds between two tomatoes pulled from the backpack.
    static constexpr float FEED_INTERVAL = 0.05f;
    // Where above the worker's feet a pulled tomato lands.
    static constexpr Vector3 FOOD_LANDING_OFFSET{0, 2, 0};
    // The walk counts as arrived this close to the platform; the settle covers the rest.
    static constexpr float ARRIVAL_DISTANCE = 0.2f;
    static constexpr float SETTLE_SECONDS = 0.1f;
    // A leaving worker is gone this close to the gathering point at the rocket.
    static constexpr float ROCKET_DISTANCE = 1;

private:
    Ref<NavAgent> agent;

public:
    Ref<Animator> animator;
    // Yaw in degrees the worker faces on its platform.
    float angle = 0;
    Ref<HP_Bar> hp_Bar;
    // The platform's renderer: its material list shows the belt running or stopped.
    Ref<MeshRenderer> RunPlatformMesh;
    Ref<outpost::Factory> factory;
    Ref<outpost::Engine> engine;
    // The platform's spark emitter, shown while the worker works.
    Ref<SceneObject> sparksCrator;
    // Hunger slot: index of this worker's health in the progress record's humanHP.
    int num = 0;
    // A courier has chosen this worker and is on its way to feed it.
    bool busyByBot = false;

    void Start() override;
    // Feeding from the backpack.
    void Tick() override;

    // One-time set-up: agent, animation, hunger bar, engine. Every entry point calls it first.
    void Init();
    // Walks to `endPos`, settles there, then starts working.
    void RunToWorkPlace(Vector3 endPos);
    // Placed on the platform at `endPos` and working at once (restored at load).
    void StartWorking(Vector3 endPos);
    // Leaves the platform for the rocket; removes itself from the level's worker list and
    // destroys its object on arrival.
    void RunToRocket();

    // The routines behind RunToWorkPlace and RunToRocket; run them with StartRoutine on this
    // worker.
    Routine WaitingForEndOfRun(Vector3 endPos);
    Routine RunToRocketCoroutine();

    bool Inited() const { return inited; }

private:
    // The common end of both entries: on the belt, engine attached, belt running.
    void BeginWork(Vector3 endPos);
    // Removes this worker from the level and its object from the scene.
    void Leave();

    bool inited = false;
    float countAnimFloat = 0;
};

}  // namespace outpost
