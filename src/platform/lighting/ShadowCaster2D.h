#pragma once
// A shape that blocks light from every light with shadows on ("light collider").
// The shape is a box, a polygon in the object's local space, or the outline of the
// Collider2D on the same object. Enable and disable it at run time (the game's
// shadow setting switches every caster). A caster never shadows its own lit side,
// and pieces that touch shadow like one piece: no light leaks between them.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class ShadowShape2D : uint32_t {
    Box = 0,       // `size` centred on `offset`
    Polygon = 1,   // `points`, local space
    Collider = 2,  // the outline of the Collider2D on this object
};

class ShadowCaster2D : public Component {
public:
    ShadowShape2D shape = ShadowShape2D::Box;
    Vector2 size{1, 1};
    Vector2 offset{0, 0};
    std::vector<Vector2> points;

    // The shape in world space (empty when there is nothing to cast: no points, or
    // no collider for ShadowShape2D::Collider). `closed` is false for an open chain
    // (an edge collider), whose segments block from both sides.
    void WorldPolygon(std::vector<Vector2>& out, bool* closed = nullptr) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
