#include <gtest/gtest.h>

#include "desktop/CameraView.h"
#include "desktop/PrimitiveMesh.h"
#include "logistics/PlayerController.h"

using namespace outpost;

namespace {

// The rig's default: offset (-10, 20, -17.4) from the avatar, turned (40, 30, 0).
class DefaultCameraTest : public testing::Test {
protected:
    Vector3 avatar{3, 0, -2};
    CameraView view = CameraView::Orthographic(avatar + Vector3{-10, 20, -17.4f},
                                               Quaternion::Euler(CameraView::DEFAULT_EULER),
                                               CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, 1280, 720);

    Vector3 Screen(Vector3 world) const { return view.WorldToScreen(world); }
};

TEST_F(DefaultCameraTest, LooksAtTheAvatar) {
    // Near the middle: the rig's offset is a rounded one, a few degrees off the view axis.
    Vector3 s = Screen(avatar);
    EXPECT_NEAR(s.x, 640, 1280 * 0.1);
    EXPECT_NEAR(s.y, 360, 720 * 0.1);
    EXPECT_GT(s.z, view.nearClip);
    EXPECT_LT(s.z, view.farClip);
}

TEST_F(DefaultCameraTest, CameraAxesKeepTheirDirectionsOnScreen) {
    Vector3 centre = Screen(avatar);
    Vector3 right = Screen(avatar + view.Right());
    Vector3 up = Screen(avatar + view.Up());
    Vector3 ahead = Screen(avatar + view.Forward());
    // One world unit is PixelsPerUnit pixels in both directions (squares stay square).
    EXPECT_NEAR(right.x - centre.x, view.PixelsPerUnit(), 1e-3);
    EXPECT_NEAR(right.y - centre.y, 0, 1e-3);
    EXPECT_NEAR(up.y - centre.y, view.PixelsPerUnit(), 1e-3);
    EXPECT_NEAR(up.x - centre.x, 0, 1e-3);
    // Along the view only the depth changes.
    EXPECT_NEAR(ahead.x, centre.x, 1e-3);
    EXPECT_NEAR(ahead.y, centre.y, 1e-3);
    EXPECT_NEAR(ahead.z - centre.z, 1, 1e-4);
    EXPECT_NEAR(view.PixelsPerUnit(), 720.0 / 34, 1e-4);
}

TEST_F(DefaultCameraTest, SteeringDragsMoveTheAvatarTheWayTheFingerMoves) {
    // The avatar's steering turns a drag (dx, dy) on the screen into a ground direction.
    auto walk = [&](Vector2 drag) {
        Vector3 d =
            Quaternion::Euler(0, PlayerController::STEER_YAW, 0) * Vector3{drag.x, 0, drag.y};
        return Screen(avatar + d) - Screen(avatar);
    };
    Vector3 right = walk({1, 0});
    EXPECT_GT(right.x, 0);
    EXPECT_NEAR(right.y, 0, 1e-3);
    Vector3 up = walk({0, 1});
    EXPECT_GT(up.y, 0);
    EXPECT_NEAR(up.x, 0, 1e-3);
    Vector3 left = walk({-1, 0});
    EXPECT_LT(left.x, 0);
}

TEST_F(DefaultCameraTest, FrontFacesOfMeshesWindTheWayTheRendererCulls) {
    // The top of a plane faces the camera; its triangles must come out with the winding the
    // renderer keeps as front faces, or the ground would be culled away.
    PrimitiveMesh plane = PrimitiveMesh::Plane();
    ASSERT_EQ(plane.indices.size(), 6u);
    for (size_t t = 0; t < plane.indices.size(); t += 3) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = plane.vertices[plane.indices[t + k]];
            p[k] = Screen(avatar + Vector3{v.px, v.py, v.pz} * 4.0f);
        }
        // Signed area in y-up screen coordinates: positive is counter-clockwise.
        float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        EXPECT_NE(area, 0);
        EXPECT_EQ(area < 0, CameraView::FRONT_FACE_CLOCKWISE) << "triangle " << t / 3;
    }
}

TEST(CameraViewTest, ZoomAndAspectFollowTheSizeAndTheViewport) {
    Quaternion down = Quaternion::Euler(90, 0, 0);  // looking straight down, +x right
    CameraView wide = CameraView::Orthographic({0, 10, 0}, down, 5, 2000, 1000);
    // Half the height is the orthographic size; the width follows the aspect.
    EXPECT_NEAR(wide.WorldToScreen({0, 0, 0}).x, 1000, 1e-2);
    EXPECT_NEAR(wide.WorldToScreen({10, 0, 0}).x, 2000, 1e-2);
    EXPECT_NEAR(wide.WorldToScreen({0, 0, 5}).y, 1000, 1e-2);
    EXPECT_NEAR(wide.WorldToScreen({0, 0, -5}).y, 0, 1e-2);

    // Degenerate input stays finite: a zero size, an empty viewport, a reversed depth range.
    CameraView odd = CameraView::Orthographic({0, 10, 0}, down, 0, 0, 0, 5, 1);
    Vector3 s = odd.WorldToScreen({1, 0, 1});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_GT(odd.farClip, odd.nearClip);
}

}  // namespace
