/*
 * Describes a circle by its local centre and radius, and reports radius edits by comparing with
 * the last one seen.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/core/Reflection.h"

namespace engine {

void CircleCollider2D::BuildGeometry(ColliderGeometry& out) const {
    out.kind = ColliderGeometry::Kind::Circle;
    out.center = offset;
    out.radius = radius;
    // The caller may reuse the geometry, so old outline points are dropped.
    out.points.clear();
}

bool CircleCollider2D::ShapeChanged() {
    if (radius == appliedRadius_) return false;
    appliedRadius_ = radius;
    return true;
}

DH_REGISTER_COMPONENT(CircleCollider2D, Collider2D) {
    t.Field<&CircleCollider2D::radius>("radius");
}

}  // namespace engine
