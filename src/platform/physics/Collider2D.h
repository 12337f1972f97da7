#pragma once
// Base of every 2D collider, and the collision record handed to the collision hooks.
// A collider belongs to the nearest Rigidbody2D on its object or a parent; without one
// it is a static body of its own. It takes part in the world while it is active and
// enabled; leaving while it touches something delivers the end contact to both sides.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class GameObject;
class Rigidbody2D;

namespace physics {
class PhysicsWorld;
struct ColliderProxy;
}  // namespace physics

// One contact, as the collision hooks see it.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    GameObject* gameObject = nullptr;     // the other collider's object
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body (null when static)
    Collider2D* otherCollider = nullptr;  // our collider
    Rigidbody2D* otherRigidbody = nullptr;
    std::vector<Vector2> contacts;  // world points; empty on exit
    Vector2 normal;                 // unit, from the other collider towards ours; zero on exit
    Vector2 relativeVelocity;       // the other body's velocity minus ours, units/s
};

// The shape of a collider in its object's local space (offset applied).
struct ColliderGeometry {
    enum class Kind : uint32_t { Circle, Polygon, Chain };
    Kind kind = Kind::Polygon;
    Vector2 center;               // circle
    float radius = 0;             // circle
    std::vector<Vector2> points;  // polygon outline (any winding) or chain vertices
    bool loop = false;            // chain: closed
};

class Collider2D : public Component {
public:
    // Sensor: reports trigger contacts and blocks nothing.
    bool isTrigger = false;
    // Local-space shift of the shape.
    Vector2 offset;
    // Surface friction (0 lets bodies slide along walls) and restitution.
    float friction = 0.0f;
    float bounciness = 0.0f;

    // The Rigidbody2D this collider moves with, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const;

    // World-space outline of the shape: a polygon for boxes and polygons, a 16-gon for
    // circles, the vertex chain for edges. Reads the transform as it is now.
    std::vector<Vector2> WorldOutline() const;
    // Whether the world point lies inside the shape (edges have no inside). False while
    // the collider is disabled or inactive.
    bool OverlapPoint(Vector2 worldPoint) const;
    // Whether this collider touched `other` in the last physics step.
    bool IsTouching(const Collider2D& other) const;
    // Whether it touched any collider on the layers of `layerMask` in the last step.
    bool IsTouchingLayers(int layerMask = -1) const;

    // The shape in local space; each collider kind builds its own.
    virtual void BuildGeometry(ColliderGeometry& out) const = 0;

    ~Collider2D() override;
    void OnEnable() final;
    void OnDisable() final;

protected:
    // True when the shape fields differ from the ones last used for the body, and
    // remembers the current ones. Called by the physics world before every step.
    virtual bool ShapeChanged() = 0;

private:
    friend class physics::PhysicsWorld;
    physics::ColliderProxy* proxy_ = nullptr;
    bool appliedTrigger_ = false;
    Vector2 appliedOffset_;
    float appliedFriction_ = 0, appliedBounciness_ = 0;
};

}  // namespace engine
