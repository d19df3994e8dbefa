#pragma once

// The low-poly shapes the renderer draws for MeshRenderer primitives, generated once on the
// CPU. Every shape fills the unit box (-0.5..0.5 on each axis; the plane is flat at y = 0), so
// the renderer scales it by the renderer's size. Triangles are wound so that the cross product
// of (b - a) and (c - a) points out of the surface, the same way as the vertex normals.

#include <cstdint>
#include <vector>

#include "platform/MeshRenderer.h"

namespace outpost {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Segments around the round shapes: enough to read as round from the game's distance,
    // few enough that a thousand of them stay cheap on a software rasteriser.
    static constexpr int ROUND_SEGMENTS = 16;
    static constexpr int SPHERE_RINGS = 8;

    static PrimitiveMesh Build(MeshRenderer::Primitive primitive);

    static PrimitiveMesh Box();
    static PrimitiveMesh Plane();
    static PrimitiveMesh Cylinder();
    static PrimitiveMesh Cone();
    static PrimitiveMesh Sphere();
    // Proportioned like a capsule twice as tall as wide, squeezed into the unit box: a
    // renderer size of (w, 2w, w) gives round ends.
    static PrimitiveMesh Capsule();
};

}  // namespace outpost
