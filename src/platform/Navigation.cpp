#include "platform/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace outpost {

namespace {

// Surface resolution: a quarter unit keeps narrow lanes between structures open after the
// erosion and builds a 100 x 100 level in well under 50 ms; the height step hardly matters
// on flat ground.
constexpr float kCellSize = 0.25f;
constexpr float kCellHeight = 0.2f;
// One clearance for everyone: the surface is eroded by this much around obstacles and edges.
constexpr float kAgentRadius = 0.5f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentClimb = 0.4f;
// Tiles of 16 x 16 units: an obstacle switched on or off rebuilds one to four of them.
constexpr int kTileCells = 64;
constexpr float kTileSize = kTileCells * kCellSize;
constexpr int kWalkableRadiusCells = 2;
static_assert(kWalkableRadiusCells * kCellSize >= kAgentRadius &&
              (kWalkableRadiusCells - 1) * kCellSize < kAgentRadius);
// Cells a tile is built beyond its edges, so the erosion sees its neighbours' obstacles.
constexpr int kBorderCells = kWalkableRadiusCells + 3;

constexpr int kMaxAgents = 512;
// The crowd starts this big and doubles when full: it walks every slot each step, used or
// not, and a late planet has fewer than twenty agents.
constexpr int kInitialAgents = 64;
constexpr float kMaxAgentRadius = 1.0f;
// How far an agent's object may lie off the surface and still be placed on it.
constexpr float kPlaceRadius = 10.0f;
constexpr float kDestinationRadius = 4.0f;
// The box a nearest-point search tries first (see NearbyPoly).
constexpr float kNearbyHalfWidth = 0.25f;
// How far inside a known polygon a point must lie for that polygon to be its nearest one
// without a search (see InsideKnownPoly).
constexpr float kInsideMargin = 0.01f;
// Object moves smaller than this are taken for our own write-back rounding, not a teleport.
constexpr float kSyncEpsilon = 1e-3f;
constexpr int kMaxPathPolys = 1024;
// Bounds on the rounding of a path length against the straight distance of its ends: a
// relative part for the sum of up to kMaxStraightPoints legs and an absolute part for the
// clamping of the ends.
constexpr float kLengthRounding = 1e-4f;
constexpr float kLengthSlack = 1e-3f;
constexpr int kMaxStraightPoints = 256;
// Long frames are cut into steps of at most this much, so the crowd's steering and collision
// handling see the motion in pieces they can handle.
constexpr float kMaxStep = 0.1f;
constexpr int kMaxSteps = 20;

constexpr unsigned short kWalkFlag = 1;
constexpr unsigned char kPathFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                     DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// An obstacle box in world space, as the surface last saw it.
struct ObstacleShape {
    bool valid = false;
    std::array<Vector3, 8> corners;
    float hull[8 * 3] = {};  // footprint on the ground plane, convex, (x, y, z) per point
    int hullCount = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;

    bool SameAs(const ObstacleShape& o) const {
        if (valid != o.valid) return false;
        if (!valid) return true;
        for (size_t i = 0; i < corners.size(); ++i) {
            if ((corners[i] - o.corners[i]).SqrLength() > 1e-8f) return false;
        }
        return true;
    }
};

float Cross2(const Vector3& o, const Vector3& a, const Vector3& b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// The box's corners in world space: all a change of the obstacle is judged by.
ObstacleShape CornersOf(const NavObstacle& obstacle) {
    ObstacleShape s;
    const Matrix4& m = obstacle.Object().WorldMatrix();
    Vector3 h = obstacle.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        Vector3 local{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
        s.corners[i] = m.MultiplyPoint(obstacle.center + local);
    }
    s.valid = true;
    return s;
}

// Adds the bounds and the footprint to a shape from CornersOf.
ObstacleShape Complete(ObstacleShape s) {
    s.minX = s.maxX = s.corners[0].x;
    s.minY = s.maxY = s.corners[0].y;
    s.minZ = s.maxZ = s.corners[0].z;
    for (const Vector3& c : s.corners) {
        s.minX = std::min(s.minX, c.x), s.maxX = std::max(s.maxX, c.x);
        s.minY = std::min(s.minY, c.y), s.maxY = std::max(s.maxY, c.y);
        s.minZ = std::min(s.minZ, c.z), s.maxZ = std::max(s.maxZ, c.z);
    }
    // Convex hull of the corners on the ground plane (monotone chain).
    std::array<Vector3, 8> pts = s.corners;
    std::sort(pts.begin(), pts.end(), [](const Vector3& a, const Vector3& b) {
        return a.x < b.x || (a.x == b.x && a.z < b.z);
    });
    std::array<Vector3, 16> hull;
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9f)
            --k;
        hull[k++] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9f)
            --k;
        hull[k++] = pts[i];
    }
    s.hullCount = std::max(0, k - 1);
    for (int i = 0; i < s.hullCount; ++i) {
        s.hull[i * 3 + 0] = hull[i].x;
        s.hull[i * 3 + 1] = 0;
        s.hull[i * 3 + 2] = hull[i].z;
    }
    return s;
}

// Signed difference of two yaw angles, in (-180, 180].
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

void PrintOnce(bool& printed, const char* message) {
    if (printed) return;
    printed = true;
    std::fprintf(stderr, "navigation: %s\n", message);
}

}  // namespace

struct Navigation::Impl {
    enum class Mode { None, Path, Velocity };

