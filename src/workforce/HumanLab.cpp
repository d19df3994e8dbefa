/*
 * Moves the lab's worker to its place, holds it there and sends it off at the end of the level.
 * Walking and direct placement finish in the same state: exact pose, agent off, idle animation and
 * readyToWork set. RunToRocket cancels whatever routine is running, switches the agent back on and
 * leads to Leave, which clears the level's reference and destroys the object.
 */
#include "workforce/HumanLab.h"

#include "level/GameManager.h"
#include "platform/Animator.h"
#include "platform/Interpolation.h"
#include "platform/Navigation.h"

namespace outpost {

void HumanLab::Start() {
    Init();
}

// Each entry point calls this first, so the order of Start and the other calls does not matter.
void HumanLab::Init() {
    if (inited) return;
    inited = true;
    agent = Object().GetComponent<NavAgent>();
    animator = Object().GetComponent<Animator>();
    if (Animator* a = animator.Get()) a->SetFloat("speed", 1);
}

void HumanLab::RunToWorkPlace(Vector3 endPos) {
    Init();
    if (NavAgent* a = agent.Get()) a->SetDestination(endPos);
    StartRoutine(WaitingForEndOfRun(endPos));
}

Routine HumanLab::WaitingForEndOfRun(Vector3 endPos) {
    // A blocked walk waits without limit, and the lab stays hidden meanwhile.
    co_await Wait::While([this, endPos] {
        return Vector3::Distance(Object().Position(), endPos) > ARRIVAL_DISTANCE;
    });
    // Triggered before the glide, so the walking animation does not play on during the last steps.
    if (Animator* a = animator.Get()) a->SetTrigger("Idle");

    // The agent stops short of the exact point and faces wherever it walked; glide the rest.
    float t = 0;
    const Vector3 from = Object().Position();
    const float fromYaw = Object().LocalEulerAngles().y;
    while (t < SETTLE_SECONDS) {
        t += GetScene().GetTime().deltaTime;
        const float u = t / SETTLE_SECONDS;
        Object().SetPosition(Lerp(from, endPos, u));
        Object().SetLocalEulerAngles({0, LerpAngle(fromYaw, WORK_YAW, u), 0});
        co_await Wait::NextFrame();
    }
    // The last glide step can overshoot, as u is not capped here; the exact pose is written once
    // more.
    Object().SetPosition(endPos);
    Object().SetLocalEulerAngles({0, WORK_YAW, 0});
    if (NavAgent* a = agent.Get()) a->SetEnabled(false);
    // Set last, because the level controller waits for this flag and should find the worker
    // already in its final pose.
    readyToWork = true;
}

// No routine is involved: the worker is ready by the time this returns.
void HumanLab::JustInit(Vector3 endPos) {
    Init();
    Object().SetPosition(endPos);
    Object().SetLocalEulerAngles({0, WORK_YAW, 0});
    if (NavAgent* a = agent.Get()) a->SetEnabled(false);
    readyToWork = true;
    if (Animator* a = animator.Get()) a->SetTrigger("Idle");
}

void HumanLab::RunToRocket() {
    Init();
    // An unfinished walk would otherwise go on to trigger Idle and switch the agent off in the
    // middle of the run to the rocket.
    StopAllRoutines();
    if (Animator* a = animator.Get()) a->SetTrigger("Move");
    if (NavAgent* a = agent.Get()) a->SetEnabled(true);
    GameManager* gm = GameManager::instance.Get();
    SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
    if (!gathering) {
        // With nowhere to gather the worker leaves at once, so the launch does not wait for it.
        Leave();
        return;
    }
    if (NavAgent* a = agent.Get()) a->SetDestination(gathering->Position());
    StartRoutine(RunToRocketCoroutine());
}

Routine HumanLab::RunToRocketCoroutine() {
    co_await Wait::While([this] {
        // A gathering point that vanishes during the run ends the wait as well, so the worker
        // cannot hold up the launch.
        GameManager* gm = GameManager::instance.Get();
        SceneObject* gathering = gm ? gm->RocketEndPos.Get() : nullptr;
        return gathering &&
               Vector3::Distance(Object().Position(), gathering->Position()) > ROCKET_DISTANCE;
    });
    Leave();
}

void HumanLab::Leave() {
    if (GameManager* gm = GameManager::instance.Get()) {
        // Cleared only while it still points here, so a different worker registered since then
        // keeps its place.
        if (gm->humanLab.Get() == this) gm->humanLab = nullptr;
    }
    GetScene().Destroy(&Object());
}

}  // namespace outpost
