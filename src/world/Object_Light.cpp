/*
 * Awake caches the light element on the same object; the switching itself is the inherited
 * ControlActive.
 */
#include "world/Object_Light.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

void Object_Light::Awake() {
    visibleLight = GetComponent<VisibleElement_Light>();
}

DH_REGISTER_COMPONENT(Object_Light, Object) {}

}  // namespace duskhouse
