/*
 * Builds an orthographic camera from a pose, a half height and a viewport, then maps world points
 * to pixels with the combined matrix.
 */
#include "desktop/CameraView.h"

#include <algorithm>

namespace outpost {

CameraView CameraView::Orthographic(Vector3 position, Quaternion rotation, float orthographicSize,
                                    float width, float height, float nearClip, float farClip) {
    CameraView c;
    c.position = position;
    c.rotation = rotation.Normalized();
    c.orthographicSize = std::max(orthographicSize, 0.01f);
    c.width = std::max(width, 1.0f);
    c.height = std::max(height, 1.0f);
    c.nearClip = nearClip;
    // A range the wrong way round or empty would divide by zero below.
    c.farClip = farClip > nearClip + 0.01f ? farClip : nearClip + 1000;
    c.view = Matrix4::TRS(position, c.rotation, Vector3::One()).AffineInverse();

    float halfHeight = c.orthographicSize;
    float halfWidth = halfHeight * c.width / c.height;
    // Half extents scale to 1: a half height of 17 in a 1600 by 800 viewport gives a half width of
    // 34, so x = 34 lands on the right edge. Depth runs from -1 at nearClip to 1 at farClip.
    Matrix4 p;
    p.m[0] = 1 / halfWidth;
    p.m[5] = 1 / halfHeight;
    p.m[10] = 2 / (c.farClip - c.nearClip);
    p.m[14] = -(c.farClip + c.nearClip) / (c.farClip - c.nearClip);
    c.projection = p;
    c.viewProjection = p * c.view;
    return c;
}

Vector3 CameraView::WorldToScreen(Vector3 world) const {
    Vector3 ndc = viewProjection.MultiplyPoint(world);
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, Depth(world)};
}

}  // namespace outpost
