#pragma once

// An orthographic view of the world in its left-handed, y-up conventions: the camera looks
// along its local +z with +y up and +x to the right, and the screen keeps those directions
// (x right, y up, depth growing away from the camera). OpenGL's clip space is left-handed in
// the same way, so the projection only scales; no axis is mirrored anywhere. Front faces of
// the primitive meshes therefore come out clockwise on screen (FRONT_FACE_CLOCKWISE).

#include "platform/Math.h"

namespace outpost {

struct CameraView {
    static constexpr float DEFAULT_ORTHOGRAPHIC_SIZE = 17;
    static constexpr Vector3 DEFAULT_EULER{40, 30, 0};
    static constexpr float DEFAULT_NEAR_CLIP = 0.3f;
    static constexpr float DEFAULT_FAR_CLIP = 1000;
    static constexpr bool FRONT_FACE_CLOCKWISE = true;

    Vector3 position;
    Quaternion rotation;
    float orthographicSize = DEFAULT_ORTHOGRAPHIC_SIZE;  // half the view's height in world units
    float width = 1, height = 1;                         // viewport in pixels
    float nearClip = DEFAULT_NEAR_CLIP, farClip = DEFAULT_FAR_CLIP;
    Matrix4 view;        // world -> camera
    Matrix4 projection;  // camera -> clip
    Matrix4 viewProjection;

    static CameraView Orthographic(Vector3 position, Quaternion rotation, float orthographicSize,
                                   float width, float height, float nearClip = DEFAULT_NEAR_CLIP,
                                   float farClip = DEFAULT_FAR_CLIP);

    Vector3 Forward() const { return rotation * Vector3::Forward(); }
    Vector3 Right() const { return rotation * Vector3::Right(); }
    Vector3 Up() const { return rotation * Vector3::Up(); }
    // Screen pixels per world unit (the same across and up: the projection keeps squares).
    float PixelsPerUnit() const { return height / (2 * orthographicSize); }
    // Pixels from the lower left corner, y up; z is the distance in front of the camera.
    Vector3 WorldToScreen(Vector3 world) const;
    // Distance along the view direction, for sorting back to front.
    float Depth(Vector3 world) const { return (world - position).Dot(Forward()); }
};

}  // namespace outpost
