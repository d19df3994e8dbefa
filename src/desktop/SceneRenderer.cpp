#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "desktop/PrimitiveMesh.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"

namespace outpost {

namespace {

// The normal matrix is the model matrix divided by its squared column lengths: exact for
// rotation times scale, and far cheaper per vertex than an inverse on a software rasteriser.
const char* const MESH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
layout(location = 8) in vec4 aStripes;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec3 vStripes;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 m = mat3(model);
    vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vNormal = m * (aNormal / s2);
    vUv = aUv;
    vColour = aColour;
    vStripes = aStripes.xyz;
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// Shading is normalised so that a face looking straight up shows its material colour exactly:
// the ground reads as the colour the content gives it (and the screenshot test can find it).
const char* const MESH_FRAGMENT = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec3 vStripes;
uniform vec3 uLight;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uLight), 0.0) / uLight.y;
    float sky = 0.5 + 0.5 * n.y;
    float shade = min(0.42 + 0.18 * sky + 0.40 * diffuse, 1.15);
    vec3 colour = vColour.rgb;
    if (vStripes.z > 0.5) {
        // Diagonal bands move whichever way the game scrolls the offset.
        float k = fract((vUv.x + vStripes.x + vUv.y + vStripes.y) * 4.0);
        float w = fwidth(k) + 0.02;
        float band = smoothstep(0.5 - w, 0.5 + w, k) * (1.0 - smoothstep(1.0 - w, 1.0, k));
        colour *= mix(1.0, 0.62, band);
    }
    fragColour = vec4(colour * shade, vColour.a);
}
)";

const char* const BOARD_VERTEX = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 aParams;
uniform mat4 uViewProjection;
uniform vec3 uAxisU;
uniform vec3 uAxisV;
out vec2 vLocal;
out vec4 vColour;
out float vShape;
void main() {
    vec3 world = aCentre + uAxisU * (aCorner.x * aSize.x) + uAxisV * (aCorner.y * aSize.y);
    vLocal = aCorner * 2.0;
    vColour = aColour;
    vShape = aParams.x;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Shapes: 0 soft puff (particles), 2 shadow blob.
const char* const BOARD_FRAGMENT = R"(
in vec2 vLocal;
in vec4 vColour;
in float vShape;
out vec4 fragColour;
void main() {
    float r = length(vLocal);
    float a;
    if (vShape < 1.0) {
        float s = clamp(1.0 - r, 0.0, 1.0);
        a = s * s;
    } else {
        a = 1.0 - smoothstep(0.3, 1.0, r);
    }
    a *= vColour.a;
    if (a < 0.004) discard;
    fragColour = vec4(vColour.rgb, a);
}
)";

int PrimitiveIndex(MeshRenderer::Primitive p) {
    return static_cast<int>(p);
}

void Store(float* out, Color c) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vertices) glDeleteBuffers(1, &m.vertices);
        if (m.indices) glDeleteBuffers(1, &m.indices);
    }
    if (meshInstanceBuffer_) glDeleteBuffers(1, &meshInstanceBuffer_);
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (quadVertices_) glDeleteBuffers(1, &quadVertices_);
    if (boardInstanceBuffer_) glDeleteBuffers(1, &boardInstanceBuffer_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!meshProgram_.Build(MESH_VERTEX, MESH_FRAGMENT, error)) return false;
    if (!billboardProgram_.Build(BOARD_VERTEX, BOARD_FRAGMENT, error)) return false;
    meshViewProjection_ = meshProgram_.Uniform("uViewProjection");
    meshLight_ = meshProgram_.Uniform("uLight");
    boardViewProjection_ = billboardProgram_.Uniform("uViewProjection");
    boardAxisU_ = billboardProgram_.Uniform("uAxisU");
    boardAxisV_ = billboardProgram_.Uniform("uAxisV");

    glGenBuffers(1, &meshInstanceBuffer_);
    for (int p = 0; p < 6; ++p) {
        PrimitiveMesh data = PrimitiveMesh::Build(static_cast<MeshRenderer::Primitive>(p));
        GpuMesh& m = meshes_[p];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, px)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, u)));
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &boardInstanceBuffer_);
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while creating the meshes";
        return false;
    }
    return true;
}

