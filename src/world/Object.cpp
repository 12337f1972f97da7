/*
 * Base piece whose one registered op hands a callback list's flag straight to its own object.
 */
#include "world/Object.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void Object::ControlActive(bool isActive) {
    gameObject().SetActive(isActive);
}

DH_REGISTER_COMPONENT(Object, engine::Component) {
    t.Op<&Object::ControlActive>("ControlActive");
}

}  // namespace duskhouse
