/*
 * Turns outlines of floors and obstacles into a Detour navigation mesh, tile by tile, off the
 * calling thread where threads exist. A snapshot must have its bounds and hashes filled by Finish
 * before TileStore::Update compares them with the stored tiles and rebuilds those that differ
 * through Recast; Assemble then copies the stored tile bytes into a fresh mesh with its query and
 * path graph. Builder feeds jobs to one worker and keeps at most one waiting job and one result.
 * Its mutex guards that hand-over but not the tile store, which belongs to whoever is building:
 * the worker while running_ is set, or BuildNow once the worker is idle.
 */
#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/navigation/NavMeshBuild_internal.h"

namespace engine::navdetail {

namespace {

constexpr float kCellHeight = 0.2f;
constexpr float kFloorBottom = -0.5f;  // heightfield spans this to kFloorTop around the floor at 0
constexpr float kFloorTop = 1.5f;
constexpr int kWalkableHeight = 4;  // cells; a flat floor has no ceiling, so any value works
constexpr int kWalkableClimb = 1;
constexpr int kMaxVertsPerPoly = 6;
// Upper limit on the tiles one outline may touch, 65536 or for instance 256 x 256. Beyond it the
// shape is skipped, so a stray huge outline cannot flood the tile map.
constexpr int kMaxTilesPerShape = 1 << 16;
// BuildTile stamps this bit on walkable polygons and Assemble's filter asks for it. The two must
// agree, or queries would find no polygons.
constexpr unsigned short kWalkFlag = 1;

// The result depends on the order of the calls, so a caller that wants an order-free hash has to
// sort its values first, as TileStore::Update does.
uint64_t Mix(uint64_t h, uint64_t v) {
    // splitmix-style combine
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    return h;
}
// Hashes the exact bit pattern, so even the smallest change of a coordinate counts as a change. 0
// and -0 differ here too, which costs at most a needless rebuild.
uint64_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Each coordinate goes through uint32_t first. Otherwise a negative y would be sign-extended over
// the half that holds x: (1, -1) must give 0x00000001FFFFFFFF.
uint64_t TileKey(int x, int y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Shoelace sum, positive for counter-clockwise outlines: the unit square (0,0) (1,0) (1,1) (0,1)
// gives 2 * 0.5 = 1. An empty outline gives 0, since the loop body does not run.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += Vector2::Cross(p[j], p[i]);
    return a * 0.5f;
}

// Expects counter-clockwise input, as a clockwise outline fails at its first real corner. The
// small negative tolerance lets collinear points and rounding noise pass as convex.
bool IsConvexCCW(const std::vector<Vector2>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        if (Vector2::Cross(b - a, c - b) < -1e-6f) return false;
    }
    return true;
}

// Points on an edge count as inside, so Triangulate will not cut an ear whose border touches
// another vertex. The triangle must be counter-clockwise.
bool PointInTri(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Vector2::Cross(b - a, p - a) >= 0 && Vector2::Cross(c - b, p - b) >= 0 &&
           Vector2::Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple CCW polygon into triangles (indices into p).
void Triangulate(const std::vector<Vector2>& p, std::vector<int>& tris) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
    // Bounds the number of passes by the square of the point count. Each pass either removes one
    // vertex or ends the loop.
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < p.size() * p.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vector2 a = p[ia], b = p[ib], c = p[ic];
            if (Vector2::Cross(b - a, c - b) <= 1e-9f) continue;  // reflex or flat
            bool inside = false;
            for (int k : idx) {
                if (k == ia || k == ib || k == ic) continue;
                if (PointInTri(p[k], a, b, c)) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            // Only the ear's tip leaves the ring, and the scan restarts because both neighbours
            // now have new angles.
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: fan the rest
    }
    // Also emits the last triangle in the normal case: a quad loses one ear, and the three indices
    // left give the second triangle. A simple polygon of n points thus yields n - 2 triangles.
    for (size_t i = 1; i + 1 < idx.size(); ++i) tris.insert(tris.end(), {idx[0], idx[i], idx[i + 1]});
}

// Grows a convex CCW polygon by d (mitred corners, clamped for sharp ones).
std::vector<Vector2> Inflate(const std::vector<Vector2>& p, float d) {
    const size_t n = p.size();
    std::vector<Vector2> out(n);
    for (size_t i = 0; i < n; ++i) {
        Vector2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        Vector2 e1 = (cur - prev).Normalized(), e2 = (next - cur).Normalized();
        // Turning an edge direction clockwise gives the outward normal of a counter-clockwise
        // outline: the bottom edge (1, 0) gives (0, -1). With the other winding the polygon would
        // shrink.
        Vector2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};
        // Dividing by 1 + dot moves both adjoining edges out by d. At a right angle the dot is 0
        // and the corner moves d along each normal; on a straight run it is 1 and the point moves
        // just d. The floor of 0.25 takes over below a dot of -0.75 and limits the spike to about
        // 2.83 d.
        float denom = std::max(1.0f + Vector2::Dot(n1, n2), 0.25f);
        out[i] = cur + (n1 + n2) * (d / denom);
    }
    return out;
}

