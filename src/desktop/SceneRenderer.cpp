#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"

namespace outpost {

namespace {

const char* const MESH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec3 aStripes;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec3 vStripes;
void main() {
    vNormal = aNormal;
    vUv = aUv;
    vColour = aColour;
    vStripes = aStripes;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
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
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aShape;
uniform mat4 uViewProjection;
out vec2 vLocal;
out vec4 vColour;
out float vShape;
void main() {
    vLocal = aLocal;
    vColour = aColour;
    vShape = aShape;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shapes: 0 a soft puff (particles), 1 a shadow blob.
const char* const BOARD_FRAGMENT = R"(
in vec2 vLocal;
in vec4 vColour;
in float vShape;
out vec4 fragColour;
void main() {
    float r = length(vLocal);
    float a;
    if (vShape < 0.5) {
        float s = clamp(1.0 - r, 0.0, 1.0);
        a = s * s;
    } else {
        a = 1.0 - smoothstep(0.45, 1.0, r);
    }
    a *= vColour.a;
    if (a < 0.004) discard;
    fragColour = vec4(vColour.rgb, a);
}
)";

constexpr float SHAPE_PUFF = 0, SHAPE_SHADOW = 1;

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

void CreateStream(GLuint& vao, GLuint& vertices, GLuint& indices) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vertices);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

void Attribute(GLuint index, GLint size, GLenum type, bool normalised, size_t stride,
               size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalised ? GL_TRUE : GL_FALSE,
                          static_cast<GLsizei>(stride), reinterpret_cast<void*>(offset));
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (Stream* s : {&opaqueStream_, &transparentStream_, &boardStream_}) {
        if (s->vao) glDeleteVertexArrays(1, &s->vao);
        if (s->vertices) glDeleteBuffers(1, &s->vertices);
        if (s->indices) glDeleteBuffers(1, &s->indices);
    }
}

bool SceneRenderer::Init(std::string& error) {
    if (!meshProgram_.Build(MESH_VERTEX, MESH_FRAGMENT, error)) return false;
    if (!boardProgram_.Build(BOARD_VERTEX, BOARD_FRAGMENT, error)) return false;
    meshViewProjection_ = meshProgram_.Uniform("uViewProjection");
    meshLight_ = meshProgram_.Uniform("uLight");
    boardViewProjection_ = boardProgram_.Uniform("uViewProjection");

    for (int p = 0; p < 6; ++p) {
        auto primitive = static_cast<MeshRenderer::Primitive>(p);
        fine_[p] = PrimitiveMesh::Build(primitive, PrimitiveMesh::FINE);
        coarse_[p] = PrimitiveMesh::Build(primitive, PrimitiveMesh::COARSE);
    }

    for (Stream* s : {&opaqueStream_, &transparentStream_}) {
        CreateStream(s->vao, s->vertices, s->indices);
        Attribute(0, 3, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, position));
        Attribute(1, 3, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, normal));
        Attribute(2, 2, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, uv));
        Attribute(3, 4, GL_UNSIGNED_BYTE, true, sizeof(Vertex), offsetof(Vertex, colour));
        Attribute(4, 3, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, stripes));
    }
    CreateStream(boardStream_.vao, boardStream_.vertices, boardStream_.indices);
    Attribute(0, 3, GL_FLOAT, false, sizeof(BoardVertex), offsetof(BoardVertex, position));
    Attribute(1, 2, GL_FLOAT, false, sizeof(BoardVertex), offsetof(BoardVertex, local));
    Attribute(2, 4, GL_UNSIGNED_BYTE, true, sizeof(BoardVertex), offsetof(BoardVertex, colour));
    Attribute(3, 1, GL_FLOAT, false, sizeof(BoardVertex), offsetof(BoardVertex, shape));
    glBindVertexArray(0);

    GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while creating the buffers";
        return false;
    }
    return true;
}

