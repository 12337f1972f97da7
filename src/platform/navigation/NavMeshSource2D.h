#pragma once
// What the navigation surface is built from: walkable floor (NavMeshFloor2D) and
// blocking shapes (NavMeshObstacle2D), placed on the floor and wall objects of the
// map pieces. Each is a box (size and offset in the object's local space), a
// polygon (local points), or the shape of the first 2D collider on the same
// object, taken with the object's transform at each build.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class NavMeshSource2D : public Component {
public:
    // Collider: a box, polygon or circle collider gives its outline; an edge
    // collider's segments become thin walls (obstacles only).
    enum class Shape : uint32_t { Box = 0, Polygon = 1, Collider = 2 };

    Shape shape = Shape::Box;
    Vector2 size{1, 1};           // box: full width and height, local units
    Vector2 offset{};             // box centre or polygon origin, local units
    std::vector<Vector2> points;  // polygon: local points in order (either winding)

    virtual bool isObstacle() const = 0;
    // The outlines in world x, y, appended to `out` (box: 4 corners; polygon: its
    // points; collider: its outline, or one thin quad per edge segment). Nothing
    // when a collider shape finds no collider.
    void AppendWorldOutlines(std::vector<std::vector<Vector2>>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    ~NavMeshSource2D() override;

    // Every enabled source on an active object (main thread), in enable order.
    static const std::vector<NavMeshSource2D*>& All();

private:
    bool registered_ = false;
};

class NavMeshFloor2D : public NavMeshSource2D {
public:
    bool isObstacle() const override { return false; }
};

class NavMeshObstacle2D : public NavMeshSource2D {
public:
    bool isObstacle() const override { return true; }
};

}  // namespace engine
