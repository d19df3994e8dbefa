#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/PrimitiveMesh.h"

using namespace outpost;

namespace {

struct Case {
    MeshRenderer::Primitive primitive;
    const char* name;
    Vector3 extent;  // size of the bounding box
};

// The case's name, where a failure is reported.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveMeshTest : public testing::TestWithParam<Case> {
protected:
    void Check(const PrimitiveMesh& mesh);
};

Vector3 Pos(const MeshVertex& v) {
    return {v.px, v.py, v.pz};
}
Vector3 Normal(const MeshVertex& v) {
    return {v.nx, v.ny, v.nz};
}

TEST_P(PrimitiveMeshTest, FillsTheUnitBoxWithOutwardTriangles) {
    for (PrimitiveMesh::Detail detail : {PrimitiveMesh::FINE, PrimitiveMesh::COARSE}) {
        SCOPED_TRACE(detail.segments);
        Check(PrimitiveMesh::Build(GetParam().primitive, detail));
    }
}

void PrimitiveMeshTest::Check(const PrimitiveMesh& mesh) {
    const Case& c = GetParam();
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
        hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        EXPECT_NEAR(Normal(v).Length(), 1, 1e-4);
        EXPECT_GE(v.u, 0);
        EXPECT_LE(v.u, 1);
    }
    EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-4);
    EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-4);
    EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-4);
    // Centred on the origin, so a renderer's offset is the shape's centre.
    EXPECT_NEAR(hi.x + lo.x, 0, 1e-4);
    EXPECT_NEAR(hi.y + lo.y, 0, 1e-4);
    EXPECT_NEAR(hi.z + lo.z, 0, 1e-4);

    // Every triangle is wound the way its normals point: back-face culling keeps exactly the
    // sides that face the viewer.
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], d = mesh.indices[t + 2];
        ASSERT_LT(std::max({a, b, d}), mesh.vertices.size());
        Vector3 face = (Pos(mesh.vertices[b]) - Pos(mesh.vertices[a]))
                           .Cross(Pos(mesh.vertices[d]) - Pos(mesh.vertices[a]));
        ASSERT_GT(face.Length(), 1e-7f) << "degenerate triangle " << t / 3;
        Vector3 n = Normal(mesh.vertices[a]) + Normal(mesh.vertices[b]) + Normal(mesh.vertices[d]);
        EXPECT_GT(face.Dot(n), 0) << c.name << " triangle " << t / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    testing::Values(Case{MeshRenderer::Primitive::Box, "box", {1, 1, 1}},
                    Case{MeshRenderer::Primitive::Plane, "plane", {1, 0, 1}},
                    Case{MeshRenderer::Primitive::Cylinder, "cylinder", {1, 1, 1}},
                    Case{MeshRenderer::Primitive::Cone, "cone", {1, 1, 1}},
                    Case{MeshRenderer::Primitive::Sphere, "sphere", {1, 1, 1}},
                    Case{MeshRenderer::Primitive::Capsule, "capsule", {1, 1, 1}}),
    [](const testing::TestParamInfo<Case>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(PrimitiveMeshShapes, TheCoarseCutHasFewerTriangles) {
    for (auto p : {MeshRenderer::Primitive::Cylinder, MeshRenderer::Primitive::Cone,
                   MeshRenderer::Primitive::Sphere, MeshRenderer::Primitive::Capsule}) {
        EXPECT_LT(PrimitiveMesh::Build(p, PrimitiveMesh::COARSE).indices.size() * 2,
                  PrimitiveMesh::Build(p, PrimitiveMesh::FINE).indices.size() + 1)
            << static_cast<int>(p);
    }
    // Too few segments or rings to be a solid are raised to the least that is one.
    PrimitiveMesh least = PrimitiveMesh::Build(MeshRenderer::Primitive::Sphere, {1, 1});
    EXPECT_EQ(least.indices.size(), 3u * 3 * 2);
}

TEST(PrimitiveMeshShapes, BoxIsFlatShadedAndSphereSmooth) {
    PrimitiveMesh box = PrimitiveMesh::Box();
    // Four corners per face, so each face keeps its own normal.
    EXPECT_EQ(box.vertices.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);

    PrimitiveMesh sphere = PrimitiveMesh::Sphere();
    for (const MeshVertex& v : sphere.vertices) {
        Vector3 p = Pos(v);
        EXPECT_NEAR(p.Length(), 0.5f, 1e-4);
        EXPECT_NEAR(p.Normalized().Dot(Normal(v)), 1, 1e-3);
    }
}

TEST(PrimitiveMeshShapes, CapsuleNormalsComeRoundAtTwiceTheHeight) {
    // Stretched to (1, 2, 1) as the renderer does (normal = model * n / scale^2), the capsule
    // is a true capsule: its normals point away from its axis segment.
    PrimitiveMesh capsule = PrimitiveMesh::Capsule();
    for (const MeshVertex& v : capsule.vertices) {
        Vector3 p{v.px, v.py * 2, v.pz};
        Vector3 n = Vector3{v.nx, v.ny / 4 * 2, v.nz}.Normalized();
        Vector3 axis{0, std::clamp(p.y, -0.5f, 0.5f), 0};
        Vector3 out = (p - axis).Normalized();
        EXPECT_NEAR(out.Dot(n), 1, 1e-3) << "at " << p.x << " " << p.y << " " << p.z;
    }
}

}  // namespace
