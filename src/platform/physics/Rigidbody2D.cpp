/*
 * Passes the component's calls on to the Box2D body in its proxy, converting angles between
 * degrees and radians. Enabling registers with the object's PhysicsWorld and disabling
 * unregisters. Without a Box2D body, position and rotation come from the transform, velocities
 * read as zero, and velocity, force and impulse calls are ignored.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld_internal.h"

namespace engine {

namespace {
b2Body* BodyOf(physics::BodyProxy* p) {
    return p ? p->body : nullptr;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // End contacts are dropped here, whereas OnDisable delivers them.
    if (proxy_)
        if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->RemoveBody(this, false);
}

void Rigidbody2D::OnEnable() {
    if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->AddBody(this);
}

void Rigidbody2D::OnDisable() {
    if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->RemoveBody(this);
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = BodyOf(proxy_)) return {b->GetPosition().x, b->GetPosition().y};
    return transform().position();
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = BodyOf(proxy_)) return b->GetAngle() * kRad2Deg;
    return transform().rotation();
}

// The version is read after the transform is written, so the proxy records this placement itself.
// A drive in progress is cancelled and the body keeps just its own velocity.
void Rigidbody2D::SetPosition(Vector2 p) {
    Transform& t = transform();
    t.SetPosition({p.x, p.y, t.position().z});
    b2Body* b = BodyOf(proxy_);
    if (!b) return;
    b->SetTransform({p.x, p.y}, b->GetAngle());
    proxy_->transformVersion = t.version();
    proxy_->writtenPosition = b->GetPosition();
    proxy_->writtenAngle = b->GetAngle();
    if (proxy_->driven) {
        proxy_->driven = false;
        proxy_->drive = {};
        b->SetLinearVelocity({proxy_->baseVelocity.x, proxy_->baseVelocity.y});
    }
}

// Leaves the body and the recorded version alone, so this still counts as a transform move.
void Rigidbody2D::MovePosition(Vector2 p) {
    Transform& t = transform();
    t.SetPosition({p.x, p.y, t.position().z});
}

Vector2 Rigidbody2D::velocity() const {
    b2Body* b = BodyOf(proxy_);
    if (!b) return {};
    const Vector2 v{b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return proxy_->driven ? v - proxy_->drive : v;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    b2Body* b = BodyOf(proxy_);
    if (!b) return;
    // The body carries own velocity plus drive: setting (2,0) under a drive of (3,0) gives it
    // (5,0), and velocity() still returns (2,0).
    if (proxy_->driven) {
        proxy_->baseVelocity = v;
        v += proxy_->drive;
    }
    b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    b2Body* b = BodyOf(proxy_);
    return b ? b->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* b = BodyOf(proxy_)) b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::AddForce(Vector2 f) {
    // The true wakes a sleeping body, which would otherwise ignore the force.
    if (b2Body* b = BodyOf(proxy_)) b->ApplyForceToCenter({f.x, f.y}, true);
}

void Rigidbody2D::AddImpulse(Vector2 i) {
    if (b2Body* b = BodyOf(proxy_)) b->ApplyLinearImpulseToCenter({i.x, i.y}, true);
}

DH_REGISTER_COMPONENT(Rigidbody2D, Component) {
    t.Field<&Rigidbody2D::bodyType>("bodyType");
    t.Field<&Rigidbody2D::gravityScale>("gravityScale");
    t.Field<&Rigidbody2D::mass>("mass");
    t.Field<&Rigidbody2D::linearDrag>("linearDrag");
    t.Field<&Rigidbody2D::angularDrag>("angularDrag");
    t.Field<&Rigidbody2D::freezeRotation>("freezeRotation");
    t.Field<&Rigidbody2D::simulated>("simulated");
    t.Field<&Rigidbody2D::collisionDetection>("collisionDetection");
    t.Field<&Rigidbody2D::teleportDistance>("teleportDistance");
}

}  // namespace engine
