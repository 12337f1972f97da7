/*
 * Copies the outline, shifted by offset, for the shape builder.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/core/Reflection.h"

namespace engine {

void PolygonCollider2D::BuildGeometry(ColliderGeometry& out) const {
    out.kind = ColliderGeometry::Kind::Polygon;
    out.points.clear();
    out.points.reserve(points.size());
    for (Vector2 p : points) out.points.push_back(p + offset);
}

// Reports an edit once: the stored copy is updated with it, so the next call returns false.
bool PolygonCollider2D::ShapeChanged() {
    if (points == appliedPoints_) return false;
    appliedPoints_ = points;
    return true;
}

DH_REGISTER_COMPONENT(PolygonCollider2D, Collider2D) {
    t.Field<&PolygonCollider2D::points>("points");
}

}  // namespace engine
