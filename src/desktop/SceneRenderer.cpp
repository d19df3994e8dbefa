#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"

namespace outpost {
namespace {

// The camera is orthographic, so values that run linearly across the screen need no
// perspective correction: a software rasteriser spares a multiply per value and pixel.
const char* const INTERPOLATION = R"(
#ifdef GL_ES
#define LINEAR smooth
#else
#define LINEAR noperspective
#endif
)";

// The solid shapes: lit per facet on the CPU (see MeshBatch), so the colour is the same at the
// three corners and is not interpolated at all. Walls darken toward their foot, a contact
// shade where they meet the ground.
const char* const MESH_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in float aHeight;
uniform mat4 uViewProjection;
flat out vec4 vColour;
LINEAR out float vHeight;
void main() {
    vColour = aColour;
    vHeight = aHeight;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const MESH_FRAGMENT = R"(
flat in vec4 vColour;
LINEAR in float vHeight;
out vec4 fragColour;
void main() {
    fragColour = vec4(vColour.rgb * (0.68 + 0.32 * clamp(vHeight * 1.111, 0.0, 1.0)), vColour.a);
}
)";

// The same with the moving diagonal stripes of a conveyor, for the few shapes that have them
// and the glass: a program of their own, so the plain shapes do not pay for the bands.
const char* const STRIPED_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in float aHeight;
layout(location = 3) in vec2 aBand;
uniform mat4 uViewProjection;
flat out vec4 vColour;
LINEAR out float vHeight;
LINEAR out float vBand;
flat out float vStriped;
void main() {
    vColour = aColour;
    vHeight = aHeight;
    vBand = aBand.x;
    vStriped = aBand.y;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const STRIPED_FRAGMENT = R"(
flat in vec4 vColour;
LINEAR in float vHeight;
LINEAR in float vBand;
flat in float vStriped;
out vec4 fragColour;
void main() {
    // Diagonal bands move whichever way the game scrolls the offset.
    float k = fract(vBand * 4.0);
    float w = fwidth(k) + 0.02;
    float band = smoothstep(0.5 - w, 0.5 + w, k) * (1.0 - smoothstep(1.0 - w, 1.0, k));
    vec3 colour = vColour.rgb * mix(1.0, 0.62, band * vStriped);
    fragColour = vec4(colour * (0.68 + 0.32 * clamp(vHeight * 1.111, 0.0, 1.0)), vColour.a);
}
)";

// The surroundings: lit and hazed per vertex when they are built, the colour only
// interpolated across; a fade down the cliffs' height is all the haze needs to be.
const char* const TERRAIN_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
LINEAR out vec3 vColour;
void main() {
    vColour = aColour.rgb;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const TERRAIN_FRAGMENT = R"(
LINEAR in vec3 vColour;
out vec4 fragColour;
void main() {
    fragColour = vec4(vColour, 1.0);
}
)";

// The avatar's silhouette: one flat colour, drawn this much nearer so that it shows only
// through what stands clearly in front of it, never through its own parts.
const char* const SILHOUETTE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform float uNearer;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    gl_Position.z -= uNearer * gl_Position.w;
}
)";

const char* const SILHOUETTE_FRAGMENT = R"(
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    fragColour = uColour;
}
)";

const char* const BOARD_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aShape;
uniform mat4 uViewProjection;
LINEAR out vec2 vLocal;
flat out vec4 vColour;
flat out float vShape;
void main() {
    vLocal = aLocal;
    vColour = aColour;
    vShape = aShape;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shapes: 0 a soft puff (particles), 1 a round shadow, 2 a box shadow with soft edges.
const char* const BOARD_FRAGMENT = R"(
LINEAR in vec2 vLocal;
flat in vec4 vColour;
flat in float vShape;
out vec4 fragColour;
void main() {
    float r = length(vLocal);
    float a;
    if (vShape < 0.5) {
        float s = clamp(1.0 - r, 0.0, 1.0);
        a = s * s;
    } else if (vShape < 1.5) {
        a = 1.0 - smoothstep(0.45, 1.0, r);
    } else {
        vec2 e = abs(vLocal);
        a = (1.0 - smoothstep(0.5, 1.0, e.x)) * (1.0 - smoothstep(0.5, 1.0, e.y));
    }
    a *= vColour.a;
    if (a < 0.004) discard;
    fragColour = vec4(vColour.rgb, a);
}
)";

