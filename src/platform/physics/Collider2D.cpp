/*
 * Ties a collider's enabled state to its registration in the physics world and answers shape
 * questions about it. Outlines and point tests rebuild the geometry from the subclass's
 * BuildGeometry and the current transform, so they don't depend on a physics step. Touch tests and
 * the attached body come from the physics world's own records instead.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld_internal.h"

namespace engine {

namespace {
constexpr int kCircleOutlineSegments = 16;
}

Collider2D::~Collider2D() {
    // Normally gone already (OnDisable); this covers teardown without hooks, when no
    // game code may run any more.
    if (proxy_)
        if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->RemoveCollider(this, false);
}

void Collider2D::OnEnable() {
    if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->AddCollider(this);
}

void Collider2D::OnDisable() {
    if (auto* w = physics::PhysicsWorld::For(gameObject().world())) w->RemoveCollider(this);
}

// Null both for a static collider and for one that has no proxy in the physics world.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    return proxy_ && proxy_->attached ? proxy_->attached->rb : nullptr;
}

std::vector<Vector2> Collider2D::WorldOutline() const {
    ColliderGeometry g;
    BuildGeometry(g);
    const physics::Affine2 m = physics::WorldAffine(transform());
    std::vector<Vector2> out;
    if (g.kind == ColliderGeometry::Kind::Circle) {
        // The larger of the two axis lengths, which rotation leaves unchanged. With a scale of (2,
        // 3) a radius of 0.5 becomes 1.5.
        const float scale = std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
        const Vector2 c = m.Apply(g.center);
        const float r = std::fabs(g.radius) * scale;
        out.reserve(kCircleOutlineSegments);
        for (int i = 0; i < kCircleOutlineSegments; ++i) {
            // Steps of 22.5 degrees. The last point is at 337.5, so the first one is not repeated.
            const float a = 2.0f * kPi * static_cast<float>(i) / kCircleOutlineSegments;
            out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
        }
        return out;
    }
    out.reserve(g.points.size());
    for (Vector2 p : g.points) out.push_back(m.Apply(p));
    return out;
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    if (!isActiveAndEnabled()) return false;
    ColliderGeometry g;
    BuildGeometry(g);
    if (g.kind == ColliderGeometry::Kind::Chain) return false;
    const physics::Affine2 m = physics::WorldAffine(transform());
    if (g.kind == ColliderGeometry::Kind::Circle) {
        const float scale = std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
        const float r = std::fabs(g.radius) * scale;
        return (p - m.Apply(g.center)).SqrMagnitude() <= r * r;
    }
    // Fewer than three points enclose nothing, and the check also keeps n - 1 below from wrapping
    // on an empty outline.
    if (g.points.size() < 3) return false;
    // Even-odd crossing test: works for concave outlines too.
    bool inside = false;
    const size_t n = g.points.size();
    Vector2 prev = m.Apply(g.points[n - 1]);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 cur = m.Apply(g.points[i]);
        // A vertex exactly at p.y counts as below, so a crossing at a shared vertex is counted
        // once. Horizontal edges fail the test, so the division never has a zero divisor.
        if ((cur.y > p.y) != (prev.y > p.y)) {
            // Only crossings to the right of the point count. For a unit box around the origin and
            // p = (0, 0), the right side at x = 0.5 flips the flag and the left side at -0.5 does
            // not, giving inside.
            const float x = cur.x + (p.y - cur.y) * (prev.x - cur.x) / (prev.y - cur.y);
            if (p.x < x) inside = !inside;
        }
        prev = cur;
    }
    return inside;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    auto* w = physics::PhysicsWorld::For(gameObject().world());
    return w && w->IsTouching(*this, other);
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
    auto* w = physics::PhysicsWorld::For(gameObject().world());
    return w && w->IsTouchingLayers(*this, static_cast<uint32_t>(layerMask));
}

DH_REGISTER_COMPONENT(Collider2D, Component) {
    t.Field<&Collider2D::isTrigger>("isTrigger");
    t.Field<&Collider2D::offset>("offset");
    t.Field<&Collider2D::friction>("friction");
    t.Field<&Collider2D::bounciness>("bounciness");
}

}  // namespace engine