    struct AgentSlot {
        Ref<NavAgent> ref;
        NavAgent* agent = nullptr;  // identity only; reached through `ref`
        int crowdIdx = -1;
        // The object's world position after the last navigation phase: anything else at the
        // start of the next one was put there by the game.
        Vector3 lastPos;
        Mode applied = Mode::None;
        bool forceRequest = true;  // the crowd must hear the path request again
        bool arrived = false;      // within the stopping distance: braking, path kept
        unsigned char flags = 0;
        dtCrowdAgentParams params{};
        bool paramsSet = false;
        // The agent's radius, height, acceleration and speed that SetFlags last looked at.
        std::array<float, 4> paramsFrom{};
        // This phase's crowd agent while the agent takes part in the step, and where it stood
        // before it (for the velocity); null for one that sits the phase out.
        const dtCrowdAgent* stepping = nullptr;
        float beforeX = 0, beforeZ = 0;
        // The yaw of the object's facing as last worked out, for the rotation it was worked
        // out from: an agent that did not turn faces where it faced.
        Quaternion facing;
        float facingYaw = 0;
        bool facingLevel = false;  // the facing has a direction on the ground plane
        bool facingKnown = false;
    };

    struct ObstacleSlot {
        Ref<NavObstacle> ref;
        ObstacleShape built;  // what the surface was cut with
        // What the corners were last worked out from: while the object's transform and the
        // box stay the same, so do the corners.
        bool seen = false;
        uint64_t seenVersion = 0;
        Vector3 seenCenter, seenSize;
    };

    rcContext ctx{false};
    dtQueryFilter filter;

    bool groundSet = false;
    Vector3 groundMin, groundMax;
    // The layout the navmesh was made for.
    Vector3 meshMin, meshMax;
    int tilesX = 0, tilesZ = 0;
    int maxPolysPerTile = 0;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> nav;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int crowdCapacity = kInitialAgents;
    bool built = false;
    bool buildFailed = false;
    std::vector<unsigned char> dirtyTiles;
    bool anyDirty = false;
    bool rebuildAll = false;

    std::vector<AgentSlot> agents;
    std::vector<ObstacleSlot> obstacles;
    // Recent nearest-point answers, for the surface as it was (`surfaceVersion` counts every
    // change of its tiles).
    struct NearestAnswer {
        uint64_t surface = 0;  // never a version in use
        float x = 0, z = 0, radius = 0, groundY = 0;
        dtPolyRef ref = 0;
        float out[3] = {};
        bool found = false;
        uint64_t lastUse = 0;
    };
    uint64_t surfaceVersion = 1;
    mutable std::array<NearestAnswer, 4> nearestAnswers{};
    mutable uint64_t nearestUses = 0;
    // The polygons of a path search, kept for the next one.
    mutable std::vector<dtPolyRef> pathScratch;
    bool crowdFullReported = false;
    bool buildErrorReported = false;

    float GroundY() const { return groundMin.y; }

    // ---- surface ----