constexpr float SHAPE_PUFF = 0, SHAPE_SHADOW = 1, SHAPE_BOX_SHADOW = 2;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color Times(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A small fixed random sequence, so the surroundings come out the same every run.
class Scatter {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t state_ = 0x2545F491u;
};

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
    for (Stream* s : {&opaqueStream_, &stripedStream_, &transparentStream_, &boardStream_,
                      &terrainStream_, &avatarStream_}) {
        if (s->vao) glDeleteVertexArrays(1, &s->vao);
        if (s->vertices) glDeleteBuffers(1, &s->vertices);
        if (s->indices) glDeleteBuffers(1, &s->indices);
    }
}

bool SceneRenderer::Init(std::string& error) {
    const std::string with = INTERPOLATION;
    if (!meshProgram_.Build(with + MESH_VERTEX, with + MESH_FRAGMENT, error)) return false;
    if (!stripedProgram_.Build(with + STRIPED_VERTEX, with + STRIPED_FRAGMENT, error)) return false;
    if (!terrainProgram_.Build(with + TERRAIN_VERTEX, with + TERRAIN_FRAGMENT, error)) return false;
    if (!silhouetteProgram_.Build(SILHOUETTE_VERTEX, SILHOUETTE_FRAGMENT, error)) return false;
    if (!boardProgram_.Build(with + BOARD_VERTEX, with + BOARD_FRAGMENT, error)) return false;
    meshViewProjection_ = meshProgram_.Uniform("uViewProjection");
    stripedViewProjection_ = stripedProgram_.Uniform("uViewProjection");
    terrainViewProjection_ = terrainProgram_.Uniform("uViewProjection");
    silhouetteViewProjection_ = silhouetteProgram_.Uniform("uViewProjection");
    silhouetteNearer_ = silhouetteProgram_.Uniform("uNearer");
    silhouetteColour_ = silhouetteProgram_.Uniform("uColour");
    boardViewProjection_ = boardProgram_.Uniform("uViewProjection");

    for (int p = 0; p < 6; ++p) {
        auto primitive = static_cast<MeshRenderer::Primitive>(p);
        fine_[p] = PrimitiveMesh::Faceted(PrimitiveMesh::Build(primitive, PrimitiveMesh::FINE));
        coarse_[p] = PrimitiveMesh::Faceted(PrimitiveMesh::Build(primitive, PrimitiveMesh::COARSE));
    }

    using Vertex = MeshBatch::Vertex;
    for (Stream* s :
         {&opaqueStream_, &stripedStream_, &transparentStream_, &terrainStream_, &avatarStream_}) {
        CreateStream(s->vao, s->vertices, s->indices);
        Attribute(0, 3, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, position));
        Attribute(1, 4, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, colour));
        Attribute(2, 1, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, height));
        Attribute(3, 2, GL_FLOAT, false, sizeof(Vertex), offsetof(Vertex, band));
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

void SceneRenderer::Append(MeshBatch& batch, const MeshRenderer& renderer, const Matrix4& model,
                           bool coarse) {
    int p = static_cast<int>(renderer.primitive);
    const PrimitiveMesh& mesh = coarse ? coarse_[p] : fine_[p];
    const Material* material = renderer.SharedMaterial();
    MeshBatch::Surface surface;
    surface.colour = material ? material->color : DEFAULT_COLOUR;
    surface.stripes = material && material->texture == "stripes";
    if (surface.stripes) surface.offset = material->mainTextureOffset;
    batch.Append(mesh, model, surface, light_);
}

SceneRenderer::Palette SceneRenderer::PaletteFor(Color g) {
    Palette p;
    p.rock = Mix(Times(g, 0.62f), Color{0.36f, 0.30f, 0.26f, 1}, 0.25f);
    p.horizon = Mix(Times(g, 0.9f), Color{0.62f, 0.68f, 0.78f, 1}, 0.6f);
    p.bounce = Mix(g, Color{0.55f, 0.55f, 0.6f, 1}, 0.5f);
    return p;
}

