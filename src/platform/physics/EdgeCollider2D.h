#pragma once
// A chain of line segments through `points` (at least two), closed into a ring when
// `loop` is set. Edges have no inside: they block and report contacts only where a
// shape crosses them, and point tests never hit them.

#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

class EdgeCollider2D : public Collider2D {
public:
    std::vector<Vector2> points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    bool loop = false;

    void BuildGeometry(ColliderGeometry& out) const override;

protected:
    bool ShapeChanged() override;

private:
    std::vector<Vector2> appliedPoints_;
    bool appliedLoop_ = false;
};

}  // namespace engine