void SceneRenderer::BuildMeshInstances(const SceneDrawList& list, const CameraView& view) {
    for (auto& v : opaque_)
        v.clear();
    transparent_.clear();
    groundColour_.reset();
    float groundFootprint = 0;
    groundHeight_ = 0;

    for (MeshRenderer* r : list.meshes) {
        SceneObject& o = r->Object();
        Matrix4 local = Matrix4::TRS(r->offset, Quaternion::Identity(), r->size);
        Matrix4 model = o.WorldMatrix() * local;
        Material* material = r->SharedMaterial();
        Color colour = material ? material->color : DEFAULT_COLOUR;
        MeshInstance inst;
        std::memcpy(inst.model, model.m, sizeof inst.model);
        Store(inst.colour, colour);
        bool stripes = material && material->texture == "stripes";
        inst.stripes[0] = stripes ? material->mainTextureOffset.x : 0;
        inst.stripes[1] = stripes ? material->mainTextureOffset.y : 0;
        inst.stripes[2] = stripes ? 1.0f : 0.0f;
        inst.stripes[3] = 0;
        int p = PrimitiveIndex(r->primitive);
        if (p < 0 || p >= 6) continue;
        bool transparent = material && (material->transparent || colour.a < 1);
        if (transparent) {
            if (colour.a <= 0.003f) continue;
            transparent_.push_back({view.Depth(model.Translation()), p, inst});
            continue;
        }
        opaque_[p].push_back(inst);

        // The ground: the opaque renderer covering the most of the floor plan.
        Vector3 ex = model.MultiplyVector({1, 0, 0}), ez = model.MultiplyVector({0, 0, 1});
        float footprint = std::fabs(ex.x * ez.z - ex.z * ez.x);
        if (footprint > groundFootprint) {
            groundFootprint = footprint;
            groundColour_ = colour;
            float top = r->primitive == MeshRenderer::Primitive::Plane ? 0.0f : 0.5f;
            groundHeight_ = model.MultiplyPoint({0, top, 0}).y;
        }
    }
    // Far first, so nearer glass blends over what lies behind it.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const SortedMesh& a, const SortedMesh& b) { return a.depth > b.depth; });

    upload_.clear();
    size_t count = 0;
    for (int p = 0; p < 6; ++p) {
        opaqueFirst_[p] = upload_.size();
        upload_.insert(upload_.end(), opaque_[p].begin(), opaque_[p].end());
        count += opaque_[p].size();
    }
    transparentRuns_.clear();
    for (const SortedMesh& s : transparent_) {
        if (transparentRuns_.empty() || transparentRuns_.back().primitive != s.primitive)
            transparentRuns_.push_back({s.primitive, upload_.size(), 0});
        ++transparentRuns_.back().count;
        upload_.push_back(s.instance);
    }
    lastMeshes_ = count + transparent_.size();
}

void SceneRenderer::BuildBillboards(const SceneDrawList& list, float particleStep) {
    shadows_.clear();
    particles_.clear();

    for (size_t i = 0; i < list.shadowCasters.size(); ++i) {
        Vector3 p = list.shadowCasters[i]->Position();
        // Fades as the caster rises (a flying item), never darker than on the ground.
        float lift = std::max(p.y - groundHeight_, 0.0f);
        float alpha = 0.38f / (1 + 0.35f * lift);
        float d = 2.3f * list.shadowRadius[i];
        BillboardInstance b{
            {p.x, groundHeight_ + 0.03f, p.z}, {d, d}, {0, 0, 0, alpha}, {2, 0, 0, 0}};
        shadows_.push_back(b);
    }

    for (ParticleEffect* e : list.particles) {
        if (particleStep > 0) e->Simulate(particleStep);
        for (const ParticleEffect::Particle& q : e->Particles()) {
            BillboardInstance b{{q.position.x, q.position.y, q.position.z},
                                {q.size, q.size},
                                {q.color.r, q.color.g, q.color.b, q.color.a},
                                {0, 0, 0, 0}};
            particles_.push_back(b);
        }
    }
    boards_.clear();
    boards_.insert(boards_.end(), shadows_.begin(), shadows_.end());
    boards_.insert(boards_.end(), particles_.begin(), particles_.end());
}

void SceneRenderer::DrawMeshRange(int primitive, size_t first, size_t count) {
    if (count == 0) return;
    const GpuMesh& m = meshes_[primitive];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceBuffer_);
    // Base instances need GL 4.2; pointing the attributes at the range works everywhere.
    const size_t stride = sizeof(MeshInstance);
    const size_t base = first * stride;
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, colour)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, stripes)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

void SceneRenderer::DrawBillboards(size_t first, size_t count, Vector3 axisU, Vector3 axisV) {
    if (count == 0) return;
    glUniform3f(boardAxisU_, axisU.x, axisU.y, axisU.z);
    glUniform3f(boardAxisV_, axisV.x, axisV.y, axisV.z);
    const size_t stride = sizeof(BillboardInstance);
    const size_t base = first * stride;
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(BillboardInstance, centre)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(BillboardInstance, size)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(BillboardInstance, colour)));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(BillboardInstance, params)));
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
}

void SceneRenderer::Draw(const SceneDrawList& list, const CameraView& view, Color clear,
                         float particleStep) {
    BuildMeshInstances(list, view);
    BuildBillboards(list, particleStep);

    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(CameraView::FRONT_FACE_CLOCKWISE ? GL_CW : GL_CCW);

    glBindBuffer(GL_ARRAY_BUFFER, meshInstanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(MeshInstance)),
                 upload_.data(), GL_STREAM_DRAW);
    meshProgram_.Use();
    glUniformMatrix4fv(meshViewProjection_, 1, GL_FALSE, view.viewProjection.m);
    Vector3 light = LIGHT_DIRECTION.Normalized();
    glUniform3f(meshLight_, light.x, light.y, light.z);
    for (int p = 0; p < 6; ++p)
        DrawMeshRange(p, opaqueFirst_[p], opaque_[p].size());

    // Everything after this blends and leaves the depth buffer as the solid world made it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    billboardProgram_.Use();
    glUniformMatrix4fv(boardViewProjection_, 1, GL_FALSE, view.viewProjection.m);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, boardInstanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(boards_.size() * sizeof(BillboardInstance)),
                 boards_.data(), GL_STREAM_DRAW);
    // Flat on the ground; the quad is seen from above, so culling would not matter, but its
    // winding depends on the axes: switch culling off for billboards.
    glDisable(GL_CULL_FACE);
    DrawBillboards(0, shadows_.size(), {1, 0, 0}, {0, 0, 1});

    glEnable(GL_CULL_FACE);
    meshProgram_.Use();
    for (const Run& run : transparentRuns_)
        DrawMeshRange(run.primitive, run.first, run.count);

    glDisable(GL_CULL_FACE);
    billboardProgram_.Use();
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, boardInstanceBuffer_);
    DrawBillboards(shadows_.size(), particles_.size(), view.Right(), view.Up());

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace outpost
