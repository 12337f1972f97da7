/*
 * Finds the first enabled collider on an object and gives the lighting its world outline and
 * whether that outline encloses an area.
 */
#include "platform/lighting/ColliderShape_internal.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"

namespace engine::lighting {

bool ColliderOutline(const GameObject& object, std::vector<Vector2>& out, bool* closed) {
    out.clear();
    if (closed) *closed = true;
    for (auto* c : object.GetComponents<Collider2D>()) {
        if (!c->enabled()) continue;
        out = c->WorldOutline();
        if (closed) {
            ColliderGeometry g;
            c->BuildGeometry(g);
            *closed = !(g.kind == ColliderGeometry::Kind::Chain && !g.loop);
        }
        // An empty outline ends the search with false; later colliders are not tried.
        return !out.empty();
    }
    return false;
}

}  // namespace engine::lighting