void SceneRenderer::BuildTerrain(const Matrix4& ground, Color colour, Vector3 towardsCamera) {
    if (terrainValid_ && colour == terrainColour_ &&
        std::equal(ground.m, ground.m + 16, terrainGround_.m) &&
        (towardsCamera - terrainEye_).SqrLength() < 1e-10f)
        return;
    terrainEye_ = towardsCamera;
    terrainValid_ = true;
    terrainUploaded_ = false;
    terrainGround_ = ground;
    terrainColour_ = colour;
    terrain_.Clear();
    const Palette palette = PaletteFor(colour);

    // The slab's frame on the ground plane: centre, unit axes and half extents.
    const Vector3 centre = ground.MultiplyPoint({0, 0, 0});
    Vector3 ex = ground.MultiplyVector({0.5f, 0, 0}), ez = ground.MultiplyVector({0, 0, 0.5f});
    ex.y = 0, ez.y = 0;
    const float hx = ex.Length(), hz = ez.Length();
    if (hx < 1e-3f || hz < 1e-3f) return;
    const Vector3 ax = ex / hx, az = ez / hz;
    const float top = groundHeight_;
    auto at = [&](float u, float v, float y) {
        Vector3 p = centre + ax * u + az * v;
        return Vector3{p.x, y, p.z};
    };
    // Lit once here, and left as they are while the camera only moves.
    MeshBatch::Light light;
    light.towardsCamera = towardsCamera;
    light.towardsSun = LIGHT_DIRECTION.Normalized();
    light.bounce = palette.bounce;
    light.horizon = palette.horizon;
    light.groundHeight = groundHeight_;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, Color col,
                    float hazeA, float hazeB, float hazeC, float hazeD) {
        terrain_.TwoSidedQuad({a, b, c, d}, normal, col, {hazeA, hazeB, hazeC, hazeD}, light);
    };

    Scatter random;
    // Cliffs: each edge in ragged steps, every step its own depth, reach and shade of rock.
    constexpr float STEP = 2.4f;
    for (int side = 0; side < 4; ++side) {
        // u runs along the edge, w outward.
        const bool alongX = side < 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const float half = alongX ? hx : hz;   // along the edge
        const float reach = alongX ? hz : hx;  // centre to the edge
        const int steps = std::max(1, static_cast<int>(std::ceil(2 * half / STEP)));
        const float step = 2 * half / static_cast<float>(steps);
        auto point = [&](float along, float out, float y) {
            return alongX ? at(along, sign * out, y) : at(sign * out, along, y);
        };
        const Vector3 outward = alongX ? az * sign : ax * sign;
        const Vector3 tangent = alongX ? ax : az;
        for (int i = 0; i < steps; ++i) {
            const float u0 = -half + step * static_cast<float>(i), u1 = u0 + step;
            const float stick = random.Range(0.05f, 0.7f);
            const float ledge = top - random.Range(0.02f, 0.5f);
            const float foot = top - CLIFF_DEPTH;
            const Color rock = Times(palette.rock, random.Range(0.88f, 1.1f));
            const float o = reach + stick;
            // The ledge, the face and the two ends.
            quad(point(u0, reach, ledge), point(u1, reach, ledge), point(u1, o, ledge),
                 point(u0, o, ledge), {0, 1, 0}, Times(rock, 1.08f), 0, 0, 0, 0);
            quad(point(u0, o, ledge), point(u1, o, ledge), point(u1, o, foot), point(u0, o, foot),
                 outward, rock, 0, 0, 1, 1);
            quad(point(u0, reach, ledge), point(u0, o, ledge), point(u0, o, foot),
                 point(u0, reach, foot), -tangent, rock, 0, 0, 1, 1);
            quad(point(u1, reach, ledge), point(u1, o, ledge), point(u1, o, foot),
                 point(u1, reach, foot), tangent, rock, 0, 0, 1, 1);
            // The slab's own edge above the ledge, in the ground's colour darkened.
            quad(point(u0, reach, top), point(u1, reach, top), point(u1, reach, ledge),
                 point(u0, reach, ledge), outward, Times(colour, 0.8f), 0, 0, 0, 0);
        }
    }

    // No plain is drawn below: the frame is cleared to the haze, which the cliffs' feet and
    // the boulders fade into, so the plateau stands over a misty lowland for no fill at all.
    const float low = top - LOWLAND_DEPTH;

    // Boulders and mesas on the plain, thinning out with distance.
    constexpr int BOULDERS = 40;
    for (int i = 0; i < BOULDERS; ++i) {
        const float distance = 1.0f + 22 * random.Next() * random.Next();
        const int side = static_cast<int>(random.Next() * 4) % 4;
        const float along = random.Range(-1.1f, 1.1f);
        float u, v;
        if (side < 2) {
            u = along * (hx + distance);
            v = (side == 0 ? 1 : -1) * (hz + distance);
        } else {
            u = (side == 2 ? 1 : -1) * (hx + distance);
            v = along * (hz + distance);
        }
        const float size = random.Range(0.4f, 1.6f) * (1 + distance * 0.04f);
        const float height = size * random.Range(0.4f, 1.3f);
        const bool mesa = random.Next() < 0.3f;
        const Vector3 p = at(u, v, low + height * 0.4f);
        Matrix4 model = Matrix4::TRS(
            p, Quaternion::Euler({random.Range(-8, 8), random.Range(0, 360), random.Range(-8, 8)}),
            {size, height, size * random.Range(0.7f, 1.2f)});
        const float haze = std::min(0.4f + distance / 22, 0.95f);
        const PrimitiveMesh& shape =
            mesa ? coarse_[static_cast<int>(MeshRenderer::Primitive::Cylinder)]
                 : coarse_[static_cast<int>(MeshRenderer::Primitive::Sphere)];
        MeshBatch::Surface surface;
        surface.colour = Times(palette.rock, random.Range(0.85f, 1.15f));
        surface.haze = haze;
        terrain_.Append(shape, model, surface, light);
    }
}