    bool CreateMesh() {
        ++surfaceVersion;
        crowd.reset();
        query.reset();
        nav.reset();
        for (AgentSlot& s : agents)
            DetachAgent(s);
        meshMin = groundMin;
        meshMax = groundMax;
        tilesX = std::max(1, static_cast<int>(std::ceil((meshMax.x - meshMin.x) / kTileSize)));
        tilesZ = std::max(1, static_cast<int>(std::ceil((meshMax.z - meshMin.z) / kTileSize)));
        int tileBits =
            static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tilesX * tilesZ))));
        // Poly refs are 32 bits: tile and polygon bits share 22 of them with the salt's 10.
        int polyBits = std::min(14, 22 - tileBits);
        if (polyBits < 8) {
            PrintOnce(buildErrorReported, "the ground is too large for the walkable surface");
            return false;
        }
        maxPolysPerTile = 1 << polyBits;

        dtNavMeshParams params{};
        params.orig[0] = meshMin.x;
        params.orig[1] = meshMin.y;
        params.orig[2] = meshMin.z;
        params.tileWidth = kTileSize;
        params.tileHeight = kTileSize;
        params.maxTiles = tilesX * tilesZ;
        params.maxPolys = maxPolysPerTile;
        nav.reset(dtAllocNavMesh());
        query.reset(dtAllocNavMeshQuery());
        if (nav && query && !dtStatusFailed(nav->init(&params)) &&
            !dtStatusFailed(query->init(nav.get(), 4096)))
            crowd = MakeCrowd(crowdCapacity);
        if (!crowd) {
            crowd.reset();
            query.reset();
            nav.reset();
            return false;
        }
        dirtyTiles.assign(static_cast<size_t>(tilesX * tilesZ), 0);
        return true;
    }

    std::unique_ptr<dtCrowd, CrowdDeleter> MakeCrowd(int capacity) const {
        std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
        if (!c || !nav || !c->init(capacity, kMaxAgentRadius, nav.get())) return nullptr;
        // Medium quality avoidance: enough for a handful of workers crossing paths.
        dtObstacleAvoidanceParams avoid = *c->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        c->setObstacleAvoidanceParams(0, &avoid);
        return c;
    }

    bool MeshFitsGround() const { return nav && meshMin == groundMin && meshMax == groundMax; }

    // Builds the navmesh data of one tile; `data` stays null when nothing there is walkable.
    bool BuildTileData(int tx, int tz, unsigned char*& data, int& dataSize) {
        data = nullptr;
        dataSize = 0;
        rcConfig cfg{};
        cfg.cs = kCellSize;
        cfg.ch = kCellHeight;
        cfg.walkableSlopeAngle = 45.0f;
        cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
        cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
        cfg.walkableRadius = kWalkableRadiusCells;
        cfg.maxEdgeLen = static_cast<int>(12.0f / kCellSize);
        cfg.maxSimplificationError = 1.0f;
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg.tileSize = kTileCells;
        cfg.borderSize = kBorderCells;
        cfg.width = cfg.tileSize + cfg.borderSize * 2;
        cfg.height = cfg.width;

        const float gy = GroundY();
        const float border = kBorderCells * kCellSize;
        cfg.bmin[0] = meshMin.x + tx * kTileSize - border;
        cfg.bmin[1] = gy - 1.0f;
        cfg.bmin[2] = meshMin.z + tz * kTileSize - border;
        cfg.bmax[0] = meshMin.x + (tx + 1) * kTileSize + border;
        cfg.bmax[1] = gy + kAgentHeight + 1.0f;
        cfg.bmax[2] = meshMin.z + (tz + 1) * kTileSize + border;

        // The ground, clipped to the tile and its border.
        float x0 = std::max(groundMin.x, cfg.bmin[0]), x1 = std::min(groundMax.x, cfg.bmax[0]);
        float z0 = std::max(groundMin.z, cfg.bmin[2]), z1 = std::min(groundMax.z, cfg.bmax[2]);
        if (x1 <= x0 || z1 <= z0) return true;
        const float tris[18] = {x0, gy, z0, x0, gy, z1, x1, gy, z1,
                                x0, gy, z0, x1, gy, z1, x1, gy, z0};
        const unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};

        std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                           cfg.cs, cfg.ch))
            return false;
        if (!rcRasterizeTriangles(&ctx, tris, areas, 2, *solid, cfg.walkableClimb)) return false;

        std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
        if (!chf ||
            !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            return false;
        solid.reset();

        // Obstacles are cut out of the ground over their whole footprint, not rasterised:
        // a box taller than an agent would otherwise leave the ground under it walkable, and
        // its roof would be a walkable island. Cutting before the erosion keeps agents a
        // radius away from them.
        for (const ObstacleSlot& o : obstacles) {
            const ObstacleShape& s = o.built;
            if (!s.valid || s.hullCount < 3) continue;
            if (s.maxY < gy - 0.01f || s.minY >= gy + kAgentHeight) continue;
            if (s.maxX < cfg.bmin[0] || s.minX > cfg.bmax[0] || s.maxZ < cfg.bmin[2] ||
                s.minZ > cfg.bmax[2])
                continue;
            rcMarkConvexPolyArea(&ctx, s.hull, s.hullCount, gy - 1.0f, gy + kAgentHeight + 1.0f,
                                 RC_NULL_AREA, *chf);
        }
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
        // Layer partitioning needs no distance field: half the cost of the watershed, and on
        // flat ground the polygons come out just as usable.
        if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return false;

        std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
        if (!cset ||
            !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            return false;
        if (cset->nconts == 0) return true;
        std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
        if (pmesh->npolys == 0) return true;
        if (pmesh->npolys > maxPolysPerTile || pmesh->nverts >= 0xffff) return false;
        // The default query filter skips polygons without flags.
        for (int i = 0; i < pmesh->npolys; ++i) {
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
            pmesh->areas[i] = 0;
        }

        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        // No detail mesh: on flat ground Detour's own triangulation of the polygons is exact.
        params.walkableHeight = kAgentHeight;
        params.walkableRadius = kAgentRadius;
        params.walkableClimb = kAgentClimb;
        params.tileX = tx;
        params.tileY = tz;
        params.tileLayer = 0;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        return dtCreateNavMeshData(&params, &data, &dataSize);
    }

    bool BuildTile(int tx, int tz) {
        ++surfaceVersion;
        dtTileRef old = nav->getTileRefAt(tx, tz, 0);
        if (old) nav->removeTile(old, nullptr, nullptr);
        unsigned char* data = nullptr;
        int size = 0;
        if (!BuildTileData(tx, tz, data, size)) {
            PrintOnce(buildErrorReported, "a tile of the walkable surface could not be built");
            return false;
        }
        if (!data) return true;
        if (dtStatusFailed(nav->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return false;
        }
        return true;
    }

    void MarkTiles(const ObstacleShape& s) {
        if (!nav || !s.valid) return;
        // A tile is built with a border, so obstacles just outside it still shape its edge.
        const float reach = kBorderCells * kCellSize + kCellSize;
        auto tileOf = [](float v, float origin, int count) {
            int t = static_cast<int>(std::floor((v - origin) / kTileSize));
            return std::clamp(t, 0, count - 1);
        };
        if (s.maxX + reach < meshMin.x || s.minZ - reach > meshMin.z + tilesZ * kTileSize ||
            s.minX - reach > meshMin.x + tilesX * kTileSize || s.maxZ + reach < meshMin.z)
            return;
        int x0 = tileOf(s.minX - reach, meshMin.x, tilesX);
        int x1 = tileOf(s.maxX + reach, meshMin.x, tilesX);
        int z0 = tileOf(s.minZ - reach, meshMin.z, tilesZ);
        int z1 = tileOf(s.maxZ + reach, meshMin.z, tilesZ);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x)
                dirtyTiles[static_cast<size_t>(z * tilesX + x)] = 1;
        }
        anyDirty = true;
    }

    bool Build() {
        if (!groundSet) {
            PrintOnce(buildErrorReported, "no ground set; the walkable surface stays empty");
            return false;
        }
        built = false;
        if (!MeshFitsGround() && !CreateMesh()) {
            buildFailed = true;
            PrintOnce(buildErrorReported, "the walkable surface could not be created");
            return false;
        }
        for (ObstacleSlot& o : obstacles) {
            if (NavObstacle* p = o.ref.Get()) o.built = Complete(CornersOf(*p));
        }
        // A tile that fails stays empty; the rest of the surface is still worth walking on.
        bool ok = true;
        for (int z = 0; z < tilesZ; ++z) {
            for (int x = 0; x < tilesX; ++x)
                ok = BuildTile(x, z) && ok;
        }
        std::fill(dirtyTiles.begin(), dirtyTiles.end(), 0);
        anyDirty = false;
        rebuildAll = false;
        built = true;
        buildFailed = false;
        RepairAgents();
        return ok;
    }

    // Follows obstacles that moved, changed size or appeared since the last phase.
    void RefreshObstacles() {
        for (ObstacleSlot& o : obstacles) {
            NavObstacle* p = o.ref.Get();
            if (!p) continue;
            // Comparing without asking again leaves a resting obstacle's subtree out of the
            // walk that marks moved objects.
            if (o.seen && !p->Object().TransformChangedSince(o.seenVersion) &&
                SameBits(o.seenCenter, p->center) && SameBits(o.seenSize, p->size))
                continue;
            o.seen = true;
            o.seenVersion = p->Object().TransformVersion();
            o.seenCenter = p->center;
            o.seenSize = p->size;
            ObstacleShape now = CornersOf(*p);
            if (now.SameAs(o.built)) continue;
            MarkTiles(o.built);
            o.built = Complete(now);
            MarkTiles(o.built);
        }
    }

    bool RebuildDirtyTiles() {
        if (rebuildAll) return Build();
        if (!anyDirty) return false;
        for (int z = 0; z < tilesZ; ++z) {
            for (int x = 0; x < tilesX; ++x) {
                unsigned char& d = dirtyTiles[static_cast<size_t>(z * tilesX + x)];
                if (!d) continue;
                d = 0;
                BuildTile(x, z);
            }
        }
        anyDirty = false;
        RepairAgents();
        return true;
    }

    // ---- queries ----

    // The answer of the nearest-polygon search over `radius` when a search over a small box
    // round `center` already gives it, which is when the point stands on the surface or next
    // to it. The search keeps the first polygon of least distance, a point over a polygon
    // within climb counting as 0, and a small box finds its polygons in the order a larger
    // one does. Every polygon the small box leaves out lies farther than its half width in
    // x or z, so it is farther than any answer closer than that half width and cannot take
    // its place.
    bool NearbyPoly(const float center[3], float radius, dtPolyRef& ref, float out[3]) const {
        if (InsideKnownPoly(center, ref, out)) return true;
        const float half = std::min(kNearbyHalfWidth, radius);
        const float ext[3] = {half, 1.0f, half};
        bool over = false;
        if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, out, &over)) || !ref)
            return false;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        nav->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        const float dx = center[0] - out[0], dy = center[1] - out[1], dz = center[2] - out[2];
        float d = dx * dx + dy * dy + dz * dz;
        if (over) {
            const float above = std::fabs(dy) - tile->header->walkableClimb;
            d = above > 0 ? above * above : 0;
        }
        // Half the bound, so the rounding of the distance cannot matter.
        return d <= 0.5f * half * half;
    }

    // A nearest-polygon search keeps the first polygon at distance 0, which a point over a
    // polygon and within climb of it has, and the polygon under the point is among those it
    // looks at whatever the size of its box. Polygons of the surface do not overlap, so a point
    // well inside one lies over no other, which all lie farther: that polygon is the answer, and
    // its closest point is what the search works out for it. Walks ask again and again from within
    // the polygons of the last answers.
    bool InsideKnownPoly(const float center[3], dtPolyRef& ref, float out[3]) const {
        for (const NearestAnswer& known : nearestAnswers) {
            if (known.surface != surfaceVersion || !known.found || !known.ref) continue;
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            nav->getTileAndPolyByRefUnsafe(known.ref, &tile, &poly);
            if (poly->getType() != DT_POLYTYPE_GROUND || !WellInside(center, *tile, *poly))
                continue;
            float at[3];
            bool over = false;
            if (dtStatusFailed(query->closestPointOnPoly(known.ref, center, at, &over))) continue;
            if (!over || std::fabs(center[1] - at[1]) - tile->header->walkableClimb > 0) continue;
            ref = known.ref;
            dtVcopy(out, at);
            return true;
        }
        return false;
    }

    // Whether `p` lies inside the (convex) polygon, farther than kInsideMargin from the line
    // of every edge, in the ground plane.
    static bool WellInside(const float p[3], const dtMeshTile& tile, const dtPoly& poly) {
        const int nv = poly.vertCount;
        if (nv < 3) return false;
        int side = 0;
        for (int i = 0, j = nv - 1; i < nv; j = i++) {
            const float* a = &tile.verts[poly.verts[j] * 3];
            const float* b = &tile.verts[poly.verts[i] * 3];
            const float ex = b[0] - a[0], ez = b[2] - a[2];
            const float cross = ex * (p[2] - a[2]) - ez * (p[0] - a[0]);
            if (cross * cross <= kInsideMargin * kInsideMargin * (ex * ex + ez * ez)) return false;
            const int s = cross > 0 ? 1 : -1;
            if (side != 0 && s != side) return false;
            side = s;
        }
        return true;
    }

    // Nearest surface point to (x, z) within `radius` on the ground plane.
    bool NearestOnGround(float x, float z, float radius, dtPolyRef& ref, float out[3]) const {
        ref = 0;
        if (!query || !built) return false;
        // Way-finding asks for the same end point many times over in a row; the answer only
        // changes with the surface.
        ++nearestUses;
        NearestAnswer* oldest = &nearestAnswers[0];
        for (NearestAnswer& a : nearestAnswers) {
            if (a.surface == surfaceVersion && a.x == x && a.z == z && a.radius == radius &&
                a.groundY == GroundY()) {
                a.lastUse = nearestUses;
                ref = a.ref;
                dtVcopy(out, a.out);
                return a.found;
            }
            if (a.lastUse < oldest->lastUse) oldest = &a;
        }
        // The answer asked for least recently makes room: the end point of a way-finding,
        // asked for every other time, stays.
        NearestAnswer& a = *oldest;
        a = NearestAnswer{};
        a.lastUse = nearestUses;
        a.surface = surfaceVersion;
        a.x = x;
        a.z = z;
        a.radius = radius;
        a.groundY = GroundY();
        const float center[3] = {x, GroundY(), z};
        if (!NearbyPoly(center, radius, ref, out)) {
            const float ext[3] = {radius, 1.0f, radius};
            if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, out)) || !ref) {
                ref = 0;
                return false;
            }
        }
        float dx = out[0] - x, dz = out[2] - z;
        a.found = dx * dx + dz * dz <= radius * radius;
        a.ref = ref;
        dtVcopy(a.out, out);
        return a.found;
    }

    float StraightLength(const float* from, const float* to, const dtPolyRef* path,
                         int npath) const {
        float pts[kMaxStraightPoints * 3];
        int n = 0;
        if (dtStatusFailed(query->findStraightPath(from, to, path, npath, pts, nullptr, nullptr, &n,
                                                   kMaxStraightPoints)))
            return -1.0f;
        float length = 0;
        for (int i = 1; i < n; ++i) {
            float dx = pts[i * 3] - pts[i * 3 - 3], dz = pts[i * 3 + 2] - pts[i * 3 - 1];
            length += std::sqrt(dx * dx + dz * dz);
        }
        return length;
    }

    float PathLength(Vector3 from, Vector3 to,
                     float limit = std::numeric_limits<float>::infinity()) const {
        dtPolyRef startRef, endRef;
        float start[3], end[3];
        if (!NearestOnGround(from.x, from.z, kDestinationRadius, startRef, start) ||
            !NearestOnGround(to.x, to.z, kDestinationRadius, endRef, end))
            return -1.0f;
        // The straight path runs from these ends (up to the rounding of its clamping to the
        // end polygons), and no way between two points is shorter than the line joining them;
        // the slack covers the rounding of both and of the sum of the legs.
        const float dx = end[0] - start[0], dz = end[2] - start[2];
        const float apart = std::sqrt(dx * dx + dz * dz);
        if (apart * (1.0f - kLengthRounding) - kLengthSlack > limit)
            return std::numeric_limits<float>::infinity();
        std::vector<dtPolyRef>& path = pathScratch;
        path.resize(kMaxPathPolys);
        int npath = 0;
        dtStatus status = query->findPath(startRef, endRef, start, end, &filter, path.data(),
                                          &npath, kMaxPathPolys);
        // A partial path ends next to the target, on the part of the surface the start can
        // reach: there is no way.
        if (dtStatusFailed(status) || npath == 0 || path[npath - 1] != endRef) return -1.0f;
        return StraightLength(start, end, path.data(), npath);
    }

    // ---- agents ----

    AgentSlot* Find(const NavAgent* a) {
        for (AgentSlot& s : agents) {
            if (s.agent == a) return &s;
        }
        return nullptr;
    }

    void SetIndex(AgentSlot& s, int idx) {
        s.crowdIdx = idx;
        if (NavAgent* a = s.ref.Get()) a->crowdIndex = idx;
    }

    void DetachAgent(AgentSlot& s) {
        if (s.crowdIdx >= 0 && crowd) crowd->removeAgent(s.crowdIdx);
        SetIndex(s, -1);
        s.applied = Mode::None;
        s.forceRequest = true;
        s.paramsSet = false;
    }

    dtCrowdAgentParams ParamsOf(const NavAgent& a, unsigned char flags) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(0.01f, a.radius);
        p.height = std::max(0.01f, a.height);
        p.maxAcceleration = std::max(0.0f, a.acceleration);
        p.maxSpeed = std::max(0.0f, a.speed);
        p.collisionQueryRange = std::max(p.radius * 12.0f, 2.0f);
        p.pathOptimizationRange = std::max(p.radius * 30.0f, 10.0f);
        p.separationWeight = 0.0f;
        p.updateFlags = flags;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    bool AddToCrowd(AgentSlot& s, NavAgent& a) {
        Vector3 p = a.Object().Position();
        dtPolyRef ref;
        float pos[3];
        if (!NearestOnGround(p.x, p.z, kPlaceRadius, ref, pos)) return false;
        s.flags = 0;
        s.params = ParamsOf(a, s.flags);
        s.paramsFrom = {a.radius, a.height, a.acceleration, a.speed};
        int idx = crowd->addAgent(pos, &s.params);
        if (idx < 0) {
            PrintOnce(crowdFullReported, "too many agents; the extra ones stand still");
            return false;
        }
        SetIndex(s, idx);
        s.paramsSet = true;
        s.applied = Mode::None;
        s.forceRequest = true;
        s.lastPos = p;
        return true;
    }

    // Swaps in a crowd twice as big when the agents no longer fit. Every agent is put back
    // where it stands, in the same order, moving as it moved; paths are asked for again, as
    // after a rebuild of the surface.
    bool GrowCrowd() {
        if (!crowd || crowdCapacity >= kMaxAgents) return false;
        const int capacity = std::min(kMaxAgents, crowdCapacity * 2);
        std::unique_ptr<dtCrowd, CrowdDeleter> bigger = MakeCrowd(capacity);
        if (!bigger) return false;
        std::vector<AgentSlot*> joined;
        for (AgentSlot& s : agents) {
            if (s.crowdIdx >= 0) joined.push_back(&s);
        }
        std::sort(joined.begin(), joined.end(),
                  [](const AgentSlot* a, const AgentSlot* b) { return a->crowdIdx < b->crowdIdx; });
        for (AgentSlot* s : joined) {
            const dtCrowdAgent* old = crowd->getAgent(s->crowdIdx);
            const int idx = bigger->addAgent(old->npos, &s->params);
            if (idx >= 0) {
                dtCrowdAgent* ag = bigger->getEditableAgent(idx);
                dtVcopy(ag->vel, old->vel);
                dtVcopy(ag->dvel, old->dvel);
                dtVcopy(ag->nvel, old->nvel);
                ag->desiredSpeed = old->desiredSpeed;
            }
            SetIndex(*s, idx);
            s->applied = Mode::None;
            s->forceRequest = true;
            if (idx < 0) s->paramsSet = false;
        }
        crowd = std::move(bigger);
        crowdCapacity = capacity;
        return true;
    }

    // Puts a crowd agent down at `p` (snapped), as if it had just been added there.
    bool PlaceAgent(AgentSlot& s, Vector3 p, bool keepVelocity) {
        dtPolyRef ref;
        float pos[3];
        if (!NearestOnGround(p.x, p.z, kPlaceRadius, ref, pos)) {
            DetachAgent(s);
            return false;
        }
        dtCrowdAgent* ag = crowd->getEditableAgent(s.crowdIdx);
        ag->corridor.reset(ref, pos);
        dtVcopy(ag->npos, pos);
        ag->boundary.reset();
        ag->partial = false;
        ag->topologyOptTime = 0;
        ag->targetReplanTime = 0;
        ag->nneis = 0;
        ag->ncorners = 0;
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        dtVset(ag->disp, 0, 0, 0);
        if (!keepVelocity) {
            dtVset(ag->dvel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->vel, 0, 0, 0);
            ag->desiredSpeed = 0;
        }
        s.forceRequest = true;
        return true;
    }

    // After tiles were rebuilt: the polygons under some agents are gone, and every path may
    // have a better way now.
    void RepairAgents() {
        if (!crowd) return;
        for (AgentSlot& s : agents) {
            NavAgent* a = s.ref.Get();
            if (!a || s.crowdIdx < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(s.crowdIdx);
            if (!query->isValidPolyRef(ag->corridor.getFirstPoly(), &filter) ||
                ag->state == DT_CROWDAGENT_STATE_INVALID) {
                SceneObject& o = a->Object();
                // An object the game keeps off the surface (docked) stays where it is.
                bool onAgent = Vector3::GroundDistance(
                                   o.Position(), {ag->npos[0], 0, ag->npos[2]}) < kSyncEpsilon;
                if (PlaceAgent(s, Vector3{ag->npos[0], GroundY(), ag->npos[2]}, true) && onAgent) {
                    o.SetPosition({ag->npos[0], GroundY(), ag->npos[2]});
                    s.lastPos = o.Position();
                }
            }
            s.forceRequest = true;
        }
    }

    void SetFlags(AgentSlot& s, NavAgent& a, unsigned char flags) {
        // The same settings as last time give the same parameters.
        if (s.paramsSet && flags == s.flags && SameBits(a.radius, s.paramsFrom[0]) &&
            SameBits(a.height, s.paramsFrom[1]) && SameBits(a.acceleration, s.paramsFrom[2]) &&
            SameBits(a.speed, s.paramsFrom[3]))
            return;
        s.paramsFrom = {a.radius, a.height, a.acceleration, a.speed};
        dtCrowdAgentParams p = ParamsOf(a, flags);
        if (s.paramsSet && flags == s.flags && p.radius == s.params.radius &&
            p.height == s.params.height && p.maxAcceleration == s.params.maxAcceleration &&
            p.maxSpeed == s.params.maxSpeed)
            return;
        s.flags = flags;
        s.params = p;
        s.paramsSet = true;
        crowd->updateAgentParameters(s.crowdIdx, &s.params);
    }

    // Turns the agent's state into a crowd request.
    void ApplyRequests(AgentSlot& s, NavAgent& a) {
        const int idx = s.crowdIdx;
        if (a.targetDirty_) {
            a.targetDirty_ = false;
            s.forceRequest = true;
            s.arrived = false;
        }
        Mode mode;
        Vector3 vel;
        if (a.velocityDirty_) {
            a.velocityDirty_ = false;
            mode = Mode::Velocity;
            vel = a.requestedVelocity_;
        } else if (a.isStopped || (a.hasPath_ && !a.velocityMode_ && s.arrived)) {
            mode = Mode::Velocity;
        } else if (a.velocityMode_) {
            mode = Mode::Velocity;
            vel = a.requestedVelocity_;
        } else if (a.hasPath_) {
            mode = Mode::Path;
        } else {
            mode = Mode::None;
        }

        if (mode == Mode::Path && (s.applied != Mode::Path || s.forceRequest)) {
            dtPolyRef ref;
            float pos[3];
            if (NearestOnGround(a.destination_.x, a.destination_.z, kDestinationRadius, ref, pos)) {
                crowd->requestMoveTarget(idx, ref, pos);
            } else {
                a.hasPath_ = false;
                mode = Mode::None;
            }
        }
        if (mode == Mode::Velocity) {
            const float v[3] = {vel.x, 0.0f, vel.z};
            crowd->requestMoveVelocity(idx, v);
        } else if (mode == Mode::None && s.applied != Mode::None) {
            crowd->resetMoveTarget(idx);
        }
        s.applied = mode;
        s.forceRequest = false;
        // Steered and braking agents go exactly where they are sent: avoidance would slow
        // them down and make them wobble along walls.
        SetFlags(s, a, mode == Mode::Path ? kPathFlags : 0);
    }

    float RemainingDistance(const NavAgent& a) {
        if (!a.hasPath_ || a.velocityMode_) return 0.0f;
        Vector3 p = a.Object().Position();
        const AgentSlot* s = Find(&a);
        const dtCrowdAgent* ag = nullptr;
        if (s && s->crowdIdx >= 0 && crowd && !a.targetDirty_ && s->applied == Mode::Path) {
            ag = crowd->getAgent(s->crowdIdx);
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) ag = nullptr;
        }
        if (!ag) {
            // Still planning (or braking at the end): measure the way afresh.
            float length = PathLength(p, a.destination_);
            return length >= 0 ? length : Vector3::GroundDistance(p, a.destination_);
        }
        float length = StraightLength(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                      ag->corridor.getPathCount());
        return length >= 0 ? length : Vector3::GroundDistance(p, a.destination_);
    }

    bool Warp(NavAgent& a, Vector3 target) {
        dtPolyRef ref;
        float pos[3];
        if (!NearestOnGround(target.x, target.z, kDestinationRadius, ref, pos)) return false;
        SceneObject& o = a.Object();
        o.SetPosition({pos[0], GroundY(), pos[2]});
        a.velocity_ = {};
        AgentSlot* s = Find(&a);
        if (s && s->crowdIdx >= 0 && PlaceAgent(*s, o.Position(), false)) s->lastPos = o.Position();
        return true;
    }

    void Update(float dt) {
        if (groundSet && (rebuildAll || (!built && !buildFailed))) Build();
        if (!built) {
            for (AgentSlot& s : agents) {
                if (NavAgent* a = s.ref.Get()) a->velocity_ = {};
            }
            return;
        }
        RefreshObstacles();
        RebuildDirtyTiles();
        // Room for every agent before any request is made, so none is lost to a growth.
        while (static_cast<int>(agents.size()) > crowdCapacity && GrowCrowd()) {
        }

        // Requests, joins and teleports; the positions before the step, for the velocities.
        for (AgentSlot& s : agents) {
            s.stepping = nullptr;
            NavAgent* a = s.ref.Get();
            if (!a || !a->IsActiveAndEnabled()) continue;
            if (s.crowdIdx < 0) {
                if (!AddToCrowd(s, *a)) {
                    a->velocity_ = {};
                    continue;
                }
            } else {
                Vector3 p = a->Object().Position();
                const dtCrowdAgent* ag = crowd->getAgent(s.crowdIdx);
                if (Vector3::GroundDistance(p, s.lastPos) > kSyncEpsilon ||
                    ag->state == DT_CROWDAGENT_STATE_INVALID) {
                    if (!PlaceAgent(s, p, false)) {
                        a->velocity_ = {};
                        continue;
                    }
                    s.lastPos = p;
                }
            }
            ApplyRequests(s, *a);
            // The crowd keeps its agents in place from here to the write-back.
            s.stepping = crowd->getAgent(s.crowdIdx);
            s.beforeX = s.stepping->npos[0];
            s.beforeZ = s.stepping->npos[2];
        }
        if (dt <= 0) return;

        int steps = std::min(kMaxSteps, static_cast<int>(std::ceil(dt / kMaxStep)));
        float step = dt / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i)
            crowd->update(step, nullptr);

        const float gy = GroundY();
        for (AgentSlot& s : agents) {
            const dtCrowdAgent* ag = s.stepping;
            if (!ag) continue;
            // Nothing between the requests and here touches the scene: the agent is still
            // there and still active.
            NavAgent* a = s.agent;
            SceneObject& o = a->Object();
            float nx = ag->npos[0], nz = ag->npos[2];
            // The crowd keeps the requested velocity when blocked; the real motion is what
            // the agent covered.
            Vector3 motion{(nx - s.beforeX) / dt, 0.0f, (nz - s.beforeZ) / dt};
            a->velocity_ = motion;
            const bool moved = nx != s.beforeX || nz != s.beforeZ;

            // The turn is worked out from the rotation the move leaves alone, and both are
            // written in one change of the object.
            bool turned = false;
            Quaternion rotation;
            if (a->updateRotation && motion.SqrLength() > 1e-4f) {
                const Quaternion facing = o.Rotation();
                if (!s.facingKnown || !SameBits(facing, s.facing)) {
                    const Vector3 f = facing * Vector3::Forward();
                    s.facing = facing;
                    s.facingLevel = f.x * f.x + f.z * f.z > 1e-8f;
                    s.facingYaw = s.facingLevel ? std::atan2(f.x, f.z) * kRad2Deg : 0.0f;
                    s.facingKnown = true;
                }
                float target = std::atan2(motion.x, motion.z) * kRad2Deg;
                float delta = target;
                if (s.facingLevel) delta = DeltaAngle(s.facingYaw, target);
                float maxTurn = std::max(0.0f, a->angularSpeed) * dt;
                delta = std::clamp(delta, -maxTurn, maxTurn);
                if (delta != 0) {
                    rotation = Quaternion::AngleAxis(delta, Vector3::Up()) * facing;
                    turned = true;
                }
            }
            if (moved && turned) {
                o.SetPositionAndRotation({nx, gy, nz}, rotation);
            } else if (moved) {
                o.SetPosition({nx, gy, nz});
            } else if (turned) {
                o.SetRotation(rotation);
            }
            s.lastPos = o.Position();

            if (s.applied == Mode::Path) {
                if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
                    a->hasPath_ = false;
                } else if (a->stoppingDistance > 0 &&
                           ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                           RemainingDistance(*a) <= a->stoppingDistance) {
                    s.arrived = true;
                }
            }
        }
    }
};

