/*
 * Mirrors a World's rigidbodies and colliders in a Box2D world, steps it at a fixed rate and turns
 * its contacts into enter, stay and exit callbacks. Component and Box2D body meet in a proxy that
 * keeps the last values applied, so a sync forwards only what changed. In each step, transforms
 * and settings go in, Box2D moves the bodies, poses are written back, touching pairs are compared
 * with the known ones, and the resulting events are delivered. Events wait in pending_ and reach
 * game code only through FlushPending, which runs once the proxies and pair tables are consistent
 * again, because callbacks may change them.
 */
#include "platform/physics/PhysicsWorld_internal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace engine::physics {

namespace {

// Ties a World to its physics through two borrowed pointers. The PhysicsWorld constructor adds the
// entry and its destructor erases it.
struct WorldEntry {
    const World* world;
    PhysicsWorld* physics;
};
// A function-local static is built on first use, so lookups do not depend on the order in which
// static objects are initialised.
std::vector<WorldEntry>& Registry() {
    static std::vector<WorldEntry> r;
    return r;
}

// Reads back the proxy pointer that BuildFixtures put in the fixture's user data. It is null for a
// fixture that carries none, so callers test it.
ColliderProxy* ProxyOf(b2Fixture* f) {
    return reinterpret_cast<ColliderProxy*>(f->GetUserData().pointer);
}

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// Layers of two colliders may touch (the collision matrix is symmetric).
bool LayersTouch(const std::array<uint32_t, 32>& matrix, const ColliderProxy* a, const ColliderProxy* b) {
    // The row is a's layer and the bit is b's: for layers 3 and 5 it tests bit 5 of row 3. Both
    // layers must lie in 0..31, because they serve directly as array index and shift count.
    return (matrix[static_cast<size_t>(a->layer)] >> b->layer) & 1u;
}

// Reads the matrix during Box2D's pair search; changes nothing.
class LayerFilter final : public b2ContactFilter {
public:
    // Keeps a reference to the live matrix, so a change made by IgnoreLayerCollision applies to
    // the next test. The matrix must outlive the filter.
    explicit LayerFilter(const std::array<uint32_t, 32>& m) : matrix_(m) {}
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const ColliderProxy* a = ProxyOf(fa);
        const ColliderProxy* b = ProxyOf(fb);
        // This replaces Box2D's own rule, so category bits, mask bits and groups set on a fixture
        // have no effect. Pieces of one collider never pair with each other.
        return a && b && a != b && LayersTouch(matrix_, a, b);
    }

private:
    const std::array<uint32_t, 32>& matrix_;
};

// Twice the signed area of the triangle o, a, b: positive when the turn is counter-clockwise, zero
// when the points are in line. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for a counter-clockwise outline. The unit square from (0,0) adds 0 + 1 +
// 1 + 0 = 2 and gives 1.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Vector2::Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

// Drops points closer than `weld` to the previous kept one (and the last to the first
// when `closed`).
std::vector<Vector2> Weld(const std::vector<Vector2>& in, float weld, bool closed) {
    std::vector<Vector2> out;
    out.reserve(in.size());
    // The distance is measured to the last point kept, not the last point read. With a weld of
    // 0.005 and points at 0, 0.004 and 0.008, the second is dropped and the third stays.
    for (Vector2 p : in)
        if (out.empty() || (p - out.back()).SqrMagnitude() > weld * weld) out.push_back(p);
    // Points that all coincide shrink to a single one, so callers must check the size of the
    // result.
    while (closed && out.size() > 1 && (out.front() - out.back()).SqrMagnitude() <= weld * weld)
        out.pop_back();
    return out;
}

// Expects counter-clockwise order. A corner with three points in line also fails, which sends such
// an outline to Triangulate.
bool IsConvexCcw(const std::vector<Vector2>& p) {
    for (size_t i = 0, n = p.size(); i < n; ++i)
        if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) <= 0) return false;
    return true;
}

// The corners must be counter-clockwise. A point on the border counts as inside, so a vertex that
// touches a candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<std::array<Vector2, 3>> Triangulate(std::vector<Vector2> p) {
    std::vector<std::array<Vector2, 3>> tris;
    size_t guard = 0;
    // Each pass cuts off one corner, so an outline of 5 points loses two ears and the last three
    // points make the third triangle. The guard bounds the number of passes.
    while (p.size() > 3 && guard++ < 10000) {
        const size_t n = p.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vector2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            // A straight corner (cross product 0) is passed over too, since its triangle would
            // have no area.
            if (Cross(a, b, c) <= 0) continue;  // reflex
            bool inside = false;
            for (size_t k = 0; k < n && !inside; ++k) {
                // The ear's own corners lie on its border, where InTriangle would report them as
                // inside and no ear could ever be cut.
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                inside = InTriangle(p[k], a, b, c);
            }
            if (inside) continue;
            tris.push_back({a, b, c});
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple; what is left is dropped
    }
    if (p.size() == 3) tris.push_back({p[0], p[1], p[2]});
    return tris;
}

// Box2D asserts on polygons it cannot hull: keep only ones with a real area.
bool SolidEnough(const Vector2* pts, size_t n) {
    // An edge no longer than Box2D's slop disqualifies the shape even when its area would do.
    const float slop = b2_linearSlop;
    for (size_t i = 0; i < n; ++i)
        if ((pts[i] - pts[(i + 1) % n]).SqrMagnitude() <= slop * slop) return false;
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += Vector2::Cross(pts[i], pts[(i + 1) % n]);
    return std::fabs(area) * 0.5f > 1e-5f;
}

// Lengths of the transformed x and y unit axes, of which the larger wins, because a Box2D circle
// cannot become an ellipse. With a scale of (2, 3) a radius of 0.5 becomes 1.5.
float MaxScale(const Affine2& m) {
    return std::max(std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d));
}

