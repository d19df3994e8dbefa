#include "desktop/MeshBatch.h"

#include <algorithm>
#include <cmath>

namespace outpost {
namespace {

// The material colour as the vertex stream used to carry it, eight bits a channel, so that a
// face in full light shows the content's colour to the byte.
float Quantised(float v) {
    return static_cast<float>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)) / 255;
}

// a * (1 - t) + b * t: at t = 1 exactly b, which keeps a face looking straight up at its
// material colour.
float Blend(float a, float b, float t) {
    return a * (1 - t) + b * t;
}

// `colour` already quantised, lit on a face with the unit normal `n`.
Color Shaded(Color colour, Vector3 n, Vector3 sun, Color bounce) {
    const float diffuse = std::max(n.Dot(sun), 0.0f) / sun.y;
    const float up = 0.5f + 0.5f * n.y;
    // Sky light is a little cool, the sun a little warm; straight up they sum to white.
    const float sky[3] = {Blend(bounce.r, 0.92f, up), Blend(bounce.g, 0.97f, up),
                          Blend(bounce.b, 1.08f, up)};
    const float warm[3] = {1.12f, 1.045f, 0.88f};
    const float channel[3] = {colour.r, colour.g, colour.b};
    float lit[3];
    for (int i = 0; i < 3; ++i) {
        const float shade =
            std::min(sky[i] * (0.42f + 0.18f * up) + warm[i] * 0.40f * diffuse, 1.15f);
        lit[i] = channel[i] * shade;
    }
    return {lit[0], lit[1], lit[2], colour.a};
}

Color Quantised(Color c) {
    return {Quantised(c.r), Quantised(c.g), Quantised(c.b), Quantised(c.a)};
}

}  // namespace

Color MeshBatch::Lit(Color colour, Vector3 n, Vector3 sun, Color bounce) {
    return Shaded(Quantised(colour), n, sun, bounce);
}

void MeshBatch::Append(const PrimitiveMesh& mesh, const Matrix4& model, const Surface& surface,
                       const Light& light) {
    // Normals go through the model matrix with each axis divided by its squared scale: the
    // inverse transpose, exactly, for rotation times scale.
    const float* m = model.m;
    float n[9];
    for (int col = 0; col < 3; ++col) {
        float s2 = m[col * 4] * m[col * 4] + m[col * 4 + 1] * m[col * 4 + 1] +
                   m[col * 4 + 2] * m[col * 4 + 2];
        float k = s2 > 1e-12f ? 1 / s2 : 0;
        for (int row = 0; row < 3; ++row)
            n[col * 3 + row] = m[col * 4 + row] * k;
    }
    // A mirrored shape turns its triangles' winding inside out while its normals still point
    // outwards: leave such shapes whole to the rasteriser's own test.
    const float determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) -
                              m[4] * (m[1] * m[10] - m[2] * m[9]) +
                              m[8] * (m[1] * m[6] - m[2] * m[5]);
    const Vector3 eye = light.towardsCamera;
    const bool cull = determinant > 0 && eye.Dot(eye) > 0;
    const float haze = std::clamp(surface.haze, 0.0f, 1.0f);
    const float scroll = surface.offset.x + surface.offset.y;
    const Color colour = Quantised(surface.colour);

    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const MeshVertex& first = mesh.vertices[mesh.indices[t]];
        Vector3 normal{n[0] * first.nx + n[3] * first.ny + n[6] * first.nz,
                       n[1] * first.nx + n[4] * first.ny + n[7] * first.nz,
                       n[2] * first.nx + n[5] * first.ny + n[8] * first.nz};
        const float length = normal.Length();
        normal = length > 1e-12f ? normal / length : Vector3{};
        if (cull && normal.Dot(eye) <= 0) continue;
        Color lit = Shaded(colour, normal, light.towardsSun, light.bounce);
        if (haze > 0) {
            lit.r = Blend(lit.r, light.horizon.r, haze);
            lit.g = Blend(lit.g, light.horizon.g, haze);
            lit.b = Blend(lit.b, light.horizon.b, haze);
        }
        // Only walls take the contact shade; floors and roofs keep their colour.
        const bool wall = normal.y < 0.7f;
        for (size_t k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[mesh.indices[t + k]];
            Vertex out;
            out.position[0] = m[0] * v.px + m[4] * v.py + m[8] * v.pz + m[12];
            out.position[1] = m[1] * v.px + m[5] * v.py + m[9] * v.pz + m[13];
            out.position[2] = m[2] * v.px + m[6] * v.py + m[10] * v.pz + m[14];
            out.colour[0] = lit.r, out.colour[1] = lit.g, out.colour[2] = lit.b;
            out.colour[3] = lit.a;
            const float above = out.position[1] - light.groundHeight;
            out.height = wall && above > -0.05f ? above : NO_CONTACT;
            out.band = surface.stripes ? v.u + v.v + scroll : 0;
            out.striped = surface.stripes ? 1.0f : 0;
            indices.push_back(static_cast<uint32_t>(vertices.size()));
            vertices.push_back(out);
        }
    }
}

void MeshBatch::TwoSidedQuad(const Vector3 (&corners)[4], Vector3 normal, Color colour,
                             const float (&haze)[4], const Light& light) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const Color lit = Lit(colour, normal, light.towardsSun, light.bounce);
    for (int i = 0; i < 4; ++i) {
        const float h = std::clamp(haze[i], 0.0f, 1.0f);
        Vertex out{};
        out.position[0] = corners[i].x, out.position[1] = corners[i].y;
        out.position[2] = corners[i].z;
        out.colour[0] = Blend(lit.r, light.horizon.r, h);
        out.colour[1] = Blend(lit.g, light.horizon.g, h);
        out.colour[2] = Blend(lit.b, light.horizon.b, h);
        out.colour[3] = 1;
        out.height = NO_CONTACT;
        vertices.push_back(out);
    }
    const Vector3 eye = light.towardsCamera;
    const float facing = (corners[1] - corners[0]).Cross(corners[2] - corners[0]).Dot(eye);
    if (facing > 0 || eye.Dot(eye) == 0)
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    if (facing < 0 || eye.Dot(eye) == 0)
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

}  // namespace outpost
