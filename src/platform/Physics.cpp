#include "platform/Physics.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <compare>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Handle.h"

namespace outpost {

namespace {

// Faces placed exactly against each other must still touch after the rounding of rotated
// transforms, so separation has to exceed this much.
constexpr float kTouchSlack = 1e-4f;

// Most trigger volumes (items, workers, the areas of sites) are 0.5 to 4 units across, so with
// 4-unit cells a volume covers one to eight cells and a cell holds a handful of volumes.
constexpr float kCellSize = 4.0f;
// A volume spanning more cells than this (a level-wide area) stays out of the grid and is
// tested against every querying volume instead of being written into hundreds of cells.
constexpr int64_t kMaxCellsPerVolume = 64;
// Cell coordinates are clamped to +-this, so any finite position has a cell and a cell key
// packs into 21 bits per axis.
constexpr int32_t kCellLimit = 1 << 20;

// Share of the horizontal speed a grounded body keeps per 0.02 s: a slide at walking speed
// stops within half a second.
constexpr float kGroundKeepPerStep = 0.8f;
constexpr float kFrictionReferenceStep = 0.02f;
// A grounded body slower than this (units per second) comes to rest.
constexpr float kRestSpeed = 0.05f;
// A resting body whose bottom is further than this from the ground moves again.
constexpr float kGroundTolerance = 1e-3f;

float Axis(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// A volume in world space, with its axis-aligned bounds (first: the broad phase reads only
// those).
struct WorldShape {
    Vector3 min, max;
    bool finite = true;  // a volume at an infinite or NaN place never overlaps
    TriggerVolume::Shape kind = TriggerVolume::Shape::Sphere;
    Vector3 center;
    Vector3 axis[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    float half[3] = {0, 0, 0};
    float radius = 0;
    // A box's own share of the separation tests along its face normals, the same in every
    // pair: its projected half-width and the touch slack on each axis.
    float faceReach[3] = {0, 0, 0};
    float faceSlack[3] = {0, 0, 0};
    // How far a point may lie from the centre along each axis to be well inside the box.
    float inner[3] = {0, 0, 0};
    // A box turned about the vertical only (its second axis exactly up, the others exactly
    // level), as nearly everything standing on the ground is.
    bool upright = false;
};

// What a volume's shape takes from its object and parameters besides its centre: the same
// bits give the same axes, half-widths and reach about any centre, so a volume that was only
// carried along keeps them and just moves its bounds.
struct ShapeBasis {
    bool valid = false;
    Quaternion rotation;
    Vector3 scale, parameter;
    Vector3 extent;  // how far the volume reaches from its centre along each world axis
};

// The shape parameter a volume's cached world shape was computed from.
Vector3 ShapeParameter(const TriggerVolume& v) {
    if (v.GetShape() == TriggerVolume::Shape::Box) return static_cast<const BoxTrigger&>(v).size;
    return {static_cast<const SphereTrigger&>(v).radius, 0, 0};
}

// Projected half-width of a box on a direction.
float ProjectedRadius(const WorldShape& box, const Vector3& dir) {
    return box.half[0] * std::fabs(box.axis[0].Dot(dir)) +
           box.half[1] * std::fabs(box.axis[1].Dot(dir)) +
           box.half[2] * std::fabs(box.axis[2].Dot(dir));
}

// The dot product of two vectors of which one has an exact zero for its height: the term
// left out is an exact zero, so the sum is the full one's but for the sign of a zero, which
// only ever goes into a magnitude here.
float LevelDot(const Vector3& u, const Vector3& v) {
    return u.x * v.x + u.z * v.z;
}

// The reach and face shares below for an upright box with finite half-widths, with every term
// that the exact zeros of its axes make exactly zero left out: a zero product added to a sum
// leaves it as it was, and a zero's sign only ever goes into a magnitude, so every value is
// the full sum's bit for bit. The avatar and the workers turn in nearly every step.
Vector3 UprightReach(WorldShape& s) {
    const Vector3& a0 = s.axis[0];
    const Vector3& a2 = s.axis[2];
    s.faceReach[0] =
        s.half[0] * std::fabs(LevelDot(a0, a0)) + s.half[2] * std::fabs(LevelDot(a2, a0));
    s.faceReach[1] = s.half[1];
    s.faceReach[2] =
        s.half[0] * std::fabs(LevelDot(a0, a2)) + s.half[2] * std::fabs(LevelDot(a2, a2));
    return {std::fabs(a0.x) * s.half[0] + std::fabs(a2.x) * s.half[2], s.half[1],
            std::fabs(a0.z) * s.half[0] + std::fabs(a2.z) * s.half[2]};
}

// The axes, half-widths and per-axis shares of a box, or the radius of a sphere, for the
// given rotation and scale; returns how far the volume reaches from its centre.
Vector3 ComputeReach(const TriggerVolume& v, const Quaternion& q, Vector3 scale, WorldShape& s) {
    if (s.kind == TriggerVolume::Shape::Box) {
        const Vector3 size = static_cast<const BoxTrigger&>(v).size;
        s.axis[0] = q * Vector3::Right();
        s.axis[1] = q * Vector3::Up();
        s.axis[2] = q * Vector3::Forward();
        for (int i = 0; i < 3; ++i)
            s.half[i] = std::fabs(Axis(size, i) * Axis(scale, i)) * 0.5f;
        s.upright = s.axis[1].x == 0 && s.axis[1].y == 1 && s.axis[1].z == 0 && s.axis[0].y == 0 &&
                    s.axis[2].y == 0;
        for (int i = 0; i < 3; ++i) {
            s.faceSlack[i] = kTouchSlack * s.axis[i].Length();
            s.inner[i] = s.half[i] * 0.999f - 1e-3f;
        }
        if (s.upright && std::isfinite(s.half[0]) && std::isfinite(s.half[1]) &&
            std::isfinite(s.half[2])) {
            return UprightReach(s);
        }
        // The bounds reach as far as the box's half-axes reach along each world axis.
        float e[3];
        for (int j = 0; j < 3; ++j) {
            e[j] = 0;
            for (int i = 0; i < 3; ++i)
                e[j] += std::fabs(Axis(s.axis[i], j)) * s.half[i];
        }
        for (int i = 0; i < 3; ++i)
            s.faceReach[i] = ProjectedRadius(s, s.axis[i]);
        return {e[0], e[1], e[2]};
    }
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    s.radius = std::fabs(static_cast<const SphereTrigger&>(v).radius) * largest;
    return {s.radius, s.radius, s.radius};
}

// Brings `s` up to date with the volume. All but the centre and the bounds is kept when
// `basis` shows it was computed from the same rotation, scale and parameters.
void UpdateShape(const TriggerVolume& v, WorldShape& s, ShapeBasis& basis) {
    const SceneObject& o = v.Object();
    s.kind = v.GetShape();
    s.center = o.TransformPoint(v.center);
    const Vector3 scale = o.LossyScale();
    const Vector3 parameter = ShapeParameter(v);
    const bool isBox = s.kind == TriggerVolume::Shape::Box;
    const Quaternion q = isBox ? o.Rotation() : Quaternion::Identity();
    if (!basis.valid || !SameBits(basis.scale, scale) || !SameBits(basis.parameter, parameter) ||
        !SameBits(basis.rotation, q)) {
        basis.valid = true;
        basis.rotation = q;
        basis.scale = scale;
        basis.parameter = parameter;
        basis.extent = ComputeReach(v, q, scale, s);
    }
    const Vector3 extent = basis.extent;
    s.min = s.center - extent;
    s.max = s.center + extent;
    s.finite = std::isfinite(s.min.x) && std::isfinite(s.min.y) && std::isfinite(s.min.z) &&
               std::isfinite(s.max.x) && std::isfinite(s.max.y) && std::isfinite(s.max.z);
}

WorldShape ComputeShape(const TriggerVolume& v) {
    WorldShape s;
    ShapeBasis basis;
    UpdateShape(v, s, basis);
    return s;
}

bool BoundsOverlap(const WorldShape& a, const WorldShape& b) {
    return a.min.x <= b.max.x + kTouchSlack && b.min.x <= a.max.x + kTouchSlack &&
           a.min.y <= b.max.y + kTouchSlack && b.min.y <= a.max.y + kTouchSlack &&
           a.min.z <= b.max.z + kTouchSlack && b.min.z <= a.max.z + kTouchSlack;
}

// BoundsOverlap(a, b) for an `a` given by its lower bounds and its upper bounds plus the
// touch slack.
bool BoundsReach(const Vector3& aMin, const Vector3& aReachMax, const Vector3& bMin,
                 const Vector3& bMax) {
    return aMin.x <= bMax.x + kTouchSlack && bMin.x <= aReachMax.x &&
           aMin.y <= bMax.y + kTouchSlack && bMin.y <= aReachMax.y &&
           aMin.z <= bMax.z + kTouchSlack && bMin.z <= aReachMax.z;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    const float reach = a.radius + b.radius + kTouchSlack;
    return (a.center - b.center).SqrLength() <= reach * reach;
}

// Distance from the sphere's centre to the closest point of the box.
bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
    const Vector3 d = sphere.center - box.center;
    float outside = 0;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(d.Dot(box.axis[i])) - box.half[i];
        if (excess > 0) outside += excess * excess;
    }
    const float reach = sphere.radius + kTouchSlack;
    return outside <= reach * reach;
}

// Whether `p` lies inside `box` with room to spare on every axis. A box whose centre does
// overlaps the other box on every axis the separation test tries, by a margin far beyond
// rounding, so the test's answer is known: most boxes tested are items and visitors well
// inside an area.
bool CentreWellInside(const WorldShape& box, const Vector3& p) {
    const Vector3 d = p - box.center;
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(d.Dot(box.axis[i])) <= box.inner[i])) return false;
    }
    return true;
}

