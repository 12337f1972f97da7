#pragma once
// An axis-aligned box in its object's local space (rotated and scaled with it).

#include "platform/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};  // local units

    void BuildGeometry(ColliderGeometry& out) const override;

protected:
    bool ShapeChanged() override;

private:
    Vector2 appliedSize_;
};

}  // namespace engine