void SceneRenderer::ContactShadow(const MeshRenderer& r, const Matrix4& model) {
    // The renderer's box in the world: the centre and the three half axes.
    const Vector3 c = model.MultiplyPoint({0, 0, 0});
    const Vector3 x = model.MultiplyVector({0.5f, 0, 0}), y = model.MultiplyVector({0, 0.5f, 0}),
                  z = model.MultiplyVector({0, 0, 0.5f});
    const float halfHeight = std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y);
    const float bottom = c.y - halfHeight;
    // Only what stands on the ground: not the ground, not what floats or hangs above it.
    if (bottom > groundHeight_ + 0.4f || c.y + halfHeight < groundHeight_ + 0.05f) return;
    Vector3 u = x, v = z;
    // The two horizontal axes of the box: whichever two of its axes lie flattest.
    if (std::fabs(x.y) >= std::fabs(y.y) && std::fabs(x.y) >= std::fabs(z.y)) u = y;
    if (std::fabs(z.y) >= std::fabs(y.y) && std::fabs(z.y) > std::fabs(x.y)) v = y;
    u.y = 0, v.y = 0;
    const float area = 4 * std::fabs(u.x * v.z - u.z * v.x);
    // Small things (items, parts of a machine) get no shadow of their own: too little to see
    // for the fill they would cost.
    if (area < 0.3f || area > 150) return;
    // A little larger than the foot and pushed away from the sun, more for taller things.
    const float height = std::min(2 * halfHeight, 4.0f);
    Vector3 away{-LIGHT_DIRECTION.x, 0, -LIGHT_DIRECTION.z};
    away = away.Normalized() * (0.18f * height);
    const float grow = 0.12f + 0.05f * height;
    auto widened = [&](Vector3 axis) {
        const float l = axis.Length();
        return l > 1e-4f ? axis * ((l + grow) / l) : axis;
    };
    const bool round = r.primitive == MeshRenderer::Primitive::Cylinder ||
                       r.primitive == MeshRenderer::Primitive::Sphere ||
                       r.primitive == MeshRenderer::Primitive::Capsule ||
                       r.primitive == MeshRenderer::Primitive::Cone;
    Quad({c.x + away.x, groundHeight_ + 0.02f, c.z + away.z}, widened(u), widened(v),
         {0.02f, 0.03f, 0.06f, 0.34f}, round ? SHAPE_SHADOW : SHAPE_BOX_SHADOW);
}

