/*
 * Passes the light type and fade time set in scene data to the current player, and drops the call
 * when no player exists.
 */
#include "world/Object_ControlFlashLight.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

void Object_ControlFlashLight::ControlFlashLight() {
    if (auto* p = Player::Instance()) p->ControlFlashLight(controlType, fadeTime);
}

DH_REGISTER_COMPONENT(Object_ControlFlashLight, Object) {
    t.Field<&Object_ControlFlashLight::fadeTime>("fadeTime");
    t.Field<&Object_ControlFlashLight::controlType>("controlType");
    t.Op<&Object_ControlFlashLight::ControlFlashLight>("ControlFlashLight");
}

}  // namespace duskhouse
