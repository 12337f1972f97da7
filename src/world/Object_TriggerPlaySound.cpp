/*
 * Plays playSfx when a collider tagged Player enters and a use is left, then charges the use;
 * other colliders cost nothing, and a playCount of 0 keeps the zone silent.
 */
#include "world/Object_TriggerPlaySound.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"
#include "world/Object_Sound.h"

namespace duskhouse {

void Object_TriggerPlaySound::OnTriggerEnter2D(engine::Collider2D& other) {
    if ((playCount >= 0 && remainPlayCount <= 0) || !other.CompareTag("Player")) return;
    PlayObjectSfx(playSfx);
    --remainPlayCount;
}

DH_REGISTER_COMPONENT(Object_TriggerPlaySound, engine::Component) {
    t.Field<&Object_TriggerPlaySound::playCount>("playCount");
    t.Field<&Object_TriggerPlaySound::playSfx>("playSfx");
}

}  // namespace duskhouse
