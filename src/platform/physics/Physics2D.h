#pragma once
// Queries against the physics world of the current World, the layer collision matrix
// and layer masks. Layers are the object layers 0..31; a mask has bit n set for layer
// n. Queries see the colliders that are active and enabled, at the poses of the last
// physics step, with static and kinematic bodies brought up to date with their
// transforms once per frame (SyncTransforms does it on demand).

#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct LayerMask {
    // Mask of the named layers (names from assets/project/physics.json); unknown names
    // are logged and left out.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);
    // Layer number of a name, or -1.
    static int NameToLayer(std::string_view name);
    // Name of a layer, or "" for an unnamed or out-of-range one.
    static std::string LayerToName(int layer);
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;  // null: nothing hit
    Vector2 point;                   // world
    Vector2 normal;                  // unit, surface normal at the point
    float distance = 0;              // from the origin, world units
    float fraction = 0;              // distance / ray length
    explicit operator bool() const { return collider != nullptr; }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody2D* rigidbody() const;
};

// Whether a query reports triggers: as the world setting says, always, or never.
enum class QueryTriggers : int32_t { UseGlobal = 0, Hit = 1, Ignore = 2 };

class Physics2D {
public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    // The collider containing the point with the lowest world z (earliest enabled on a
    // tie), or null. Edges have no inside and are never found.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider containing the point, by increasing world z, then in the order they
    // entered the world.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers,
                                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    // First collider along the ray from `origin` in `direction` (need not be unit) up to
    // `distance` units. With queriesStartInColliders a collider around the origin is hit
    // at distance 0 with the normal against the ray.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = DefaultRaycastLayers,
                                QueryTriggers triggers = QueryTriggers::UseGlobal);

    // World settings (initial values from assets/project/physics.json).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool queriesStartInColliders();
    static void SetQueriesStartInColliders(bool start);
    static Vector2 gravity();
    static void SetGravity(Vector2 g);

    // The collision matrix: whether colliders on layers a and b touch.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Mask of the layers that layer `layer` touches.
    static int GetLayerCollisionMask(int layer);

    // Brings static and kinematic bodies up to date with their transforms now.
    static void SyncTransforms();
};

}  // namespace engine