// Source geometry prepared once per build: floor triangles and obstacle pieces
// (convex, CCW, grown by the agent radius plus just under half a cell: cells are
// cleared by their centres, so the walkable edge then lies at least the radius
// away, and grid-aligned walls do not spill into the next cell).
struct Prepared {
    std::vector<std::vector<Vector2>> floorTris;  // per shape: 3 points per triangle
    std::vector<std::vector<std::vector<Vector2>>> obstaclePieces;
};

void Prepare(const Snapshot& snap, Prepared& prep) {
    // With a radius of 0.3 and cells of 0.1 this is 0.3 + 0.045 = 0.345.
    const float grow = snap.settings.agentRadius + snap.settings.cellSize * 0.45f;
    // Both lists run parallel to snap.shapes. A shape with too few points, or of the other kind,
    // leaves an empty entry, so the shape indices collected per tile stay valid for either list.
    prep.floorTris.resize(snap.shapes.size());
    prep.obstaclePieces.resize(snap.shapes.size());
    for (size_t s = 0; s < snap.shapes.size(); ++s) {
        const SourceShape& sh = snap.shapes[s];
        std::vector<Vector2> poly = sh.outline;
        if (poly.size() < 3) continue;
        if (SignedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        if (sh.obstacle) {
            if (IsConvexCCW(poly)) {
                prep.obstaclePieces[s].push_back(Inflate(poly, grow));
            } else {
                // Recast marks convex areas only, so a concave obstacle becomes triangles, each
                // grown by itself. The grown pieces overlap, which does no harm because clearing a
                // cell twice equals clearing it once.
                std::vector<int> tris;
                Triangulate(poly, tris);
                for (size_t t = 0; t + 2 < tris.size(); t += 3)
                    prep.obstaclePieces[s].push_back(
                        Inflate({poly[tris[t]], poly[tris[t + 1]], poly[tris[t + 2]]}, grow));
            }
        } else {
            std::vector<int> tris;
            Triangulate(poly, tris);
            for (int i : tris) prep.floorTris[s].push_back(poly[i]);
        }
    }
}

// Frees the Recast objects on every return path of BuildTile. The free functions accept null, so
// stages not yet reached need no care, but a pointer freed early has to be set to null.
struct RecastGuard {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    ~RecastGuard() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
    }
};

