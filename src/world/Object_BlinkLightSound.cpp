/*
 * Restarts one assigned audio source on each call, and reports the missing reference when none is
 * assigned.
 */
#include "world/Object_BlinkLightSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "world/PropEvents.h"

namespace duskhouse {

void Object_BlinkLightSound::PlayBlinkSound() {
    engine::AudioSource* s = blinkSound.Get();
    if (!s) {
        propevents::ReportMissing(*this, "Object_BlinkLightSound", "blinkSound");
        return;
    }
    // A buzz still sounding is cut here, so calls in quick succession shorten one another.
    s->Stop();
    s->Play();
}

DH_REGISTER_COMPONENT(Object_BlinkLightSound, Object) {
    t.Field<&Object_BlinkLightSound::blinkSound>("blinkSound");
    t.Op<&Object_BlinkLightSound::PlayBlinkSound>("PlayBlinkSound");
}

}  // namespace duskhouse
