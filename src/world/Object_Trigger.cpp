/*
 * Passes 2D trigger contacts on to three callback lists, each behind the same Accepts filter.
 * Accepts is protected, so a derived class that overrides a contact method can apply the same
 * filter itself.
 */
#include "world/Object_Trigger.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"

namespace duskhouse {

bool Object_Trigger::Accepts(const engine::Collider2D& other) const {
    // With checkPlayer off the tag is not looked at and any collider passes.
    return !checkPlayer || other.CompareTag("Player");
}

void Object_Trigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (Accepts(other)) onTriggerEnter.Invoke(&other);
}

void Object_Trigger::OnTriggerStay2D(engine::Collider2D& other) {
    if (Accepts(other)) onTriggerStay.Invoke(&other);
}

void Object_Trigger::OnTriggerExit2D(engine::Collider2D& other) {
    if (Accepts(other)) onTriggerExit.Invoke(&other);
}

DH_REGISTER_COMPONENT(Object_Trigger, Object) {
    t.Field<&Object_Trigger::onTriggerEnter>("onTriggerEnter");
    t.Field<&Object_Trigger::onTriggerStay>("onTriggerStay");
    t.Field<&Object_Trigger::onTriggerExit>("onTriggerExit");
    t.Field<&Object_Trigger::checkPlayer>("checkPlayer");
}

}  // namespace duskhouse
