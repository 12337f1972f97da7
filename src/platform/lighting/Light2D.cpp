/*
 * Keeps a light listed in its world's registry while it is enabled, computes its strength, and
 * registers its fields for reflection.
 */
#include "platform/lighting/Light2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/LightRegistry_internal.h"

namespace engine {

float Light2D::strength() const {
    // Each factor is clamped on its own, because two negatives would multiply to a positive: an
    // alpha of -1 and an intensity of -2 would give 2.
    return std::max(0.0f, color.a) * std::max(0.0f, intensity);
}

void Light2D::OnEnable() {
    lighting::RegistryFor(gameObject().world()).lights.Add(this);
}
void Light2D::OnDisable() {
    lighting::RegistryFor(gameObject().world()).lights.Remove(this);
}

DH_REGISTER_COMPONENT(Light2D, Component) {
    t.Field<&Light2D::type>("lightType");
    t.Field<&Light2D::color>("color");
    t.Field<&Light2D::intensity>("intensity");
    t.Field<&Light2D::innerRadius>("innerRadius");
    t.Field<&Light2D::outerRadius>("outerRadius");
    t.Field<&Light2D::falloff>("falloff");
    t.Field<&Light2D::innerAngle>("innerAngle");
    t.Field<&Light2D::outerAngle>("outerAngle");
    t.Field<&Light2D::shadowsEnabled>("shadowsEnabled");
    t.Field<&Light2D::targetSortingLayers>("targetSortingLayers");
}

}  // namespace engine