void SceneRenderer::BuildMeshes(const SceneDrawList& list, const CameraView& view, Color clear) {
    opaque_.Clear();
    striped_.Clear();
    transparentBatch_.Clear();
    solid_.clear();
    transparent_.clear();
    groundColour_.reset();
    groundRenderer_ = nullptr;
    standing_.clear();
    float groundFootprint = 0;
    groundHeight_ = 0;
    lastMeshes_ = 0;

    const float halfHeight = view.orthographicSize;
    const float halfWidth = halfHeight * view.width / view.height;
    const float pixelsPerUnit = view.PixelsPerUnit();

    // First what is seen and which of it is the ground: the light takes its bounce from the
    // ground's colour, so nothing is lit before the whole list is through.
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
                groundRenderer_ = r;
                groundModel_ = model;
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
        if (transparent) {
            transparent_.push_back({c.z, r, model, coarse});
        } else {
            solid_.push_back({c.z, r, model, coarse});
            if (!r->castShadow) standing_.push_back({r, model});
        }
    }

    const Palette palette = PaletteFor(groundColour_.value_or(clear));
    light_.towardsSun = LIGHT_DIRECTION.Normalized();
    light_.bounce = palette.bounce;
    light_.horizon = palette.horizon;
    light_.groundHeight = groundHeight_;
    light_.towardsCamera = -view.Forward().Normalized();

    for (const Visible& v : solid_) {
        const Material* material = v.renderer->SharedMaterial();
        bool stripes = material && material->texture == "stripes";
        Append(stripes ? striped_ : opaque_, *v.renderer, v.model, v.coarse);
    }
    avatar_.Clear();
    for (MeshRenderer* r : list.avatarMeshes) {
        int p = static_cast<int>(r->primitive);
        if (p < 0 || p >= 6) continue;
        Append(avatar_, *r,
               r->Object().WorldMatrix() * Matrix4::TRS(r->offset, Quaternion::Identity(), r->size),
               true);
    }
    if (groundRenderer_) BuildTerrain(groundModel_, *groundColour_, light_.towardsCamera);
    // Far first, so nearer glass blends over what lies behind it.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Visible& a, const Visible& b) { return a.depth > b.depth; });
    for (const Visible& t : transparent_)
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
    for (const Standing& s : standing_) {
        if (s.renderer == groundRenderer_) continue;
        if (std::find(list.avatarMeshes.begin(), list.avatarMeshes.end(), s.renderer) !=
            list.avatarMeshes.end())
            continue;
        ContactShadow(*s.renderer, s.model);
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

void SceneRenderer::Draw(const Stream& stream, const MeshBatch& batch) {
    Upload(stream, batch.vertices.data(), batch.vertices.size() * sizeof(MeshBatch::Vertex),
           batch.indices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT,
                   nullptr);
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
    BuildMeshes(list, view, clear);
    BuildBoards(list, view, particleStep);
    const Palette palette = PaletteFor(groundColour_.value_or(clear));

    // Where the ground gives no haze to match, the clear colour is the sky.
    glClearColor(clear.r, clear.g, clear.b, 1);
    if (groundColour_) glClearColor(palette.horizon.r, palette.horizon.g, palette.horizon.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(CameraView::FRONT_FACE_CLOCKWISE ? GL_CW : GL_CCW);

    if (groundRenderer_ && !terrain_.Empty()) {
        terrainProgram_.Use();
        glUniformMatrix4fv(terrainViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        if (!terrainUploaded_) {
            // Drawn every frame from the same store; uploaded only when the ground changes.
            glBindVertexArray(terrainStream_.vao);
            glBindBuffer(GL_ARRAY_BUFFER, terrainStream_.vertices);
            glBufferData(
                GL_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(terrain_.vertices.size() * sizeof(MeshBatch::Vertex)),
                terrain_.vertices.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(terrain_.indices.size() * sizeof(uint32_t)),
                         terrain_.indices.data(), GL_STATIC_DRAW);
            terrainUploaded_ = true;
        }
        glBindVertexArray(terrainStream_.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(terrain_.indices.size()), GL_UNSIGNED_INT,
                       nullptr);
    }
    if (!opaque_.Empty()) {
        meshProgram_.Use();
        glUniformMatrix4fv(meshViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        Draw(opaqueStream_, opaque_);
    }
    if (!striped_.Empty()) {
        stripedProgram_.Use();
        glUniformMatrix4fv(stripedViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        Draw(stripedStream_, striped_);
    }

    if (!avatar_.Empty()) {
        // The avatar again, flat and a little nearer, wherever something in front hides it.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_GREATER);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        silhouetteProgram_.Use();
        glUniformMatrix4fv(silhouetteViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        glUniform1f(silhouetteNearer_,
                    AVATAR_SILHOUETTE_NEARER / (view.farClip - view.nearClip) * 2);
        glUniform4f(silhouetteColour_, 1.0f, 0.86f, 0.45f, 0.55f);
        Draw(avatarStream_, avatar_);
        glDepthFunc(GL_LEQUAL);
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

    if (!transparentBatch_.Empty()) {
        glEnable(GL_CULL_FACE);
        stripedProgram_.Use();
        glUniformMatrix4fv(stripedViewProjection_, 1, GL_FALSE, view.viewProjection.m);
        Draw(transparentStream_, transparentBatch_);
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