// Body frame (position p, angle theta) inverse applied to a world affine.
Affine2 IntoFrame(const Affine2& w, Vector2 p, float theta) {
    const float cs = std::cos(theta), sn = std::sin(theta);
    Affine2 r;
    // Both axes and the offset are turned by -theta. Scale and skew stay in the result, because a
    // Box2D body holds only position and angle. With p at the origin and theta 90 degrees, a world
    // offset of (0, 2) becomes (2, 0).
    r.a = cs * w.a + sn * w.b;
    r.b = -sn * w.a + cs * w.b;
    r.c = cs * w.c + sn * w.d;
    r.d = -sn * w.c + cs * w.d;
    const float dx = w.tx - p.x, dy = w.ty - p.y;
    r.tx = cs * dx + sn * dy;
    r.ty = -sn * dx + cs * dy;
    return r;
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

// Gathers the candidates of a box query; returning true keeps the search going. Box2D compares
// enlarged boxes, so a fixture found here need not really overlap and callers follow up with an
// exact test.
class AabbCollector final : public b2QueryCallback {
public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

// Finds the nearest fixture along a ray that passes the layer mask and the trigger choice. Box2D
// reports hits in no particular order.
class ClosestRay final : public b2RayCastCallback {
public:
    ClosestRay(uint32_t mask, bool triggers) : mask_(mask), triggers_(triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        const ColliderProxy* cp = ProxyOf(f);
        // Returning -1 tells Box2D to ignore this fixture and carry on with the ray unshortened.
        if (!cp || !((mask_ >> cp->layer) & 1u)) return -1.0f;
        if (f->IsSensor() && !triggers_) return -1.0f;
        hit = cp;
        hitPoint = point;
        hitNormal = normal;
        hitFraction = fraction;
        // Shortens the ray to this hit, so a later report can only be nearer and the last one
        // stored is the closest.
        return fraction;
    }
    const ColliderProxy* hit = nullptr;
    b2Vec2 hitPoint{0, 0}, hitNormal{0, 0};
    float hitFraction = 1;

private:
    uint32_t mask_;
    bool triggers_;
};

// Removes v[i] by moving the last element into its place (order does not matter here);
// `moved` is told the new index of the element that moved.
template <class T, class Moved>
void SwapRemove(std::vector<T>& v, size_t i, Moved moved) {
    // When the last element is the one removed, `moved` must not be called: RemovePairAt would
    // then put the key it has just erased back into pairIndex_.
    if (i != v.size() - 1) {
        v[i] = std::move(v.back());
        moved(v[i], i);
    }
    v.pop_back();
}

}  // namespace

bool Affine2::Near(const Affine2& o) const {
    // The tolerance grows with the value: 1e-5 up to a size of 1, and 1e-3 at 100. A NaN never
    // compares as near, so it leads to a rebuild.
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(x)); };
    return close(a, o.a) && close(b, o.b) && close(c, o.c) && close(d, o.d) && close(tx, o.tx) &&
           close(ty, o.ty);
}

// Probes the transform with the origin and both unit points, so scale, rotation and skew from the
// whole parent chain end up in the matrix. Z is dropped.
Affine2 WorldAffine(const Transform& t) {
    const Vector3 o = t.TransformPoint({0, 0, 0});
    const Vector3 ex = t.TransformPoint({1, 0, 0});
    const Vector3 ey = t.TransformPoint({0, 1, 0});
    Affine2 m;
    m.a = ex.x - o.x;
    m.b = ex.y - o.y;
    m.c = ey.x - o.x;
    m.d = ey.y - o.y;
    m.tx = o.x;
    m.ty = o.y;
    return m;
}

// The rigidbody's body when attached, otherwise the collider's own static one. It can be null, for
// instance while the collider is out of the world.
b2Body* ColliderProxy::body() const {
    return attached ? attached->body : ownBody;
}

// --- lifetime -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), b2world_(b2Vec2(0, 0)) {
    const PhysicsSettings& s = ProjectPhysicsSettings();
    collisionMask_ = s.collisionMask;
    queriesHitTriggers = s.queriesHitTriggers;
    queriesStartInColliders = s.queriesStartInColliders;
    maxStepsPerFrame = s.maxStepsPerFrame;
    b2world_.SetGravity(ToB2(s.gravity));
    // Few dynamic bodies in this game; awake bodies keep trigger state exact when zones
    // appear, move or vanish around a body standing still.
    b2world_.SetAllowSleeping(false);
    // Box2D keeps only a raw pointer to the filter, so filter_ owns it for as long as the world
    // may use it.
    filter_ = std::make_unique<LayerFilter>(collisionMask_);
    b2world_.SetContactFilter(filter_.get());
    Registry().push_back({&world, this});
    // Bodies and colliders that were enabled before the system existed.
    for (Rigidbody2D* rb : world.FindAll<Rigidbody2D>())
        if (rb->isActiveAndEnabled()) AddBody(rb);
    // Colliders come after bodies so that ResolveAttachment finds the body proxies in place. The
    // other way round, a collider under a body would first be kept out and then refreshed again.
    for (Collider2D* c : world.FindAll<Collider2D>())
        if (c->isActiveAndEnabled()) AddCollider(c);
}

PhysicsWorld::~PhysicsWorld() {
    std::erase_if(Registry(), [this](const WorldEntry& e) { return e.physics == this; });
    // Components can outlive this system. A null proxy_ makes later calls such as IsTouching
    // return early instead of following a dead pointer. No end contacts are sent here.
    for (auto& cp : colliders_) cp->collider->proxy_ = nullptr;
    for (auto& bp : bodies_) bp->rb->proxy_ = nullptr;
    b2world_.SetContactFilter(nullptr);
}

// Returns null when the World has no physics, so callers must check.
PhysicsWorld* PhysicsWorld::For(const World& world) {
    for (auto& e : Registry())
        if (e.world == &world) return e.physics;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::CurrentOrNull();
    return w ? For(*w) : nullptr;
}

// --- frame ------------------------------------------------------------------------------

void PhysicsWorld::OnPhysics() {
    // The mark set by OnSceneUnloading lasts until the next physics frame, even one that runs no
    // step.
    unloadingScene_ = nullptr;
    const TimeState& t = world_.time();
    const double h = t.fixedDeltaTime;
    // Written as a negation so that NaN is refused along with zero and negative steps, before the
    // division below.
    if (!(h > 0)) return;
    accumulator_ += std::max(0.0f, t.deltaTime);
    // The small addend keeps rounding from losing a step: with h = 0.02 and 0.01999999 saved up,
    // the result is 1, not 0. A saved 0.05 gives 2 steps and leaves 0.01 for the next frame.
    int steps = static_cast<int>(std::floor((accumulator_ + 1e-7) / h));
    if (steps > maxStepsPerFrame) {
        // A long frame: run the most we allow and let the rest of the time go.
        steps = maxStepsPerFrame;
        accumulator_ = 0;
    } else {
        // The addend above can round up to a step that is not quite paid for, which would leave a
        // tiny negative rest; the clamp removes it.
        accumulator_ = std::max(0.0, accumulator_ - steps * h);
    }
    // Each step learns how many remain, itself included (3, 2, 1 for three steps), so SyncBody can
    // spread a transform move over the rest of the frame.
    for (int i = 0; i < steps; ++i) Step(static_cast<float>(h), steps - i);
    if (steps > 0) EndFrameDrive();
}

void PhysicsWorld::OnSceneUnloading() {
    // Objects of the scene going away get no more contact calls; the survivors still
    // receive the end contacts of what is removed.
    unloadingScene_ = &world_.activeScene();
}

void PhysicsWorld::Step(float dt, int remainingSteps) {
    // The order matters: bodies take their input before the solver runs, and callbacks come last,
    // when transforms are already written back and Box2D is no longer locked in its step.
    Sync(SyncMode::Step, remainingSteps, dt);
    b2world_.Step(dt, 8, 3);
    // Counted before CollectContacts, which marks a pair as seen by storing this number in it.
    ++stepCount_;
    WriteBack();
    CollectContacts();
    FlushPending();
}

