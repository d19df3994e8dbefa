/*
 * Builds the two easing halves from one clamped cubic and applies a smooth step to each
 * coordinate.
 */
#include "presentation/Epicmoment.h"

#include "platform/Interpolation.h"

namespace outpost {

namespace {

float Smooth(float s) {
    s = Clamp01(s);
    return 3 * s * s - 2 * s * s * s;
}

}  // namespace

float Epicmoment::HalfSmoothTo(float x, float y, float t) {
    // Uses the curve from 0.5 to 1, stretched to 0..1: t = 0.5 gives 2 * 0.84375 - 1 = 0.6875.
    return Lerp(x, y, 2 * Smooth(0.5f * t + 0.5f) - 1);
}

float Epicmoment::HalfSmoothFrom(float x, float y, float t) {
    return Lerp(x, y, 2 * Smooth(0.5f * t));
}

Vector3 Epicmoment::SmoothStep(Vector3 a, Vector3 b, float t) {
    return {outpost::SmoothStep(a.x, b.x, t), outpost::SmoothStep(a.y, b.y, t),
            outpost::SmoothStep(a.z, b.z, t)};
}

}  // namespace outpost