void SceneRenderer::Append(Batch& batch, const MeshRenderer& renderer, const Matrix4& model,
                           bool coarse) {
    int p = static_cast<int>(renderer.primitive);
    const PrimitiveMesh& mesh = coarse ? coarse_[p] : fine_[p];
    const Material* material = renderer.SharedMaterial();
    Color c = material ? material->color : DEFAULT_COLOUR;
    bool stripes = material && material->texture == "stripes";
    Vector2 offset = stripes ? material->mainTextureOffset : Vector2{};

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

    const uint32_t base = static_cast<uint32_t>(batch.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        Vertex out;
        out.position[0] = m[0] * v.px + m[4] * v.py + m[8] * v.pz + m[12];
        out.position[1] = m[1] * v.px + m[5] * v.py + m[9] * v.pz + m[13];
        out.position[2] = m[2] * v.px + m[6] * v.py + m[10] * v.pz + m[14];
        float nx = n[0] * v.nx + n[3] * v.ny + n[6] * v.nz;
        float ny = n[1] * v.nx + n[4] * v.ny + n[7] * v.nz;
        float nz = n[2] * v.nx + n[5] * v.ny + n[8] * v.nz;
        float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        float inv = len > 1e-12f ? 1 / len : 0;
        out.normal[0] = nx * inv, out.normal[1] = ny * inv, out.normal[2] = nz * inv;
        out.uv[0] = v.u, out.uv[1] = v.v;
        out.colour[0] = Byte(c.r), out.colour[1] = Byte(c.g), out.colour[2] = Byte(c.b);
        out.colour[3] = Byte(c.a);
        out.stripes[0] = offset.x, out.stripes[1] = offset.y, out.stripes[2] = stripes ? 1.0f : 0;
        batch.vertices.push_back(out);
    }
    for (uint32_t i : mesh.indices)
        batch.indices.push_back(base + i);
}

void SceneRenderer::BuildMeshes(const SceneDrawList& list, const CameraView& view) {
    opaque_.Clear();
    transparentBatch_.Clear();
    transparent_.clear();
    groundColour_.reset();
    float groundFootprint = 0;
    groundHeight_ = 0;
    lastMeshes_ = 0;

    const float halfHeight = view.orthographicSize;
    const float halfWidth = halfHeight * view.width / view.height;
    const float pixelsPerUnit = view.PixelsPerUnit();

    for (MeshRenderer* r : list.meshes) {
        int p = static_cast<int>(r->primitive);
        if (p < 0 || p >= 6) continue;
        Matrix4 model =
            r->Object().WorldMatrix() * Matrix4::TRS(r->offset, Quaternion::Identity(), r->size);
        const Material* material = r->SharedMaterial();
        Color colour = material ? material->color : DEFAULT_COLOUR;
        bool transparent = material && (material->transparent || colour.a < 1);

        if (!transparent) {
            // The ground: the opaque renderer covering the most of the floor plan.
            Vector3 ex = model.MultiplyVector({1, 0, 0}), ez = model.MultiplyVector({0, 0, 1});
            float footprint = std::fabs(ex.x * ez.z - ex.z * ez.x);
            if (footprint > groundFootprint) {
                groundFootprint = footprint;
                groundColour_ = colour;
                float top = r->primitive == MeshRenderer::Primitive::Plane ? 0.0f : 0.5f;
                groundHeight_ = model.MultiplyPoint({0, top, 0}).y;
            }
        } else if (colour.a <= 0.003f) {
            continue;
        }

        // A sphere around the unit box, tested against the view's box.
        Vector3 centre = model.Translation();
        float radius = 0.5f * (model.MultiplyVector({1, 0, 0}).Length() +
                               model.MultiplyVector({0, 1, 0}).Length() +
                               model.MultiplyVector({0, 0, 1}).Length());
        Vector3 c = view.view.MultiplyPoint(centre);
        if (std::fabs(c.x) - radius > halfWidth || std::fabs(c.y) - radius > halfHeight ||
            c.z + radius < view.nearClip || c.z - radius > view.farClip)
            continue;
        float extent = std::max({model.MultiplyVector({1, 0, 0}).Length(),
                                 model.MultiplyVector({0, 1, 0}).Length(),
                                 model.MultiplyVector({0, 0, 1}).Length()});
        bool coarse = extent * pixelsPerUnit < COARSE_BELOW_PIXELS;
        ++lastMeshes_;
        if (transparent)
            transparent_.push_back({c.z, r, model, coarse});
        else
            Append(opaque_, *r, model, coarse);
    }
    // Far first, so nearer glass blends over what lies behind it.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    for (const Transparent& t : transparent_)
        Append(transparentBatch_, *t.renderer, t.model, t.coarse);
}

