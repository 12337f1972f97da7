/*
 * Starts a timed burst of sounds on the player's contact and keeps its handle in playCor, which
 * IsBursting consults to turn away further contacts.
 */
#include "world/Object_TriggerPlaySounds.h"

#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"
#include "world/Object_Sound.h"

namespace duskhouse {

void Object_TriggerPlaySounds::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!(playCount < 0 || remainPlayCount > 0) || !other.CompareTag("Player")) return;
    // A burst cut short by switching the object off frees the zone again.
    if (IsBursting()) return;
    engine::SequenceHandle burst = StartSequence(Burst());
    // If the burst is already over when StartSequence returns, an empty handle is stored instead
    // of a finished one.
    playCor = burst.IsRunning() ? burst : engine::SequenceHandle{};
}

engine::Sequence Object_TriggerPlaySounds::Burst() {
    for (int i = 0; i < playCountAtOnce; ++i) {
        PlayObjectSfx(playSfx);
        co_await engine::WaitSeconds{playDelay};
    }
    playCor = {};
    // A burst stopped midway does not get here, so it costs no use. Until this line the count
    // still includes the running burst.
    --remainPlayCount;
}

DH_REGISTER_COMPONENT(Object_TriggerPlaySounds, engine::Component) {
    t.Field<&Object_TriggerPlaySounds::playCount>("playCount");
    t.Field<&Object_TriggerPlaySounds::playSfx>("playSfx");
    t.Field<&Object_TriggerPlaySounds::playCountAtOnce>("playCountAtOnce");
    t.Field<&Object_TriggerPlaySounds::playDelay>("playDelay");
}

}  // namespace duskhouse
