/*
 * A static front for the physics world of the current World, plus layer name lookups. Queries and
 * setters fetch that world through Need, which warns and gives null when there is none, so they
 * return an empty result or do nothing. Getters stay silent in that case and answer from the
 * project settings, as the layer name functions do at all times. Setters change the running world
 * and leave the project settings alone.
 */
#include "platform/physics/Physics2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld_internal.h"

namespace engine {

namespace {

// The log key contains the function name, so each missing function is reported once and not on
// every call.
physics::PhysicsWorld* Need(const char* what) {
    physics::PhysicsWorld* w = physics::PhysicsWorld::Current();
    if (!w)
        Log::Once(std::string("physics-missing:") + what, LogLevel::Warning,
                  std::string("Physics2D.") + what + ": this world has no physics system; nothing is found");
    return w;
}

// An explicit Hit or Ignore overrides the world setting.
bool HitTriggers(physics::PhysicsWorld& w, QueryTriggers q) {
    return q == QueryTriggers::UseGlobal ? w.queriesHitTriggers : q == QueryTriggers::Hit;
}

}  // namespace

// --- layer masks ----------------------------------------------------------------------

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first unnamed
    // layer.
    if (name.empty()) return -1;
    const auto& names = physics::ProjectPhysicsSettings().layerNames;
    // If two layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return physics::ProjectPhysicsSettings().layerNames[static_cast<size_t>(layer)];
}

// An unknown name does not stop the rest, and an empty list gives 0, which selects no layer. With
// the default names, "Default" and "Water" are layers 0 and 4, giving 1 + 16 = 17.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Error("LayerMask.GetMask: unknown layer '" + std::string(n) + "'");
            continue;
        }
        // The shift is unsigned because layer 31 uses the top bit.
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

// Resolves the names one at a time through the other overload, so unknown names are logged and
// skipped the same way.
int LayerMask::GetMask(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (const std::string& n : names) mask |= static_cast<uint32_t>(GetMask({std::string_view(n)}));
    return static_cast<int>(mask);
}

// --- hits -------------------------------------------------------------------------------

GameObject* RaycastHit2D::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    return collider ? &collider->transform() : nullptr;
}
// Null for a hit on a static collider as well as for no hit, so it can't be used to tell whether
// something was hit.
Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// --- queries ----------------------------------------------------------------------------

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask, QueryTriggers triggers) {
    auto* w = Need("OverlapPoint");
    // The cast keeps the bit pattern: AllLayers, -1, becomes a mask with all 32 bits set.
    return w ? w->OverlapPoint(point, static_cast<uint32_t>(layerMask), HitTriggers(*w, triggers)) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask, QueryTriggers triggers) {
    auto* w = Need("OverlapPointAll");
    if (!w) return {};
    return w->OverlapPointAll(point, static_cast<uint32_t>(layerMask), HitTriggers(*w, triggers));
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask,
                                QueryTriggers triggers) {
    auto* w = Need("Raycast");
    // A default hit has no collider and so tests false, just like a ray that met nothing.
    if (!w) return {};
    return w->Raycast(origin, direction, distance, static_cast<uint32_t>(layerMask),
                      HitTriggers(*w, triggers));
}

// --- settings -----------------------------------------------------------------------------

bool Physics2D::queriesHitTriggers() {
    // Reading needs no physics system: without one, the project's initial value is returned with
    // no warning.
    auto* w = physics::PhysicsWorld::Current();
    return w ? w->queriesHitTriggers : physics::ProjectPhysicsSettings().queriesHitTriggers;
}
void Physics2D::SetQueriesHitTriggers(bool hit) {
    if (auto* w = Need("SetQueriesHitTriggers")) w->queriesHitTriggers = hit;
}
bool Physics2D::queriesStartInColliders() {
    auto* w = physics::PhysicsWorld::Current();
    return w ? w->queriesStartInColliders : physics::ProjectPhysicsSettings().queriesStartInColliders;
}
void Physics2D::SetQueriesStartInColliders(bool start) {
    if (auto* w = Need("SetQueriesStartInColliders")) w->queriesStartInColliders = start;
}
Vector2 Physics2D::gravity() {
    auto* w = physics::PhysicsWorld::Current();
    return w ? w->gravity() : physics::ProjectPhysicsSettings().gravity;
}
void Physics2D::SetGravity(Vector2 g) {
    if (auto* w = Need("SetGravity")) w->SetGravity(g);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (auto* w = Need("IgnoreLayerCollision")) w->IgnoreLayerCollision(layerA, layerB, ignore);
}
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    auto* w = physics::PhysicsWorld::Current();
    if (w) return w->GetIgnoreLayerCollision(layerA, layerB);
    // The layers index an array and set a shift width, so they are checked first. Out-of-range
    // layers are reported as not ignored.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    // A set bit means the layers collide, so the answer is the inverse. If row 8 has bit 9
    // cleared, layers 8 and 9 are ignored.
    return !((physics::ProjectPhysicsSettings().collisionMask[static_cast<size_t>(layerA)] >> layerB) & 1u);
}
int Physics2D::GetLayerCollisionMask(int layer) {
    // An out-of-range layer touches nothing, so its mask is empty.
    if (layer < 0 || layer > 31) return 0;
    auto* w = physics::PhysicsWorld::Current();
    return static_cast<int>(w ? w->LayerCollisionMask(layer)
                              : physics::ProjectPhysicsSettings().collisionMask[static_cast<size_t>(layer)]);
}

void Physics2D::SyncTransforms() {
    if (auto* w = Need("SyncTransforms")) w->SyncTransforms();
}

}  // namespace engine
