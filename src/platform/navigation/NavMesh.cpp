#include "platform/navigation/NavMesh.h"

#include "platform/navigation/NavMeshBuild_internal.h"

namespace engine {

float NavMeshPath::Length() const {
    return NavMesh::PathLength(corners);
}

namespace navdetail {

bool FindPolyPath(const LiveMesh& m, dtPolyRef startRef, Vector2 start, Vector2 target, dtPolyRef* polys,
                  int& npolys, Vector2& end, bool& partial) {
    npolys = 0;
    partial = false;
    dtPolyRef endRef = 0;
    // A small box first: the nearest-polygon test costs per polygon in the box.
    if (!FindNearest(m, target, 0.5f, endRef, end) && !FindNearest(m, target, kTargetSearch, endRef, end))
        return false;
    partial = Vector2::Distance(end, target) > kOnSurfaceTolerance;
    float s[3], e[3];
    ToRecast(start, s);
    ToRecast(end, e);
    dtStatus st = m.query->findPath(startRef, endRef, s, e, &m.filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    if (polys[npolys - 1] != endRef) {
        // Unreachable: stop at the closest point of the last polygon reached.
        partial = true;
        float c[3];
        if (dtStatusSucceed(m.query->closestPointOnPoly(polys[npolys - 1], e, c, nullptr)))
            end = FromRecast(c);
    }
    return true;
}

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
    NavMeshPath p;
    bool ok = CalculatePath(from, to, p);
    corners = std::move(p.corners);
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
