#pragma once
// A circle in its object's local space; a non-uniform scale uses its larger axis.

#include "platform/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;  // local units

    void BuildGeometry(ColliderGeometry& out) const override;

protected:
    bool ShapeChanged() override;

private:
    float appliedRadius_ = 0;
};

}  // namespace engine
