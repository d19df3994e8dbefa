/*
 * Builds, blends and combines rotations and affine transforms. LookRotation turns a direction into
 * an orthonormal basis and reads a quaternion off it; TRS uses such a quaternion to fill a matrix,
 * which operator* chains and AffineInverse undoes. Each function works only on its inputs and
 * returns a new value. Degenerate input gets a fallback, often the identity, instead of a division
 * by zero.
 */
#include "platform/Math.h"

namespace outpost {

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation, so flipping b takes the shorter way: a dot of -0.5 (120
    // degrees apart) becomes 0.5 (60).
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Near-equal inputs would divide by a sine close to 0, and rounding can push the dot above 1,
    // where acos gives NaN. The straight blend falls short of unit length, hence the Normalized.
    if (cosTheta > 0.9995f) {
        Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return q.Normalized();
    }
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrLength() == 0) return Identity();
    Vector3 r = up.Cross(f).Normalized();
    // With `up` parallel to `forward` the cross product vanishes, so +x stands in as the right
    // axis.
    if (r.SqrLength() == 0) r = Vector3::Right();
    Vector3 u = f.Cross(r);
    // Rotation matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it takes from the root, chosen to be well
    // away from 0. Facing -z gives a diagonal of -1, 1, -1: the m11 branch has s = 4 and yields y
    // = 1, w = 0.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    // The columns are the scaled axes after rotation, so a point is scaled, then rotated, then
    // moved.
    Vector3 cx = r * Vector3{s.x, 0, 0};
    Vector3 cy = r * Vector3{0, s.y, 0};
    Vector3 cz = r * Vector3{0, 0, s.z};
    Matrix4 out;
    out.m[0] = cx.x, out.m[1] = cx.y, out.m[2] = cx.z, out.m[3] = 0;
    out.m[4] = cy.x, out.m[5] = cy.y, out.m[6] = cy.z, out.m[7] = 0;
    out.m[8] = cz.x, out.m[9] = cz.y, out.m[10] = cz.z, out.m[11] = 0;
    out.m[12] = t.x, out.m[13] = t.y, out.m[14] = t.z, out.m[15] = 1;
    return out;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    // The four rows of a column at once: each lane does one row's arithmetic, a sum from 0 of
    // the products in the order of k, as a loop over the rows would, so the answer is the
    // same to the bit.
    using Column = float __attribute__((vector_size(16)));
    Column columns[4];
    std::memcpy(columns, m, sizeof(columns));
    Matrix4 out;
    for (int c = 0; c < 4; ++c) {
        const float* w = &o.m[c * 4];
        const Column zero = {0, 0, 0, 0};
        const Column sum = (((zero + columns[0] * w[0]) + columns[1] * w[1]) + columns[2] * w[2]) +
                           columns[3] * w[3];
        std::memcpy(&out.m[c * 4], &sum, sizeof(sum));
    }
    return out;
}

Matrix4 Matrix4::AffineInverse() const {
    // Inverse of the upper 3x3 by cofactors, then the translation.
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix4 out;
    // A nearly flat matrix returns the identity, with no sign to the caller.
    if (std::fabs(det) < 1e-12f) return out;
    float inv = 1.0f / det;
    out.m[0] = (e * i - f * h) * inv;
    out.m[4] = (c * h - b * i) * inv;
    out.m[8] = (b * f - c * e) * inv;
    out.m[1] = (f * g - d * i) * inv;
    out.m[5] = (a * i - c * g) * inv;
    out.m[9] = (c * d - a * f) * inv;
    out.m[2] = (d * h - e * g) * inv;
    out.m[6] = (b * g - a * h) * inv;
    out.m[10] = (a * e - b * d) * inv;
    // MultiplyVector reads only the 3x3 part, which must be filled by now. Scale 2 with
    // translation 4 gives -2.
    Vector3 t = out.MultiplyVector(Translation());
    out.m[12] = -t.x, out.m[13] = -t.y, out.m[14] = -t.z;
    return out;
}

}  // namespace outpost