// Builds one tile; `out` gets Detour tile data (empty when the tile has no polygons).
bool BuildTile(const BuildSettings& s, int tx, int ty, const Prepared& prep, const std::vector<int>& shapes,
               std::vector<unsigned char>& out) {
    // Returning true with empty `out` means the tile was built and has nothing to walk on; false
    // means a Recast or Detour step failed. Update stores the first kind and leaves the second to
    // be tried again.
    out.clear();
    rcContext ctx(false);
    const float cs = s.cellSize;
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    // Extra cells round the tile let erosion and contours at its edge see the neighbouring
    // geometry, so adjoining tiles meet. Radius 0.25 with cells of 0.1 gives ceil(2.5) + 3 = 6
    // cells a side. TileStore::Update computes the same margin in world units to choose the shapes
    // for a tile; change both together.
    const int border = walkableRadius + 3;
    const float tw = s.tileWorld();
    const int size = s.tileCells + border * 2;
    float bmin[3] = {tx * tw - border * cs, kFloorBottom, ty * tw - border * cs};
    float bmax[3] = {(tx + 1) * tw + border * cs, kFloorTop, (ty + 1) * tw + border * cs};

    RecastGuard g;
    g.hf = rcAllocHeightfield();
    if (!g.hf || !rcCreateHeightfield(&ctx, *g.hf, size, size, bmin, bmax, cs, kCellHeight)) return false;

    std::vector<float> verts;
    std::vector<int> tris;
    for (int si : shapes) {
        const auto& ft = prep.floorTris[static_cast<size_t>(si)];
        for (size_t t = 0; t + 2 < ft.size(); t += 3) {
            // Skip triangles that miss the tile; Recast clips the rest.
            float minx = std::min({ft[t].x, ft[t + 1].x, ft[t + 2].x}),
                  maxx = std::max({ft[t].x, ft[t + 1].x, ft[t + 2].x});
            float miny = std::min({ft[t].y, ft[t + 1].y, ft[t + 2].y}),
                  maxy = std::max({ft[t].y, ft[t + 1].y, ft[t + 2].y});
            if (maxx < bmin[0] || minx > bmax[0] || maxy < bmin[2] || miny > bmax[2]) continue;
            int base = static_cast<int>(verts.size() / 3);
            // A CCW triangle in world x-y has its normal down in Recast's (x, up, y):
            // store it reversed so the normal points up.
            for (int k : {0, 2, 1}) {
                float v[3];
                ToRecast(ft[t + static_cast<size_t>(k)], v);
                verts.insert(verts.end(), v, v + 3);
            }
            tris.insert(tris.end(), {base, base + 1, base + 2});
        }
    }
    if (tris.empty()) return true;
    std::vector<unsigned char> areas(tris.size() / 3, RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                              areas.data(), static_cast<int>(areas.size()), *g.hf, kWalkableClimb))
        return false;

    g.chf = rcAllocCompactHeightfield();
    if (!g.chf || !rcBuildCompactHeightfield(&ctx, kWalkableHeight, kWalkableClimb, *g.hf, *g.chf))
        return false;
    // The span heightfield is no longer needed once compacted, so its memory is released before
    // the later stages. Clearing the pointer keeps the guard from freeing it again.
    rcFreeHeightField(g.hf);
    g.hf = nullptr;

    // Floor edges keep their distance through Recast's erosion. Obstacles come
    // after it, already grown by the radius with square corners: that keeps the
    // full radius round their corners too (the chamfered erosion cuts them) and
    // gives plain contours, so fewer polygons and cheaper paths.
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *g.chf)) return false;
    std::vector<float> pv;
    for (int si : shapes) {
        for (const auto& piece : prep.obstaclePieces[static_cast<size_t>(si)]) {
            pv.clear();
            for (Vector2 p : piece) {
                float v[3];
                ToRecast(p, v);
                pv.insert(pv.end(), v, v + 3);
            }
            rcMarkConvexPolyArea(&ctx, pv.data(), static_cast<int>(piece.size()), kFloorBottom, kFloorTop,
                                 RC_NULL_AREA, *g.chf);
        }
    }
    // Layer partitioning: no distance field, and on a flat floor it gives fewer,
    // larger polygons than watershed regions, so path queries visit fewer nodes.
    if (!rcBuildLayerRegions(&ctx, *g.chf, border, 8 * 8)) return false;

    g.cset = rcAllocContourSet();
    // The simplification error is in cells, and so is the edge limit: 12 world units with cells of
    // 0.25 are 48 cells.
    if (!g.cset || !rcBuildContours(&ctx, *g.chf, 0.6f, static_cast<int>(12.0f / cs), *g.cset)) return false;
    if (g.cset->nconts == 0) return true;
    g.pmesh = rcAllocPolyMesh();
    if (!g.pmesh || !rcBuildPolyMesh(&ctx, *g.cset, kMaxVertsPerPoly, *g.pmesh)) return false;
    if (g.pmesh->npolys == 0) return true;
    // The query filter reads polygon flags; Recast leaves them zero.
    for (int i = 0; i < g.pmesh->npolys; ++i)
        g.pmesh->flags[i] = g.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    // Fields left at zero mean no off-mesh connections and no detail mesh; Detour then makes plain
    // triangles from the polygons, which is enough for a flat floor.
    std::memset(&params, 0, sizeof params);
    params.verts = g.pmesh->verts;
    params.vertCount = g.pmesh->nverts;
    params.polys = g.pmesh->polys;
    params.polyAreas = g.pmesh->areas;
    params.polyFlags = g.pmesh->flags;
    params.polyCount = g.pmesh->npolys;
    params.nvp = g.pmesh->nvp;
    params.walkableHeight = kWalkableHeight * kCellHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = kWalkableClimb * kCellHeight;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, g.pmesh->bmin);
    rcVcopy(params.bmax, g.pmesh->bmax);
    params.cs = cs;
    params.ch = kCellHeight;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return false;
    // The store keeps its own copy of the bytes, so Detour's buffer can go back to Detour's
    // allocator at once.
    out.assign(data, data + dataSize);
    dtFree(data);
    return true;
}