// ---- NavAgent ----

bool NavAgent::SetDestination(Vector3 target) {
    Navigation& nav = GetScene().Nav();
    if (nav.IsBuilt()) {
        dtPolyRef ref;
        float pos[3];
        if (!nav.impl_->NearestOnGround(target.x, target.z, kDestinationRadius, ref, pos))
            return false;
    }
    // Asking again for the same place must not restart the crowd's planning, or a game that
    // sets the destination every frame would never get past the first partial path.
    if (hasPath_ && !velocityMode_ && Vector3::GroundDistance(target, destination_) < 1e-3f) {
        destination_ = target;
        return true;
    }
    destination_ = target;
    hasPath_ = true;
    velocityMode_ = false;
    velocityDirty_ = false;
    targetDirty_ = true;
    return true;
}

float NavAgent::RemainingDistance() const {
    return GetScene().Nav().impl_->RemainingDistance(*this);
}

void NavAgent::SetVelocity(Vector3 v) {
    requestedVelocity_ = {v.x, 0.0f, v.z};
    velocityMode_ = true;
    velocityDirty_ = true;
    hasPath_ = false;
    targetDirty_ = false;
}

bool NavAgent::Warp(Vector3 position) {
    return GetScene().Nav().impl_->Warp(*this, position);
}