void PhysicsWorld::EndFrameDrive() {
    for (auto& bp : bodies_) {
        // Takes back the velocity that SyncBody lent to a body to carry out a transform move.
        // Without this the body would keep gliding after it has arrived.
        if (!bp->driven) continue;
        bp->driven = false;
        bp->drive = {};
        if (bp->body) bp->body->SetLinearVelocity(ToB2(bp->baseVelocity));
    }
}

void PhysicsWorld::SyncTransforms() {
    // With zero remaining steps no move is turned into velocity, and dynamic bodies with a plain
    // transform move are left for the next step.
    Sync(SyncMode::Query, 0, static_cast<float>(world_.time().fixedDeltaTime));
    // Set before the flush, so a query made from one of its callbacks does not start another sync.
    querySyncFrame_ = world_.time().frameCount;
    FlushPending();
}

void PhysicsWorld::SyncForQuery() {
    // Syncs at most once per frame. Changes made after the first query of a frame stay unseen by
    // later queries until a step or an explicit SyncTransforms.
    if (querySyncFrame_ != world_.time().frameCount) SyncTransforms();
}

void PhysicsWorld::Sync(SyncMode mode, int remainingSteps, float dt) {
    // Bodies go first, because colliders compare themselves with the body's transform and can
    // attach only to a body that exists.
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i], mode, remainingSteps, dt);
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
}

void PhysicsWorld::SyncBody(BodyProxy& bp, SyncMode mode, int remainingSteps, float dt) {
    ApplyBodySettings(bp);
    if (!bp.body) return;
    Rigidbody2D& rb = *bp.rb;
    Transform& t = rb.transform();
    // WriteBack and CreateBox2DBody store the version they leave behind, so a different one means
    // that something else moved the transform.
    if (t.version() == bp.transformVersion && !bp.teleport) return;
    const bool dynamic = bp.type == RigidbodyType2D::Dynamic;
    // A dynamic body's transform move waits for the step that turns it into motion.
    if (mode == SyncMode::Query && dynamic && !bp.teleport) return;
    b2Body* body = bp.body;
    const Vector3 p3 = t.position();
    const Vector2 p{p3.x, p3.y};
    const float angle = t.rotation() * kDeg2Rad;
    bp.transformVersion = t.version();
    if (dynamic && !bp.teleport && remainingSteps > 0 && dt > 0) {
        const b2Vec2 cur = body->GetPosition();
        const Vector2 delta = p - FromB2(cur);
        // A short move becomes velocity, so the solver can stop the body at obstacles on the way.
        // Anything beyond teleportDistance jumps.
        if (delta.Magnitude() <= rb.teleportDistance) {
            // The base velocity is saved only once. A second move in the same frame finds the lent
            // velocity on the body and must not take it for the body's own.
            if (!bp.driven) {
                bp.baseVelocity = FromB2(body->GetLinearVelocity());
                bp.driven = true;
            }
            // Velocity that covers the distance in the steps left: 0.3 units over 3 steps of 0.02
            // s gives 5 units per second, or 0.1 per step.
            bp.drive = delta / (static_cast<float>(remainingSteps) * dt);
            body->SetLinearVelocity(ToB2(bp.baseVelocity + bp.drive));
            // Only the position is driven. A changed angle is applied at once, at the place where
            // the body is now.
            if (std::fabs(angle - body->GetAngle()) > 1e-6f) body->SetTransform(cur, angle);
            return;
        }
    }
    // Kinematic and static bodies, requested teleports and moves that are too long end up here and
    // take the pose directly.
    bp.teleport = false;
    body->SetTransform(ToB2(p), angle);
    // A jump cancels a drive still under way; otherwise the lent velocity would push the body on
    // from its new place.
    if (bp.driven) {
        body->SetLinearVelocity(ToB2(bp.baseVelocity));
        bp.driven = false;
        bp.drive = {};
    }
    // Recorded as already written, so WriteBack has nothing to do unless the step moves the body.
    bp.writtenPosition = ToB2(p);
    bp.writtenAngle = angle;
}

void PhysicsWorld::ApplyBodySettings(BodyProxy& bp) {
    Rigidbody2D& rb = *bp.rb;
    // The proxy holds the values Box2D was last given; a setting is passed on only when the
    // component's field differs from that copy.
    if (rb.simulated != bp.simulated) {
        bp.simulated = rb.simulated;
        if (bp.simulated) {
            CreateBox2DBody(bp);
            // Colliders below were kept out while the body was unsimulated; this brings them in.
            RefreshCollidersUnder(rb.gameObject());
        } else {
            // Works on a copy because Refresh erases each collider from bp.colliders. The body is
            // destroyed afterwards, when its colliders have detached and queued their end
            // contacts.
            auto attached = bp.colliders;
            for (ColliderProxy* cp : attached) Refresh(*cp);
            DestroyBox2DBody(bp);
        }
    }
    if (!bp.body) return;
    b2Body* body = bp.body;
    bool massChanged = false;
    if (rb.bodyType != bp.type) {
        bp.type = rb.bodyType;
        // Box2D recomputes the mass from the fixtures on a type change, and likewise in
        // SetFixedRotation, so the mass asked for has to be set again below.
        body->SetType(ToB2(bp.type));
        bp.driven = false;
        bp.drive = {};
        massChanged = true;
    }
    if (rb.gravityScale != bp.gravityScale) body->SetGravityScale(bp.gravityScale = rb.gravityScale);
    if (rb.linearDrag != bp.linearDrag) body->SetLinearDamping(bp.linearDrag = rb.linearDrag);
    if (rb.angularDrag != bp.angularDrag) body->SetAngularDamping(bp.angularDrag = rb.angularDrag);
    if (rb.freezeRotation != bp.freezeRotation) {
        body->SetFixedRotation(bp.freezeRotation = rb.freezeRotation);
        massChanged = true;
    }
    const bool bullet = rb.collisionDetection == CollisionDetectionMode2D::Continuous;
    if (bullet != bp.bullet) body->SetBullet(bp.bullet = bullet);
    if (rb.mass != bp.mass) {
        bp.mass = rb.mass;
        massChanged = true;
    }
    if (massChanged) UpdateMass(bp);
}

