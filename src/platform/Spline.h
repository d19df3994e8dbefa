#pragma once

// A path through control points in its object's local space: Catmull-Rom through the points
// (straight segments with fewer than three), walked by arc length, so equal fractions of the
// length are equal distances along the path. Lengths and distances are in world units, as
// whatever travels the path moves in the world.
//
// The curve is sampled once when the points change; the world-space distance table is
// rebuilt lazily when the object's transform has changed since the last query, and with it the
// facings along the path. A query is a binary search over the samples.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace outpost {

class Spline final : public Component {
public:
    // Samples per curved segment: fine enough that the polyline is within a few thousandths
    // of the curve for the short paths of a level.
    static constexpr int SAMPLES_PER_SEGMENT = 32;

    // Replaces the control points (local space) and samples the path again. Repeated
    // consecutive points are dropped.
    void SetPoints(std::vector<Vector3> points);
    const std::vector<Vector3>& Points() const { return points_; }

    // Arc length in world units (0 with fewer than two points).
    float Length() const;
    // World-space point at a fraction of the length, clamped to 0..1 (so it stops at the
    // ends). Without points: the object's position.
    Vector3 PointAt(float fraction) const;
    // World-space facing along the path at a fraction of the length (clamped): forward is
    // the tangent, up as close to world up as the tangent allows.
    Quaternion RotationAt(float fraction) const;
    // PointAt and RotationAt together, for the price of one look-up.
    void PoseAt(float fraction, Vector3& point, Quaternion& rotation) const;
    // The same pose, for something that moves along the path a little each frame: `span`
    // is where the last look-up ended (0 for none yet) and is moved to where this one ends.
    // The search starts there and walks forward, so it costs a step or two instead of a
    // binary search; any value gives the same answer, a stale or wrong one only costs the
    // binary search again.
    void PoseAt(float fraction, Vector3& point, Quaternion& rotation, size_t& span) const;
    // The hinted PoseAt for a child of the path's object, with the facing as that child's
    // local rotation: (Object().Rotation().Inverse() * facing).Normalized(), bit for bit, for
    // SceneObject::SetPositionAndLocalRotation. Kept per span like the facings.
    void ChildPoseAt(float fraction, Vector3& point, Quaternion& localRotation, size_t& span) const;

private:
    Vector3 Evaluate(size_t segment, float t) const;
    void UpdateDistances() const;
    // Index i of the sample span [i - 1, i] holding distance d, and the share of d in it.
    size_t Locate(float distance, float& u) const;
    // Locate, searching forward from index `from`.
    size_t LocateFrom(size_t from, float distance, float& u) const;
    // The share of `distance` in the span ending at sample i.
    float ShareOfSpan(size_t i, float distance) const;
    void PoseOfSpan(size_t i, float u, Vector3& point, Quaternion& rotation) const;
    // Facing along the sample span ending at index i (from Locate).
    Quaternion RotationOfSpan(size_t i) const;

    std::vector<Vector3> points_;
    std::vector<Vector3> samples_;  // local space
    // World-space arc length up to each sample, valid for `distancesVersion_`.
    mutable std::vector<float> distances_;
    mutable uint64_t distancesVersion_ = 0;
    mutable bool distancesValid_ = false;
    // The facing of each span once asked for, valid with the distances.
    mutable std::vector<Quaternion> spanRotations_;
    mutable std::vector<Quaternion> spanLocalRotations_;
    // kFacingKnown and kLocalFacingKnown bits per span.
    mutable std::vector<uint8_t> spanRotationKnown_;
    static constexpr uint8_t kFacingKnown = 1, kLocalFacingKnown = 2;
};

}  // namespace outpost
