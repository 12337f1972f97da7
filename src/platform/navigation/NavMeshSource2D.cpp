/*
 * Keeps the list of enabled navigation sources and turns each one into world-space outlines for
 * the mesh build. OnEnable and OnDisable maintain one process-wide list, which All hands out by
 * reference. AppendWorldOutlines reads the current transform and shape on each call, so a moved
 * object gives new outlines the next time it is asked.
 */
#include "platform/navigation/NavMeshSource2D.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"

namespace engine {

DH_REGISTER_COMPONENT(NavMeshSource2D, Component) {
    t.Field<&NavMeshSource2D::shape>("shape");
    t.Field<&NavMeshSource2D::size>("size");
    t.Field<&NavMeshSource2D::offset>("offset");
    t.Field<&NavMeshSource2D::points>("points");
}
DH_REGISTER_COMPONENT(NavMeshFloor2D, NavMeshSource2D) {}
DH_REGISTER_COMPONENT(NavMeshObstacle2D, NavMeshSource2D) {}

namespace {
std::vector<NavMeshSource2D*>& Registry() {
    static std::vector<NavMeshSource2D*> all;
    return all;
}
}  // namespace

const std::vector<NavMeshSource2D*>& NavMeshSource2D::All() {
    return Registry();
}

void NavMeshSource2D::OnEnable() {
    // The flag keeps a repeated enable from listing the source twice.
    if (!registered_) Registry().push_back(this);
    registered_ = true;
}

void NavMeshSource2D::OnDisable() {
    if (!registered_) return;
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    registered_ = false;
}

NavMeshSource2D::~NavMeshSource2D() {
    // An object destroyed while still registered would leave a dangling pointer in the list; after
    // a normal disable this does nothing.
    OnDisable();
}

void NavMeshSource2D::AppendWorldOutlines(std::vector<std::vector<Vector2>>& out) const {
    const Transform& tr = transform();
    if (shape == Shape::Box) {
        const float hx = size.x * 0.5f, hy = size.y * 0.5f;
        const Vector2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        auto& o = out.emplace_back();
        for (Vector2 p : local) o.push_back(tr.TransformPoint(Vector3(p + offset)));
    } else if (shape == Shape::Polygon) {
        auto& o = out.emplace_back();
        for (Vector2 p : points) o.push_back(tr.TransformPoint(Vector3(p + offset)));
    } else {
        const Collider2D* col = GetComponent<Collider2D>();
        if (!col) return;
        ColliderGeometry g;
        col->BuildGeometry(g);
        std::vector<Vector2> pts = col->WorldOutline();
        if (g.kind != ColliderGeometry::Kind::Chain) {
            out.push_back(std::move(pts));
            return;
        }
        if (!isObstacle()) return;  // a chain encloses no floor
        // Each segment becomes a hairline quad; the build grows obstacles anyway.
        const size_t n = pts.size(), segs = g.loop ? n : (n > 0 ? n - 1 : 0);
        // A loop of 4 points has 4 segments, the modulo joining point 3 back to point 0; an open
        // chain of 4 has 3.
        for (size_t i = 0; i < segs; ++i) {
            Vector2 a = pts[i], b = pts[(i + 1) % n];
            Vector2 side = (b - a).Normalized();
            // Coincident points give no direction to offset along, so they produce no quad.
            if (side.SqrMagnitude() == 0) continue;
            // 0.01 to each side makes the quad 0.02 world units thick.
            Vector2 nrm = Vector2{-side.y, side.x} * 0.01f;
            out.push_back({a - nrm, b - nrm, b + nrm, a + nrm});
        }
    }
}

}  // namespace engine
