/*
 * Passes on a chain of points shifted by the offset, and reports edits to the points or the loop
 * flag.
 */
#include "platform/physics/EdgeCollider2D.h"

#include "platform/core/Reflection.h"

namespace engine {

void EdgeCollider2D::BuildGeometry(ColliderGeometry& out) const {
    out.kind = ColliderGeometry::Kind::Chain;
    out.loop = loop;
    out.points.clear();
    out.points.reserve(points.size());
    for (Vector2 p : points) out.points.push_back(p + offset);
}

bool EdgeCollider2D::ShapeChanged() {
    // Compares the whole list, so moving a single point counts as a change, while an unchanged
    // chain is not copied again.
    if (points == appliedPoints_ && loop == appliedLoop_) return false;
    appliedPoints_ = points;
    appliedLoop_ = loop;
    return true;
}

DH_REGISTER_COMPONENT(EdgeCollider2D, Collider2D) {
    t.Field<&EdgeCollider2D::points>("points");
    t.Field<&EdgeCollider2D::loop>("loop");
}

}  // namespace engine
