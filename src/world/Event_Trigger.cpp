/*
 * Registers the three callback lists as named fields; the handlers that invoke them are inline in
 * the class.
 */
#include "world/Event_Trigger.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(Event_Trigger, engine::Component) {
    t.Field<&Event_Trigger::onTriggerEnter>("onTriggerEnter");
    t.Field<&Event_Trigger::onTriggerStay>("onTriggerStay");
    t.Field<&Event_Trigger::onTriggerExit>("onTriggerExit");
}

}  // namespace duskhouse
