#pragma once

// Vectors, rotations and colours in the world's conventions: y is up, the coordinate system
// is left-handed (a positive yaw turns +x toward -z), Euler angles are in degrees and apply
// z first, then x, then y. Every number the game's tuning uses assumes these conventions.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace outpost {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Whether two values of floats are the same bit for bit: what a cache of results worked out
// from them must compare, as -0 and 0 (or two NaNs) are not the same input to the arithmetic.
// Compared a word at a time in line: a call into the library's memcmp costs more than the
// compare itself for a vector or a rotation.
template <typename T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) % sizeof(uint32_t) == 0) {
        constexpr size_t n = sizeof(T) / sizeof(uint32_t);
        uint32_t wa[n], wb[n];
        std::memcpy(wa, &a, sizeof(T));
        std::memcpy(wb, &b, sizeof(T));
        uint32_t diff = 0;
        for (size_t i = 0; i < n; ++i)
            diff |= wa[i] ^ wb[i];
        return diff == 0;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Scales the vector down to at most `maxLength`, keeping its direction.
    Vector2 ClampLength(float maxLength) const {
        float len = Length();
        return len > maxLength && len > 0 ? *this * (maxLength / len) : *this;
    }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float Dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 Cross(Vector3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr Vector3 Scale(Vector3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const {
        float len = Length();
        return len > 1e-5f ? *this / len : Vector3{};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
    // Distance with the height ignored, for the tests that only look at the floor plan.
    static float GroundDistance(Vector3 a, Vector3 b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 n = axis.Normalized();
        float half = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    // Rotation of Euler angles in degrees: z first, then x, then y.
    static Quaternion Euler(Vector3 degrees) {
        return AngleAxis(degrees.y, Vector3::Up()) * AngleAxis(degrees.x, Vector3::Right()) *
               AngleAxis(degrees.z, Vector3::Forward());
    }
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }

    Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        Vector3 t = q.Cross(v) * 2.0f;
        return v + t * w + q.Cross(t);
    }

    Quaternion Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : Identity();
    }

    Quaternion Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 0 ? Quaternion{x / n, y / n, z / n, w / n} : Identity();
    }

    // Euler angles in degrees, each in [0, 360), such that Euler(result) == *this.
    Vector3 EulerAngles() const {
        Vector3 r = *this * Vector3::Right();
        Vector3 u = *this * Vector3::Up();
        Vector3 f = *this * Vector3::Forward();
        // Matrix columns are r, u, f; element m[row][col].
        float m12 = f.y;
        float sx = std::clamp(-m12, -1.0f, 1.0f);
        float ex = std::asin(sx);
        float ey, ez;
        if (std::fabs(sx) < 0.99999f) {
            ey = std::atan2(f.x, f.z);
            ez = std::atan2(r.y, u.y);
        } else {
            ez = 0;
            ey = std::atan2(-r.z, r.x);
        }
        auto wrap = [](float deg) {
            deg = std::fmod(deg, 360.0f);
            if (deg < 0) deg += 360.0f;
            if (deg >= 360.0f) deg -= 360.0f;
            return deg;
        };
        return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
    }

    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Shortest-arc spherical interpolation; `t` clamped to 0..1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);

    // Rotation whose forward (+z) looks along `forward`, with +y as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
};

// Column-major 4x4 matrix of an affine transform.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    Vector3 Translation() const { return {m[12], m[13], m[14]}; }
    Matrix4 AffineInverse() const;
};

}  // namespace outpost