void NavAgent::ResetPath() {
    hasPath_ = false;
    velocityMode_ = false;
    velocityDirty_ = false;
    targetDirty_ = false;
    requestedVelocity_ = {};
}

void NavAgent::OnEnable() {
    GetScene().Nav().Register(this);
}

void NavAgent::OnDisable() {
    GetScene().Nav().Unregister(this);
}

void NavAgent::OnDestroy() {
    GetScene().Nav().Unregister(this);
}

// ---- NavObstacle ----

void NavObstacle::OnEnable() {
    GetScene().Nav().Register(this);
}

void NavObstacle::OnDisable() {
    GetScene().Nav().Unregister(this);
}

void NavObstacle::OnDestroy() {
    GetScene().Nav().Unregister(this);
}

// ---- Navigation ----

// The scene is the one that owns the agents and obstacles; they reach the navigation
// through it, so there is nothing to keep.
Navigation::Navigation(Scene& /*scene*/) : impl_(std::make_unique<Impl>()) {}

Navigation::~Navigation() = default;

void Navigation::SetGround(Vector3 min, Vector3 max) {
    Impl& m = *impl_;
    m.groundMin = {std::min(min.x, max.x), min.y, std::min(min.z, max.z)};
    m.groundMax = {std::max(min.x, max.x), min.y, std::max(min.z, max.z)};
    m.groundSet = true;
    m.buildFailed = false;
    if (m.built) m.rebuildAll = true;
}