void PhysicsWorld::SyncCollider(ColliderProxy& cp) {
    Collider2D& c = *cp.collider;
    bool rebuild = c.ShapeChanged();
    if (c.isTrigger != c.appliedTrigger_ || c.offset != c.appliedOffset_ ||
        c.friction != c.appliedFriction_ || c.bounciness != c.appliedBounciness_)
        rebuild = true;
    const int layer = c.gameObject().layer();
    if (layer != cp.layer) {
        // Stored before Refilter, because the layer filter reads it from the proxy. A new layer
        // needs only fresh pair tests, not new fixtures.
        cp.layer = layer;
        for (b2Fixture* f : cp.fixtures) f->Refilter();
    }
    const Transform& t = c.transform();
    // Skipped when a rebuild is already due, since Refresh resolves the attachment and the pose
    // anyway.
    if (!rebuild && t.version() != cp.transformVersion) {
        cp.transformVersion = t.version();
        BodyProxy* target = nullptr;
        const bool in = ResolveAttachment(cp, target);
        // The collider was moved under another parent, or its body appeared or went away, so its
        // fixtures belong on a different Box2D body or on none.
        if (in != cp.inWorld || target != cp.attached) {
            rebuild = true;
        } else if (in && target) {
            const Transform& bt = target->rb->transform();
            const Vector3 bp = bt.position();
            // A collider that travels with its body keeps its relative pose: body at (5, 0) and
            // collider at (6, 0), both shifted by 3, still differ by (1, 0). Only a real change
            // against the body costs a rebuild.
            if (!IntoFrame(WorldAffine(t), {bp.x, bp.y}, bt.rotation() * kDeg2Rad).Near(cp.relative))
                rebuild = true;
        } else if (in && cp.ownBody) {
            const Vector3 p = t.position();
            const float theta = t.rotation() * kDeg2Rad;
            Affine2 rel = IntoFrame(WorldAffine(t), {p.x, p.y}, theta);
            // The own static body carries position and angle, so only scale and skew are compared.
            // A plain move then just relocates that body and keeps its fixtures.
            rel.tx = rel.ty = 0;
            if (!rel.Near(cp.relative)) {
                rebuild = true;
            } else {
                const b2Vec2 cur = cp.ownBody->GetPosition();
                if (cur.x != p.x || cur.y != p.y || cp.ownBody->GetAngle() != theta)
                    cp.ownBody->SetTransform({p.x, p.y}, theta);
            }
        }
    }
    if (rebuild) Refresh(cp);
}

// --- registration -------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    // A second call for the same component does nothing, so the constructor and the enabling code
    // may both register it.
    if (rb->proxy_) return;
    auto owned = std::make_unique<BodyProxy>();
    BodyProxy& bp = *owned;
    bp.rb = rb;
    bp.index = bodies_.size();
    // The settings are copied up front, so the first ApplyBodySettings finds nothing to change.
    bp.type = rb->bodyType;
    bp.gravityScale = rb->gravityScale;
    bp.mass = rb->mass;
    bp.linearDrag = rb->linearDrag;
    bp.angularDrag = rb->angularDrag;
    bp.freezeRotation = rb->freezeRotation;
    bp.bullet = rb->collisionDetection == CollisionDetectionMode2D::Continuous;
    bp.simulated = rb->simulated;
    rb->proxy_ = &bp;
    // The vector owns proxies through pointers, so the address in rb->proxy_ stays good when the
    // vector grows.
    bodies_.push_back(std::move(owned));
    if (bp.simulated) CreateBox2DBody(bp);
    // Colliders below may have stood alone or belonged to a body further up; each now resolves to
    // its nearest one.
    RefreshCollidersUnder(rb->gameObject());
    FlushPending();
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb, bool deliver) {
    BodyProxy* bp = rb->proxy_;
    if (!bp) return;
    // Cleared first, so that ResolveAttachment no longer accepts this body while its colliders are
    // refreshed below.
    rb->proxy_ = nullptr;
    const size_t queued = pending_.size();
    auto attached = bp->colliders;
    for (ColliderProxy* cp : attached) Refresh(*cp);
    // Drops only the end contacts queued by the lines above; events that were waiting before stay
    // in the queue.
    if (!deliver) pending_.resize(queued);
    DestroyBox2DBody(*bp);
    // This destroys the proxy, so bp must not be used afterwards. The proxy moved into its slot
    // gets its index corrected.
    SwapRemove(bodies_, bp->index, [](auto& moved, size_t at) { moved->index = at; });
    // Last, because callbacks may add or remove bodies and must find the tables complete.
    if (deliver) FlushPending();
}

void PhysicsWorld::AddCollider(Collider2D* c) {
    if (c->proxy_) return;
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& cp = *owned;
    cp.collider = c;
    // Serials are handed out in rising order. A collider that is removed and added again gets a
    // new one, so events queued under its old pair key no longer match a live pair.
    cp.serial = nextSerial_++;
    cp.index = colliders_.size();
    cp.layer = c->gameObject().layer();
    c->proxy_ = &cp;
    colliders_.push_back(std::move(owned));
    Refresh(cp);
    FlushPending();
}

void PhysicsWorld::RemoveCollider(Collider2D* c, bool deliver) {
    ColliderProxy* cp = c->proxy_;
    if (!cp) return;
    const size_t queued = pending_.size();
    // Queues the end contacts while the proxy still names its collider and body, which the events
    // copy.
    if (cp->inWorld) Detach(*cp);
    if (!deliver) pending_.resize(queued);
    ClearFixtures(*cp);
    if (cp->attached) std::erase(cp->attached->colliders, cp);
    c->proxy_ = nullptr;
    // Frees the proxy; cp is invalid from here on.
    SwapRemove(colliders_, cp->index, [](auto& moved, size_t at) { moved->index = at; });
    if (deliver) FlushPending();
}

void PhysicsWorld::RefreshCollidersUnder(GameObject& root) {
    // Colliders beneath a nested rigidbody are visited too, but Refresh resolves each to its
    // nearest body, so they stay with their own.
    for (Collider2D* c : root.GetComponentsInChildren<Collider2D>(false))
        if (c->proxy_) Refresh(*c->proxy_);
}

void PhysicsWorld::CreateBox2DBody(BodyProxy& bp) {
    if (bp.body) return;
    Rigidbody2D& rb = *bp.rb;
    const Transform& t = rb.transform();
    const Vector3 p = t.position();
    b2BodyDef def;
    def.type = ToB2(bp.type);
    def.position = {p.x, p.y};
    def.angle = t.rotation() * kDeg2Rad;
    def.gravityScale = bp.gravityScale;
    def.linearDamping = bp.linearDrag;
    def.angularDamping = bp.angularDrag;
    def.fixedRotation = bp.freezeRotation;
    def.bullet = bp.bullet;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&bp);
    bp.body = b2world_.CreateBody(&def);
    // The body starts at the transform's pose, so that version counts as applied and the next sync
    // does not treat it as a move.
    bp.transformVersion = t.version();
    bp.writtenPosition = def.position;
    bp.writtenAngle = def.angle;
    bp.driven = false;
    bp.teleport = false;
}

void PhysicsWorld::DestroyBox2DBody(BodyProxy& bp) {
    if (!bp.body) return;
    // Box2D frees the fixtures together with the body. Pointers left in the list would make
    // ClearFixtures destroy them a second time.
    for (ColliderProxy* cp : bp.colliders) cp->fixtures.clear();  // go with the body
    b2world_.DestroyBody(bp.body);
    bp.body = nullptr;
    bp.driven = false;
}

