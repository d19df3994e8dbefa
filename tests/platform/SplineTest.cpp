#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Spline.h"

using namespace outpost;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class SplineTest : public testing::Test {
protected:
    Services services;
    Scene scene{services};
    SceneObject* object = scene.CreateObject("path");
    Spline* spline = object->AddComponent<Spline>();

    // Distance along the drawn path between two fractions, measured finely enough that a
    // corner between them is not cut.
    float ArcBetween(float a, float b) const {
        const int steps = 50;
        float sum = 0;
        Vector3 previous = spline->PointAt(a);
        for (int i = 1; i <= steps; ++i) {
            Vector3 p = spline->PointAt(a + (b - a) * i / steps);
            sum += Vector3::Distance(previous, p);
            previous = p;
        }
        return sum;
    }
};

// A right angle: 5 along +x, then 5 along +z.
const std::vector<Vector3> kCorner = {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}};

TEST_F(SplineTest, LengthAndEndsOfStraightAndCornerPaths) {
    struct Case {
        std::vector<Vector3> points;
        float minLength, maxLength;
    };
    // A curve through the points in order is never shorter than the straight legs between
    // them; a corner bulges a little outwards.
    const Case cases[] = {
        {{{0, 0, 0}, {4, 0, 0}}, 3.9999f, 4.0001f},
        // Curved through collinear points: still a straight line.
        {{{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}, 7.999f, 8.001f},
        {kCorner, 10, 10.5f},
        // A repeated end point must not make the curve loop back.
        {{{0, 1, 0}, {0, 1, 3}, {4, 1, 3}, {4, 1, 3}}, 7, 7.35f},
    };
    for (const Case& c : cases) {
        spline->SetPoints(c.points);
        EXPECT_GE(spline->Length(), c.minLength) << c.points.size() << " points";
        EXPECT_LE(spline->Length(), c.maxLength) << c.points.size() << " points";
        ExpectNear(spline->PointAt(0), c.points.front(), 1e-5f, "start");
        ExpectNear(spline->PointAt(1), c.points.back(), 1e-4f, "end");
        // Fractions outside 0..1 stop at the ends.
        ExpectNear(spline->PointAt(-0.5f), c.points.front(), 1e-5f, "before the start");
        ExpectNear(spline->PointAt(7), c.points.back(), 1e-4f, "past the end");
        // The length is the distance actually travelled along the points handed out.
        EXPECT_NEAR(ArcBetween(0, 1), spline->Length(), 1e-3f * spline->Length());
    }
}

TEST_F(SplineTest, PassesThroughEveryControlPoint) {
    spline->SetPoints(kCorner);
    float nearest = 1e9f;
    for (int i = 0; i <= 1000; ++i)
        nearest = std::min(nearest, Vector3::Distance(spline->PointAt(i / 1000.0f), kCorner[1]));
    EXPECT_LT(nearest, 0.02f);
}

TEST_F(SplineTest, EqualFractionsAreEqualDistancesAlongTheCurve) {
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {8, 0, 1}, {8, 0, 6}, {2, 0, 9}});
    const float length = spline->Length();
    const int parts = 10;
    for (int i = 0; i < parts; ++i) {
        float arc = ArcBetween(static_cast<float>(i) / parts, static_cast<float>(i + 1) / parts);
        EXPECT_NEAR(arc, length / parts, 0.005f * length) << "part " << i;
    }
}

