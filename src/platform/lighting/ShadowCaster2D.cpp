/*
 * Turns a caster's shape settings into a world-space outline and keeps enabled casters listed in
 * their world's lighting registry. The outline is worked out on each request from the current
 * transform and fields, so changes to either show at once.
 */
#include "platform/lighting/ShadowCaster2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/ColliderShape_internal.h"
#include "platform/lighting/LightRegistry_internal.h"

namespace engine {

void ShadowCaster2D::WorldPolygon(std::vector<Vector2>& out, bool* closed) const {
    out.clear();
    if (closed) *closed = true;
    const Transform& t = transform();
    switch (shape) {
        case ShadowShape2D::Box: {
            Vector2 h = size * 0.5f;
            // Corners run around the box in order, so neighbours form its edges: size {2, 1} with
            // no offset gives (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5) before the transform.
            for (Vector2 c : {Vector2{-h.x, -h.y}, Vector2{h.x, -h.y}, Vector2{h.x, h.y}, Vector2{-h.x, h.y}})
                out.push_back(t.TransformPoint(Vector3(offset + c)));
            break;
        }
        case ShadowShape2D::Polygon:
            for (Vector2 p : points) out.push_back(t.TransformPoint(Vector3(offset + p)));
            break;
        case ShadowShape2D::Collider: {
            if (!lighting::ColliderOutline(gameObject(), out, closed)) {
                // The key holds the object's path, so each object warns once however often its
                // outline is requested.
                Log::Once(
                    "ShadowCaster2D.noCollider." + gameObject().Path(), LogLevel::Warning,
                    "ShadowCaster2D on '" + gameObject().Path() +
                        "' takes its shape from a Collider2D but the object has none; it casts nothing");
                return;
            }
            break;
        }
    }
}

void ShadowCaster2D::OnEnable() {
    lighting::RegistryFor(gameObject().world()).casters.Add(this);
}
// Must mirror OnEnable, because the registry was handed this object's address.
void ShadowCaster2D::OnDisable() {
    lighting::RegistryFor(gameObject().world()).casters.Remove(this);
}

DH_REGISTER_COMPONENT(ShadowCaster2D, Component) {
    t.Field<&ShadowCaster2D::shape>("shape");
    t.Field<&ShadowCaster2D::size>("size");
    t.Field<&ShadowCaster2D::offset>("offset");
    t.Field<&ShadowCaster2D::points>("points");
}

}  // namespace engine