// Smallest power of two not below v: 17 gives 32, while 0 and 1 give 1.
unsigned NextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Rounds up: 16 gives 4 and 17 gives 5. Assemble passes powers of two, for which it is exact.
int Log2(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

}  // namespace

// Covers the settings that shape a tile. The thread count is left out, since it does not alter the
// result and must not throw the stored tiles away. A new setting that affects BuildTile has to be
// mixed in here.
uint64_t BuildSettings::Hash() const {
    uint64_t h = Mix(0x6e61766d657368ull, FloatBits(cellSize));
    h = Mix(h, static_cast<uint64_t>(tileCells));
    return Mix(h, FloatBits(agentRadius));
}

void Snapshot::Finish() {
    for (auto& s : shapes) {
        s.min = {1e30f, 1e30f};
        s.max = {-1e30f, -1e30f};
        // Different seeds keep a floor and an obstacle with the same outline apart, so switching a
        // shape from one to the other rebuilds its tiles.
        uint64_t h = s.obstacle ? 0x0b57ull : 0xf100ull;
        for (Vector2 p : s.outline) {
            s.min = {std::min(s.min.x, p.x), std::min(s.min.y, p.y)};
            s.max = {std::max(s.max.x, p.x), std::max(s.max.y, p.y)};
            h = Mix(h, (FloatBits(p.x) << 32) | FloatBits(p.y));
        }
        s.hash = h;
    }
}

void MeshDeleter::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}
void QueryDeleter::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

void TileStore::Clear() {
    // Clearing an empty store changes nothing, so the revision stays and a live mesh can still be
    // recognised as current.
    if (!tiles_.empty()) revision_++;
    tiles_.clear();
}