// Walks up from the collider's own object to the nearest rigidbody. There are three outcomes:
// false keeps the collider out of the world, true with a body attaches it there, and true with
// null gives it a static body of its own.
bool PhysicsWorld::ResolveAttachment(const ColliderProxy& cp, BodyProxy*& out) const {
    out = nullptr;
    for (const GameObject* o = &cp.collider->gameObject(); o; o = o->parent()) {
        Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
        if (!rb) continue;
        // A disabled or unsimulated body keeps its colliders out of the world.
        if (!rb->proxy_ || !rb->proxy_->simulated || !rb->proxy_->body) return false;
        out = rb->proxy_;
        return true;
    }
    return true;
}

void PhysicsWorld::Refresh(ColliderProxy& cp) {
    Collider2D& c = *cp.collider;
    c.ShapeChanged();
    // Notes the values the new fixtures are built from, so SyncCollider rebuilds only after a
    // further change.
    c.appliedTrigger_ = c.isTrigger;
    c.appliedOffset_ = c.offset;
    c.appliedFriction_ = c.friction;
    c.appliedBounciness_ = c.bounciness;
    cp.layer = c.gameObject().layer();
    const Transform& t = c.transform();
    cp.transformVersion = t.version();
    BodyProxy* target = nullptr;
    const bool in = ResolveAttachment(cp, target);
    BodyProxy* previous = cp.attached;
    if (!in) {
        // Must run before cp.attached is cleared, because the end contacts report the body from
        // it.
        if (cp.inWorld) Detach(cp);
        ClearFixtures(cp);
        if (cp.attached) std::erase(cp.attached->colliders, &cp);
        cp.attached = nullptr;
        // Losing fixtures makes Box2D recompute the mass of the body left behind, so the wanted
        // mass is set again.
        if (previous) UpdateMass(*previous);
        return;
    }
    // Clears the fixtures but keeps the contact pairs. If the rebuilt collider still touches after
    // the next step, the pair goes on as Stay instead of ending and beginning again.
    ClearFixtures(cp);
    if (cp.attached != target) {
        if (cp.attached) std::erase(cp.attached->colliders, &cp);
        cp.attached = target;
        if (target) target->colliders.push_back(&cp);
    }
    b2Body* body = nullptr;
    Affine2 toBody;
    if (target) {
        const Transform& bt = target->rb->transform();
        const Vector3 bp = bt.position();
        toBody = IntoFrame(WorldAffine(t), {bp.x, bp.y}, bt.rotation() * kDeg2Rad);
        body = target->body;
    } else {
        const Vector3 p = t.position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = {p.x, p.y};
        def.angle = t.rotation() * kDeg2Rad;
        toBody = IntoFrame(WorldAffine(t), {p.x, p.y}, def.angle);
        // The static body already stands at the collider's position, so keeping the offset as well
        // would apply it twice.
        toBody.tx = toBody.ty = 0;
        cp.ownBody = b2world_.CreateBody(&def);
        body = cp.ownBody;
    }
    cp.relative = toBody;
    BuildFixtures(cp, body, toBody);
    // Says that the collider has its place in the world, not that it has fixtures: it is set even
    // when BuildFixtures rejects the shape.
    cp.inWorld = true;
    if (previous && previous != target) UpdateMass(*previous);
    if (target) UpdateMass(*target);
}

void PhysicsWorld::ClearFixtures(ColliderProxy& cp) {
    // Fixtures go before the own body, because destroying that body would free them and leave the
    // list dangling.
    for (b2Fixture* f : cp.fixtures) f->GetBody()->DestroyFixture(f);
    cp.fixtures.clear();
    if (cp.ownBody) {
        b2world_.DestroyBody(cp.ownBody);
        cp.ownBody = nullptr;
    }
}

// Takes a collider out of the world and queues an end contact for each pair it is in. Call it
// while cp.attached is still set.
void PhysicsWorld::Detach(ColliderProxy& cp) {
    ClearFixtures(cp);
    cp.inWorld = false;
    EndContactsOf(cp);
}

void PhysicsWorld::BuildFixtures(ColliderProxy& cp, b2Body* body, const Affine2& toBody) {
    Collider2D& c = *cp.collider;
    ColliderGeometry g;
    c.BuildGeometry(g);
    b2FixtureDef fd;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    fd.isSensor = c.isTrigger;
    // The density only shapes how mass is distributed; UpdateMass scales the total to the
    // rigidbody's mass.
    fd.density = 1.0f;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&cp);
    auto add = [&](const b2Shape& shape) {
        fd.shape = &shape;
        // Box2D copies the shape, so the local shape objects below may go out of scope.
        cp.fixtures.push_back(body->CreateFixture(&fd));
    };
    auto reject = [&](const char* why) {
        Log::Once("physics-shape:" + c.gameObject().Path() + ":" + c.GetType().name, LogLevel::Warning,
                  "physics: " + c.GetType().name + " on '" + c.gameObject().Path() + "' " + why +
                      "; it takes no part in the world");
    };
    switch (g.kind) {
        case ColliderGeometry::Kind::Circle: {
            b2CircleShape s;
            s.m_p = ToB2(toBody.Apply(g.center));
            s.m_radius = std::fabs(g.radius) * MaxScale(toBody);
            // The negated test also rejects a NaN radius.
            if (!(s.m_radius > b2_linearSlop)) return reject("has a radius too small to collide");
            add(s);
            break;
        }
        case ColliderGeometry::Kind::Polygon: {
            std::vector<Vector2> pts;
            pts.reserve(g.points.size());
            for (Vector2 p : g.points) pts.push_back(toBody.Apply(p));
            pts = Weld(pts, b2_linearSlop, true);
            if (pts.size() < 3 || std::fabs(SignedArea(pts)) <= 1e-5f)
                return reject("has no area (fewer than three distinct points)");
            // A mirroring scale turns the outline clockwise, while IsConvexCcw and Triangulate
            // both need it counter-clockwise.
            if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
            // A convex outline within Box2D's vertex limit stays one shape. Others are split into
            // triangles that share one proxy, so CollectContacts still reports them as a single
            // collider.
            if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices) && IsConvexCcw(pts) &&
                SolidEnough(pts.data(), pts.size())) {
                b2PolygonShape s;
                std::vector<b2Vec2> v;
                for (Vector2 p : pts) v.push_back(ToB2(p));
                s.Set(v.data(), static_cast<int32>(v.size()));
                add(s);
                break;
            }
            for (const auto& tri : Triangulate(pts)) {
                // Slivers are left out one by one; the collider is rejected only if no triangle
                // remains.
                if (!SolidEnough(tri.data(), 3)) continue;
                b2PolygonShape s;
                b2Vec2 v[3] = {ToB2(tri[0]), ToB2(tri[1]), ToB2(tri[2])};
                s.Set(v, 3);
                add(s);
            }
            if (cp.fixtures.empty()) return reject("has an outline that cannot be split into triangles");
            break;
        }
        case ColliderGeometry::Kind::Chain: {
            std::vector<Vector2> pts;
            pts.reserve(g.points.size());
            for (Vector2 p : g.points) pts.push_back(toBody.Apply(p));
            pts = Weld(pts, b2_linearSlop, g.loop);
            if (pts.size() < 2) return reject("needs two distinct points");
            // Separate two-sided edges: Box2D's chains collide from one side only.
            const size_t n = pts.size();
            // A loop of 4 points has 4 edges, the last running from point 3 to point 0; left open
            // it has 3. Two points give a single edge even as a loop, since the way back would
            // repeat it.
            const size_t segments = (g.loop && n > 2) ? n : n - 1;
            for (size_t i = 0; i < segments; ++i) {
                b2EdgeShape s;
                s.SetTwoSided(ToB2(pts[i]), ToB2(pts[(i + 1) % n]));
                add(s);
            }
            break;
        }
    }
}

