#pragma once
// Makes its object (and the colliders on it and its children) one moving body.
//
// Dynamic bodies are moved by forces, contacts and velocity; code may also move one
// by setting its transform, as the player controller does: a small change of the
// transform between physics steps becomes the body's velocity for the next steps, so
// walls stop it and it slides along them. A change larger than `teleportDistance`
// (or SetPosition) places the body without sweeping. Kinematic and static bodies
// follow their transform exactly.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

namespace physics {
class PhysicsWorld;
struct BodyProxy;
}  // namespace physics

enum class RigidbodyType2D : int32_t {
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

enum class CollisionDetectionMode2D : int32_t {
    Discrete = 0,    // swept against static bodies only
    Continuous = 1,  // also swept against other moving bodies (Box2D's bullet)
};

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Top-down game: no gravity unless a body asks for it.
    float gravityScale = 0.0f;
    float mass = 1.0f;  // kg-like units, the whole body
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    // False takes the body and its colliders out of the world (end contacts delivered).
    bool simulated = true;
    CollisionDetectionMode2D collisionDetection = CollisionDetectionMode2D::Discrete;
    // A transform move longer than this (world units) between steps is a teleport.
    float teleportDistance = 2.0f;

    // Body position and rotation (degrees) as of the last physics step or placement.
    Vector2 position() const;
    float rotation() const;
    // Places the body at once, without sweeping (and its transform with it).
    void SetPosition(Vector2 worldPosition);
    // Moves the body there during the next physics steps, stopped by what it hits.
    void MovePosition(Vector2 worldPosition);

    Vector2 velocity() const;  // units per second
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vector2 force);
    void AddImpulse(Vector2 impulse);

    void OnEnable() final;
    void OnDisable() final;
    ~Rigidbody2D() override;

private:
    friend class physics::PhysicsWorld;
    physics::BodyProxy* proxy_ = nullptr;
};

}  // namespace engine