// The separation test below for two upright boxes, with every term that the exact zeros of
// their axes make exactly zero left out: each sum that is compared comes out bit for bit the
// same, so the answer is the same. Upright pairs are nearly all of them, and they spend most
// of their time on the edge cross products.
bool UprightBoxBox(const WorldShape& a, const WorldShape& b, const Vector3& t) {
    // Level axes: 0 and 2. Projections on the vertical axis reduce to the half-height.
    for (int i = 0; i < 3; i += 2) {
        const Vector3& da = a.axis[i];
        const float rb = b.half[0] * std::fabs(LevelDot(b.axis[0], da)) +
                         b.half[2] * std::fabs(LevelDot(b.axis[2], da));
        if (std::fabs(LevelDot(t, da)) > a.faceReach[i] + rb + a.faceSlack[i]) return false;
        const Vector3& db = b.axis[i];
        const float ra = a.half[0] * std::fabs(LevelDot(a.axis[0], db)) +
                         a.half[2] * std::fabs(LevelDot(a.axis[2], db));
        if (std::fabs(LevelDot(t, db)) > ra + b.faceReach[i] + b.faceSlack[i]) return false;
    }
    if (std::fabs(t.y) > a.faceReach[1] + b.half[1] + a.faceSlack[1]) return false;
    if (std::fabs(t.y) > a.half[1] + b.faceReach[1] + b.faceSlack[1]) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The two vertical axes are parallel: their cross product is exactly zero and
            // separates nothing.
            if (i == 1 && j == 1) continue;
            const Vector3 dir = a.axis[i].Cross(b.axis[j]);
            if (i != 1 && j != 1) {
                // Two level edges: the cross product is vertical.
                const float c = dir.y;
                const float slack = kTouchSlack * std::sqrt(c * c);
                const float reach = a.half[1] * std::fabs(c) + b.half[1] * std::fabs(c);
                if (std::fabs(t.y * c) > reach + slack) return false;
            } else {
                // A vertical edge and a level one: the cross product is level.
                const float slack = kTouchSlack * std::sqrt(dir.x * dir.x + dir.z * dir.z);
                const float ra = a.half[0] * std::fabs(LevelDot(a.axis[0], dir)) +
                                 a.half[2] * std::fabs(LevelDot(a.axis[2], dir));
                const float rb = b.half[0] * std::fabs(LevelDot(b.axis[0], dir)) +
                                 b.half[2] * std::fabs(LevelDot(b.axis[2], dir));
                if (std::fabs(LevelDot(t, dir)) > ra + rb + slack) return false;
            }
        }
    }
    return true;
}

// Separating axis test: the three face normals of each box and the nine cross products of
// their edges. A cross product of parallel edges is (nearly) zero and then separates nothing,
// which is right: the face normals already cover that case.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    if (CentreWellInside(b, a.center) || CentreWellInside(a, b.center)) return true;
    const Vector3 t = b.center - a.center;
    // The terms left out are exact zeros only while the offset is finite.
    if (a.upright && b.upright && std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z))
        return UprightBoxBox(a, b, t);
    auto separates = [&](const Vector3& dir) {
        const float slack = kTouchSlack * dir.Length();
        return std::fabs(t.Dot(dir)) > ProjectedRadius(a, dir) + ProjectedRadius(b, dir) + slack;
    };
    // The face normals with each box's own share taken from its shape: the same sums.
    for (int i = 0; i < 3; ++i) {
        const Vector3& da = a.axis[i];
        if (std::fabs(t.Dot(da)) > a.faceReach[i] + ProjectedRadius(b, da) + a.faceSlack[i])
            return false;
        const Vector3& db = b.axis[i];
        if (std::fabs(t.Dot(db)) > ProjectedRadius(a, db) + b.faceReach[i] + b.faceSlack[i])
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separates(a.axis[i].Cross(b.axis[j]))) return false;
        }
    }
    return true;
}

// The exact test for shapes known to be finite and to have overlapping bounds.
bool BoundedShapesOverlap(const WorldShape& a, const WorldShape& b) {
    using S = TriggerVolume::Shape;
    if (a.kind == S::Sphere && b.kind == S::Sphere) return SphereSphere(a, b);
    if (a.kind == S::Sphere) return SphereBox(a, b);
    if (b.kind == S::Sphere) return SphereBox(b, a);
    return BoxBox(a, b);
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (!a.finite || !b.finite || !BoundsOverlap(a, b)) return false;
    return BoundedShapesOverlap(a, b);
}

// The floor of v / kCellSize, clamped. Only finite values come here. Truncating and
// stepping down below zero is the floor without a library call, and the clamps compare the
// quotient itself: its floor is below -limit exactly when it is, and above limit - 1 exactly
// when it reaches the limit.
int32_t CellCoord(float v) {
    const float q = v / kCellSize;
    if (q < -static_cast<float>(kCellLimit)) return -kCellLimit;
    if (q >= static_cast<float>(kCellLimit)) return kCellLimit - 1;
    int32_t c = static_cast<int32_t>(q);
    if (static_cast<float>(c) > q) --c;
    return c;
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    return (static_cast<uint64_t>(x + kCellLimit) << 42) |
           (static_cast<uint64_t>(y + kCellLimit) << 21) | static_cast<uint64_t>(z + kCellLimit);
}

// A volume in a cell, with a copy of its bounds: a query turns most of a cell's volumes away
// on these alone, reading the cell's list from end to end rather than each volume's entry.
struct CellMember {
    int slot;
    Vector3 min, max;
};
using CellList = std::vector<CellMember>;

