#pragma once
// Recast/Detour side of the navigation facility: the tile builder, the worker
// thread and the mesh the main thread queries. Engine-internal; never included by
// game code.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace engine::navdetail {

// World (x, y) maps to Recast (x, 0, y); Recast's up axis is y.
inline void ToRecast(Vector2 p, float* out) {
    out[0] = p.x;
    out[1] = 0.0f;
    out[2] = p.y;
}
inline Vector2 FromRecast(const float* p) {
    return {p[0], p[2]};
}

struct BuildSettings {
    float cellSize = 0.1f;     // world units per Recast cell
    int tileCells = 128;       // tile edge in cells
    float agentRadius = 0.3f;  // the surface keeps this far from walls and floor edges
    int threads = 1;           // tile builds in parallel on the worker side
    uint64_t Hash() const;
    float tileWorld() const { return cellSize * static_cast<float>(tileCells); }
};

// One source outline in world x, y, copied on the main thread.
struct SourceShape {
    bool obstacle = false;
    std::vector<Vector2> outline;
    Vector2 min, max;
    uint64_t hash = 0;
};

struct Snapshot {
    BuildSettings settings;
    std::vector<SourceShape> shapes;
    // Fills bounds and hashes of every shape.
    void Finish();
};

struct MeshDeleter {
    void operator()(dtNavMesh* m) const;
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const;
};

// The polygon adjacency of a mesh, flattened for path searches: dense polygon
// ids, links in Detour's order with their portal midpoints precomputed, so the
// search does no ref decoding, hashing or portal clipping per step.
struct PathGraph {
    struct Edge {
        int to = 0;         // dense id of the neighbour
        int state = 0;      // tile side crossed (Detour keeps one node per side)
        float mid[3] = {};  // midpoint of the portal, Recast coordinates
    };
    std::vector<dtPolyRef> refs;  // dense id -> polygon ref
    std::vector<int> firstEdge;   // dense id -> its edges, size refs.size() + 1
    std::vector<Edge> edges;
    std::vector<float> areaCost;  // per dense id; negative: the filter excludes it
    std::vector<int> tileBase;    // tile index -> dense id of its polygon 0 (-1: none)
    int Id(const dtNavMesh& mesh, dtPolyRef ref) const;

    // Search scratch, reused between queries (main thread only).
    struct Node {
        float pos[3];
        float cost, total;
        int parent;  // node index, -1 for the start
        int poly;    // dense id
        uint32_t stamp;
        unsigned char flags;
    };
    mutable std::vector<Node> nodes;  // 4 per polygon (one per tile side state)
    mutable std::vector<int> heap;
    mutable uint32_t stamp = 0;
};
// Builds the graph of a complete mesh for the given filter.
void BuildPathGraph(const dtNavMesh& mesh, const dtQueryFilter& filter, PathGraph& g);

// What the main thread queries: a complete mesh and its query object.
struct LiveMesh {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    BuildSettings settings;
    uint64_t version = 0;  // unique per swapped-in mesh
    int tileCount = 0;
    PathGraph graph;
};

struct BuildStats {
    int tilesTotal = 0;
    int tilesBuilt = 0;
    int tilesRemoved = 0;
    double workerMs = 0;  // tile builds and assembly, on the building thread
};

// The built tiles, owned by whichever thread is building (never both).
class TileStore {
public:
    // Rebuilds the tiles whose sources changed since the last call. False if
    // cancelled (the store stays consistent: each tile matches its own hash).
    bool Update(const Snapshot& snapshot, const std::atomic<bool>* cancel, BuildStats& stats);
    // A new mesh with copies of every stored tile; null if none could be made.
    std::unique_ptr<LiveMesh> Assemble() const;
    void Clear();
    size_t size() const { return tiles_.size(); }
    // Changes whenever a tile is built, dropped or cleared.
    uint64_t revision() const { return revision_; }

private:
    struct Tile {
        int x = 0, y = 0;
        uint64_t hash = 0;
        std::vector<unsigned char> data;  // Detour tile data; empty: no polygons
    };
    std::unordered_map<uint64_t, Tile> tiles_;
    BuildSettings settings_;
    uint64_t revision_ = 1;
};