TEST_F(SplineTest, WorksInTheObjectsWorldPlacement) {
    spline->SetPoints({{0, 0, 0}, {4, 0, 0}});
    object->SetPosition({10, 0, 0});
    object->SetEulerAngles({0, 90, 0});
    // A positive yaw turns +x toward -z.
    ExpectNear(spline->PointAt(0.25f), {10, 0, -1}, 1e-4f, "quarter");
    ExpectNear(spline->RotationAt(0.5f) * Vector3::Forward(), {0, 0, -1}, 1e-4f, "facing");

    // Scaling after a query measures again: whatever travels the path moves in the world.
    EXPECT_NEAR(spline->Length(), 4, 1e-4f);
    object->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(spline->Length(), 8, 1e-4f);
    ExpectNear(spline->PointAt(1), {10, 0, -8}, 1e-4f, "scaled end");

    // So does moving a parent.
    SceneObject* parent = scene.CreateObject("parent");
    object->SetParent(parent);
    parent->SetLocalScale({0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(spline->Length(), 4, 1e-4f);

    // The facing follows a turn of the path or of its parent after it was asked for.
    Vector3 point;
    Quaternion rotation;
    spline->PoseAt(0.5f, point, rotation);
    ExpectNear(rotation * Vector3::Forward(), {0, 0, -1}, 1e-4f, "pose facing");
    object->SetEulerAngles({0, 0, 0});
    spline->PoseAt(0.5f, point, rotation);
    ExpectNear(rotation * Vector3::Forward(), {1, 0, 0}, 1e-4f, "facing after the turn");
    parent->SetEulerAngles({0, 180, 0});
    spline->PoseAt(0.5f, point, rotation);
    ExpectNear(rotation * Vector3::Forward(), {-1, 0, 0}, 1e-4f, "facing after the parent's turn");
}

TEST_F(SplineTest, RotationFacesTheTangent) {
    spline->SetPoints(kCorner);
    struct Case {
        float fraction;
        Vector3 forward;
    };
    const Case cases[] = {
        {0, {1, 0, 0}},
        {1, {0, 0, 1}},
        {-1, {1, 0, 0}},
        {2, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Quaternion q = spline->RotationAt(c.fraction);
        ExpectNear(q * Vector3::Forward(), c.forward, 0.05f, "forward");
        ExpectNear(q * Vector3::Up(), {0, 1, 0}, 1e-3f, "up");
    }
    // Everywhere along the path, forward points from the point just behind to just ahead.
    for (int i = 1; i < 100; ++i) {
        float f = i / 100.0f;
        Vector3 ahead = (spline->PointAt(f + 0.005f) - spline->PointAt(f - 0.005f)).Normalized();
        Vector3 forward = spline->RotationAt(f) * Vector3::Forward();
        EXPECT_GT(forward.Dot(ahead), 0.99f) << "fraction " << f;
    }
}

TEST_F(SplineTest, PoseIsThePointAndTheRotationAtTheFraction) {
    object->SetPosition({1, 2, 3});
    object->SetEulerAngles({0, 40, 0});
    struct Case {
        const char* name;
        std::vector<Vector3> points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"one point", {{1, 0, 0}}},
        {"straight", {{0, 0, 0}, {4, 0, 0}}},
        {"corner", kCorner},
        {"repeated points", {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 2}}},
    };
    for (const Case& c : cases) {
        spline->SetPoints(c.points);
        for (float f : {-0.5f, 0.0f, 0.3f, 0.5f, 0.97f, 1.0f, 2.0f}) {
            Vector3 point;
            Quaternion rotation;
            spline->PoseAt(f, point, rotation);
            EXPECT_EQ(point, spline->PointAt(f)) << c.name << " at " << f;
            const Quaternion want = spline->RotationAt(f);
            EXPECT_TRUE(rotation.x == want.x && rotation.y == want.y && rotation.z == want.z &&
                        rotation.w == want.w)
                << c.name << " at " << f;
        }
    }
}

// Whatever the remembered span says, the pose is the one a fresh search finds, to the bit.
TEST_F(SplineTest, APoseSearchedOnFromAnEarlierSpanIsTheSamePose) {
    object->SetPosition({1, 2, 3});
    object->SetEulerAngles({0, 40, 0});
    const std::vector<Vector3> curve = {{0, 0, 0}, {3, 0, 1}, {5, 0, 5}, {2, 0, 8}};
    const std::vector<Vector3> zigzag = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {2, 0, 1}};
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        size_t span;  // remembered before the first look-up
        std::vector<float> fractions;
    };
    const Case cases[] = {
        {"moving on from none", curve, 0, {0, 0.01f, 0.02f, 0.3f, 0.31f, 0.9f, 1, 1}},
        {"sent back to the start", curve, 0, {0.8f, 0.9f, 0, 0.05f}},
        {"jumping back a little", curve, 0, {0.5f, 0.49f, 0.5f}},
        {"outside the path", curve, 0, {-1, 0.5f, 2, 0.5f, -1}},
        {"a span past the end", curve, 100000, {0.2f, 0.7f}},
        {"corners and repeated points", zigzag, 0, {0, 0.25f, 0.5f, 0.5f, 0.75f, 1}},
        {"straight, from a long path's span", {{0, 0, 0}, {4, 0, 0}}, 90, {0.1f, 0.6f}},
    };
    for (const Case& c : cases) {
        spline->SetPoints(c.points);
        size_t span = c.span;
        for (float f : c.fractions) {
            Vector3 point, want;
            Quaternion rotation, wantRotation;
            spline->PoseAt(f, point, rotation, span);
            spline->PoseAt(f, want, wantRotation);
            EXPECT_TRUE(point.x == want.x && point.y == want.y && point.z == want.z)
                << c.name << " at " << f;
            EXPECT_TRUE(rotation.x == wantRotation.x && rotation.y == wantRotation.y &&
                        rotation.z == wantRotation.z && rotation.w == wantRotation.w)
                << c.name << " at " << f;
        }
    }
    // A span found before the path moved or changed is only a place to start from.
    spline->SetPoints(curve);
    size_t span = 0;
    Vector3 point, want;
    Quaternion rotation, wantRotation;
    spline->PoseAt(0.95f, point, rotation, span);
    object->SetLocalScale({0.25f, 0.25f, 0.25f});
    spline->PoseAt(0.4f, point, rotation, span);
    spline->PoseAt(0.4f, want, wantRotation);
    EXPECT_EQ(point, want);
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    spline->PoseAt(0.6f, point, rotation, span);
    spline->PoseAt(0.6f, want, wantRotation);
    EXPECT_EQ(point, want);
}

