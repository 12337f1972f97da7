/*
 * Finds walking paths over the active mesh and answers nearest-point queries on it. A path query
 * snaps both ends to the mesh, runs A* over the polygons, then reduces the polygon list to corner
 * points. If the target can't be reached, the search falls back to the polygon that came closest
 * and the path is reported as partial. Search nodes and the heap live in the mesh's graph and are
 * reused, so two searches on one mesh must not overlap.
 */
#include "platform/navigation/NavMesh.h"

#include <cmath>

#include "platform/navigation/NavMeshBuild_internal.h"

namespace engine {

float NavMeshPath::Length() const {
    return NavMesh::PathLength(corners);
}

namespace navdetail {

namespace {

constexpr float kHeuristicScale = 0.999f;  // Detour's: just under exact keeps paths shortest
// A node with neither bit set has not been reached in the current search.
constexpr unsigned char kOpen = 1, kClosed = 2;

float Dist(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Binary heap on node total, ordered exactly as Detour's open list.
struct OpenList {
    // Borrowed from the graph and never shrunk here; `size` says how much is in use, and entries
    // beyond it are leftovers.
    std::vector<int>& heap;
    std::vector<PathGraph::Node>& nodes;
    int size = 0;
    float Total(int n) const { return nodes[static_cast<size_t>(n)].total; }
    // Shifts costlier parents down into the hole at `i` and writes `node` once at the end. The
    // strict comparison leaves equal totals where they are, which settles ties.
    void BubbleUp(int i, int node) {
        int parent = (i - 1) / 2;
        while (i > 0 && Total(heap[static_cast<size_t>(parent)]) > Total(node)) {
            heap[static_cast<size_t>(i)] = heap[static_cast<size_t>(parent)];
            i = parent;
            parent = (i - 1) / 2;
        }
        heap[static_cast<size_t>(i)] = node;
    }
    // Sinks the hole to a leaf along the cheaper children without looking at `node`, then lets
    // BubbleUp lift `node` to its proper place.
    void TrickleDown(int i, int node) {
        int child = i * 2 + 1;
        while (child < size) {
            if (child + 1 < size &&
                Total(heap[static_cast<size_t>(child)]) > Total(heap[static_cast<size_t>(child + 1)]))
                child++;
            heap[static_cast<size_t>(i)] = heap[static_cast<size_t>(child)];
            i = child;
            child = i * 2 + 1;
        }
        BubbleUp(i, node);
    }
    void Push(int node) {
        // Grows before the heap is full: an empty vector becomes 16 entries, and at 15 in use it
        // becomes 48.
        if (static_cast<size_t>(size) + 1 >= heap.size()) heap.resize(heap.size() * 2 + 16);
        size++;
        BubbleUp(size - 1, node);
    }
    // The list must not be empty; the search loop checks `size` first.
    int Pop() {
        const int top = heap[0];
        size--;
        TrickleDown(0, heap[static_cast<size_t>(size)]);
        return top;
    }
    // Call after lowering a node's total. It only moves the node up, so a raised total would break
    // the heap order.
    void Modify(int node) {
        for (int i = 0; i < size; ++i)
            if (heap[static_cast<size_t>(i)] == node) {
                BubbleUp(i, node);
                return;
            }
    }
};

}  // namespace

// Each polygon owns four node slots (poly * 4 + state), so it can hold separate entry positions
// and costs. True does not mean the end was reached: the caller must compare the last polygon with
// endRef.
bool SearchPath(const LiveMesh& m, dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                const float* endPos, dtPolyRef* path, int& npath, int maxPath) {
    npath = 0;
    const PathGraph& g = m.graph;
    const int start = g.Id(*m.mesh, startRef), end = g.Id(*m.mesh, endRef);
    if (start < 0 || end < 0 || maxPath <= 0 || g.areaCost[static_cast<size_t>(start)] < 0 ||
        g.areaCost[static_cast<size_t>(end)] < 0)
        return false;
    if (start == end) {
        path[0] = startRef;
        npath = 1;
        return true;
    }
    auto& nodes = g.nodes;
    // A new stamp makes every node of earlier searches stale without clearing the array. Zero is
    // skipped because it marks the nodes just cleared.
    if (++g.stamp == 0) {  // wrapped: forget every stamp
        for (auto& n : nodes) n.stamp = 0;
        g.stamp = 1;
    }
    const uint32_t stamp = g.stamp;
    // Resets a node on its first touch in this search. Direct reads of `nodes` further down are
    // valid only for nodes already obtained this way.
    auto node = [&](int poly, int state) -> PathGraph::Node& {
        PathGraph::Node& n = nodes[static_cast<size_t>(poly * 4 + state)];
        if (n.stamp != stamp) {
            n.stamp = stamp;
            n.flags = 0;
            n.poly = poly;
            n.parent = -1;
            n.cost = n.total = 0;
        }
        return n;
    };
    OpenList open{g.heap, nodes};
    const int startNode = start * 4;
    {
        PathGraph::Node& s = node(start, 0);
        for (int k = 0; k < 3; ++k) s.pos[k] = startPos[k];
        s.cost = 0;
        s.total = Dist(startPos, endPos) * kHeuristicScale;
        s.flags = kOpen;
    }
    open.Push(startNode);
    int lastBest = startNode;
    // The start has no cost yet, so its total is purely its heuristic, the value later candidates
    // must beat.
    float lastBestCost = nodes[static_cast<size_t>(startNode)].total;
    while (open.size > 0) {
        const int bestIdx = open.Pop();
        PathGraph::Node& best = nodes[static_cast<size_t>(bestIdx)];
        best.flags = static_cast<unsigned char>((best.flags & ~kOpen) | kClosed);
        // The end is accepted when popped, not when first seen, so a cheaper way in can still
        // replace it until then.
        if (best.poly == end) {
            lastBest = bestIdx;
            break;
        }
        const int parentPoly = best.parent >= 0 ? nodes[static_cast<size_t>(best.parent)].poly : -1;
        const float areaCost = g.areaCost[static_cast<size_t>(best.poly)];
        const int e0 = g.firstEdge[static_cast<size_t>(best.poly)],
                  e1 = g.firstEdge[static_cast<size_t>(best.poly) + 1];
        for (int e = e0; e < e1; ++e) {
            const PathGraph::Edge& edge = g.edges[static_cast<size_t>(e)];
            if (edge.to == parentPoly || g.areaCost[static_cast<size_t>(edge.to)] < 0) continue;
            const int nIdx = edge.to * 4 + edge.state;
            PathGraph::Node& n = node(edge.to, edge.state);
            // Best and n may alias only for a polygon linked to itself, which Detour never makes.
            if (n.flags == 0)
                for (int k = 0; k < 3; ++k) n.pos[k] = edge.mid[k];
            float cost, heuristic;
            // Entering the end polygon also pays for the walk to the target, so nothing is left to
            // estimate. At area cost 1, a cost of 4 plus 3 to the midpoint plus 2 to the target
            // gives 9.
            if (edge.to == end) {
                cost = best.cost + Dist(best.pos, n.pos) * areaCost +
                       Dist(n.pos, endPos) * g.areaCost[static_cast<size_t>(end)];
                heuristic = 0;
            } else {
                cost = best.cost + Dist(best.pos, n.pos) * areaCost;
                heuristic = Dist(n.pos, endPos) * kHeuristicScale;
            }
            const float total = cost + heuristic;
            if ((n.flags & kOpen) && total >= n.total) continue;
            // A closed node is reopened only by a strictly cheaper route.
            if ((n.flags & kClosed) && total >= n.total) continue;
            n.parent = bestIdx;
            n.flags = static_cast<unsigned char>(n.flags & ~kClosed);
            n.cost = cost;
            n.total = total;
            if (n.flags & kOpen) {
                open.Modify(nIdx);
            } else {
                n.flags |= kOpen;
                open.Push(nIdx);
            }
            // Remembers the node nearest the target, which becomes the path's end if the open list
            // runs dry.
            if (heuristic < lastBestCost) {
                lastBestCost = heuristic;
                lastBest = nIdx;
            }
        }
    }
    // Walk back from the end; a path too long keeps its first maxPath polygons.
    int length = 0;
    for (int n = lastBest; n >= 0; n = nodes[static_cast<size_t>(n)].parent) length++;
    int cur = lastBest;
    // With length 10 and maxPath 8, this steps back twice and lands on the eighth polygon from the
    // start.
    for (int w = length; w > maxPath; --w) cur = nodes[static_cast<size_t>(cur)].parent;
    const int count = std::min(length, maxPath);
    // Parents lead from end to start, so the array is filled backwards.
    for (int i = count - 1; i >= 0; --i) {
        path[i] = g.refs[static_cast<size_t>(nodes[static_cast<size_t>(cur)].poly)];
        cur = nodes[static_cast<size_t>(cur)].parent;
    }
    npath = count;
    return true;
}

// On success `end` is where the path really stops: the target snapped to the mesh, or the closest
// point of the last polygon reached.
bool FindPolyPath(const LiveMesh& m, dtPolyRef startRef, Vector2 start, Vector2 target, dtPolyRef* polys,
                  int& npolys, Vector2& end, bool& partial) {
    npolys = 0;
    partial = false;
    dtPolyRef endRef = 0;
    // A small box first: the nearest-polygon test costs per polygon in the box.
    if (!FindNearest(m, target, 0.5f, endRef, end) && !FindNearest(m, target, kTargetSearch, endRef, end))
        return false;
    // A target off the surface makes the path partial even if its snapped point is reached.
    partial = Vector2::Distance(end, target) > kOnSurfaceTolerance;
    float s[3], e[3];
    ToRecast(start, s);
    ToRecast(end, e);
    if (!SearchPath(m, startRef, endRef, s, e, polys, npolys, kMaxPathPolys) || npolys == 0) return false;
    // Also the case when a long route was cut to kMaxPathPolys polygons.
    if (polys[npolys - 1] != endRef) {
        // Unreachable: stop at the closest point of the last polygon reached.
        partial = true;
        float c[3];
        if (dtStatusSucceed(m.query->closestPointOnPoly(polys[npolys - 1], e, c, nullptr)))
            end = FromRecast(c);
    }
    return true;
}

// The mesh is planar, so every corner gets the caller's `z`. At most kMaxCorners corners are
// returned.
void StraightPath(const LiveMesh& m, Vector2 start, Vector2 end, const dtPolyRef* polys, int npolys, float z,
                  std::vector<Vector3>& corners) {
    corners.clear();
    if (npolys <= 0) return;
    float s[3], e[3];
    ToRecast(start, s);
    ToRecast(end, e);
    float verts[kMaxCorners * 3];
    int n = 0;
    m.query->findStraightPath(s, e, polys, npolys, verts, nullptr, nullptr, &n, kMaxCorners);
    corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vector2 p = FromRecast(&verts[i * 3]);
        corners.push_back({p.x, p.y, z});
    }
}

}  // namespace navdetail

namespace NavMesh {

float PathLength(const std::vector<Vector3>& corners) {
    float len = 0;
    for (size_t i = 1; i < corners.size(); ++i) len += Vector3::Distance(corners[i - 1], corners[i]);
    return len;
}

// Early returns leave the path cleared with status PathInvalid. Corners take their z from `from`,
// the last one included.
bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
    path.Clear();
    navdetail::LiveMesh* m = navdetail::ActiveMesh();
    if (!m) return false;
    dtPolyRef startRef = 0;
    Vector2 start;
    if (!navdetail::FindNearest(*m, from, navdetail::PlaceTolerance(*m), startRef, start)) return false;
    dtPolyRef polys[navdetail::kMaxPathPolys];
    int n = 0;
    Vector2 end;
    bool partial = false;
    if (!navdetail::FindPolyPath(*m, startRef, start, to, polys, n, end, partial)) return false;
    navdetail::StraightPath(*m, start, end, polys, n, from.z, path.corners);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return !path.corners.empty();
}

bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
    // Reuses the caller's buffer: no allocation once it has grown.
    NavMeshPath p;
    p.corners.swap(corners);
    bool ok = CalculatePath(from, to, p);
    // Swapped back on failure too, so the caller regains its storage.
    corners.swap(p.corners);
    return ok;
}

bool SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    navdetail::LiveMesh* m = navdetail::ActiveMesh();
    if (!m || maxDistance < 0) return false;
    dtPolyRef ref = 0;
    Vector2 nearest;
    if (!navdetail::FindNearest(*m, position, maxDistance, ref, nearest)) return false;
    float d = Vector2::Distance(nearest, position);
    // The search area is a box, so its result can lie too far away: with maxDistance 1, a point
    // 0.9 off on both axes is about 1.27 away.
    if (d > maxDistance) return false;
    hit.position = {nearest.x, nearest.y, position.z};
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool IsOnSurface(Vector3 position) {
    NavMeshHit hit;
    return SamplePosition(position, hit, navdetail::kOnSurfaceTolerance);
}

}  // namespace NavMesh

}  // namespace engine
