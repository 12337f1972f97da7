#pragma once
// Navigation in the plane of the game (world x and y). The surface is built by
// NavMeshSurface2D from NavMeshFloor2D / NavMeshObstacle2D components; agents
// (NavMeshAgent2D) walk on it. These static queries read the active surface.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class NavMeshPathStatus : uint32_t {
    PathComplete = 0,  // reaches the target
    PathPartial = 1,   // ends at the reachable point closest to the target
    PathInvalid = 2,   // no path (no surface, or the start is off it)
};

// A walking path: corner points from the start, through every corner, to the end.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
    // Sum of the segment lengths (0 with fewer than two corners).
    float Length() const;
};

struct NavMeshHit {
    Vector3 position;    // the nearest point on the surface
    float distance = 0;  // from the sampled point
    bool hit = false;
};

// One convex polygon of the surface (world x, y), for debug views.
struct NavMeshDebugPolygon {
    std::vector<Vector2> vertices;
};

namespace NavMesh {
// Path on the active surface; `corners` gets start, corners and end. False (and no
// corners) when there is no surface or `from` is not near it. A target off the
// surface ends the path at the nearest reachable point (still true).
bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners);
bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path);
// Nearest point of the surface within maxDistance (x-y distance) of `position`.
bool SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance);
// True if `position` lies on the surface (within a small tolerance).
bool IsOnSurface(Vector3 position);
// Sum of segment lengths of a polyline.
float PathLength(const std::vector<Vector3>& corners);
}  // namespace NavMesh

}  // namespace engine
