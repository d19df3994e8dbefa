#pragma once

// The camera rig: a node carrying the game camera as its child. Every frame it eases toward
// its target (normally the avatar) plus the offset from the tuning record, with an optional
// vertical shake on top. A camera visit (`ShowObject`) follows a structure for a few seconds,
// more slowly, and raises `busy`, which holds back item hand-overs and steering so that nothing
// happens off screen. The camera's own angles and zoom belong to the tuning panel, not here.
//
// The easing is per frame, not per second: each frame covers `delay` of the remaining way.

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

struct Data_Settings;

class CameraController : public Component {
public:
    // Share of the remaining way covered per frame: following the avatar, during a visit.
    static constexpr float FOLLOW_DELAY = 0.04f;
    static constexpr float VISIT_DELAY = 0.02f;
    static constexpr float DEFAULT_VISIT_SECONDS = 3;
    // The shake clock runs from the middle to the end of a half sine, so the envelope falls
    // from 1 to 0 over 50 s of game time.
    static constexpr float SHAKE_CLOCK_START = 50;
    static constexpr float SHAKE_CLOCK_END = 100;
    // Carrier of the shake, radians per clock second (about 15.9 swings a second).
    static constexpr float SHAKE_CARRIER = 100;
    // Peak amplitude at strength 0 and at strength 1, world units.
    static constexpr float SHAKE_AMPLITUDE_MIN = 0.07f;
    static constexpr float SHAKE_AMPLITUDE_MAX = 0.35f;

    // World position of the rig when it wakes. Scene.
    Vector3 startPos;
    // What the rig follows: the avatar, or the node of a running visit.
    Ref<SceneObject> Target;
    static inline Ref<CameraController> instance;
    float delay = FOLLOW_DELAY;
    bool camShakeBool = false;
    // Shake clock, seconds.
    float camShakeFloat = 0;
    // Shake envelope, 0 to 1.
    float camShakeFloat1 = 0;
    // Clock value at which the shake ends.
    float camShakeTime = 0;
    // Shake strength, 0 to 1.
    float camShakeDelta = 0;
    // A camera visit is running.
    bool busy = false;
    // Shake offset of the current frame.
    Vector3 camShakeVecotor3;

    void Wake() override;
    void Start() override;
    // Shake step, then follow step.
    void Tick() override;

    // Starts (or restarts) a shake of strength `value`, 0 to 1.
    void Shake(float value);
    // A camera visit of `node` for 3 s, or for `waitTime` seconds of game time. A new visit
    // replaces the running one and restarts the wait. Nothing happens while visits are
    // switched off in the tuning record, nor for a missing node.
    void ShowObject(SceneObject* node);
    void ShowObject(SceneObject* node, float waitTime);

private:
    Routine Visit(Ref<SceneObject> node, float waitTime);
    // The tuning record, or its defaults in a scene without a tuning holder.
    static const Data_Settings& Settings();
    static SceneObject* AvatarNode();
};

}  // namespace outpost
