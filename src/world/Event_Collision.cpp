/*
 * Forwards solid-contact events to three callback lists: each handler puts its collision through
 * the same filter, Accepts, before invoking its own list.
 */
#include "world/Event_Collision.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"

namespace duskhouse {

bool Event_Collision::Accepts(const engine::Collision2D& c) const {
    // With checkPlayer off, even a collision without a gameObject passes. With it on, the null
    // test must come before CompareTag, and such a collision is dropped.
    return !checkPlayer || (c.gameObject && c.gameObject->CompareTag("Player"));
}

void Event_Collision::OnCollisionEnter2D(const engine::Collision2D& c) {
    if (Accepts(c)) onCollisionEnter.Invoke(&c);
}

void Event_Collision::OnCollisionStay2D(const engine::Collision2D& c) {
    if (Accepts(c)) onCollisionStay.Invoke(&c);
}

void Event_Collision::OnCollisionExit2D(const engine::Collision2D& c) {
    if (Accepts(c)) onCollisionExit.Invoke(&c);
}

DH_REGISTER_COMPONENT(Event_Collision, engine::Component) {
    t.Field<&Event_Collision::onCollisionEnter>("onCollisionEnter");
    t.Field<&Event_Collision::onCollisionStay>("onCollisionStay");
    t.Field<&Event_Collision::onCollisionExit>("onCollisionExit");
    t.Field<&Event_Collision::checkPlayer>("checkPlayer");
}

}  // namespace duskhouse