// A child of the path's object placed from the kept local facings must stand exactly where
// the world pose would put it, also once the path's object has turned or moved between
// look-ups, and on a path without length.
TEST_F(SplineTest, AChildPlacedFromTheLocalPoseMatchesOnePlacedFromTheWorldPose) {
    object->SetPosition({1, 2, 3});
    object->SetEulerAngles({0, 40, 0});
    SceneObject* kept = scene.CreateObject("kept", object);
    SceneObject* plain = scene.CreateObject("plain", object);
    struct Step {
        float fraction;
        Vector3 turnTo;  // the path object's Euler angles before the look-up
        Vector3 moveTo;  // and its position
    };
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        std::vector<Step> steps;
    };
    const std::vector<Vector3> curve = {{0, 0, 0}, {3, 0, 1}, {5, 0, 5}, {2, 0, 8}};
    const Case cases[] = {
        {"standing still",
         curve,
         {{0, {0, 40, 0}, {1, 2, 3}},
          {0.01f, {0, 40, 0}, {1, 2, 3}},
          {0.5f, {0, 40, 0}, {1, 2, 3}}}},
        {"turning between look-ups of one span",
         curve,
         {{0.2f, {0, 40, 0}, {1, 2, 3}},
          {0.2f, {10, 75, 5}, {1, 2, 3}},
          {0.201f, {10, 75, 5}, {1, 2, 3}},
          {0.2f, {0, 40, 0}, {1, 2, 3}}}},
        {"moving between look-ups",
         curve,
         {{0.6f, {0, 40, 0}, {1, 2, 3}}, {0.6f, {0, 40, 0}, {-4, 0, 9}}}},
        {"no length", {{2, 0, 1}}, {{0.3f, {0, 40, 0}, {1, 2, 3}}, {0.3f, {0, 90, 0}, {1, 2, 3}}}},
    };
    for (const Case& c : cases) {
        spline->SetPoints(c.points);
        size_t keptSpan = 0, plainSpan = 0;
        for (const Step& step : c.steps) {
            object->SetEulerAngles(step.turnTo);
            object->SetPosition(step.moveTo);
            Vector3 point, plainPoint;
            Quaternion local, world;
            spline->ChildPoseAt(step.fraction, point, local, keptSpan);
            kept->SetPositionAndLocalRotation(point, local);
            spline->PoseAt(step.fraction, plainPoint, world, plainSpan);
            plain->SetPositionAndRotation(plainPoint, world);
            EXPECT_TRUE(SameBits(kept->LocalPosition(), plain->LocalPosition()))
                << c.name << " at " << step.fraction;
            EXPECT_TRUE(SameBits(kept->LocalRotation(), plain->LocalRotation()))
                << c.name << " at " << step.fraction;
        }
    }
}

TEST_F(SplineTest, DegeneratePathsStayFinite) {
    object->SetPosition({1, 2, 3});
    EXPECT_EQ(spline->Length(), 0);
    ExpectNear(spline->PointAt(0.5f), {1, 2, 3}, 1e-6f, "no points");

    spline->SetPoints({{1, 0, 0}});
    EXPECT_EQ(spline->Length(), 0);
    ExpectNear(spline->PointAt(0.5f), {2, 2, 3}, 1e-6f, "one point");

    // Repeated points: no zero-length tangent, no NaN.
    spline->SetPoints({{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 2}});
    EXPECT_NEAR(spline->Length(), 2, 1e-3f);
    for (float f : {0.0f, 0.5f, 1.0f}) {
        Vector3 forward = spline->RotationAt(f) * Vector3::Forward();
        EXPECT_NEAR(forward.z, 1, 1e-3f) << "fraction " << f;
    }
}

}  // namespace
