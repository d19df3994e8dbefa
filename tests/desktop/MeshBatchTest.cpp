#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/CameraView.h"
#include "desktop/MeshBatch.h"
#include "desktop/PrimitiveMesh.h"

using namespace outpost;

namespace {

int Byte(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

Vector3 Sun() {
    return Vector3{0.321f, 0.766f, -0.557f}.Normalized();
}

TEST(MeshBatchLight, AFaceLookingUpShowsItsMaterialColourToTheByte) {
    // Whatever the ground throws back: the top of the ground slab must read as the content's
    // colour, or the window's screenshot check cannot find the ground.
    const Color colours[] = {{0.3f, 0.5f, 0.7f, 1},
                             {1, 1, 1, 1},
                             {0.2f, 0.24f, 0.31f, 1},
                             {0.93f, 0.42f, 0.05f, 1},
                             {0, 0, 0, 1}};
    const Color bounces[] = {{0.55f, 0.55f, 0.6f, 1}, {0.9f, 0.2f, 0.1f, 1}, {0, 0, 0, 1}};
    for (Color c : colours) {
        for (Color bounce : bounces) {
            const Color lit = MeshBatch::Lit(c, {0, 1, 0}, Sun(), bounce);
            EXPECT_EQ(Byte(lit.r), Byte(c.r)) << c.r << " under bounce " << bounce.r;
            EXPECT_EQ(Byte(lit.g), Byte(c.g)) << c.g << " under bounce " << bounce.g;
            EXPECT_EQ(Byte(lit.b), Byte(c.b)) << c.b << " under bounce " << bounce.b;
        }
    }
}

TEST(MeshBatchLight, SidesAndUndersidesTakeTheSunAndTheBounce) {
    const Color white{1, 1, 1, 1};
    const Color bounce{0.5f, 0.5f, 0.6f, 1};
    // Looking straight down: no sun at all, only the ground's bounce at 0.42 of its strength.
    const Color under = MeshBatch::Lit(white, {0, -1, 0}, Sun(), bounce);
    EXPECT_NEAR(under.r, 0.21f, 1e-4);
    EXPECT_NEAR(under.g, 0.21f, 1e-4);
    EXPECT_NEAR(under.b, 0.252f, 1e-4);
    // The two walls the default camera sees differ, the one towards the sun the brighter.
    const Color sunny =
        MeshBatch::Lit(white, Vector3{0.321f, 0, -0.557f}.Normalized(), Sun(), bounce);
    const Color shaded =
        MeshBatch::Lit(white, Vector3{-0.557f, 0, -0.321f}.Normalized(), Sun(), bounce);
    EXPECT_GT(sunny.g, shaded.g + 0.2f);
    // A wall in no sun: half sky, half bounce, at half strength; sky light is cool.
    const Color away =
        MeshBatch::Lit(white, Vector3{-0.321f, 0, 0.557f}.Normalized(), Sun(), bounce);
    EXPECT_NEAR(away.r, 0.71f * 0.51f, 1e-4);
    EXPECT_NEAR(away.b, 0.84f * 0.51f, 1e-4);
    // Brightness is capped, the alpha is the material's.
    const Color glass = MeshBatch::Lit({1, 1, 1, 0.4f}, Sun(), Sun(), {1, 1, 1, 1});
    EXPECT_LE(glass.r, 1.15f + 1e-6f);
    EXPECT_NEAR(glass.a, 0.4f, 1.0f / 255);
}

// Seen through the default camera, a kept facet must be exactly one the rasteriser would keep:
// wound clockwise on the screen.
struct CullCase {
    const char* name;
    MeshRenderer::Primitive primitive;
    Vector3 position, euler, scale;
};

void PrintTo(const CullCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshBatchCullTest : public testing::TestWithParam<CullCase> {
protected:
    CameraView view =
        CameraView::Orthographic({-10, 20, -17.4f}, Quaternion::Euler(CameraView::DEFAULT_EULER),
                                 CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, 1280, 720);

    MeshBatch::Light Light(bool cull) const {
        MeshBatch::Light light;
        light.towardsSun = Sun();
        light.bounce = {0.5f, 0.5f, 0.5f, 1};
        if (cull) light.towardsCamera = -view.Forward();
        return light;
    }
    // Twice the signed area on the screen, y up: negative is clockwise.
    float Winding(const MeshBatch& batch, size_t t) const {
        Vector3 p[3];
        for (size_t k = 0; k < 3; ++k) {
            const float* v = batch.vertices[batch.indices[t + k]].position;
            p[k] = view.WorldToScreen({v[0], v[1], v[2]});
        }
        return (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    }
};

TEST_P(MeshBatchCullTest, KeepsExactlyTheFacetsWoundToFaceTheCamera) {
    const CullCase& c = GetParam();
    const PrimitiveMesh mesh = PrimitiveMesh::Faceted(PrimitiveMesh::Build(c.primitive));
    const Matrix4 model = Matrix4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
    MeshBatch whole, culled;
    whole.Append(mesh, model, {}, Light(false));
    culled.Append(mesh, model, {}, Light(true));
    ASSERT_EQ(whole.indices.size(), mesh.indices.size());

    size_t front = 0;
    for (size_t t = 0; t < whole.indices.size(); t += 3) {
        const float w = Winding(whole, t);
        // Triangles seen edge on may go either way; the rest must be decided as the
        // rasteriser decides them.
        if (std::fabs(w) > 1e-2f) front += w < 0;
    }
    ASSERT_GT(front, 0u);
    size_t kept = 0;
    for (size_t t = 0; t < culled.indices.size(); t += 3) {
        const float w = Winding(culled, t);
        if (std::fabs(w) > 1e-2f) {
            EXPECT_LT(w, 0) << "kept a facet turned away, triangle " << t / 3;
            ++kept;
        }
    }
    EXPECT_EQ(kept, front);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBatchCullTest,
    testing::Values(
        CullCase{"box", MeshRenderer::Primitive::Box, {3, 0.5f, -2}, {0, 0, 0}, {1, 1, 1}},
        CullCase{"turned_flat_box",
                 MeshRenderer::Primitive::Box,
                 {-4, 1, 6},
                 {10, 75, -20},
                 {4, 0.3f, 2}},
        CullCase{"tall_cylinder",
                 MeshRenderer::Primitive::Cylinder,
                 {0, 2, 0},
                 {0, 0, 0},
                 {1.5f, 4, 1.5f}},
        CullCase{"tipped_cone", MeshRenderer::Primitive::Cone, {1, 1, 1}, {90, 0, 30}, {1, 2, 1}},
        CullCase{"squashed_sphere",
                 MeshRenderer::Primitive::Sphere,
                 {2, 0, 2},
                 {0, 45, 0},
                 {2, 0.5f, 1}},
        CullCase{"capsule", MeshRenderer::Primitive::Capsule, {0, 1, 0}, {0, 0, 0}, {1, 2, 1}}),
    [](const testing::TestParamInfo<CullCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST_F(MeshBatchCullTest, AMirroredShapeIsLeftWholeToTheRasteriser) {
    // Mirroring turns the winding inside out while the normals still point outwards: culling
    // by the normals would throw away the half the rasteriser keeps.
    const PrimitiveMesh box = PrimitiveMesh::Faceted(PrimitiveMesh::Box());
    MeshBatch batch;
    batch.Append(box, Matrix4::TRS({0, 0.5f, 0}, Quaternion::Identity(), {-1, 1, 1}), {},
                 Light(true));
    EXPECT_EQ(batch.indices.size(), 36u);
    // Unmirrored, three faces of a box show from the default camera.
    batch.Clear();
    batch.Append(box, Matrix4::TRS({0, 0.5f, 0}, Quaternion::Identity(), {1, 1, 1}), {},
                 Light(true));
    EXPECT_EQ(batch.indices.size(), 18u);
}

TEST(MeshBatchVertices, WallsCarryTheirHeightAboveTheGroundAndRoofsNone) {
    // A 2-unit box standing on ground at 0.5: its walls run 0 .. 2 above the ground.
    MeshBatch::Light light;
    light.towardsSun = Sun();
    light.groundHeight = 0.5f;
    MeshBatch batch;
    batch.Append(PrimitiveMesh::Faceted(PrimitiveMesh::Box()),
                 Matrix4::TRS({0, 1.5f, 0}, Quaternion::Identity(), {2, 2, 2}),
                 {{0.4f, 0.4f, 0.4f, 1}}, light);
    ASSERT_EQ(batch.vertices.size(), 36u);
    int roof = 0, feet = 0, tops = 0;
    for (const MeshBatch::Vertex& v : batch.vertices) {
        if (v.position[1] == 2.5f && v.height == 100) ++roof;
        if (v.position[1] == 0.5f && v.height == 0) ++feet;
        if (v.position[1] == 2.5f && v.height == 2) ++tops;
    }
    // The roof's two triangles; the four walls' eight, each with corners at the foot and the
    // top (the underside, never seen, goes with the walls).
    EXPECT_EQ(roof, 6);
    EXPECT_EQ(tops, 12);
    EXPECT_EQ(feet, 12 + 6);
}

TEST(MeshBatchVertices, StripesRunWithTheScrollAndTheHazeFadesToTheHorizon) {
    MeshBatch::Light light;
    light.towardsSun = Sun();
    light.horizon = {0.6f, 0.7f, 0.8f, 1};
    const PrimitiveMesh plane = PrimitiveMesh::Faceted(PrimitiveMesh::Plane());

    MeshBatch belt;
    MeshBatch::Surface striped{{0.2f, 0.2f, 0.2f, 1}, true, {0.25f, 0.5f}};
    belt.Append(plane, Matrix4(), striped, light);
    ASSERT_FALSE(belt.vertices.empty());
    for (size_t i = 0; i < belt.vertices.size(); ++i) {
        const MeshVertex& source = plane.vertices[plane.indices[i]];
        EXPECT_FLOAT_EQ(belt.vertices[i].band, source.u + source.v + 0.75f);
        EXPECT_EQ(belt.vertices[i].striped, 1);
    }

    MeshBatch far;
    MeshBatch::Surface hazed{{0.2f, 0.2f, 0.2f, 1}};
    hazed.haze = 1;
    far.Append(plane, Matrix4(), hazed, light);
    for (const MeshBatch::Vertex& v : far.vertices) {
        EXPECT_EQ(v.striped, 0);
        EXPECT_FLOAT_EQ(v.colour[0], 0.6f);
        EXPECT_FLOAT_EQ(v.colour[2], 0.8f);
    }

    // A cliff face: the lit rock at its ledge, the horizon at its foot, both sides drawn.
    MeshBatch cliff;
    const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, -4, 0}, {0, -4, 0}};
    cliff.TwoSidedQuad(corners, {0, 0, -1}, {0.5f, 0.4f, 0.3f, 1}, {0, 0, 1, 1}, light);
    ASSERT_EQ(cliff.vertices.size(), 4u);
    EXPECT_EQ(cliff.indices.size(), 12u);
    const Color rock = MeshBatch::Lit({0.5f, 0.4f, 0.3f, 1}, {0, 0, -1}, Sun(), {});
    EXPECT_FLOAT_EQ(cliff.vertices[0].colour[0], rock.r);
    EXPECT_FLOAT_EQ(cliff.vertices[2].colour[0], 0.6f);
    EXPECT_FLOAT_EQ(cliff.vertices[3].colour[1], 0.7f);

    // With a camera, one winding: whichever shows the quad's front to it, from either side.
    for (float side : {1.0f, -1.0f}) {
        MeshBatch seen;
        light.towardsCamera = Vector3{0.3f, 0.4f, side}.Normalized();
        seen.TwoSidedQuad(corners, {0, 0, -1}, {0.5f, 0.4f, 0.3f, 1}, {0, 0, 1, 1}, light);
        ASSERT_EQ(seen.indices.size(), 6u) << side;
        for (size_t t = 0; t < 6; t += 3) {
            auto at = [&](size_t k) {
                const float* p = seen.vertices[seen.indices[t + k]].position;
                return Vector3{p[0], p[1], p[2]};
            };
            EXPECT_GT((at(1) - at(0)).Cross(at(2) - at(0)).Dot(light.towardsCamera), 0) << side;
        }
    }
}

}  // namespace
