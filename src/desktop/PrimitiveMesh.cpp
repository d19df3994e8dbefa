#include "desktop/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace outpost {

namespace {

class MeshWriter {
public:
    explicit MeshWriter(PrimitiveMesh& mesh) : mesh_(mesh) {}

    uint32_t Vertex(Vector3 p, Vector3 n, float u, float v) {
        mesh_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }

    // Adds a triangle, flipping it if needed so that its winding agrees with `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        if (Normal(a, b, c).Dot(outward) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // A quad a-b-c-d around its edge, split along a-c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vector3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

    Vector3 Position(uint32_t i) const {
        const MeshVertex& v = mesh_.vertices[i];
        return {v.px, v.py, v.pz};
    }
    Vector3 NormalOf(uint32_t i) const {
        const MeshVertex& v = mesh_.vertices[i];
        return {v.nx, v.ny, v.nz};
    }

private:
    Vector3 Normal(uint32_t a, uint32_t b, uint32_t c) const {
        return (Position(b) - Position(a)).Cross(Position(c) - Position(a));
    }
    PrimitiveMesh& mesh_;
};

Vector3 Ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// A flat disc facing `up` (+1) or down (-1) at height y, fanned from a point of its rim: the
// disc is one flat face, so N - 2 triangles shade exactly as a fan of N round its centre would,
// for fewer triangles to set up.
void Cap(MeshWriter& w, float y, float radius, float up, int N) {
    Vector3 n{0, up, 0};
    uint32_t first = 0;
    for (int i = 0; i < N; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / N;
        uint32_t v =
            w.Vertex(Ring(a, radius, y), n, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        if (i == 0) first = v;
    }
    for (int i = 1; i + 1 < N; ++i) {
        w.Triangle(first, first + i, first + i + 1, n);
    }
}

// Rows of rings (a surface of revolution): ring r at height ys[r] with radius rs[r] and
// normals of slope ns[r] (radial part, vertical part). Smooth around, per-ring normals.
void Revolution(MeshWriter& w, const std::vector<float>& ys, const std::vector<float>& rs,
                const std::vector<Vector2>& ns, int N) {
    std::vector<uint32_t> starts;
    for (size_t r = 0; r < ys.size(); ++r) {
        starts.push_back(static_cast<uint32_t>(0));
        for (int i = 0; i <= N; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / N;
            Vector3 n = Vector3{std::cos(a) * ns[r].x, ns[r].y, std::sin(a) * ns[r].x}.Normalized();
            uint32_t v =
                w.Vertex(Ring(a, rs[r], ys[r]), n, static_cast<float>(i) / N, ys[r] + 0.5f);
            if (i == 0) starts.back() = v;
        }
    }
    for (size_t r = 0; r + 1 < ys.size(); ++r) {
        for (int i = 0; i < N; ++i) {
            uint32_t a = starts[r] + i, b = starts[r] + i + 1;
            uint32_t c = starts[r + 1] + i + 1, d = starts[r + 1] + i;
            // Outward: away from the axis, averaged over the quad's corners.
            Vector3 out = w.NormalOf(a) + w.NormalOf(b) + w.NormalOf(c) + w.NormalOf(d);
            if (out.SqrLength() < 1e-8f) out = w.Position(a) + w.Position(c);
            // Rings of radius zero (poles) make one of the two triangles degenerate: skip it.
            if (rs[r] > 0) w.Triangle(a, b, c, out);
            if (rs[r + 1] > 0) w.Triangle(a, c, d, out);
        }
    }
}

}  // namespace

PrimitiveMesh PrimitiveMesh::Build(MeshRenderer::Primitive primitive, Detail detail) {
    detail.segments = std::max(detail.segments, 3);
    detail.rings = std::max(detail.rings, 2);
    switch (primitive) {
        case MeshRenderer::Primitive::Box:
            return Box();
        case MeshRenderer::Primitive::Cylinder:
            return Cylinder(detail);
        case MeshRenderer::Primitive::Sphere:
            return Sphere(detail);
        case MeshRenderer::Primitive::Cone:
            return Cone(detail);
        case MeshRenderer::Primitive::Plane:
            return Plane();
        case MeshRenderer::Primitive::Capsule:
            return Capsule(detail);
    }
    return Box();
}

PrimitiveMesh PrimitiveMesh::Faceted(const PrimitiveMesh& smooth) {
    PrimitiveMesh out;
    out.vertices.reserve(smooth.indices.size());
    out.indices.reserve(smooth.indices.size());
    for (size_t t = 0; t + 2 < smooth.indices.size(); t += 3) {
        const MeshVertex* v[3] = {&smooth.vertices[smooth.indices[t]],
                                  &smooth.vertices[smooth.indices[t + 1]],
                                  &smooth.vertices[smooth.indices[t + 2]]};
        Vector3 a{v[0]->px, v[0]->py, v[0]->pz}, b{v[1]->px, v[1]->py, v[1]->pz},
            c{v[2]->px, v[2]->py, v[2]->pz};
        Vector3 n = (b - a).Cross(c - a);
        float length = n.Length();
        // A triangle squeezed to a line (a pole of a sphere) keeps its smooth normal.
        n = length > 1e-9f ? n / length : Vector3{v[0]->nx, v[0]->ny, v[0]->nz};
        for (const MeshVertex* corner : v) {
            MeshVertex f = *corner;
            f.nx = n.x, f.ny = n.y, f.nz = n.z;
            out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
            out.vertices.push_back(f);
        }
    }
    return out;
}

PrimitiveMesh PrimitiveMesh::Box() {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    // Each face: its normal and two axes spanning it; flat normals give the low-poly look.
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (Vector3 n : normals) {
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}.Cross(n);
        Vector3 v = n.Cross(u);
        Vector3 c = n * 0.5f;
        uint32_t a = w.Vertex(c - u * 0.5f - v * 0.5f, n, 0, 0);
        uint32_t b = w.Vertex(c + u * 0.5f - v * 0.5f, n, 1, 0);
        uint32_t d = w.Vertex(c + u * 0.5f + v * 0.5f, n, 1, 1);
        uint32_t e = w.Vertex(c - u * 0.5f + v * 0.5f, n, 0, 1);
        w.Quad(a, b, d, e, n);
    }
    return mesh;
}

