/*
 * These tests pin down the conventions the rest of the program relies on in its geometry: the
 * handedness and order of Euler rotations, the range of returned angles, and matrix products exact
 * to the bit. Rotations are mostly checked by turning a known vector and comparing the result
 * within a tolerance. Interpolation helpers are checked at their clamped ends and, for angles,
 * across the wrap at 360 degrees.
 */
#include <gtest/gtest.h>

#include "platform/Interpolation.h"
#include "platform/Math.h"

using namespace outpost;

namespace {

// Compares each component by absolute difference. The default tolerance suits expected values
// written to three decimals.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRotationsFollowLeftHandedYUp) {
    struct Case {
        Vector3 euler, in, out;
    };
    // The two-axis rows tell the orders apart. With (90, 90, 0), pitch takes +y to +z and yaw then
    // takes +z to +x. In the other order yaw would leave +y alone and the result would be +z.
    const Case cases[] = {
        // A positive yaw turns +x toward -z.
        {{0, 30, 0}, {1, 0, 0}, {0.866f, 0, -0.5f}},
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        // A positive pitch tips the forward axis down.
        {{40, 0, 0}, {0, 0, 1}, {0, -0.643f, 0.766f}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first, then x, then y.
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
    }
}

TEST(MathTest, EulerAnglesRoundTrip) {
    // At a pitch of 90 or -90, yaw and roll turn about the same axis, so different angles describe
    // one rotation. That is why the test compares the rotations and not the angles.
    const Vector3 angles[] = {{0, 0, 0},   {10, 20, 30}, {-90, 180, 0}, {40, 30, 0},
                              {0, 270, 0}, {89, 45, 10}, {350, 5, 300}, {90, 0, 0}};
    for (Vector3 a : angles) {
        Quaternion q = Quaternion::Euler(a);
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        // Same rotation (q and -q are the same).
        EXPECT_NEAR(std::fabs(Quaternion::Dot(q, back)), 1.0f, 1e-4f)
            << a.x << "," << a.y << "," << a.z;
        // Returned angles lie in [0, 360), so an input of -90 cannot come back as -90, and a full
        // turn must read as 0.
        Vector3 e = q.EulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
}

TEST(MathTest, CameraRigLooksAtTheAvatarAndDragRightIsScreenRight) {
    // The default camera: offset (-10, 20, -17.4), Euler (40, 30, 0).
    Quaternion cam = Quaternion::Euler(40, 30, 0);
    Vector3 offset{-10, 20, -17.4f};
    Vector3 forward = cam * Vector3::Forward();
    // Looking from the offset along forward passes (close to) the origin.
    Vector3 toTarget = (-offset).Normalized();
    // The dot product is about 0.996, some 5 degrees off the exact line to the origin.
    EXPECT_GT(forward.Dot(toTarget), 0.99f);
    // The camera's right axis on the ground is where a rightward drag steers.
    Vector3 right = cam * Vector3::Right();
    // Pitch turns about the right axis itself, so only the yaw of 30 moves it: it stays level and
    // becomes (cos 30, 0, -sin 30).
    EXPECT_NEAR(right.y, 0, 1e-4f);
    ExpectNear(right, {0.866f, 0, -0.5f});
}

TEST(MathTest, LookRotationFacesTheDirection) {
    // The directions include one that is not of unit length and one almost straight down, where an
    // up vector gives little guidance. Only the forward axis is checked, not the roll around it.
    for (Vector3 dir :
         {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 1, 1}, Vector3{0, -1, 0.01f}}) {
        ExpectNear(Quaternion::LookRotation(dir) * Vector3::Forward(), dir.Normalized());
    }
}

TEST(MathTest, MatrixInverseUndoesTransform) {
    // The scale differs by axis, so transposing the rotation part would not be enough to invert
    // the matrix.
    Matrix4 m = Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 0.5f, 3});
    Vector3 p{4, -5, 6};
    ExpectNear(m.AffineInverse().MultiplyPoint(m.MultiplyPoint(p)), p);
}

// World matrices feed positions the game compares bit for bit, so a product must be each
// element's sum from 0 of its four products in order, signed zeros included.
TEST(MathTest, MatrixProductIsTheOrderedSumOfEachElement) {
    // The reference product. Elements are stored column by column, so row r of column c is at c *
    // 4 + r.
    auto ordered = [](const Matrix4& a, const Matrix4& b) {
        Matrix4 out;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // Starting from 0 decides the sign of a zero: four products of -0.0 add up to 0.0
                // here, but to -0.0 if the first product began the sum.
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.m[k * 4 + r] * b.m[c * 4 + k];
                out.m[c * 4 + r] = sum;
            }
        }
        return out;
    };
    const Matrix4 turned =
        Matrix4::TRS({1.5f, -2, 0.25f}, Quaternion::Euler(10, 35, -20), {1.1f, 0.9f, 3});
    const Matrix4 flat = Matrix4::TRS({-0.0f, 0, 7}, Quaternion::Euler(0, 180, 0), {1, 1, 1});
    Matrix4 zeros;
    for (float& v : zeros.m)
        v = -0.0f;
    Matrix4 tiny;
    // Mixes signs and magnitudes so that some products, such as -1e-30 times itself, fall below
    // the float range and become zero.
    for (int i = 0; i < 16; ++i)
        tiny.m[i] = (i % 3 == 0 ? -1e-30f : 3e-8f) * static_cast<float>(i + 1);
    const Matrix4 cases[] = {Matrix4{}, turned, flat, zeros, tiny};
    for (const Matrix4& a : cases) {
        for (const Matrix4& b : cases) {
            const Matrix4 product = a * b, expected = ordered(a, b);
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(SameBits(product.m[i], expected.m[i])) << "element " << i;
        }
    }
}

TEST(InterpolationTest, HelpersClampTheirParameter) {
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Lerp(2, 4, 7), 4);
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5);
    // The curve is 3u^2 - 2u^3, which at 0.25 gives 0.15625 of the way, hence 1.5625.
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 2), 10);
}

TEST(InterpolationTest, AngleLerpTakesTheShorterArc) {
    struct Case {
        float a, b, u, expected;
    };
    // The difference is wrapped but the result is not: from 350 to 10 is +20, so halfway is 360
    // and not 0. From 0 to 270 goes back 90 and gives -45. A difference of exactly 180 is taken
    // upward.
    const Case cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0},  {0, 180, 0.5f, 90},
        {-90, 90, 1, 90},     {0, 270, 0.5f, -45}, {30, 30, 0.3f, 30},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LerpAngle(c.a, c.b, c.u), c.expected, 1e-4f) << c.a << "->" << c.b;
    }
}

}  // namespace