// The grid's cells by key, in one open-addressed array: a query looks at a few cells per
// changed volume every step, and a probe here is one multiply and usually one cache line.
// A cell once used stays (emptied) rather than being taken out, as the places volumes go
// to are few and come back.
class CellTable {
public:
    // The volumes in a cell, or nullptr for a cell never used.
    CellList* Find(uint64_t key) {
        if (slots_.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.volumes;
        }
    }
    CellList& Get(uint64_t key) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.used && s.key == key) return s.volumes;
            if (!s.used) {
                s.used = true;
                s.key = key;
                ++used_;
                return s.volumes;
            }
        }
    }

    // Changes whenever the table grows: the cell lists found before then have moved.
    uint64_t Generation() const { return generation_; }

private:
    struct Slot {
        uint64_t key = 0;
        bool used = false;
        CellList volumes;
    };
    size_t Home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t size = old.empty() ? 256 : old.size() * 2;
        slots_.resize(size);
        mask_ = size - 1;
        shift_ = 64 - std::countr_zero(size);
        used_ = 0;
        ++generation_;
        for (Slot& s : old) {
            if (s.used) Get(s.key).swap(s.volumes);
        }
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t used_ = 0;
    uint64_t generation_ = 1;
};

}  // namespace

// ---- components ----

PhysicsBody* TriggerVolume::AttachedBody() const {
    for (const SceneObject* o = &Object(); o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (c->IsDestroyed() || !c->Enabled()) continue;
            if (auto* body = detail::ComponentCast<PhysicsBody>(c.get())) return body;
        }
    }
    return nullptr;
}

TriggerVolume::~TriggerVolume() {
    if (world_) world_->Forget(this);
}

void TriggerVolume::ShapeChanged() {
    if (world_) world_->ShapeChanged(this);
}

void TriggerVolume::OnEnable() {
    GetScene().Physics().Register(this);
}
void TriggerVolume::OnDisable() {
    GetScene().Physics().Unregister(this);
}
void TriggerVolume::OnDestroy() {
    PhysicsWorld& world = GetScene().Physics();
    world.Unregister(this);
    world.FlushExits(this);
}

void TriggerVolume::WorldBounds(Vector3& min, Vector3& max) const {
    const WorldShape s = ComputeShape(*this);
    min = s.min;
    max = s.max;
}

bool TriggerVolume::Overlaps(const TriggerVolume& other) const {
    return ShapesOverlap(ComputeShape(*this), ComputeShape(other));
}

PhysicsBody::~PhysicsBody() {
    if (world_) world_->Forget(this);
}

void PhysicsBody::WakeInWorld() {
    world_->Wake(this);
}

void PhysicsBody::OnEnable() {
    GetScene().Physics().Register(this);
}
void PhysicsBody::OnDisable() {
    GetScene().Physics().Unregister(this);
}
void PhysicsBody::OnDestroy() {
    GetScene().Physics().Unregister(this);
}

// ---- the world ----

struct PhysicsWorld::Impl {
    // A pair by the registration serials of its volumes, earlier first.
    struct PairKey {
        uint64_t lo = 0, hi = 0;
        auto operator<=>(const PairKey&) const = default;
    };

    // Who hears a contact on one side: the volume's object and, when the body sits on a
    // parent, the body's object.
    struct Side {
        Ref<TriggerVolume> volume;
        Ref<SceneObject> object;
        Ref<SceneObject> bodyObject;
        int slot = -1;  // the volume's, while it takes part
    };
    struct Contact {
        Side a, b;  // a: the volume registered first
    };

    enum class Placement { None, Cells, Large };

    // What a grid query reads of every volume it meets comes first, within one cache line:
    // most of those volumes are turned away on these fields alone.
    struct alignas(64) Entry {
        // Attached body, valid until a body joins or leaves on the volume's object or a
        // parent, or the object moves to another parent.
        PhysicsBody* body = nullptr;
        uint64_t serial = 0;
        uint64_t queryStamp = 0;
        // The last step in which the shape or the body changed: pairs of two volumes that
        // did not change keep their contact (or its absence) without a test.
        uint64_t changedStep = 0;
        Placement placement = Placement::None;  // None for a free slot too
        WorldShape shape;                       // its bounds, then the rest

        TriggerVolume* volume = nullptr;  // nullptr: a free slot
        // World shape and what it was computed from.
        bool shapeValid = false;
        bool bodyValid = false;
        // Listed in `pending`: something the world shape or the body depends on may have
        // changed since the last step.
        bool pending = false;
        uint64_t shapeVersion = 0;
        Vector3 shapeCenter, shapeParameter;
        ShapeBasis basis;

        // The contact-hearing components of the volume's object, then of the body's object
        // when that is another one, as a walk over both would list them. Anything that may
        // add one (a component added, a body gained or lost, a move to another parent)
        // queues the volume, which drops the list; one gone reads as none.
        static constexpr int kMaxHearers = 6;
        Ref<Component> hearers[kMaxHearers];
        uint8_t hearerCount = 0;
        uint8_t ownHearers = 0;  // how many of them sit on the volume's object
        bool hearersValid = false;
        bool tooManyHearers = false;  // then walk the objects instead
        // Changes whenever what the volume's listeners would answer about a partner, or what
        // a partner's listeners would answer about the volume, may have changed: another
        // hearer list, another tag or name. Kept interest answers name it.
        uint64_t interestEpoch = 0;
        std::string tagSeen, nameSeen;  // the object's, when the epoch was last looked at
        // Whether every listed hearer was there and not destroyed, as found in step `liveStep`.
        uint64_t liveStep = 0;
        bool hearersLive = false;

        int32_t cellMin[3] = {0, 0, 0}, cellMax[3] = {0, 0, 0};
        // The cell coordinates as floats, and one past the upper ones: a volume whose bounds
        // still fall in the same cells keeps its place without the cells being worked out.
        float cellLowFrom[3] = {0, 0, 0}, cellHighTo[3] = {0, 0, 0};
        // The lists of those cells in query order and the volume's place in each, valid while
        // the table's generation is `cellGeneration`: a volume that moves within its cells
        // queries them and brings its bounds there up to date without looking them up.
        static constexpr int kKeptCells = 8;
        CellList* cellLists[kKeptCells] = {};
        uint32_t cellPlaces[kKeptCells] = {};
        uint64_t cellGeneration = 0;
        uint8_t cellListCount = 0;
    };

    // Whether a pair is wanted, as last asked, and the interest epochs of its volumes then.
    struct InterestAnswer {
        PairKey key;  // {0, 0}: never asked (serials start at 1)
        uint64_t epochLo = 0, epochHi = 0;
        bool wanted = false;
    };

    struct BodyEntry {
        PhysicsBody* body;
        // The object's transform version when the body came to rest: while it stays, the
        // body has not been moved by the game and its height need not be looked at.
        uint64_t restVersion = 0;
        float restGround = 0, restOffset = 0;
    };

    enum class EventKind { Enter, Stay, Exit, Depart };
    using ContactMap = std::map<PairKey, Contact>;
    struct Event {
        PairKey key;
        EventKind kind;
        int slotA = -1, slotB = -1;  // Enter: the volumes' slots
        Contact contact;             // Depart: the contact that ended
        // Stay: the contact, valid while no contact has been taken out since the events
        // were built (contactErasures then still reads `erasures`).
        ContactMap::iterator found{};
        uint64_t erasures = 0;
    };

    struct Overlap {
        PairKey key;
        int slotA, slotB;
    };

    Impl(Scene& s, PhysicsWorld& w) : scene(s), owner(w) {}

    Scene& scene;
    PhysicsWorld& owner;
    std::vector<Entry> entries;
    std::vector<int> freeSlots;
    size_t liveVolumes = 0;
    uint64_t nextSerial = 1;

    CellTable cells;
    std::vector<int> large;

    std::vector<BodyEntry> bodies;
    // Bit i: bodies[i] is awake. Walked in order, so the bodies move in the order they came
    // as when every one was looked at.
    std::vector<uint64_t> awake;
    // The ground plane when the awake bodies were last looked at: all wake when it moves.
    float awakeGround = 0;

