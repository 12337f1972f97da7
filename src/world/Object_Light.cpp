/*
 * Looks up the light element on its own object once, at creation.
 */
#include "world/Object_Light.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "world/VisibleElement_Light.h"

void Object_Light::Awake() {
    visibleLight = GetComponent<VisibleElement_Light>();
}

DH_REGISTER_COMPONENT(Object_Light, Object) {}