bool Navigation::Build() {
    return impl_->Build();
}

bool Navigation::IsBuilt() const {
    return impl_->built;
}

void Navigation::Update(float dt) {
    impl_->Update(dt);
}

bool Navigation::ClosestPoint(Vector3 p, Vector3& out, float searchRadius) const {
    const Impl& m = *impl_;
    if (!m.query || !m.built || searchRadius < 0) return false;
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {searchRadius, searchRadius + 1.0f, searchRadius};
    dtPolyRef ref = 0;
    float pos[3];
    if (!m.InsideKnownPoly(center, ref, pos) &&
        (dtStatusFailed(m.query->findNearestPoly(center, ext, &m.filter, &ref, pos)) || !ref))
        return false;
    Vector3 found{pos[0], m.GroundY(), pos[2]};
    if (Vector3::Distance(found, p) > searchRadius) return false;
    out = found;
    return true;
}

float Navigation::PathLength(Vector3 from, Vector3 to, float limit) const {
    return impl_->PathLength(from, to, limit);
}

void Navigation::Register(NavAgent* a) {
    if (!a || impl_->Find(a)) return;
    Impl::AgentSlot s;
    s.ref = a;
    s.agent = a;
    a->crowdIndex = -1;
    impl_->agents.push_back(s);
}