void PhysicsWorld::UpdateMass(BodyProxy& bp) {
    if (!bp.body || bp.type != RigidbodyType2D::Dynamic) return;
    b2Body* body = bp.body;
    // Derives mass and inertia from the fixtures at density 1. The inertia is then scaled by the
    // same factor as the mass: with 4 derived and 10 wanted, an inertia of 2 becomes 5.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    // Box2D replaces a mass of zero or less with 1, so a tiny positive floor is used instead.
    const float m = std::max(bp.mass, 1e-4f);
    if (md.mass > 0) {
        md.I *= m / md.mass;
    } else {
        // Without any fixture area there is no inertia to scale. Box2D treats zero as no response
        // to torque.
        md.center = {0, 0};
        md.I = 0;
    }
    md.mass = m;
    body->SetMassData(&md);
}

// --- after a step ---------------------------------------------------------------------------

void PhysicsWorld::WriteBack() {
    for (auto& owned : bodies_) {
        BodyProxy& bp = *owned;
        if (!bp.body || bp.type == RigidbodyType2D::Static) continue;
        const b2Vec2 p = bp.body->GetPosition();
        const float angle = bp.body->GetAngle();
        Transform& t = bp.rb->transform();
        // Compared with the transform, not the last pose written: a body held still
        // against a wall while code moves its transform on must pull the transform
        // back, or the ask grows each frame until it is a teleport through the wall.
        const Vector3 asked = t.position();
        if (p.x == asked.x && p.y == asked.y && p.x == bp.writtenPosition.x && p.y == bp.writtenPosition.y &&
            angle == bp.writtenAngle)
            continue;
        // Box2D knows no z, so the transform keeps its own.
        t.SetPosition({p.x, p.y, t.position().z});
        // With rotation frozen, the transform's angle is left untouched, which avoids rounding
        // through radians and back.
        if (!bp.freezeRotation) t.SetRotation(angle * kRad2Deg);
        bp.writtenPosition = p;
        bp.writtenAngle = angle;
        // Taken after the writes above, so the next sync does not mistake them for a move made by
        // game code.
        bp.transformVersion = t.version();
    }
}

uint64_t PhysicsWorld::PairKey(uint32_t s1, uint32_t s2) {
    // Sorting makes the key independent of argument order: serials 7 and 3 give 3 in the high half
    // and 7 in the low half either way.
    if (s1 > s2) std::swap(s1, s2);
    return (static_cast<uint64_t>(s1) << 32) | s2;
}

// The end contact of a pair that is going away.
ContactEvent PhysicsWorld::ExitOf(const ContactPair& p) {
    // Copies component pointers, not proxies, so the event can still be delivered after a proxy
    // has been freed. An ended contact has no points, normal or velocity.
    return {ContactPhase::Exit,
            p.trigger,
            p.a->collider,
            p.b->collider,
            p.a->attached ? p.a->attached->rb : nullptr,
            p.b->attached ? p.b->attached->rb : nullptr,
            PairKey(p.a->serial, p.b->serial),
            p.id,
            {},
            {},
            {}};
}

// Finds or creates the record of a touching pair; isNew asks the caller for an Enter. The lower
// serial is always side a, so a pair keeps its sides for life. The returned reference holds only
// until pairs_ changes.
ContactPair& PhysicsWorld::Touch(ColliderProxy* x, ColliderProxy* y, bool trigger, bool& isNew) {
    if (x->serial > y->serial) std::swap(x, y);
    const uint64_t key = PairKey(x->serial, y->serial);
    isNew = false;
    auto it = pairIndex_.find(key);
    if (it == pairIndex_.end()) {
        ContactPair p;
        p.a = x;
        p.b = y;
        p.id = nextPairId_++;
        p.trigger = trigger;
        pairIndex_[key] = pairs_.size();
        pairs_.push_back(p);
        isNew = true;
        return pairs_.back();
    }
    ContactPair& p = pairs_[it->second];
    // The step check allows the change of kind only at the pair's first sighting in a step. The
    // exit must be built before the new kind and id overwrite the old ones.
    if (p.seenStep != stepCount_ && p.trigger != trigger) {
        // Became a trigger (or stopped being one) while touching: end the old kind.
        stepExits_.push_back(ExitOf(p));
        p.trigger = trigger;
        p.id = nextPairId_++;
        isNew = true;
    }
    return p;
}

void PhysicsWorld::CollectContacts() {
    stepEvents_.clear();
    stepExits_.clear();
    // Yields one event per pair and step, however many fixtures touch. The returned pointer is
    // good only until the next call, since stepEvents_ may grow and move.
    auto note = [&](ColliderProxy* x, ColliderProxy* y, bool trigger) -> ContactEvent* {
        bool isNew = false;
        ContactPair& p = Touch(x, y, trigger, isNew);
        if (p.seenStep == stepCount_) return &stepEvents_[static_cast<size_t>(p.eventIndex)];
        p.seenStep = stepCount_;
        p.eventIndex = static_cast<int>(stepEvents_.size());
        ContactEvent e{isNew ? ContactPhase::Enter : ContactPhase::Stay,
                       trigger,
                       p.a->collider,
                       p.b->collider,
                       p.a->attached ? p.a->attached->rb : nullptr,
                       p.b->attached ? p.b->attached->rb : nullptr,
                       PairKey(p.a->serial, p.b->serial),
                       p.id,
                       {},
                       {},
                       {}};
        b2Body* ba = p.a->body();
        b2Body* bb = p.b->body();
        // Velocity of b minus that of a, read after the solver has run, so it describes the motion
        // after the impact.
        if (ba && bb) e.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
        stepEvents_.push_back(std::move(e));
        return &stepEvents_.back();
    };

    for (b2Contact* c = b2world_.GetContactList(); c; c = c->GetNext()) {
        // Box2D lists a contact as soon as the enlarged boxes overlap; only touching ones count.
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        ColliderProxy* pa = ProxyOf(fa);
        ColliderProxy* pb = ProxyOf(fb);
        if (!pa || !pb || pa == pb) continue;
        const bool trigger = fa->IsSensor() || fb->IsSensor();
        ContactEvent* e = note(pa, pb, trigger);
        // Sensor contacts carry no manifold, so there are no points or normal to collect.
        if (trigger) continue;
        const b2Manifold* m = c->GetManifold();
        if (m->pointCount <= 0) continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // The points of all touching fixtures of the pair add up in one event, with at most 8
        // kept.
        for (int i = 0; i < m->pointCount && e->points.size() < 8; ++i)
            e->points.push_back(FromB2(wm.points[i]));
        // Box2D's normal runs from fixture A to fixture B; events keep the pair's order.
        const bool sameOrder = e->a == pa->collider;
        // The first fixture contact with a usable normal decides; later ones only contribute
        // points.
        if (e->normal == Vector2{}) e->normal = sameOrder ? FromB2(wm.normal) : -FromB2(wm.normal);
    }

    // Shares `note` with the loop above, so a pair already recorded in this step gets no second
    // event.
    CollectKinematicOverlaps(note);

    // Pairs not seen in this step have ended.
    for (size_t i = pairs_.size(); i-- > 0;) {
        ContactPair& p = pairs_[i];
        if (p.seenStep == stepCount_) continue;
        stepExits_.push_back(ExitOf(p));
        RemovePairAt(i);
    }
    // Ends first (a body crossing from one zone into the next leaves before it enters),
    // then begins, then continuing contacts.
    std::stable_partition(stepEvents_.begin(), stepEvents_.end(),
                          [](const ContactEvent& e) { return e.phase == ContactPhase::Enter; });
    // Appended, not assigned: end contacts queued while syncing before the step are still waiting
    // and go out first.
    for (auto& e : stepExits_) pending_.push_back(std::move(e));
    for (auto& e : stepEvents_) pending_.push_back(std::move(e));
    stepExits_.clear();
    stepEvents_.clear();
}