    ContactMap contacts;
    // Counts the contacts taken out: while it stays, a contact known to be there still is.
    uint64_t contactErasures = 0;
    // Contacts ended by a volume leaving the world; their exits go out in the next step.
    std::vector<Event> departures;

    size_t lastPairTests = 0;
    uint64_t queryStamp = 0;
    uint64_t stepCount = 0;
    bool stepping = false;

    // The volumes to look at in the next step: new ones, and those whose object moved, whose
    // shape was changed or whose body may have changed. Everything else is known unchanged.
    std::vector<int> pending;
    // Kept between steps for their capacity.
    std::vector<int> looking;       // `pending` as the step takes it over
    std::vector<int> changedSlots;  // volumes that changed this step, found by UpdateVolumes
    std::vector<Overlap> overlaps;
    std::vector<Overlap> merged;
    std::vector<Event> events;
    std::vector<Ref<Component>> receivers;
    int sendDepth = 0;
    std::vector<const SceneObject*> walkStack;
    std::vector<int> everySlot;  // 0, 1, 2...: what a level-wide volume tests against

    // Interest answers by pair, one per place: a pair whose place another took is asked again.
    static constexpr int kInterestAnswerBits = 10;
    std::vector<InterestAnswer> interestAnswers =
        std::vector<InterestAnswer>(size_t{1} << kInterestAnswerBits);
    uint64_t lastInterestEpoch = 0;

    // ---- registration ----