void SceneRenderer::Quad(Vector3 centre, Vector3 u, Vector3 v, Color colour, float shape) {
    const uint32_t base = static_cast<uint32_t>(boardVertices_.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
        Vector3 p = centre + u * k[0] + v * k[1];
        boardVertices_.push_back({{p.x, p.y, p.z},
                                  {k[0], k[1]},
                                  {Byte(colour.r), Byte(colour.g), Byte(colour.b), Byte(colour.a)},
                                  shape});
    }
    boardIndices_.insert(boardIndices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void SceneRenderer::BuildBoards(const SceneDrawList& list, const CameraView& view,
                                float particleStep) {
    boardVertices_.clear();
    boardIndices_.clear();
    for (size_t i = 0; i < list.shadowCasters.size(); ++i) {
        Vector3 p = list.shadowCasters[i]->Position();
        // Fades as the caster rises (a flying item), never darker than on the ground.
        float lift = std::max(p.y - groundHeight_, 0.0f);
        float alpha = 0.5f / (1 + 0.35f * lift);
        float half = 1.3f * list.shadowRadius[i];
        Quad({p.x, groundHeight_ + 0.03f, p.z}, {half, 0, 0}, {0, 0, half}, {0, 0, 0, alpha},
             SHAPE_SHADOW);
    }
    shadowIndexCount_ = boardIndices_.size();

    Vector3 right = view.Right(), up = view.Up();
    for (ParticleEffect* e : list.particles) {
        if (particleStep > 0) e->Simulate(particleStep);
        for (const ParticleEffect::Particle& q : e->Particles()) {
            float half = q.size * 0.5f;
            Quad(q.position, right * half, up * half, q.color, SHAPE_PUFF);
        }
    }
}

void SceneRenderer::Upload(const Stream& stream, const void* vertices, size_t vertexBytes,
                           const std::vector<uint32_t>& indices) {
    glBindVertexArray(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertices);
    // A fresh store each frame: the driver need not wait for the last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STREAM_DRAW);
}

void SceneRenderer::Draw(const SceneDrawList& list, const CameraView& view, Color clear,
                         float particleStep) {
    BuildMeshes(list, view);
    BuildBoards(list, view, particleStep);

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

    meshProgram_.Use();
    glUniformMatrix4fv(meshViewProjection_, 1, GL_FALSE, view.viewProjection.m);
    Vector3 light = LIGHT_DIRECTION.Normalized();
    glUniform3f(meshLight_, light.x, light.y, light.z);
    if (!opaque_.indices.empty()) {
        Upload(opaqueStream_, opaque_.vertices.data(), opaque_.vertices.size() * sizeof(Vertex),
               opaque_.indices);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(opaque_.indices.size()), GL_UNSIGNED_INT,
                       nullptr);
    }

    // Everything after this blends and leaves the depth buffer as the solid world made it.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    if (!boardIndices_.empty()) {
        // Quads are flat and built facing the camera or the sky: no culling needed.
        glDisable(GL_CULL_FACE);
        boardProgram_.Use();
        glUniformMatrix4fv(boardViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        Upload(boardStream_, boardVertices_.data(), boardVertices_.size() * sizeof(BoardVertex),
               boardIndices_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndexCount_), GL_UNSIGNED_INT,
                       nullptr);
    }

    if (!transparentBatch_.indices.empty()) {
        glEnable(GL_CULL_FACE);
        meshProgram_.Use();
        Upload(transparentStream_, transparentBatch_.vertices.data(),
               transparentBatch_.vertices.size() * sizeof(Vertex), transparentBatch_.indices);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(transparentBatch_.indices.size()),
                       GL_UNSIGNED_INT, nullptr);
    }

    if (boardIndices_.size() > shadowIndexCount_) {
        glDisable(GL_CULL_FACE);
        boardProgram_.Use();
        glBindVertexArray(boardStream_.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(boardIndices_.size() - shadowIndexCount_),
                       GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(shadowIndexCount_ * sizeof(uint32_t)));
    }

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace outpost