bool TileStore::Update(const Snapshot& snap, const std::atomic<bool>* cancel, BuildStats& stats) {
    const BuildSettings& s = snap.settings;
    // Stored tiles fit only the grid and radius they were built with, so other settings start from
    // nothing.
    if (s.Hash() != settings_.Hash()) Clear();
    settings_ = s;
    const float tw = s.tileWorld();
    const float borderWorld = (std::ceil(s.agentRadius / s.cellSize) + 3.0f) * s.cellSize;

    struct Want {
        int x = 0, y = 0;
        std::vector<int> shapes;
        bool hasFloor = false;
        uint64_t hash = 0;
    };
    std::unordered_map<uint64_t, Want> wanted;
    for (size_t i = 0; i < snap.shapes.size(); ++i) {
        const SourceShape& sh = snap.shapes[i];
        if (sh.outline.size() < 3) continue;
        // Floor rounds towards minus infinity, so shapes left of or below the origin get negative
        // tiles. A plain cast would fold -0.5 and 0.5 into tile 0.
        int x0 = static_cast<int>(std::floor((sh.min.x - borderWorld) / tw));
        int x1 = static_cast<int>(std::floor((sh.max.x + borderWorld) / tw));
        int y0 = static_cast<int>(std::floor((sh.min.y - borderWorld) / tw));
        int y1 = static_cast<int>(std::floor((sh.max.y + borderWorld) / tw));
        if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxTilesPerShape) {
            Log::Once("nav-huge-shape", LogLevel::Error,
                      "navigation: a source shape spans too many tiles (" +
                          std::to_string(sh.max.x - sh.min.x) + " x " + std::to_string(sh.max.y - sh.min.y) +
                          "); skipped");
            continue;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Want& w = wanted[TileKey(x, y)];
                w.x = x;
                w.y = y;
                w.shapes.push_back(static_cast<int>(i));
                // Floor that only reaches into a tile's border makes no polygons there.
                w.hasFloor |= !sh.obstacle && sh.max.x > x * tw && sh.min.x < (x + 1) * tw &&
                              sh.max.y > y * tw && sh.min.y < (y + 1) * tw;
            }
    }
    const uint64_t settingsHash = s.Hash();
    std::vector<uint64_t> hashes;
    for (auto it = wanted.begin(); it != wanted.end();) {
        Want& w = it->second;
        // Obstacles without floor produce nothing to walk on. Dropping the entry here also makes
        // the next loop remove a stored tile whose floor has gone.
        if (!w.hasFloor) {
            it = wanted.erase(it);
            continue;
        }
        // Order-free: the same shapes give the same tile whatever order they came in.
        hashes.clear();
        for (int si : w.shapes) hashes.push_back(snap.shapes[static_cast<size_t>(si)].hash);
        std::sort(hashes.begin(), hashes.end());
        uint64_t h = settingsHash;
        for (uint64_t v : hashes) h = Mix(h, v);
        w.hash = h;
        ++it;
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (!wanted.count(it->first)) {
            it = tiles_.erase(it);
            stats.tilesRemoved++;
            revision_++;
        } else {
            ++it;
        }
    }
    // The pointers refer to entries of `wanted`, which must not lose elements from here on.
    std::vector<const Want*> todo;
    for (auto& [key, w] : wanted) {
        auto t = tiles_.find(key);
        if (t == tiles_.end() || t->second.hash != w.hash) todo.push_back(&w);
    }
    stats.tilesTotal = static_cast<int>(wanted.size());
    // Leaves before any geometry is prepared, so a poll that finds no change costs only the
    // hashing and look-ups.
    if (todo.empty()) return true;
    // Stable order keeps parallel builds and logs reproducible.
    std::sort(todo.begin(), todo.end(),
              [](const Want* a, const Want* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });

    Prepared prep;
    Prepare(snap, prep);

    std::vector<std::vector<unsigned char>> built(todo.size());
    // One char per tile, since vector<bool> packs flags into shared words and threads setting
    // neighbouring flags would race. Each index is claimed by a single thread, so the slots of
    // `built` and `done` need no lock.
    std::vector<char> done(todo.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (;;) {
            // Cancelling takes effect between tiles; a tile already begun is finished and kept.
            if (cancel && cancel->load(std::memory_order_relaxed)) return;
            size_t i = next.fetch_add(1);
            if (i >= todo.size()) return;
            if (BuildTile(s, todo[i]->x, todo[i]->y, prep, todo[i]->shapes, built[i]))
                done[i] = 1;
            else
                failed = true;
        }
    };
    const int threads = threads::Available() ? std::clamp(s.threads, 1, static_cast<int>(todo.size())) : 1;
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    for (size_t i = 0; i < todo.size(); ++i) {
        // A tile that failed or was not reached keeps its old entry and old hash, or none, so the
        // next Update finds the mismatch and builds it again. Finished tiles are stored even after
        // a cancel, so that work is not repeated.
        if (!done[i]) continue;
        Tile& t = tiles_[TileKey(todo[i]->x, todo[i]->y)];
        t.x = todo[i]->x;
        t.y = todo[i]->y;
        t.hash = todo[i]->hash;
        t.data = std::move(built[i]);
        stats.tilesBuilt++;
        revision_++;
    }
    if (failed)
        Log::Once("nav-tile-failed", LogLevel::Error,
                  "navigation: Recast could not build a tile (out of memory?)");
    // False means cancelled. A failed tile is logged but still returns true, and the surface is
    // assembled from the tiles at hand.
    return !(cancel && cancel->load());
}