void Navigation::Unregister(NavAgent* a) {
    Impl& m = *impl_;
    for (size_t i = 0; i < m.agents.size(); ++i) {
        if (m.agents[i].agent != a) continue;
        m.DetachAgent(m.agents[i]);
        a->velocity_ = {};
        m.agents.erase(m.agents.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Navigation::Register(NavObstacle* o) {
    Impl& m = *impl_;
    if (!o || o->obstacleIndex >= 0) return;
    Impl::ObstacleSlot s;
    s.ref = o;
    o->obstacleIndex = static_cast<int>(m.obstacles.size());
    m.obstacles.push_back(s);
}

void Navigation::Unregister(NavObstacle* o) {
    Impl& m = *impl_;
    if (!o || o->obstacleIndex < 0) return;
    size_t i = static_cast<size_t>(o->obstacleIndex);
    m.MarkTiles(m.obstacles[i].built);
    if (i + 1 != m.obstacles.size()) {
        m.obstacles[i] = m.obstacles.back();
        if (NavObstacle* moved = m.obstacles[i].ref.Get())
            moved->obstacleIndex = static_cast<int>(i);
    }
    m.obstacles.pop_back();
    o->obstacleIndex = -1;
}

void Navigation::MarkObstaclesDirty() {
    impl_->rebuildAll = true;
}

}  // namespace outpost
