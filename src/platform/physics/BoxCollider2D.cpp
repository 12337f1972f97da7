/*
 * Turns the box's size and offset into a four-corner polygon in local space, and reports size
 * edits by comparing with the last size seen.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/core/Reflection.h"

namespace engine {

void BoxCollider2D::BuildGeometry(ColliderGeometry& out) const {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    out.kind = ColliderGeometry::Kind::Polygon;
    // Counter-clockwise from the lower left for a positive size.
    out.points = {offset + Vector2{-hx, -hy}, offset + Vector2{hx, -hy}, offset + Vector2{hx, hy},
                  offset + Vector2{-hx, hy}};
}

bool BoxCollider2D::ShapeChanged() {
    if (size == appliedSize_) return false;
    appliedSize_ = size;
    return true;
}

DH_REGISTER_COMPONENT(BoxCollider2D, Collider2D) {
    t.Field<&BoxCollider2D::size>("size");
}

}  // namespace engine
