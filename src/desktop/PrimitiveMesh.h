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

    // How finely round shapes are cut: segments around, rings from pole to pole (spheres and
    // capsules; at least 2).
    struct Detail {
        int segments;
        int rings;
    };
    // Enough to read as round at the size a structure has on screen...
    static constexpr Detail FINE{16, 8};
    // ...and for the small things (items, heads, wheels), a few pixels across.
    static constexpr Detail COARSE{8, 4};

    static PrimitiveMesh Build(MeshRenderer::Primitive primitive, Detail detail = FINE);
    // The same shape cut into separate flat faces: every triangle gets its own three
    // vertices carrying its plane's normal, so lighting per vertex shades it as one facet.
    static PrimitiveMesh Faceted(const PrimitiveMesh& smooth);

    static PrimitiveMesh Box();
    static PrimitiveMesh Plane();
    static PrimitiveMesh Cylinder(Detail detail = FINE);
    static PrimitiveMesh Cone(Detail detail = FINE);
    static PrimitiveMesh Sphere(Detail detail = FINE);
    // Proportioned like a capsule twice as tall as wide, squeezed into the unit box: a
    // renderer size of (w, 2w, w) gives round ends.
    static PrimitiveMesh Capsule(Detail detail = FINE);
};

}  // namespace outpost