PrimitiveMesh PrimitiveMesh::Plane() {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    Vector3 n{0, 1, 0};
    uint32_t a = w.Vertex({-0.5f, 0, -0.5f}, n, 0, 0);
    uint32_t b = w.Vertex({0.5f, 0, -0.5f}, n, 1, 0);
    uint32_t c = w.Vertex({0.5f, 0, 0.5f}, n, 1, 1);
    uint32_t d = w.Vertex({-0.5f, 0, 0.5f}, n, 0, 1);
    w.Quad(a, b, c, d, n);
    return mesh;
}

PrimitiveMesh PrimitiveMesh::Cylinder(Detail detail) {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    Revolution(w, {-0.5f, 0.5f}, {0.5f, 0.5f}, {{1, 0}, {1, 0}}, detail.segments);
    Cap(w, 0.5f, 0.5f, 1, detail.segments);
    Cap(w, -0.5f, 0.5f, -1, detail.segments);
    return mesh;
}

PrimitiveMesh PrimitiveMesh::Cone(Detail detail) {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    Vector2 slope{1, 0.5f};
    Revolution(w, {-0.5f, 0.5f}, {0.5f, 0}, {slope, slope}, detail.segments);
    Cap(w, -0.5f, 0.5f, -1, detail.segments);
    return mesh;
}

PrimitiveMesh PrimitiveMesh::Sphere(Detail detail) {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    std::vector<float> ys, rs;
    std::vector<Vector2> ns;
    const int rings = std::max(detail.rings, 2);
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * static_cast<float>(r) / rings;  // from the bottom pole
        float y = -std::cos(phi), radial = std::sin(phi);
        ys.push_back(0.5f * y);
        rs.push_back(r == 0 || r == rings ? 0 : 0.5f * radial);
        ns.push_back({radial, y});
    }
    Revolution(w, ys, rs, ns, std::max(detail.segments, 3));
    return mesh;
}

PrimitiveMesh PrimitiveMesh::Capsule(Detail detail) {
    PrimitiveMesh mesh;
    MeshWriter w(mesh);
    // A capsule of radius 0.5 and height 2 (hemispheres joined by a cylinder of height 1),
    // halved in y. The normals are those of the halved shape (vertical part doubled), so the
    // renderer's inverse scaling of a (w, 2w, w) size brings back the round ones.
    const int HALF = std::max(detail.rings / 2, 1);
    std::vector<float> ys, rs;
    std::vector<Vector2> ns;
    for (int r = 0; r <= HALF; ++r) {  // bottom hemisphere, pole first
        float phi = 0.5f * kPi * static_cast<float>(r) / HALF;
        ys.push_back(0.5f * (-0.5f - 0.5f * std::cos(phi)));
        rs.push_back(r == 0 ? 0 : 0.5f * std::sin(phi));
        ns.push_back({std::sin(phi), -2 * std::cos(phi)});
    }
    for (int r = 0; r <= HALF; ++r) {  // top hemisphere, equator first
        float phi = 0.5f * kPi * static_cast<float>(r) / HALF;
        ys.push_back(0.5f * (0.5f + 0.5f * std::sin(phi)));
        rs.push_back(r == HALF ? 0 : 0.5f * std::cos(phi));
        ns.push_back({std::cos(phi), 2 * std::sin(phi)});
    }
    Revolution(w, ys, rs, ns, std::max(detail.segments, 3));
    return mesh;
}

}  // namespace outpost