    void AddVolume(TriggerVolume* v) {
        if (v->worldIndex >= 0) return;
        int slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<int>(entries.size());
            entries.emplace_back();
        }
        Entry& e = entries[slot];
        e = Entry{};
        e.volume = v;
        e.serial = nextSerial++;
        v->worldIndex = slot;
        v->world_ = &owner;
        ++v->Object().volumeCount_;
        ++liveVolumes;
        Queue(slot);
    }

    void Queue(int slot) {
        Entry& e = entries[slot];
        e.hearersValid = false;
        if (e.pending) return;
        e.pending = true;
        pending.push_back(slot);
    }

    // Queues the registered volumes among `o`'s components; `bodyToo` when the body they move
    // with may be another one now.
    void QueueVolumesOf(const SceneObject& o, bool bodyToo) {
        // The object counts its volumes taking part: once all are found, the components after
        // them hold none.
        uint32_t left = o.volumeCount_;
        for (const auto& c : o.Components()) {
            if (left == 0) break;
            const auto* v = detail::ComponentCast<TriggerVolume>(c.get());
            if (!v) continue;
            const int slot = v->worldIndex;
            if (slot < 0 || slot >= static_cast<int>(entries.size())) continue;
            Entry& e = entries[slot];
            if (e.volume != v) continue;
            if (bodyToo) e.bodyValid = false;
            Queue(slot);
            --left;
        }
    }

    // A body joined or left at `root`, or `root` moved to another parent: the volumes below
    // may move with another body now.
    void QueueBodiesUnder(const SceneObject& root) {
        std::vector<const SceneObject*>& stack = walkStack;
        stack.clear();
        stack.push_back(&root);
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (o->volumeCount_ > 0) QueueVolumesOf(*o, true);
            for (const SceneObject* child : o->Children())
                stack.push_back(child);
        }
    }

    void RemoveVolume(TriggerVolume* v) {
        const int slot = v->worldIndex;
        v->worldIndex = -1;
        v->world_ = nullptr;
        if (slot < 0 || slot >= static_cast<int>(entries.size()) || entries[slot].volume != v) {
            return;
        }
        --v->Object().volumeCount_;
        ReleaseSlot(slot, true);
    }

    // A volume freed without leaving the world (swept away with its scene): nobody is left to
    // hear an exit, and neither it nor its object may be touched any more.
    void ForgetVolume(TriggerVolume* v) {
        const int slot = v->worldIndex;
        v->worldIndex = -1;
        v->world_ = nullptr;
        if (slot < 0 || slot >= static_cast<int>(entries.size()) || entries[slot].volume != v) {
            return;
        }
        ReleaseSlot(slot, false);
    }

    // Takes a volume out of the grid and its contacts, which become departures (with their
    // exits still to go) when `keepExits` is set.
    void ReleaseSlot(int slot, bool keepExits) {
        Entry& e = entries[slot];
        RemoveFromGrid(slot);
        const uint64_t serial = e.serial;
        for (auto it = contacts.begin(); it != contacts.end();) {
            if (it->first.lo == serial || it->first.hi == serial) {
                if (keepExits) {
                    Event ev;
                    ev.key = it->first;
                    ev.kind = EventKind::Depart;
                    ev.contact = it->second;
                    departures.push_back(std::move(ev));
                }
                it = contacts.erase(it);
                ++contactErasures;
            } else {
                ++it;
            }
        }
        e = Entry{};
        freeSlots.push_back(slot);
        --liveVolumes;
    }

    bool IsLive(int slot, uint64_t serial) const {
        if (slot < 0 || slot >= static_cast<int>(entries.size())) return false;
        const Entry& e = entries[slot];
        // A volume leaves its slot however it goes (see ForgetVolume), so a slot that still
        // names the serial holds the volume.
        return e.volume && e.serial == serial;
    }

    // ---- grid ----

    // Calls `f` with the key of every cell from `lo` to `hi`, in the order queries walk them,
    // until it answers false; whether it went through them all.
    template <typename F>
    static bool EachCell(const int32_t (&lo)[3], const int32_t (&hi)[3], F&& f) {
        for (int32_t x = lo[0]; x <= hi[0]; ++x) {
            for (int32_t y = lo[1]; y <= hi[1]; ++y) {
                for (int32_t z = lo[2]; z <= hi[2]; ++z) {
                    if (!f(CellKey(x, y, z))) return false;
                }
            }
        }
        return true;
    }

    void RemoveFromGrid(int slot) {
        Entry& e = entries[slot];
        if (e.placement == Placement::Large) {
            std::erase(large, slot);
        } else if (e.placement == Placement::Cells) {
            EachCell(e.cellMin, e.cellMax, [&](uint64_t key) {
                CellList* list = cells.Find(key);
                if (!list) return true;
                const size_t at = PlaceIn(*list, slot);
                if (at == list->size()) return true;
                (*list)[at] = list->back();
                list->pop_back();
                if (at < list->size()) Moved(*list, at);
                return true;
            });
        }
        e.placement = Placement::None;
    }

    static size_t PlaceIn(const CellList& list, int slot) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [slot](const CellMember& m) { return m.slot == slot; });
        return static_cast<size_t>(found - list.begin());
    }

    // The member now at `at` came there from the end of the list: its kept place follows.
    void Moved(CellList& list, size_t at) {
        Entry& m = entries[list[at].slot];
        if (m.cellGeneration != cells.Generation()) return;
        for (int i = 0; i < m.cellListCount; ++i) {
            if (m.cellLists[i] == &list) {
                m.cellPlaces[i] = static_cast<uint32_t>(at);
                return;
            }
        }
    }

    // Whether CellCoord would give the cells the volume sits in for its bounds now: a quotient
    // from c up to but not including c + 1 has the floor c, and lies within the clamps as c
    // does. A lower quotient of -0 reads as outside cell -1 and takes the full path.
    static bool StillInCells(const Entry& e) {
        for (int i = 0; i < 3; ++i) {
            const float low = Axis(e.shape.min, i) / kCellSize;
            const float high = Axis(e.shape.max, i) / kCellSize;
            if (!(low >= e.cellLowFrom[i] && low < e.cellLowFrom[i] + 1)) return false;
            if (!(high < e.cellHighTo[i] && high >= e.cellHighTo[i] - 1)) return false;
        }
        return true;
    }

    // Whether the entry's cell lists and places are at hand, finding them again if the table
    // has grown since. A volume is in every one of its cells, so each has a list.
    bool CellListsKept(int slot) {
        Entry& e = entries[slot];
        if (e.cellGeneration == cells.Generation()) return true;
        int64_t count = 1;
        for (int i = 0; i < 3; ++i)
            count *= static_cast<int64_t>(e.cellMax[i]) - e.cellMin[i] + 1;
        if (count > Entry::kKeptCells) return false;
        int n = 0;
        const bool all = EachCell(e.cellMin, e.cellMax, [&](uint64_t key) {
            CellList* list = cells.Find(key);
            if (!list) return false;
            const size_t at = PlaceIn(*list, slot);
            if (at == list->size()) return false;
            e.cellLists[n] = list;
            e.cellPlaces[n] = static_cast<uint32_t>(at);
            ++n;
            return true;
        });
        if (!all) return false;
        e.cellListCount = static_cast<uint8_t>(n);
        e.cellGeneration = cells.Generation();
        return true;
    }

    // The volume's new bounds into its members of the cells it stays in.
    void CopyBoundsToCells(int slot) {
        Entry& e = entries[slot];
        if (CellListsKept(slot)) {
            for (int i = 0; i < e.cellListCount; ++i) {
                CellMember& m = (*e.cellLists[i])[e.cellPlaces[i]];
                assert(m.slot == slot);
                m.min = e.shape.min;
                m.max = e.shape.max;
            }
            return;
        }
        EachCell(e.cellMin, e.cellMax, [&](uint64_t key) {
            if (CellList* list = cells.Find(key)) {
                const size_t at = PlaceIn(*list, slot);
                if (at < list->size()) {
                    (*list)[at].min = e.shape.min;
                    (*list)[at].max = e.shape.max;
                }
            }
            return true;
        });
    }

    // Called when the volume's bounds may have left its cells (see StillInCells).
    void PlaceInGrid(int slot) {
        Entry& e = entries[slot];
        if (!e.shape.finite) {
            RemoveFromGrid(slot);
            return;
        }
        int32_t lo[3], hi[3];
        int64_t count = 1;
        for (int i = 0; i < 3; ++i) {
            lo[i] = CellCoord(Axis(e.shape.min, i));
            hi[i] = CellCoord(Axis(e.shape.max, i));
            count *= static_cast<int64_t>(hi[i]) - lo[i] + 1;
        }
        const Placement want = count > kMaxCellsPerVolume ? Placement::Large : Placement::Cells;
        if (want == e.placement) {
            if (want == Placement::Large) return;
            if (std::equal(lo, lo + 3, e.cellMin) && std::equal(hi, hi + 3, e.cellMax)) {
                CopyBoundsToCells(slot);
                return;
            }
        }
        RemoveFromGrid(slot);
        e.placement = want;
        if (want == Placement::Large) {
            large.push_back(slot);
            return;
        }
        e.cellGeneration = 0;
        std::copy(lo, lo + 3, e.cellMin);
        std::copy(hi, hi + 3, e.cellMax);
        for (int i = 0; i < 3; ++i) {
            e.cellLowFrom[i] = static_cast<float>(lo[i]);
            e.cellHighTo[i] = static_cast<float>(static_cast<int64_t>(hi[i]) + 1);
        }
        // The lists and places are kept as they are met, unless the table grows meanwhile.
        const uint64_t generation = cells.Generation();
        const bool keep = count <= Entry::kKeptCells;
        int n = 0;
        EachCell(lo, hi, [&](uint64_t key) {
            CellList& list = cells.Get(key);
            if (keep) {
                e.cellLists[n] = &list;
                e.cellPlaces[n] = static_cast<uint32_t>(list.size());
                ++n;
            }
            list.push_back({slot, e.shape.min, e.shape.max});
            return true;
        });
        if (keep && cells.Generation() == generation) {
            e.cellListCount = static_cast<uint8_t>(n);
            e.cellGeneration = generation;
        }
    }

    // ---- bodies awake ----

    // Its object no longer needs to tell of moves for its sake.
    static void StopWakingOnMove(PhysicsBody& b) {
        if (!b.wakesOnMove_) return;
        b.wakesOnMove_ = false;
        --b.Object().asleepBodies_;
    }

    void WakeBody(PhysicsBody& b) {
        if (b.awake_) return;
        b.awake_ = true;
        awake[b.bodyIndex_ >> 6] |= uint64_t{1} << (b.bodyIndex_ & 63);
        StopWakingOnMove(b);
    }

    // `onMove`: the next move of the object wakes it. That move is told (see
    // SceneObject::MarkDirty) as the object's version has been asked for since it last
    // changed: a body comes to rest having asked.
    void SleepBody(size_t i, SceneObject& o, bool onMove) {
        PhysicsBody& b = *bodies[i].body;
        b.awake_ = false;
        awake[i >> 6] &= ~(uint64_t{1} << (i & 63));
        if (onMove) {
            b.wakesOnMove_ = true;
            ++o.asleepBodies_;
        }
    }

    // The first awake body at or after `from`, or bodies.size(). Asked afresh after each body
    // moves: one it moved (a body on a child object) may have woken further on.
    size_t NextAwake(size_t from) const {
        size_t word = from >> 6;
        if (word >= awake.size()) return bodies.size();
        uint64_t bits = awake[word] & (~uint64_t{0} << (from & 63));
        while (bits == 0) {
            if (++word == awake.size()) return bodies.size();
            bits = awake[word];
        }
        return std::min(bodies.size(), word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }

    void AddBody(PhysicsBody* b) {
        const size_t i = bodies.size();
        b->bodyIndex_ = static_cast<uint32_t>(i);
        b->awake_ = true;
        b->wakesOnMove_ = false;
        bodies.push_back({b});
        if (awake.size() * 64 < bodies.size()) awake.push_back(0);
        awake[i >> 6] |= uint64_t{1} << (i & 63);
    }

    // `touchObject`: false when the body's object is going too and may not be touched.
    void RemoveBody(PhysicsBody* b, bool touchObject) {
        if (touchObject) StopWakingOnMove(*b);
        b->wakesOnMove_ = false;
        b->awake_ = false;
        std::erase_if(bodies, [b](const BodyEntry& e) { return e.body == b; });
        // The places after it moved down by one.
        awake.assign((bodies.size() + 63) / 64, 0);
        for (size_t i = 0; i < bodies.size(); ++i) {
            PhysicsBody& other = *bodies[i].body;
            other.bodyIndex_ = static_cast<uint32_t>(i);
            if (other.awake_) awake[i >> 6] |= uint64_t{1} << (i & 63);
        }
    }

    // Out of line: most moves are of objects with volumes and no sleeping body.
    [[gnu::noinline]] void WakeBodiesOf(const SceneObject& o) {
        for (const auto& c : o.Components()) {
            if (o.asleepBodies_ == 0) break;
            auto* b = detail::ComponentCast<PhysicsBody>(c.get());
            // Only a body registered here sleeps waiting for a move.
            if (b && b->wakesOnMove_) WakeBody(*b);
        }
    }

    // ---- the step ----

    void Integrate(PhysicsWorld& world, float dt) {
        const float ground = world.groundHeight;
        const float keep = std::pow(kGroundKeepPerStep, dt / kFrictionReferenceStep);
        if (!(ground == awakeGround)) {
            // Bodies resting on the old ground see whether they still do.
            for (BodyEntry& be : bodies)
                WakeBody(*be.body);
            awakeGround = ground;
        }
        for (size_t i = NextAwake(0); i < bodies.size(); i = NextAwake(i + 1)) {
            BodyEntry& be = bodies[i];
            PhysicsBody& b = *be.body;
            SceneObject& o = b.Object();
            if (b.isKinematic) {
                b.pendingForce_ = {};
                b.resting_ = false;
                SleepBody(i, o, false);
                continue;
            }
            if (b.resting_ && b.pendingForce_ == Vector3{} && b.velocity == Vector3{} &&
                !o.TransformChangedSince(be.restVersion) && be.restVersion != 0 &&
                be.restGround == ground && be.restOffset == b.restOffset) {
                SleepBody(i, o, true);
                continue;
            }
            Vector3 p = o.Position();
            if (b.resting_) {
                const bool pushed = b.pendingForce_ != Vector3{} || b.velocity != Vector3{};
                // Moved by the game (lifted onto something, or the ground changed).
                const bool displaced = std::fabs(p.y - b.restOffset - ground) > kGroundTolerance;
                if (!pushed && !displaced) {
                    // Still on the ground where it is now.
                    RestHere(i, o, ground);
                    continue;
                }
                b.resting_ = false;
            }
            Vector3 v = b.velocity;
            if (b.useGravity) v += world.gravity * dt;
            if (b.mass > 0) v += b.pendingForce_ / b.mass * dt;
            b.pendingForce_ = {};
            p += v * dt;
            if (p.y - b.restOffset <= ground) {
                p.y = ground + b.restOffset;
                if (v.y < 0) v.y = 0;
                v.x *= keep;
                v.z *= keep;
                if (v.Length() < kRestSpeed) {
                    v = {};
                    b.resting_ = true;
                }
            }
            b.velocity = v;
            o.SetPosition(p);
            if (b.resting_)
                RestHere(i, o, ground);
            else
                be.restVersion = 0;
        }
    }

    // Notes where bodies[i] rests, so the steps after it know it unmoved without looking at
    // its height, and lets it sleep.
    void RestHere(size_t i, SceneObject& o, float ground) {
        BodyEntry& be = bodies[i];
        be.restVersion = o.TransformVersion();
        be.restGround = ground;
        be.restOffset = be.body->restOffset;
        SleepBody(i, o, true);
    }

    // Brings the world shape, grid cells and body of every volume that may have changed up to
    // date and lists those that did. The others are not looked at.
    void UpdateVolumes() {
        ++stepCount;
        changedSlots.clear();
        looking.swap(pending);
        pending.clear();
        // In slot order, as a walk over every volume would meet them.
        std::sort(looking.begin(), looking.end());
        looking.erase(std::unique(looking.begin(), looking.end()), looking.end());
        for (int slot : looking) {
            Entry& e = entries[slot];
            if (!e.volume || !e.pending) continue;  // left the world since it was queued
            e.pending = false;
            const TriggerVolume& v = *e.volume;
            const uint64_t version = v.Object().TransformVersion();
            const Vector3 parameter = ShapeParameter(v);
            bool changed = false;
            if (!e.shapeValid || e.shapeVersion != version || e.shapeCenter != v.center ||
                e.shapeParameter != parameter) {
                changed = true;
                UpdateShape(v, e.shape, e.basis);
                e.shapeValid = true;
                e.shapeVersion = version;
                e.shapeCenter = v.center;
                e.shapeParameter = parameter;
                if (e.placement == Placement::Cells && e.shape.finite && StillInCells(e))
                    CopyBoundsToCells(slot);
                else
                    PlaceInGrid(slot);
            }
            if (!e.bodyValid) {
                PhysicsBody* body = v.AttachedBody();
                body = body && body->registered_ ? body : nullptr;
                if (body != e.body) changed = true;
                e.body = body;
                e.bodyValid = true;
            }
            if (changed) {
                e.changedStep = stepCount;
                changedSlots.push_back(slot);
            }
        }
        looking.clear();
#ifndef NDEBUG
        // Whatever changed without a notice would be missed until the volume moves.
        for (const Entry& e : entries) {
            if (!e.volume) continue;
            const TriggerVolume& v = *e.volume;
            assert(!v.Object().TransformChangedSince(e.shapeVersion));
            assert(e.shapeCenter == v.center && e.shapeParameter == ShapeParameter(v) &&
                   "a volume's center, size or radius changed without ShapeChanged()");
        }
#endif
    }

    // The object a volume's contacts also go to: its body's, when that is another one.
    static const SceneObject* BodyObject(const Entry& e) {
        const SceneObject* o = e.body ? &e.body->Object() : nullptr;
        return o == &e.volume->Object() ? nullptr : o;
    }

    // The entry's hearer list, built if need be; nullptr when it cannot be used and the
    // objects must be walked. Never kept for a queued volume: its objects may be changing.
    const Entry* Hearers(Entry& e) {
        if (e.pending || !e.volume) return nullptr;
        if (!e.hearersValid) [[unlikely]]
            ListHearers(e);
        return e.tooManyHearers ? nullptr : &e;
    }

    // Lists the hearers again over the old list, and takes a new interest epoch when anything
    // differs from it.
    void ListHearers(Entry& e) {
        const uint8_t oldCount = e.hearerCount, oldOwn = e.ownHearers;
        const bool oldTooMany = e.tooManyHearers;
        bool same = e.interestEpoch != 0;
        e.hearerCount = 0;
        e.ownHearers = 0;
        e.tooManyHearers = false;
        const SceneObject* objects[2] = {&e.volume->Object(), BodyObject(e)};
        for (const SceneObject* o : objects) {
            if (!o) continue;
            for (const auto& c : o->Components()) {
                if (!c->HearsContacts()) continue;
                if (e.hearerCount == Entry::kMaxHearers) {
                    e.tooManyHearers = true;
                    break;
                }
                Ref<Component>& slot = e.hearers[e.hearerCount++];
                if (e.hearerCount > oldCount || slot.Get() != c.get()) {
                    same = false;
                    slot = c.get();
                }
            }
            if (o == objects[0]) e.ownHearers = e.hearerCount;
        }
        const SceneObject& own = e.volume->Object();
        if (e.hearerCount != oldCount || e.ownHearers != oldOwn || e.tooManyHearers != oldTooMany ||
            e.tagSeen != own.Tag() || e.nameSeen != own.Name()) {
            same = false;
        }
        if (!same) {
            e.tagSeen = own.Tag();
            e.nameSeen = own.Name();
            e.interestEpoch = ++lastInterestEpoch;
        }
        e.hearersValid = true;
    }

    enum class Interest { NobodyAsked, Declined, Cares };

    // Asks the contact-hearing components of `side`'s receivers about `other`.
    Interest AskSide(Entry& side, const SceneObject& other) {
        Interest answer = Interest::NobodyAsked;
        if (const Entry* h = Hearers(side)) {
            for (int i = 0; i < h->hearerCount; ++i) {
                const Component* c = h->hearers[i].Get();
                if (!c || c->IsDestroyed()) continue;
                if (c->ListensForContactWith(other)) return Interest::Cares;
                answer = Interest::Declined;
            }
            return answer;
        }
        const SceneObject* objects[2] = {&side.volume->Object(), BodyObject(side)};
        for (const SceneObject* o : objects) {
            if (!o) continue;
            for (const auto& c : o->Components()) {
                if (!c->HearsContacts() || c->IsDestroyed()) continue;
                if (c->ListensForContactWith(other)) return Interest::Cares;
                answer = Interest::Declined;
            }
        }
        return answer;
    }

    // Whether every hearer in the list is still there and not destroyed, as a kept answer
    // counted on them. Nothing runs while the pairs are collected, so this holds for the step.
    bool HearersAllLive(Entry& h) const {
        if (h.liveStep != stepCount) {
            h.liveStep = stepCount;
            h.hearersLive = true;
            for (int i = 0; i < h.hearerCount; ++i) {
                const Component* c = h.hearers[i].Get();
                if (!c || c->IsDestroyed()) {
                    h.hearersLive = false;
                    break;
                }
            }
        }
        return h.hearersLive;
    }

    // PairWanted, answered from the last time the pair was asked while neither side's hearers,
    // tag or name changed since and every hearer is still there: the listeners' answers
    // depend on nothing else, so a worker walking through a pile of things it ignores asks
    // about each of them once, not in every step.
    bool PairWantedKept(Entry& a, Entry& b) {
        if (!Hearers(a) || !Hearers(b) || !HearersAllLive(a) || !HearersAllLive(b))
            return PairWanted(a, b);
        const bool aFirst = a.serial < b.serial;
        const Entry& lo = aFirst ? a : b;
        const Entry& hi = aFirst ? b : a;
        const PairKey key{lo.serial, hi.serial};
        InterestAnswer& kept = interestAnswers[static_cast<size_t>(
            (key.lo * 0x9E3779B97F4A7C15ull ^ key.hi * 0xC2B2AE3D27D4EB4Full) >>
            (64 - kInterestAnswerBits))];
        if (kept.key == key && kept.epochLo == lo.interestEpoch &&
            kept.epochHi == hi.interestEpoch) {
            return kept.wanted;
        }
        const bool wanted = PairWanted(a, b);
        kept = {key, lo.interestEpoch, hi.interestEpoch, wanted};
        return wanted;
    }

    // A pair is left untested only when someone hears contacts on it and every one of them
    // declines; a pair nobody hears at all is still tested, so the contact count stays true.
    bool PairWanted(Entry& a, Entry& b) {
        const Interest first = AskSide(a, b.volume->Object());
        if (first == Interest::Cares) return true;
        const Interest second = AskSide(b, a.volume->Object());
        if (second == Interest::Cares) return true;
        return first == Interest::NobodyAsked && second == Interest::NobodyAsked;
    }

    // What it reads of the querying volume is held in locals: the stamps written on the
    // others would otherwise make it read everything again for each of them. `others` are
    // slots (the level-wide volumes, or every slot) or a cell's members, whose bounds are
    // looked at before their entries.
    template <typename Other>
    void Consider(int slot, const Other* others, size_t count) {
        constexpr bool kMembers = std::is_same_v<Other, CellMember>;
        Entry& e = entries[slot];
        if (!e.shape.finite) return;  // overlaps nothing
        Entry* const all = entries.data();
        const uint64_t stamp = queryStamp;
        const uint64_t step = stepCount;
        const uint64_t serial = e.serial;
        PhysicsBody* const body = e.body;
        // Its upper bounds grown by the touch slack once here: the same sums the bounds test
        // would do for every pair.
        const Vector3 min = e.shape.min;
        const Vector3 reachMax = e.shape.max + Vector3{kTouchSlack, kTouchSlack, kTouchSlack};
        for (size_t k = 0; k < count; ++k) {
            int otherSlot;
            if constexpr (kMembers) {
                const CellMember& m = others[k];
                if (!BoundsReach(min, reachMax, m.min, m.max)) continue;
                otherSlot = m.slot;
            } else {
                otherSlot = others[k];
            }
            if (otherSlot == slot) continue;
            Entry& o = all[otherSlot];
            if (o.placement == Placement::None || o.queryStamp == stamp) continue;
            o.queryStamp = stamp;
            if (!body && !o.body) continue;
            if (body && o.body == body) continue;
            // Both changed, so both query: the pair is tested from the volume registered
            // first.
            if (o.changedStep == step && o.serial < serial) continue;
            // The bounds before the listeners: asking them visits both objects, and most of a
            // cell's volumes are not near. A cell's members have passed already.
            if constexpr (!kMembers) {
                if (!o.shape.finite || !BoundsReach(min, reachMax, o.shape.min, o.shape.max))
                    continue;
            }
            if (!PairWantedKept(e, o)) continue;
            ++lastPairTests;
            if (!BoundedShapesOverlap(e.shape, o.shape)) continue;
            const bool first = serial < o.serial;
            overlaps.push_back({first ? PairKey{serial, o.serial} : PairKey{o.serial, serial},
                                first ? slot : otherSlot, first ? otherSlot : slot});
        }
    }

    // The overlapping pairs of this step, ordered by pair. A contact of two volumes that have
    // not changed still holds; only the changed volumes look for partners. A pair counts
    // when at least one side has a body (not the same one) and someone cares about it.
    void CollectOverlaps() {
        overlaps.clear();
        lastPairTests = 0;
        for (const auto& [key, contact] : contacts) {
            const int slotA = contact.a.slot, slotB = contact.b.slot;
            if (!IsLive(slotA, key.lo) || !IsLive(slotB, key.hi)) continue;
            if (entries[slotA].changedStep == stepCount || entries[slotB].changedStep == stepCount)
                continue;
            overlaps.push_back({key, slotA, slotB});
        }
        const size_t carried = overlaps.size();
        const int count = static_cast<int>(entries.size());
        for (int slot : changedSlots) {
            const Entry& e = entries[slot];
            if (e.placement == Placement::None) continue;
            ++queryStamp;
            if (e.placement == Placement::Large) {
                // Slots are never taken away, so the list only grows.
                for (int other = static_cast<int>(everySlot.size()); other < count; ++other)
                    everySlot.push_back(other);
                Consider(slot, everySlot.data(), everySlot.size());
                continue;
            }
            if (CellListsKept(slot)) {
                for (int i = 0; i < e.cellListCount; ++i)
                    Consider(slot, e.cellLists[i]->data(), e.cellLists[i]->size());
            } else {
                EachCell(e.cellMin, e.cellMax, [&](uint64_t key) {
                    if (const CellList* list = cells.Find(key))
                        Consider(slot, list->data(), list->size());
                    return true;
                });
            }
            if (!large.empty()) Consider(slot, large.data(), large.size());
        }
        auto byPair = [](const Overlap& a, const Overlap& b) { return a.key < b.key; };
        const auto middle = overlaps.begin() + static_cast<std::ptrdiff_t>(carried);
        std::sort(middle, overlaps.end(), byPair);
        if (middle != overlaps.begin() && middle != overlaps.end()) {
            // Into a kept buffer: merging in place would take a fresh one every step.
            merged.clear();
            std::merge(overlaps.begin(), middle, middle, overlaps.end(), std::back_inserter(merged),
                       byPair);
            overlaps.swap(merged);
        }
    }

    Side MakeSide(int slot) const {
        const Entry& e = entries[slot];
        Side s;
        s.slot = slot;
        s.volume = e.volume;
        s.object = &e.volume->Object();
        if (e.body && &e.body->Object() != &e.volume->Object()) s.bodyObject = &e.body->Object();
        return s;
    }

    Contact MakeContact(int slotA, int slotB) const {
        return {MakeSide(slotA), MakeSide(slotB)};
    }

    // The step's reports, ordered by pair: new overlaps enter, known ones stay, contacts no
    // longer overlapping exit, and contacts of departed volumes exit.
    void BuildEvents() {
        events.clear();
        auto contact = contacts.begin();
        auto flushSeparated = [&](const PairKey* upTo) {
            while (contact != contacts.end() && (!upTo || contact->first < *upTo)) {
                events.push_back({contact->first, EventKind::Exit, -1, -1, {}});
                ++contact;
            }
        };
        for (const Overlap& ov : overlaps) {
            flushSeparated(&ov.key);
            if (contact != contacts.end() && contact->first == ov.key) {
                // The attached bodies may have changed since the contact began.
                contact->second = MakeContact(ov.slotA, ov.slotB);
                events.push_back(
                    {ov.key, EventKind::Stay, ov.slotA, ov.slotB, {}, contact, contactErasures});
                ++contact;
            } else {
                events.push_back({ov.key, EventKind::Enter, ov.slotA, ov.slotB, {}});
            }
        }
        flushSeparated(nullptr);
        // The pairs and the contacts were walked in order, each pair once: only departures can
        // put the list out of order.
        if (departures.empty()) return;
        for (Event& d : departures)
            events.push_back(std::move(d));
        departures.clear();
        std::sort(events.begin(), events.end(),
                  [](const Event& a, const Event& b) { return a.key < b.key; });
    }

    using Handler = void (Component::*)(TriggerVolume&);

    // Calls `handler` on every active and enabled component of one side's receivers, with
    // the other side's volume. `stillInContact` is asked before every call, since any
    // receiver may end the contact.
    template <typename StillInContact>
    void SendSide(const Side& side, const Ref<TriggerVolume>& other, Handler handler,
                  StillInContact&& stillInContact) {
        // The receivers are listed first, as handlers may add components; a handler that ends
        // up sending again (a destroy flushing exits) gets a list of its own.
        std::vector<Ref<Component>> nested;
        std::vector<Ref<Component>>& targets = sendDepth == 0 ? receivers : nested;
        ++sendDepth;
        const Ref<SceneObject>* objects[2] = {&side.object, &side.bodyObject};
        for (int group = 0; group < 2; ++group) {
            SceneObject* o = objects[group]->Get();
            if (!o || o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
            Ref<Component> kept[Entry::kMaxHearers];
            const Ref<Component>* list = kept;
            size_t count = 0;
            if (!KeptReceivers(side, group, *o, kept, count)) {
                targets.clear();
                // A class that overrides none of the contact hooks would only run the empty
                // ones.
                for (const auto& c : o->Components()) {
                    if (c->HearsContacts()) targets.emplace_back(c.get());
                }
                list = targets.data();
                count = targets.size();
            }
            for (size_t i = 0; i < count; ++i) {
                Component* c = list[i].Get();
                TriggerVolume* ov = other.Get();
                if (!c || !ov || !c->IsActiveAndEnabled() || !stillInContact()) continue;
                (c->*handler)(*ov);
            }
        }
        --sendDepth;
    }

    // Copies out the receivers on `o`, one side's object (`group` 0) or its body's object
    // (1), as a walk over `o` would list them now, when the volume's hearer list may stand
    // for that walk.
    bool KeptReceivers(const Side& side, int group, const SceneObject& o, Ref<Component>* out,
                       size_t& count) {
        if (side.slot < 0 || side.slot >= static_cast<int>(entries.size())) return false;
        Entry& e = entries[side.slot];
        if (!e.volume || e.volume != side.volume.Get()) return false;
        // First: a volume whose body went is queued, and its body is not to be looked at.
        const Entry* h = Hearers(e);
        if (!h) return false;
        if (&o != (group == 0 ? &e.volume->Object() : BodyObject(e))) return false;
        const int from = group == 0 ? 0 : h->ownHearers;
        const int to = group == 0 ? h->ownHearers : h->hearerCount;
        count = 0;
        for (int i = from; i < to; ++i)
            out[count++] = h->hearers[i];
        return true;
    }

    template <typename StillInContact>
    void Send(const Contact& c, Handler handler, StillInContact&& stillInContact) {
        SendSide(c.a, c.b.volume, handler, stillInContact);
        SendSide(c.b, c.a.volume, handler, stillInContact);
    }

    void SendExit(const Contact& c) {
        Send(c, &Component::OnContactExit, [] { return true; });
    }

    void Dispatch() {
        // Handlers may start new events (volumes leaving push departures): work on a copy.
        std::vector<Event> step;
        step.swap(events);
        for (const Event& ev : step) {
            const PairKey key = ev.key;
            // Asked before every call: unless a contact was taken out since the pair was
            // known to be in contact, it still is.
            const uint64_t erasures = contactErasures;
            auto inContact = [this, key, erasures] {
                return contactErasures == erasures || contacts.contains(key);
            };
            switch (ev.kind) {
                case EventKind::Enter: {
                    if (!IsLive(ev.slotA, key.lo) || !IsLive(ev.slotB, key.hi)) break;
                    // Recorded first, so a receiver that removes a volume ends it properly.
                    const Contact c = MakeContact(ev.slotA, ev.slotB);
                    contacts[key] = c;
                    Send(c, &Component::OnContactEnter, inContact);
                    Send(c, &Component::OnContactStay, inContact);
                    break;
                }
                case EventKind::Stay: {
                    auto it = contactErasures == ev.erasures ? ev.found : contacts.find(key);
                    if (it == contacts.end()) break;
                    const Contact c = it->second;
                    Send(c, &Component::OnContactStay, inContact);
                    break;
                }
                case EventKind::Exit: {
                    auto it = contacts.find(key);
                    if (it == contacts.end()) break;  // departed meanwhile: exits from there
                    const Contact c = std::move(it->second);
                    contacts.erase(it);
                    ++contactErasures;
                    SendExit(c);
                    break;
                }
                case EventKind::Depart:
                    SendExit(ev.contact);
                    break;
            }
        }
        step.clear();
        if (events.empty()) events.swap(step);  // keep the capacity
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene, *this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    assert(!w.stepping && "a contact handler cannot step the physics");
    if (w.stepping) return;
    w.stepping = true;
    w.Integrate(*this, dt);
    w.UpdateVolumes();
    w.CollectOverlaps();
    w.BuildEvents();
    w.Dispatch();
    w.stepping = false;
}

void PhysicsWorld::Register(TriggerVolume* v) {
    impl_->AddVolume(v);
}

void PhysicsWorld::Unregister(TriggerVolume* v) {
    impl_->RemoveVolume(v);
}

void PhysicsWorld::FlushExits(TriggerVolume* v) {
    Impl& w = *impl_;
    std::vector<Impl::Event> owed;
    std::erase_if(w.departures, [&](Impl::Event& ev) {
        if (ev.contact.a.volume.Get() != v && ev.contact.b.volume.Get() != v) return false;
        owed.push_back(std::move(ev));
        return true;
    });
    for (const Impl::Event& ev : owed)
        w.SendExit(ev.contact);
}

void PhysicsWorld::Register(PhysicsBody* b) {
    if (b->registered_) return;
    b->registered_ = true;
    b->world_ = this;
    impl_->AddBody(b);
    impl_->QueueBodiesUnder(b->Object());
}

void PhysicsWorld::Unregister(PhysicsBody* b) {
    if (!b->registered_) return;
    b->registered_ = false;
    b->world_ = nullptr;
    impl_->RemoveBody(b, true);
    impl_->QueueBodiesUnder(b->Object());
}

void PhysicsWorld::Wake(PhysicsBody* b) {
    if (b->registered_ && b->world_ == this) impl_->WakeBody(*b);
}

void PhysicsWorld::Forget(PhysicsBody* b) {
    if (!b->registered_) return;
    b->registered_ = false;
    b->world_ = nullptr;
    // Its object goes with it, and every volume that moved with it: none is looked at again.
    impl_->RemoveBody(b, false);
}

void PhysicsWorld::Forget(TriggerVolume* v) {
    impl_->ForgetVolume(v);
}

void PhysicsWorld::ObjectMoved(const SceneObject& o) {
    if (o.volumeCount_ > 0) impl_->QueueVolumesOf(o, false);
    if (o.asleepBodies_ > 0) impl_->WakeBodiesOf(o);
}

void PhysicsWorld::ParentChanged(const SceneObject& o) {
    impl_->QueueBodiesUnder(o);
}

void PhysicsWorld::ShapeChanged(TriggerVolume* v) {
    Impl& w = *impl_;
    const int slot = v->worldIndex;
    if (slot >= 0 && slot < static_cast<int>(w.entries.size()) && w.entries[slot].volume == v)
        w.Queue(slot);
}

size_t PhysicsWorld::VolumeCount() const {
    return impl_->liveVolumes;
}

size_t PhysicsWorld::ContactCount() const {
    return impl_->contacts.size();
}

size_t PhysicsWorld::LastPairTests() const {
    return impl_->lastPairTests;
}

size_t PhysicsWorld::AwakeBodyCount() const {
    size_t n = 0;
    for (uint64_t word : impl_->awake)
        n += static_cast<size_t>(std::popcount(word));
    return n;
}

}  // namespace outpost
