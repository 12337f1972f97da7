#pragma once
// The Box2D side of the physics facility. Only the physics .cpp files include this.
//
// No Box2D callback ever runs game code or changes the b2World: contacts are read from
// the world's contact list after each step and delivered afterwards, queries collect
// fixtures first and filter them after the tree walk.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {
class World;
class Transform;
class GameObject;
struct SceneRecord;
}  // namespace engine

namespace engine::physics {

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool Near(const Affine2& o) const;
};
Affine2 WorldAffine(const Transform& t);

// Project data: layer names and which layer pairs collide.
struct PhysicsSettings {
    std::array<std::string, 32> layerNames;
    std::array<uint32_t, 32> collisionMask;  // row n: layers that layer n touches
    Vector2 gravity{0, 0};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    int maxStepsPerFrame = 8;
};
// Loads assets/project/physics.json once per asset directory; bad data is logged and
// the defaults stand in for it.
const PhysicsSettings& ProjectPhysicsSettings();

struct BodyProxy;

struct ColliderProxy {
    Collider2D* collider = nullptr;
    uint32_t serial = 0;            // order of entering the world
    BodyProxy* attached = nullptr;  // the Rigidbody2D body, or null
    b2Body* ownBody = nullptr;      // static body of its own when not attached
    std::vector<b2Fixture*> fixtures;
    Affine2 relative;  // collider object -> body frame, as baked into the fixtures
    uint32_t transformVersion = 0;
    int layer = 0;
    size_t index = 0;      // in PhysicsWorld::colliders_
    bool inWorld = false;  // has fixtures
    b2Body* body() const;
};

struct BodyProxy {
    Rigidbody2D* rb = nullptr;
    b2Body* body = nullptr;  // null while not simulated
    std::vector<ColliderProxy*> colliders;
    uint32_t transformVersion = 0;
    size_t index = 0;
    // Transform-driven motion of dynamic bodies during one frame.
    bool driven = false;
    Vector2 drive;         // velocity added for this frame's steps
    Vector2 baseVelocity;  // velocity of its own, restored after the frame
    bool teleport = false;
    // Applied settings, compared with the component's fields before every step.
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float gravityScale = 0, mass = 1, linearDrag = 0, angularDrag = 0;
    bool freezeRotation = false, bullet = false, simulated = true;
    b2Vec2 writtenPosition{0, 0};
    float writtenAngle = 0;
};

// One pair of colliders in contact; a and b ordered by serial.
struct ContactPair {
    ColliderProxy* a = nullptr;
    ColliderProxy* b = nullptr;
    uint64_t id = 0;  // unique per begin, so stale events can be told apart
    uint32_t seenStep = 0;
    bool trigger = false;
    int eventIndex = -1;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

struct ContactEvent {
    ContactPhase phase;
    bool trigger;
    Collider2D* a;
    Collider2D* b;
    Rigidbody2D* rbA;
    Rigidbody2D* rbB;
    uint64_t key;
    uint64_t pairId;
    std::vector<Vector2> points;
    Vector2 normal;            // from a to b
    Vector2 relativeVelocity;  // b's minus a's
};

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics world of `world`, or null when it has none.
    static PhysicsWorld* For(const World& world);
    // Of the current World.
    static PhysicsWorld* Current();

    void OnPhysics() override;
    void OnSceneUnloading() override;
    void OnWorldShutdown() override { shuttingDown_ = true; }

    void AddCollider(Collider2D* c);
    // Without `deliver` its end contacts are dropped (teardown).
    void RemoveCollider(Collider2D* c, bool deliver = true);
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb, bool deliver = true);

    // One fixed step of dt seconds: sync, Box2D step, write-back, contact delivery.
    void Step(float dt, int remainingSteps);
    void EndFrameDrive();
    // Brings static and kinematic bodies (and shapes, layers, attachments) up to date.
    void SyncTransforms();
    // Once per frame before the first query.
    void SyncForQuery();

    Collider2D* OverlapPoint(Vector2 p, uint32_t mask, bool hitTriggers);
    std::vector<Collider2D*> OverlapPointAll(Vector2 p, uint32_t mask, bool hitTriggers);
    RaycastHit2D Raycast(Vector2 origin, Vector2 dir, float distance, uint32_t mask, bool hitTriggers);

    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    bool IsTouchingLayers(const Collider2D& c, uint32_t mask) const;

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    uint32_t LayerCollisionMask(int layer) const { return collisionMask_[static_cast<size_t>(layer & 31)]; }
    void SetGravity(Vector2 g);
    Vector2 gravity() const;

    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    int maxStepsPerFrame = 8;

    BodyProxy* BodyOf(const Rigidbody2D& rb) const { return rb.proxy_; }
    b2World& box2d() { return b2world_; }
    size_t contactPairCount() const { return pairs_.size(); }

private:
    enum class SyncMode { Step, Query };
    void Sync(SyncMode mode, int remainingSteps, float dt);
    void SyncBody(BodyProxy& bp, SyncMode mode, int remainingSteps, float dt);
    void SyncCollider(ColliderProxy& cp);
    void ApplyBodySettings(BodyProxy& bp);
    void CreateBox2DBody(BodyProxy& bp);
    void DestroyBox2DBody(BodyProxy& bp);
    // Where a collider belongs now: its body (null for static), or not in the world.
    bool ResolveAttachment(const ColliderProxy& cp, BodyProxy*& out) const;
    // Rebuilds the fixtures on the body the collider belongs to now (contacts carry
    // over), or takes it out of the world.
    void Refresh(ColliderProxy& cp);
    void ClearFixtures(ColliderProxy& cp);
    void BuildFixtures(ColliderProxy& cp, b2Body* body, const Affine2& toBody);
    void Detach(ColliderProxy& cp);
    void RefreshCollidersUnder(GameObject& root);
    void UpdateMass(BodyProxy& bp);
    void WriteBack();
    void CollectContacts();
    template <class Note>
    void CollectKinematicOverlaps(Note& note);
    ContactPair& Touch(ColliderProxy* x, ColliderProxy* y, bool trigger, bool& isNew);
    // Ends every contact of `cp`; the end contacts go to pending_.
    void EndContactsOf(ColliderProxy& cp);
    // Delivers pending_ (game code runs here), until nothing is left.
    void FlushPending();
    void Deliver(const ContactEvent& e);
    static uint64_t PairKey(uint32_t s1, uint32_t s2);
    static ContactEvent ExitOf(const ContactPair& p);
    void RemovePairAt(size_t i);

    World& world_;
    b2World b2world_;
    std::array<uint32_t, 32> collisionMask_{};
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    std::vector<ContactPair> pairs_;
    std::unordered_map<uint64_t, size_t> pairIndex_;
    std::vector<ContactEvent> pending_;
    std::vector<ContactEvent> stepEvents_, stepExits_;
    std::unique_ptr<b2ContactFilter> filter_;
    uint32_t nextSerial_ = 1;
    uint64_t nextPairId_ = 1;
    uint32_t stepCount_ = 0;
    double accumulator_ = 0;
    uint64_t querySyncFrame_ = ~0ull;
    bool querySyncDirty_ = true;
    const SceneRecord* unloadingScene_ = nullptr;
    bool shuttingDown_ = false;  // no contacts reach game code while the world ends
};

}  // namespace engine::physics
