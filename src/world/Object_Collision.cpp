/*
 * Exposes three contact lists to scene data; handlers receive a pointer to the engine's own
 * record, borrowed for the call.
 */
#include "world/Object_Collision.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(Object_Collision, Object) {
    t.Field<&Object_Collision::onCollisionEnter>("onCollisionEnter");
    t.Field<&Object_Collision::onCollisionStay>("onCollisionStay");
    t.Field<&Object_Collision::onCollisionExit>("onCollisionExit");
}

}  // namespace duskhouse
