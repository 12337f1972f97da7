/*
 * Registers the hook by name and restarts its audio source on each event; when the reference
 * yields no source, the event does nothing.
 */
#include "audio/SoundAnimationEvent.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(SoundAnimationEvent, engine::Component) {
    t.Field<&SoundAnimationEvent::targetAudioSource>("targetAudioSource");
    t.Op<&SoundAnimationEvent::PlaySoundEvnet>("PlaySoundEvnet");
}

void SoundAnimationEvent::PlaySoundEvnet() {
    engine::AudioSource* s = targetAudioSource.Get();
    if (!s) return;
    s->Stop();
    s->Play();
}

}  // namespace duskhouse