template <class Note>
void PhysicsWorld::CollectKinematicOverlaps(Note& note) {
    // Box2D makes no contacts between two bodies that are not dynamic; a kinematic body
    // still has to see the static trigger zones (and static bodies its triggers).
    AabbCollector query;
    for (auto& owned : bodies_) {
        BodyProxy& bp = *owned;
        if (!bp.body || bp.type != RigidbodyType2D::Kinematic) continue;
        for (ColliderProxy* cp : bp.colliders)
            for (b2Fixture* f : cp->fixtures)
                for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                    query.found.clear();
                    b2world_.QueryAABB(&query, f->GetAABB(child));
                    for (b2Fixture* g : query.found) {
                        b2Body* gb = g->GetBody();
                        // Box2D reports contacts with dynamic bodies itself, so only static and
                        // kinematic partners are left to find here.
                        if (gb == bp.body || gb->GetType() == b2_dynamicBody) continue;
                        // One side must be a trigger; two solid shapes on bodies that are not
                        // dynamic produce no event.
                        if (!f->IsSensor() && !g->IsSensor()) continue;
                        ColliderProxy* other = ProxyOf(g);
                        if (!other || other == cp || !LayersTouch(collisionMask_, cp, other)) continue;
                        bool overlap = false;
                        // The box query gives only candidates; this tests the real shapes at their
                        // current poses.
                        for (int32 gc = 0; gc < g->GetShape()->GetChildCount() && !overlap; ++gc)
                            overlap = b2TestOverlap(f->GetShape(), child, g->GetShape(), gc,
                                                    bp.body->GetTransform(), gb->GetTransform());
                        // Two kinematic bodies find each other from both sides, and `note` merges
                        // the two sightings.
                        if (overlap) note(cp, other, true);
                    }
                }
    }
}

void PhysicsWorld::RemovePairAt(size_t i) {
    // The key is built from both proxies, so a pair must be removed before either of them is
    // freed.
    const uint64_t key = PairKey(pairs_[i].a->serial, pairs_[i].b->serial);
    pairIndex_.erase(key);
    SwapRemove(pairs_, i, [&](const ContactPair& moved, size_t at) {
        pairIndex_[PairKey(moved.a->serial, moved.b->serial)] = at;
    });
}

void PhysicsWorld::EndContactsOf(ColliderProxy& cp) {
    for (size_t i = pairs_.size(); i-- > 0;) {
        ContactPair& p = pairs_[i];
        if (p.a != &cp && p.b != &cp) continue;
        // Goes straight to pending_ and not to stepExits_, because colliders can also leave
        // between steps, when nothing would collect the latter.
        pending_.push_back(ExitOf(p));
        RemovePairAt(i);
    }
}

// --- delivery --------------------------------------------------------------------------------

void PhysicsWorld::FlushPending() {
    // Game code runs from here; it may add, remove or move colliders, which queues
    // more events that this loop (or a nested flush) delivers.
    while (!pending_.empty()) {
        std::vector<ContactEvent> batch;
        // Swapping empties the queue first, so events added by a callback land in pending_ and
        // cannot disturb the batch being walked.
        batch.swap(pending_);
        for (const ContactEvent& e : batch) {
            if (e.phase != ContactPhase::Exit) {
                // Skip begins and stays of pairs that ended since they were collected.
                auto it = pairIndex_.find(e.key);
                // The id differs when a pair ended and began anew under the same key. Exits skip
                // this test, because their pair is already gone.
                if (it == pairIndex_.end() || pairs_[it->second].id != e.pairId) continue;
            }
            Deliver(e);
        }
    }
}

void PhysicsWorld::Deliver(const ContactEvent& e) {
    if (shuttingDown_) return;
    // Tells one side of the contact: the objects of the collider and of its rigidbody. It runs
    // once for each side with the roles swapped.
    auto side = [&](Collider2D* ours, Rigidbody2D* ourBody, Collider2D* other, Rigidbody2D* otherBody,
                    Vector2 normalTowardsUs) {
        GameObject* objects[2] = {&ours->gameObject(), ourBody ? &ourBody->gameObject() : nullptr};
        // With collider and rigidbody on one object, its components are told only once.
        if (objects[1] == objects[0]) objects[1] = nullptr;
        Collision2D col;
        if (!e.trigger) {
            col.collider = other;
            col.gameObject = &other->gameObject();
            col.rigidbody = otherBody;
            // Seen from the receiver, `collider` is the one it hit and `otherCollider` is its own.
            col.otherCollider = ours;
            col.otherRigidbody = ourBody;
            if (e.phase != ContactPhase::Exit) {
                col.contacts = e.points;
                col.normal = normalTowardsUs;
            }
            // Both sides get the other's velocity minus their own. With a at rest and b moving at
            // 3, a is told 3 and b is told -3.
            col.relativeVelocity = other == e.b ? e.relativeVelocity : -e.relativeVelocity;
        }
        // Collected before any hook runs, so a hook that adds a component does not upset the walk
        // over components().
        std::vector<Component*> receivers;
        for (GameObject* o : objects) {
            // What is being taken apart hears no more: its callbacks could only reach
            // parts that go with it. The survivors still hear the contacts end.
            if (!o || o->beingFreed() || (unloadingScene_ && o->scene() == unloadingScene_)) continue;
            for (auto& c : o->components()) receivers.push_back(c.get());
        }
        for (Component* c : receivers) {
            if (e.trigger) {
                switch (e.phase) {
                    case ContactPhase::Enter:
                        GuardHook(*c, Hook::Trigger, [&] { c->OnTriggerEnter2D(*other); });
                        break;
                    case ContactPhase::Stay:
                        GuardHook(*c, Hook::Trigger, [&] { c->OnTriggerStay2D(*other); });
                        break;
                    case ContactPhase::Exit:
                        GuardHook(*c, Hook::Trigger, [&] { c->OnTriggerExit2D(*other); });
                        break;
                }
            } else {
                switch (e.phase) {
                    case ContactPhase::Enter:
                        GuardHook(*c, Hook::Collision, [&] { c->OnCollisionEnter2D(col); });
                        break;
                    case ContactPhase::Stay:
                        GuardHook(*c, Hook::Collision, [&] { c->OnCollisionStay2D(col); });
                        break;
                    case ContactPhase::Exit:
                        GuardHook(*c, Hook::Collision, [&] { c->OnCollisionExit2D(col); });
                        break;
                }
            }
        }
    };
    // e.normal runs from a to b: towards a it is reversed.
    side(e.a, e.rbA, e.b, e.rbB, -e.normal);
    side(e.b, e.rbB, e.a, e.rbA, e.normal);
}

