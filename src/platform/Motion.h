#pragma once

// The motion over d seconds that every timed movement of the game follows: a clock t starts
// at 0; before each update it gains the frame's game-time step; the value is set for t / d;
// one frame passes; this repeats while t < d, and then the end value is set exactly.
//
// Keeping the clock as a sum of frame steps (rather than reading the time at the start) is
// what makes a motion stand still while the game is paused and land on its end value even
// when the last step overshoots.

#include <functional>

#include "platform/Routine.h"

namespace outpost {

class Scene;

// `apply` receives t / d clamped to 0..1 on every frame, then 1 exactly once more at the
// end. The first update happens at once, with the step of the frame the motion starts in.
// Await it from a routine (co_await MotionOver(scene, d, [&](float u) { ... });) or start
// it as a routine of its own; stopping the owning routine ends it mid-way, leaving the last
// value applied. A duration of 0 or less applies 1 once, without waiting.
Routine MotionOver(Scene& scene, float duration, std::function<void(float)> apply);

}  // namespace outpost
