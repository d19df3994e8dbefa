#pragma once

// Where to go first: on a new planet, until the first structure (the oil factory) is built, a
// ring pulses on the ground at its open site and an arrow bobs above it; when the site is off
// the screen, the arrow waits at the screen's edge pointing the way.

#include <imgui.h>

#include <optional>

#include "desktop/CameraView.h"
#include "platform/Math.h"

namespace outpost {

class Scene;

class SiteHint {
public:
    // One pulse of the ring and one bob of the arrow take this long (seconds).
    static constexpr float PULSE_SECONDS = 1.2f;

    // The world position of the first open site while the hint is due, else nothing.
    static std::optional<Vector3> Target(const Scene& scene);
    // Draws the hint for `target` seen through `view` on a window of `screen` pixels (y up),
    // `toWindow` window pixels per view pixel, at `time` seconds.
    static void Draw(ImDrawList* draw, const CameraView& view, float toWindow, Vector2 screen,
                     Vector3 target, double time);
};

}  // namespace outpost
