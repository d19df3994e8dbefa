#include "platform/Spline.h"

#include <algorithm>

#include "platform/Interpolation.h"

namespace outpost {

Vector3 Spline::Evaluate(size_t segment, float t) const {
    const size_t n = points_.size();
    Vector3 p1 = points_[segment];
    Vector3 p2 = points_[segment + 1];
    if (n < 3) return p1 + (p2 - p1) * t;
    // Past the ends the neighbours are mirrored, so the curve starts and ends exactly at the
    // first and last points, heading at them.
    Vector3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2 - p2;
    Vector3 p3 = segment + 2 < n ? points_[segment + 2] : p2 * 2 - p1;
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

void Spline::SetPoints(std::vector<Vector3> points) {
    points_ = std::move(points);
    // A repeated point adds nothing to the path but would make the curve loop back on
    // itself around it.
    points_.erase(std::unique(points_.begin(), points_.end(),
                              [](Vector3 a, Vector3 b) { return (a - b).SqrLength() < 1e-12f; }),
                  points_.end());
    samples_.clear();
    distancesValid_ = false;
    if (points_.empty()) return;
    samples_.push_back(points_[0]);
    const int steps = points_.size() < 3 ? 1 : SAMPLES_PER_SEGMENT;
    for (size_t s = 0; s + 1 < points_.size(); ++s) {
        for (int i = 1; i < steps; ++i)
            samples_.push_back(Evaluate(s, static_cast<float>(i) / steps));
        // The control point itself, not the curve at t = 1, so the path passes through it
        // exactly whatever the rounding.
        samples_.push_back(points_[s + 1]);
    }
}

void Spline::UpdateDistances() const {
    const SceneObject& o = Object();
    if (distancesValid_ && !o.TransformChangedSince(distancesVersion_)) return;
    distances_.resize(samples_.size());
    float sum = 0;
    Vector3 previous;
    for (size_t i = 0; i < samples_.size(); ++i) {
        Vector3 world = o.TransformPoint(samples_[i]);
        if (i > 0) sum += Vector3::Distance(previous, world);
        distances_[i] = sum;
        previous = world;
    }
    distancesVersion_ = o.TransformVersion();
    distancesValid_ = true;
    // The facings are world-space too.
    spanRotations_.assign(samples_.size(), Quaternion());
    spanLocalRotations_.assign(samples_.size(), Quaternion());
    spanRotationKnown_.assign(samples_.size(), 0);
}

float Spline::Length() const {
    if (samples_.size() < 2) return 0;
    UpdateDistances();
    return distances_.back();
}

float Spline::ShareOfSpan(size_t i, float distance) const {
    float span = distances_[i] - distances_[i - 1];
    return span > 0 ? Clamp01((distance - distances_[i - 1]) / span) : 0;
}

size_t Spline::Locate(float distance, float& u) const {
    // First sample at or beyond the distance; the span before it holds the point.
    auto it = std::lower_bound(distances_.begin() + 1, distances_.end(), distance);
    size_t i = std::min(static_cast<size_t>(it - distances_.begin()), distances_.size() - 1);
    u = ShareOfSpan(i, distance);
    return i;
}

size_t Spline::LocateFrom(size_t from, float distance, float& u) const {
    const size_t n = distances_.size();
    size_t i = std::max<size_t>(from, 1);
    // Every sample before `from` must lie short of the distance for the answer to be at or
    // after it (the distances only grow); otherwise, or for a distance that compares with
    // nothing, search the whole table.
    if (i >= n || (i > 1 && !(distances_[i - 1] < distance))) return Locate(distance, u);
    while (i < n && distances_[i] < distance)
        ++i;
    i = std::min(i, n - 1);
    u = ShareOfSpan(i, distance);
    return i;
}

Vector3 Spline::PointAt(float fraction) const {
    if (samples_.empty()) return Object().Position();
    if (samples_.size() == 1) return Object().TransformPoint(samples_[0]);
    float length = Length();
    if (length <= 0) return Object().TransformPoint(samples_[0]);
    float u = 0;
    size_t i = Locate(Clamp01(fraction) * length, u);
    return Object().TransformPoint(samples_[i - 1] + (samples_[i] - samples_[i - 1]) * u);
}

Quaternion Spline::RotationAt(float fraction) const {
    float length = Length();
    if (length <= 0) return Object().Rotation();
    float u = 0;
    size_t i = Locate(Clamp01(fraction) * length, u);
    return RotationOfSpan(i);
}

void Spline::PoseAt(float fraction, Vector3& point, Quaternion& rotation) const {
    // A span past the end is no hint: the look-up is the binary search.
    size_t span = SIZE_MAX;
    PoseAt(fraction, point, rotation, span);
}

void Spline::PoseAt(float fraction, Vector3& point, Quaternion& rotation, size_t& span) const {
    const float length = samples_.size() < 2 ? 0 : Length();
    if (length <= 0) {
        point = PointAt(fraction);
        rotation = RotationAt(fraction);
        span = 0;
        return;
    }
    float u = 0;
    span = LocateFrom(span, Clamp01(fraction) * length, u);
    PoseOfSpan(span, u, point, rotation);
}

void Spline::PoseOfSpan(size_t i, float u, Vector3& point, Quaternion& rotation) const {
    point = Object().TransformPoint(samples_[i - 1] + (samples_[i] - samples_[i - 1]) * u);
    // Whatever travels the path asks for the same few spans frame after frame.
    if (!(spanRotationKnown_[i] & kFacingKnown)) {
        spanRotations_[i] = RotationOfSpan(i);
        spanRotationKnown_[i] |= kFacingKnown;
    }
    rotation = spanRotations_[i];
}

void Spline::ChildPoseAt(float fraction, Vector3& point, Quaternion& localRotation,
                         size_t& span) const {
    Quaternion rotation;
    PoseAt(fraction, point, rotation, span);
    const SceneObject& o = Object();
    // Without a length the pose comes from no span; the local facing is worked out afresh.
    if (span == 0) {
        localRotation = (o.Rotation().Inverse() * rotation).Normalized();
        return;
    }
    // Both the facing and the object's rotation stay as they are until the object's
    // transform changes, which clears the table.
    if (!(spanRotationKnown_[span] & kLocalFacingKnown)) {
        spanLocalRotations_[span] = (o.Rotation().Inverse() * rotation).Normalized();
        spanRotationKnown_[span] |= kLocalFacingKnown;
    }
    localRotation = spanLocalRotations_[span];
}

Quaternion Spline::RotationOfSpan(size_t i) const {
    // The span holding the point gives the tangent; zero-length spans (repeated control
    // points) are skipped towards the end, then towards the start.
    size_t j = i;
    while (j + 1 < samples_.size() && distances_[j] - distances_[j - 1] <= 0)
        ++j;
    while (j > 1 && distances_[j] - distances_[j - 1] <= 0)
        --j;
    const SceneObject& o = Object();
    Vector3 tangent = o.TransformPoint(samples_[j]) - o.TransformPoint(samples_[j - 1]);
    if (tangent.SqrLength() <= 0) return o.Rotation();
    return Quaternion::LookRotation(tangent);
}

}  // namespace outpost
