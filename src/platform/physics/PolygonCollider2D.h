#pragma once
// A simple polygon (convex or not, any winding) in its object's local space. Concave
// outlines and ones with more than eight points are split into triangles for the body.

#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vector2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    void BuildGeometry(ColliderGeometry& out) const override;

protected:
    bool ShapeChanged() override;

private:
    std::vector<Vector2> appliedPoints_;
};

}  // namespace engine
