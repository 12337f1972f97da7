/*
 * Keeps a light sprite listed in its world's registry while it is enabled and works out its size
 * in the world.
 */
#include "platform/lighting/LightSprite2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/LightRegistry_internal.h"

namespace engine {

Vector2 LightSprite2D::worldSize() const {
    if (!sprite) return {};
    Vector2 s = sprite->worldSize();
    Vector3 scale = transform().lossyScale();
    // Mirroring by a negative scale must not give a negative size: width 3 at scale -2 is 6.
    return {s.x * std::fabs(scale.x), s.y * std::fabs(scale.y)};
}

void LightSprite2D::OnEnable() {
    lighting::RegistryFor(gameObject().world()).sprites.Add(this);
}
void LightSprite2D::OnDisable() {
    lighting::RegistryFor(gameObject().world()).sprites.Remove(this);
}

DH_REGISTER_COMPONENT(LightSprite2D, Component) {
    t.Field<&LightSprite2D::sprite>("sprite");
    t.Field<&LightSprite2D::color>("color");
    t.Field<&LightSprite2D::affectsReceivers>("affectsReceivers");
}

}  // namespace engine
