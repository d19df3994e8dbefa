#pragma once

// Draws the 3D part of a frame: the primitive meshes in their materials' colours (opaque
// first, then the transparent ones back to front), soft contact shadows under characters,
// items and whatever stands on the ground, and the particles as soft camera-facing quads.
// (Sprites are flat pictures drawn with the world-space UI, see UiOverlay.)
//
// The look: faceted low-poly shading from one sun and a sky/ground hemisphere, darkening
// where walls meet the ground, and the level's ground slab standing as a plateau with rocky
// cliffs and boulders fading into the haze below. Every colour of the surroundings is
// drawn from the ground's material colour (see Palette), so a planet's ground colour carries
// into its whole picture. The avatar shows as a silhouette wherever something hides it.
//
// Everything is batched: each frame the visible meshes are transformed and lit on the CPU
// into one vertex stream, without the facets turned away from the camera (see MeshBatch), and
// drawn with one call per pass, so the fragment stage does little more than copy a colour. A
// software rasteriser pays a fixed price per draw call and per instance that dwarfs a few thousand
// small triangles, so batches keep a late-game base of a thousand objects at the display's rate.
// Objects outside the view are skipped, and round shapes that cover only a few pixels use a coarser
// cut.
//
// Needs a current OpenGL 3.3 core (or GLES 3.0) context for its whole life.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/MeshBatch.h"
#include "desktop/PrimitiveMesh.h"
#include "desktop/SceneDrawList.h"
#include "desktop/ShaderProgram.h"
#include "platform/Math.h"

namespace outpost {

class SceneRenderer {
public:
    // Towards the light: from above, behind the viewer's left shoulder, so the two side
    // faces the default camera sees are shaded differently.
    static constexpr Vector3 LIGHT_DIRECTION{0.321f, 0.766f, -0.557f};
    static constexpr Color DEFAULT_COLOUR{0.8f, 0.8f, 0.8f, 1};
    // Round shapes whose longest side is shorter than this on screen (pixels) use the coarse
    // cut: all but the largest, which suits the faceted look and spares the software
    // rasteriser most of the vertices of a busy base.
    static constexpr float COARSE_BELOW_PIXELS = 96;

    // The colours of a planet's surroundings, all derived from its ground colour.
    struct Palette {
        Color rock;     // cliffs and boulders
        Color horizon;  // the haze the surroundings fade into, and the sky behind them
        Color bounce;   // light thrown up by the ground onto faces that look down
    };
    static Palette PaletteFor(Color ground);
    // The plateau's cliffs reach this far below the ground's top, fading into the haze on
    // the way down; the boulders rest on the misty plain just above their foot.
    static constexpr float CLIFF_DEPTH = 4.2f;
    static constexpr float LOWLAND_DEPTH = 3.6f;
    // The avatar's silhouette shows through what stands more than this (world units, along
    // the view) in front of it: a backpack stack or a building, not its own arms and head.
    static constexpr float AVATAR_SILHOUETTE_NEARER = 0.6f;

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the shaders and the buffers. False, with the reason, if the context cannot run
    // them.
    bool Init(std::string& error);

    // Advances the particle effects of `list` by `particleStep` seconds, then draws `list`
    // seen through `view` into the current framebuffer, after clearing it to `clear`. The
    // viewport is the caller's.
    void Draw(const SceneDrawList& list, const CameraView& view, Color clear, float particleStep);

    // The material colour of the ground (the opaque renderer with the largest footprint) in
    // the last frame drawn, if any.
    std::optional<Color> GroundColour() const { return groundColour_; }
    // Meshes drawn in the last frame (visible ones only).
    size_t LastMeshCount() const { return lastMeshes_; }

private:
    struct BoardVertex {
        float position[3];
        float local[2];  // -1..1 across the quad
        uint8_t colour[4];
        float shape;  // 0 soft puff, 1 round shadow, 2 box shadow
    };
    struct Visible {
        float depth;
        const MeshRenderer* renderer;
        Matrix4 model;
        bool coarse;
    };
    struct Stream {
        GLuint vao = 0, vertices = 0, indices = 0;
    };

    void Append(MeshBatch& batch, const MeshRenderer& renderer, const Matrix4& model, bool coarse);
    // The cliffs and the boulders below them around the ground slab `ground` (its model
    // matrix, unit box), rebuilt only when the ground moves or changes colour.
    // Only the facets that face `towardsCamera` are kept: built again when the view turns.
    void BuildTerrain(const Matrix4& ground, Color colour, Vector3 towardsCamera);
    // A soft shadow on the ground under an opaque renderer standing on it.
    void ContactShadow(const MeshRenderer& renderer, const Matrix4& model);
    void BuildMeshes(const SceneDrawList& list, const CameraView& view, Color clear);
    void BuildBoards(const SceneDrawList& list, const CameraView& view, float particleStep);
    void Quad(Vector3 centre, Vector3 u, Vector3 v, Color colour, float shape);
    static void Upload(const Stream& stream, const void* vertices, size_t vertexBytes,
                       const std::vector<uint32_t>& indices);
    static void Draw(const Stream& stream, const MeshBatch& batch);

    ShaderProgram meshProgram_, stripedProgram_, terrainProgram_, silhouetteProgram_, boardProgram_;
    GLint meshViewProjection_ = -1, stripedViewProjection_ = -1, terrainViewProjection_ = -1,
          silhouetteViewProjection_ = -1, silhouetteNearer_ = -1, silhouetteColour_ = -1,
          boardViewProjection_ = -1;
    // Cut once, for both levels of detail.
    std::array<PrimitiveMesh, 6> fine_, coarse_;
    Stream opaqueStream_, stripedStream_, transparentStream_, boardStream_, terrainStream_,
        avatarStream_;

    // Per frame, kept to reuse their memory.
    MeshBatch opaque_, striped_, transparentBatch_, avatar_;
    MeshBatch::Light light_;
    // Per ground: the surroundings, uploaded once.
    MeshBatch terrain_;
    bool terrainValid_ = false, terrainUploaded_ = false;
    Matrix4 terrainGround_;
    Vector3 terrainEye_;
    Color terrainColour_;
    const MeshRenderer* groundRenderer_ = nullptr;
    Matrix4 groundModel_;
    std::vector<Visible> solid_, transparent_;
    struct Standing {
        const MeshRenderer* renderer;
        Matrix4 model;
    };
    // Opaque renderers that may stand on the ground, for their contact shadows.
    std::vector<Standing> standing_;
    std::vector<BoardVertex> boardVertices_;
    std::vector<uint32_t> boardIndices_;
    size_t shadowIndexCount_ = 0;
    std::optional<Color> groundColour_;
    float groundHeight_ = 0;
    size_t lastMeshes_ = 0;
};

}  // namespace outpost
