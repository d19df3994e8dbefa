#pragma once

// The vertex stream the scene renderer draws its solid shapes from, built on the CPU: each
// shape moved into the world, lit once per facet by the sun and the sky, and the facets that
// face away from the camera left out.
//
// Why on the CPU: the shapes are faceted (PrimitiveMesh::Faceted), so the light is one colour
// per triangle and costs one dot product here, where a vertex shader on a software rasteriser
// would work it out three times and the fragment stage would carry it across every pixel.
// The camera is orthographic, so one direction decides which facets face it, exactly as the
// rasteriser's winding test would, and the dropped half of every closed shape is never sent.

#include <cstdint>
#include <vector>

#include "desktop/PrimitiveMesh.h"
#include "platform/Math.h"

namespace outpost {

class MeshBatch {
public:
    struct Vertex {
        float position[3];
        float colour[4];  // lit; alpha as the material has it
        // A wall's height above the ground, for the contact shade at its foot; NO_CONTACT
        // on floors, roofs and whatever hangs below the ground.
        float height;
        float band;     // where the diagonal stripes run: texture u + v plus the scroll
        float striped;  // 1 where the material is striped
    };
    static constexpr float NO_CONTACT = 100;

    // The light of one frame.
    struct Light {
        Vector3 towardsSun;  // normalised
        Color bounce;        // what the ground throws up onto faces that look down
        float groundHeight = 0;
        // Facets facing away from this direction (normalised, towards the viewer) are left
        // out; zero keeps every facet, for streams drawn from more than one view.
        Vector3 towardsCamera;
        // The haze the surroundings fade into.
        Color horizon;
    };
    struct Surface {
        Color colour;
        bool stripes = false;
        Vector2 offset;  // the stripes' scroll
        float haze = 0;  // 0 the lit colour .. 1 the horizon
    };

    // `colour` lit on a face with the unit normal `normal`. The sun and the sky are balanced
    // so that a face looking straight up shows `colour` itself: the ground reads as the
    // colour the content gives it.
    static Color Lit(Color colour, Vector3 normal, Vector3 towardsSun, Color bounce);

    // Appends `mesh` (faceted: each triangle its own three vertices with its plane's normal)
    // moved by `model`.
    void Append(const PrimitiveMesh& mesh, const Matrix4& model, const Surface& surface,
                const Light& light);
    // One quad a, b, c, d of flat `colour` lit as facing `normal`, with its own haze at each
    // corner. Both its sides show: it is wound towards the camera, or both ways where the
    // light has no camera direction, for the rasteriser to keep whichever faces it.
    void TwoSidedQuad(const Vector3 (&corners)[4], Vector3 normal, Color colour,
                      const float (&haze)[4], const Light& light);
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace outpost
