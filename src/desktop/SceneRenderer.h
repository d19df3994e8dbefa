#pragma once

// Draws the 3D part of a frame: the primitive meshes in their materials' colours (opaque
// first, then the transparent ones back to front), round shadows under characters and items,
// and the particles as soft camera-facing quads. (Sprites are flat pictures drawn with the
// world-space UI, see UiOverlay.) Every kind goes through one instanced draw per
// primitive (or per run of a primitive, for the sorted transparent pass), so the cost per
// object is a few matrix products on the CPU and 96 bytes of upload.
//
// Needs a current OpenGL 3.3 core (or GLES 3.0) context for its whole life.

#include <epoxy/gl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "desktop/CameraView.h"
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

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the shaders and the primitive meshes. False, with the reason, if the context
    // cannot run them.
    bool Init(std::string& error);

    // Advances the particle effects of `list` by `particleStep` seconds, then draws `list`
    // seen through `view` into the current framebuffer, after clearing it to `clear`. The
    // viewport is the caller's.
    void Draw(const SceneDrawList& list, const CameraView& view, Color clear, float particleStep);

    // The material colour of the ground (the opaque renderer with the largest footprint) in
    // the last frame drawn, if any.
    std::optional<Color> GroundColour() const { return groundColour_; }
    size_t LastMeshCount() const { return lastMeshes_; }

private:
    struct MeshInstance {
        float model[16];
        float colour[4];
        float stripes[4];  // texture offset x, y; stripes on; unused
    };
    struct BillboardInstance {
        float centre[3];
        float size[2];
        float colour[4];
        float params[4];  // shape (0 soft puff, 2 shadow), unused
    };
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct SortedMesh {
        float depth;
        int primitive;
        MeshInstance instance;
    };

    void BuildMeshInstances(const SceneDrawList& list, const CameraView& view);
    void BuildBillboards(const SceneDrawList& list, float particleStep);
    void DrawMeshRange(int primitive, size_t first, size_t count);
    void DrawBillboards(size_t first, size_t count, Vector3 axisU, Vector3 axisV);

    ShaderProgram meshProgram_, billboardProgram_;
    GLint meshViewProjection_ = -1, meshLight_ = -1;
    GLint boardViewProjection_ = -1, boardAxisU_ = -1, boardAxisV_ = -1;
    std::array<GpuMesh, 6> meshes_{};
    GLuint meshInstanceBuffer_ = 0;
    GLuint quadVao_ = 0, quadVertices_ = 0, boardInstanceBuffer_ = 0;

    // Per frame, kept to reuse their memory.
    std::array<std::vector<MeshInstance>, 6> opaque_;
    std::vector<SortedMesh> transparent_;
    std::vector<MeshInstance> upload_;
    std::vector<BillboardInstance> shadows_, particles_, boards_;
    std::optional<Color> groundColour_;
    float groundHeight_ = 0;
    size_t lastMeshes_ = 0;
    // Upload and draw ranges of the current frame.
    std::array<size_t, 6> opaqueFirst_{};
    struct Run {
        int primitive;
        size_t first, count;
    };
    std::vector<Run> transparentRuns_;
};

}  // namespace outpost