std::unique_ptr<LiveMesh> TileStore::Assemble() const {
    int nonEmpty = 0, maxPolys = 1;
    for (auto& [key, t] : tiles_) {
        if (t.data.empty()) continue;
        nonEmpty++;
        auto* header = reinterpret_cast<const dtMeshHeader*>(t.data.data());
        maxPolys = std::max(maxPolys, header->polyCount);
    }
    if (nonEmpty == 0) return nullptr;
    const unsigned maxTiles = NextPow2(static_cast<unsigned>(std::max(nonEmpty, 16)));
    const unsigned polyCap = NextPow2(static_cast<unsigned>(maxPolys));
    // Detour packs salt, tile and polygon index into a 32-bit reference and wants at least 10 bits
    // of salt, which leaves 22. For example, 1000 tiles take 10 bits and 100 polygons take 7, so
    // 17 fit.
    if (Log2(maxTiles) + Log2(polyCap) > 22) {
        Log::Error("navigation: too many tiles (" + std::to_string(nonEmpty) + ") or polygons per tile (" +
                   std::to_string(maxPolys) + ") for the surface; raise the tile size");
        return nullptr;
    }
    auto live = std::make_unique<LiveMesh>();
    live->settings = settings_;
    live->mesh.reset(dtAllocNavMesh());
    dtNavMeshParams p;
    // The origin stays at zero, matching BuildTile, where tile (0, 0) begins at world (0, 0).
    std::memset(&p, 0, sizeof p);
    p.tileWidth = p.tileHeight = settings_.tileWorld();
    p.maxTiles = static_cast<int>(maxTiles);
    p.maxPolys = static_cast<int>(polyCap);
    if (!live->mesh || dtStatusFailed(live->mesh->init(&p))) return nullptr;
    for (auto& [key, t] : tiles_) {
        if (t.data.empty()) continue;
        // Detour writes links into the tile data and, through DT_TILE_FREE_DATA, frees it with the
        // mesh. Each mesh therefore needs its own copy from dtAlloc, while the store's bytes
        // remain unlinked for the next assembly. If addTile fails, ownership stays here.
        auto* copy = static_cast<unsigned char*>(dtAlloc(t.data.size(), DT_ALLOC_PERM));
        std::memcpy(copy, t.data.data(), t.data.size());
        if (dtStatusFailed(
                live->mesh->addTile(copy, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            continue;
        }
        live->tileCount++;
    }
    live->query.reset(dtAllocNavMeshQuery());
    if (!live->query || dtStatusFailed(live->query->init(live->mesh.get(), 4096))) return nullptr;
    live->filter.setIncludeFlags(kWalkFlag);
    live->filter.setExcludeFlags(0);
    // Has to follow the last addTile, as the links across tile borders exist only once both
    // neighbours are in the mesh.
    BuildPathGraph(*live->mesh, live->filter, live->graph);
    return live;
}

// --- worker ----------------------------------------------------------------------

Builder::~Builder() {
    {
        // Setting the flags under the mutex means the worker cannot miss them between its check of
        // quit_ and its wait. cancel_ shortens a running build, which the join would otherwise sit
        // out in full.
        std::lock_guard lock(mutex_);
        quit_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Builder::EnsureThread() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void Builder::Submit(uint64_t generation, Snapshot snapshot, bool clearFirst, uint64_t liveRevision) {
    {
        std::lock_guard lock(mutex_);
        auto job = std::make_unique<Job>();
        job->generation = generation;
        job->snapshot = std::move(snapshot);
        // A replaced waiting job may have asked for a clear: keep that request.
        job->clearFirst = clearFirst || (pending_ && pending_->clearFirst);
        job->liveRevision = liveRevision;
        pending_ = std::move(job);
        // Stops the running job, whose result would be outdated. The new job is not affected,
        // because RunPending resets cancel_ when it picks that job up.
        if (running_) cancel_ = true;
        if (!threads::Available()) {
            // No worker in this build: the job runs here, its result taken as a worker's.
            std::unique_lock held(mutex_, std::adopt_lock);
            RunPending(held);
            // RunPending returns with the mutex locked again. Releasing `held` without unlocking
            // leaves the single unlock to the lock_guard above.
            held.release();
            return;
        }
        EnsureThread();
    }
    wake_.notify_all();
}

std::unique_ptr<BuildResult> Builder::TakeResult() {
    std::lock_guard lock(mutex_);
    return std::move(result_);
}

// 0 stands for no result, so a real generation should start at 1 to be told apart.
uint64_t Builder::ResultGeneration() {
    std::lock_guard lock(mutex_);
    return result_ ? result_->generation : 0;
}

std::unique_ptr<BuildResult> Builder::WaitResult() {
    std::unique_lock lock(mutex_);
    // Waits for the waiting job as well as the running one. The result can still be null, for
    // instance when the job was cancelled or an earlier call took it.
    idle_.wait(lock, [this] { return !running_ && !pending_; });
    return std::move(result_);
}

void Builder::CancelAll() {
    std::unique_lock lock(mutex_);
    pending_.reset();
    // Does not wait: the worker stops at the next tile and RunPending drops its result because
    // cancel_ is set.
    if (running_) cancel_ = true;
    result_.reset();
}

std::unique_ptr<BuildResult> Builder::BuildNow(uint64_t generation, const Snapshot& snapshot,
                                               bool clearFirst) {
    {
        std::unique_lock lock(mutex_);
        pending_.reset();
        if (running_) cancel_ = true;
        // The running job may still be writing to the store, so it has to end first. After this
        // the store is used without the mutex, which holds only as long as no other thread calls
        // Submit meanwhile.
        idle_.wait(lock, [this] { return !running_; });
        result_.reset();
    }
    // The worker is idle and has nothing to pick up: the store is ours until we return.
    auto t0 = std::chrono::steady_clock::now();
    auto r = std::make_unique<BuildResult>();
    r->generation = generation;
    if (clearFirst) store_.Clear();
    store_.Update(snapshot, nullptr, r->stats);
    r->mesh = store_.Assemble();
    r->revision = store_.revision();
    r->stats.workerMs = MsSince(t0);
    return r;
}

void Builder::Discard(std::unique_ptr<LiveMesh> mesh) {
    if (!mesh) return;
    {
        std::lock_guard lock(mutex_);
        // Freeing a large mesh takes time, so it is left to the worker when there is one.
        if (thread_.joinable()) {
            garbage_.push_back(std::move(mesh));
        }
    }
    wake_.notify_all();
    // Without a worker the mesh is freed here, as `mesh` goes out of scope.
}

void Builder::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!garbage_.empty()) {
            auto trash = std::move(garbage_);
            garbage_.clear();
            // The meshes are freed with the mutex released, so callers of Submit or TakeResult are
            // not held up by it.
            lock.unlock();
            trash.clear();
            lock.lock();
            continue;
        }
        if (!pending_) {
            // Reached only with nothing pending or running, which is what WaitResult and BuildNow
            // wait for. After waking, the loop checks everything again, so a spurious wake-up does
            // no harm.
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        RunPending(lock);
    }
    idle_.notify_all();
}

void Builder::RunPending(std::unique_lock<std::mutex>& lock) {
    // Must be entered with the lock held and a job pending, and returns with the lock held. Taking
    // the job, setting running_ and resetting cancel_ happen under one lock, so a later Submit
    // cancels this job and not the next one.
    auto job = std::move(pending_);
    running_ = true;
    cancel_ = false;
    lock.unlock();

    auto t0 = std::chrono::steady_clock::now();
    auto r = std::make_unique<BuildResult>();
    r->generation = job->generation;
    if (job->clearFirst) store_.Clear();
    bool ok = store_.Update(job->snapshot, &cancel_, r->stats);
    r->revision = store_.revision();
    // Nothing changed since the live mesh was made (the surface polls for
    // changes every second): keep that mesh, agents need not re-plan.
    r->unchanged = job->liveRevision != 0 && r->revision == job->liveRevision;
    if (ok && !cancel_ && !r->unchanged) r->mesh = store_.Assemble();
    r->stats.workerMs = MsSince(t0);

    lock.lock();
    running_ = false;
    // A cancel or newer job that arrived during assembly drops this result. The store keeps its
    // tiles and higher revision, so the next job sees a difference from the live mesh and
    // assembles one. An unchanged build is still handed over, without a mesh.
    if (ok && !cancel_ && !pending_ && !quit_) result_ = std::move(r);
    lock.unlock();
    r.reset();  // a dropped result is freed outside the lock
    lock.lock();
}

int PathGraph::Id(const dtNavMesh& mesh, dtPolyRef ref) const {
    unsigned salt = 0, it = 0, ip = 0;
    mesh.decodePolyId(ref, salt, it, ip);
    if (it >= tileBase.size() || tileBase[it] < 0) return -1;
    const int id = tileBase[it] + static_cast<int>(ip);
    // The index is the tile's base plus the polygon number, such as 40 + 3 = 43. Comparing the
    // stored reference rejects one with an outdated salt, or a polygon number that runs into the
    // next tile's range.
    return id < static_cast<int>(refs.size()) && refs[static_cast<size_t>(id)] == ref ? id : -1;
}

void BuildPathGraph(const dtNavMesh& mesh, const dtQueryFilter& filter, PathGraph& g) {
    g = PathGraph{};
    g.tileBase.assign(static_cast<size_t>(mesh.getMaxTiles()), -1);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        g.tileBase[static_cast<size_t>(t)] = static_cast<int>(g.refs.size());
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly* poly = &tile->polys[i];
            g.refs.push_back(base | static_cast<dtPolyRef>(i));
            const bool pass = poly->getType() == DT_POLYTYPE_GROUND &&
                              (poly->flags & filter.getIncludeFlags()) != 0 &&
                              (poly->flags & filter.getExcludeFlags()) == 0;
            // Polygons the filter rejects keep their place with a cost of -1, so that base plus
            // polygon number still finds the right entry.
            g.areaCost.push_back(pass ? filter.getAreaCost(poly->getArea()) : -1.0f);
        }
    }
    g.firstEdge.reserve(g.refs.size() + 1);
    for (dtPolyRef ref : g.refs) {
        // The edges of polygon i are edges[firstEdge[i]] up to, but not including,
        // edges[firstEdge[i + 1]]. The extra entry pushed after the loop closes the range of the
        // last polygon.
        g.firstEdge.push_back(static_cast<int>(g.edges.size()));
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        for (unsigned i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtLink& link = tile->links[i];
            const int to = g.Id(mesh, link.ref);
            if (to < 0) continue;
            // The portal of the first link to that neighbour, clipped to the shared
            // part of a tile border edge, as Detour's edge midpoint.
            const dtLink* first = &link;
            for (unsigned j = poly->firstLink; j != DT_NULL_LINK; j = tile->links[j].next)
                if (tile->links[j].ref == link.ref) {
                    first = &tile->links[j];
                    break;
                }
            const float* v0 = &tile->verts[poly->verts[first->edge] * 3];
            const float* v1 = &tile->verts[poly->verts[(first->edge + 1) % poly->vertCount] * 3];
            float a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = v0[k];
                b[k] = v1[k];
            }
            // Side 0xff marks a link inside the tile, which uses the whole edge. Across a border,
            // bmin and bmax give the shared part in 255ths: on an edge from 0 to 10, the values 0
            // and 51 leave 0 to 2, so the midpoint is 1 instead of 5.
            if (first->side != 0xff && (first->bmin != 0 || first->bmax != 255)) {
                const float tmin = first->bmin / 255.0f, tmax = first->bmax / 255.0f;
                for (int k = 0; k < 3; ++k) {
                    a[k] = v0[k] + (v1[k] - v0[k]) * tmin;
                    b[k] = v0[k] + (v1[k] - v0[k]) * tmax;
                }
            }
            PathGraph::Edge e;
            e.to = to;
            // Border sides 0 to 7 become 0 to 3, as in Detour's own search, which keeps separate
            // nodes for a polygon entered from different sides. This is why four nodes per polygon
            // are reserved below.
            e.state = link.side != 0xff ? link.side >> 1 : 0;
            for (int k = 0; k < 3; ++k) e.mid[k] = (a[k] + b[k]) * 0.5f;
            g.edges.push_back(e);
        }
    }
    g.firstEdge.push_back(static_cast<int>(g.edges.size()));
    g.nodes.resize(g.refs.size() * 4);
}

bool FindNearest(const LiveMesh& m, Vector2 p, float halfExtent, dtPolyRef& ref, Vector2& nearest) {
    float c[3], ext[3] = {halfExtent, 1.0f, halfExtent}, out[3];
    ToRecast(p, c);
    ref = 0;
    // Detour reports success with a zero reference when no polygon is near, hence the second test;
    // `nearest` is then left as it was. The box only selects candidate polygons and the point
    // found may lie outside it, so a caller with a strict distance limit has to measure.
    if (dtStatusFailed(m.query->findNearestPoly(c, ext, &m.filter, &ref, out)) || !ref) return false;
    nearest = FromRecast(out);
    return true;
}

}  // namespace engine::navdetail