// --- queries ----------------------------------------------------------------------------------

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 p, uint32_t mask, bool hitTriggers) {
    // The first query of a frame may deliver waiting contacts, so game code can run inside this
    // call.
    SyncForQuery();
    AabbCollector query;
    b2AABB box;
    // A box needs some extent, so the point is widened a little; TestPoint decides exactly. Edge
    // shapes contain no point in Box2D, so chain colliders are never found here.
    box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
    box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
    b2world_.QueryAABB(&query, box);
    struct Found {
        float z;
        uint32_t serial;
        Collider2D* c;
    };
    std::vector<Found> found;
    for (b2Fixture* f : query.found) {
        const ColliderProxy* cp = ProxyOf(f);
        if (!cp || !((mask >> cp->layer) & 1u)) continue;
        if (f->IsSensor() && !hitTriggers) continue;
        if (!f->TestPoint(ToB2(p))) continue;
        // A collider split into several triangles can match more than once, for instance on a
        // shared edge, but is listed once.
        if (std::any_of(found.begin(), found.end(), [&](const Found& x) { return x.c == cp->collider; }))
            continue;
        found.push_back({cp->collider->transform().position().z, cp->serial, cp->collider});
    }
    // Lowest z first; equal z falls back to registration order, so the result does not depend on
    // how Box2D walks its tree.
    std::sort(found.begin(), found.end(),
              [](const Found& x, const Found& y) { return x.z != y.z ? x.z < y.z : x.serial < y.serial; });
    std::vector<Collider2D*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.c);
    return out;
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 p, uint32_t mask, bool hitTriggers) {
    auto all = OverlapPointAll(p, mask, hitTriggers);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 dir, float distance, uint32_t mask,
                                   bool hitTriggers) {
    RaycastHit2D hit;
    const Vector2 d = dir.Normalized();
    // No direction or a negative or NaN distance means no hit.
    if (d == Vector2{} || !(distance >= 0)) return hit;
    SyncForQuery();
    // Box2D's ray does not report a solid shape that contains its start, so that case is answered
    // here, with the normal facing back along the ray.
    if (queriesStartInColliders) {
        if (Collider2D* inside = OverlapPoint(origin, mask, hitTriggers)) {
            hit.collider = inside;
            hit.point = origin;
            hit.normal = -d;
            return hit;
        }
    }
    // The cap turns an infinite distance into a finite end point, which Box2D needs.
    const float length = std::min(distance, 1e5f);
    if (length <= 0) return hit;
    const b2Vec2 p1 = ToB2(origin);
    const b2Vec2 p2 = ToB2(origin + d * length);
    // Far from the origin a short ray can round away to nothing, and Box2D asserts on a ray
    // without length.
    if ((p2 - p1).LengthSquared() <= 0) return hit;
    ClosestRay ray(mask, hitTriggers);
    b2world_.RayCast(&ray, p1, p2);
    if (!ray.hit) return hit;
    hit.collider = ray.hit->collider;
    hit.point = FromB2(ray.hitPoint);
    hit.normal = FromB2(ray.hitNormal);
    hit.fraction = ray.hitFraction;
    // The fraction refers to the capped length: 0.25 of a ray of length 10 is 2.5.
    hit.distance = ray.hitFraction * length;
    return hit;
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (!a.proxy_ || !b.proxy_) return false;
    // Looks up the pairs known from the last step, triggers included. It does not sync, so later
    // moves do not show yet.
    return pairIndex_.count(PairKey(a.proxy_->serial, b.proxy_->serial)) > 0;
}

bool PhysicsWorld::IsTouchingLayers(const Collider2D& c, uint32_t mask) const {
    if (!c.proxy_) return false;
    for (const ContactPair& p : pairs_) {
        const ColliderProxy* other = p.a == c.proxy_ ? p.b : (p.b == c.proxy_ ? p.a : nullptr);
        if (other && ((mask >> other->layer) & 1u)) return true;
    }
    return false;
}

// --- settings ---------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The layers become an array index and a shift count below, and both need 0..31.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics2D.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) +
                   " and " + std::to_string(b));
        return;
    }
    // Clears or sets one bit and is called for both orders, because LayersTouch reads only one of
    // the two rows.
    auto set = [&](int row, int col) {
        uint32_t& m = collisionMask_[static_cast<size_t>(row)];
        m = ignore ? (m & ~(1u << col)) : (m | (1u << col));
    };
    set(a, b);
    set(b, a);
    // Pairs that exist already are not tested again unless asked for; Refilter makes Box2D check
    // them at the next step.
    for (auto& cp : colliders_)
        if (cp->layer == a || cp->layer == b)
            for (b2Fixture* f : cp->fixtures) f->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // An unknown layer counts as not ignored.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((collisionMask_[static_cast<size_t>(a)] >> b) & 1u);
}

void PhysicsWorld::SetGravity(Vector2 g) {
    b2world_.SetGravity(ToB2(g));
}

Vector2 PhysicsWorld::gravity() const {
    return FromB2(b2world_.GetGravity());
}

}  // namespace engine::physics

namespace engine {

// The configuration is unused; PhysicsWorld reads its settings from ProjectPhysicsSettings().
std::unique_ptr<EngineSystem> CreatePhysicsSystem(World& world, const EngineConfig&) {
    return std::make_unique<physics::PhysicsWorld>(world);
}

namespace {
// One physics world per World: a test that added its own keeps it.
const SystemRegistrar kPhysicsSystem{"physics", 200,
                                     [](World& w, const EngineConfig& c) -> std::unique_ptr<EngineSystem> {
                                         if (physics::PhysicsWorld::For(w)) return nullptr;
                                         return CreatePhysicsSystem(w, c);
                                     }};
}  // namespace

}  // namespace engine
