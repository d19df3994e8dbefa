#pragma once

// The interpolation helpers every timed motion of the game uses. All clamp their parameter
// to 0..1, so a motion that overshoots its duration by a frame lands exactly on its end.

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace outpost {

inline float Clamp01(float u) {
    return std::clamp(u, 0.0f, 1.0f);
}

inline float Lerp(float a, float b, float u) {
    return a + (b - a) * Clamp01(u);
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float u) {
    return a + (b - a) * Clamp01(u);
}
inline Color Lerp(Color a, Color b, float u) {
    u = Clamp01(u);
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
            a.a + (b.a - a.a) * u};
}

inline float SmoothStep(float a, float b, float u) {
    float s = Clamp01(u);
    return a + (b - a) * (3 * s * s - 2 * s * s * s);
}

// Shortest signed difference from angle a to angle b, in degrees, within (-180, 180].
inline float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Interpolates between two angles in degrees along the shorter arc.
inline float LerpAngle(float a, float b, float u) {
    return a + DeltaAngle(a, b) * Clamp01(u);
}
inline Vector3 LerpAngles(Vector3 a, Vector3 b, float u) {
    return {LerpAngle(a.x, b.x, u), LerpAngle(a.y, b.y, u), LerpAngle(a.z, b.z, u)};
}

}  // namespace outpost