struct BuildResult {
    uint64_t generation = 0;
    std::unique_ptr<LiveMesh> mesh;  // null when the sources give no surface
    bool unchanged = false;          // the tiles are those of the live mesh: keep it
    uint64_t revision = 0;           // store revision the result reflects
    BuildStats stats;
};

// One worker thread building the latest submitted snapshot. A new submission
// cancels the running build and replaces any waiting one.
class Builder {
public:
    Builder() = default;
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // liveRevision: the store revision of the mesh the main thread has (0: none);
    // a build that ends there reports `unchanged` instead of a new mesh.
    void Submit(uint64_t generation, Snapshot snapshot, bool clearFirst, uint64_t liveRevision);
    // The finished build, if any (main thread, once per result).
    std::unique_ptr<BuildResult> TakeResult();
    // Generation of the finished build waiting to be taken (0: none).
    uint64_t ResultGeneration();
    // Waits until the worker has nothing left to do, then takes its result (if any).
    std::unique_ptr<BuildResult> WaitResult();
    // Cancels any background work, waits for the worker to be idle and builds on
    // the calling thread.
    std::unique_ptr<BuildResult> BuildNow(uint64_t generation, const Snapshot& snapshot, bool clearFirst);
    // Drops waiting and running work without a result.
    void CancelAll();
    // Frees a mesh on the worker side, off the main thread's frame.
    void Discard(std::unique_ptr<LiveMesh> mesh);

private:
    void Run();
    // Runs the waiting job; called with the lock held, returns with it held.
    void RunPending(std::unique_lock<std::mutex>& lock);
    void EnsureThread();

    struct Job {
        uint64_t generation = 0;
        Snapshot snapshot;
        bool clearFirst = false;
        uint64_t liveRevision = 0;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::unique_ptr<Job> pending_;
    std::unique_ptr<BuildResult> result_;
    std::vector<std::unique_ptr<LiveMesh>> garbage_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    bool quit_ = false;
    std::thread thread_;
    TileStore store_;
};

// The active surface's mesh, or null (main thread).
LiveMesh* ActiveMesh();

// Nearest polygon to p within the given x-y half extent; false if none.
bool FindNearest(const LiveMesh& m, Vector2 p, float halfExtent, dtPolyRef& ref, Vector2& nearest);

}  // namespace engine::navdetail

namespace engine::navdetail {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// How far the nearest surface point may lie from a point said to be on it.
constexpr float kOnSurfaceTolerance = 0.05f;
// How far off the surface an agent may stand and still be put on it.
inline float PlaceTolerance(const LiveMesh& m) {
    return std::max(0.5f, 2.0f * m.settings.agentRadius);
}
// How far from the surface a destination may be and still be walked toward.
constexpr float kTargetSearch = 4.0f;

// A* over the graph with Detour's costs, heuristic and node rules (same result as
// dtNavMeshQuery::findPath, several times faster). Returns the polygons from
// startRef to endRef, or toward the polygon nearest the end when unreachable.
bool SearchPath(const LiveMesh& m, dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                const float* endPos, dtPolyRef* path, int& npath, int maxPath);

// Polygon path from (startRef, start) toward target; the end point lands in `end`.
// Returns false when no path exists; `partial` tells if it stops short.
bool FindPolyPath(const LiveMesh& m, dtPolyRef startRef, Vector2 start, Vector2 target, dtPolyRef* polys,
                  int& npolys, Vector2& end, bool& partial);
// Corner points (start, corners, end) along a polygon path.
void StraightPath(const LiveMesh& m, Vector2 start, Vector2 end, const dtPolyRef* polys, int npolys, float z,
                  std::vector<Vector3>& corners);

}  // namespace engine::navdetail
