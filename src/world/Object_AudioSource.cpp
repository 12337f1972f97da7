/*
 * Awake caches the audio source found on the same object, and the registered Play op starts it,
 * doing nothing when there is none.
 */
#include "world/Object_AudioSource.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void Object_AudioSource::Awake() {
    audioSource = GetComponent<engine::AudioSource>();
}

void Object_AudioSource::Play() {
    if (auto* s = audioSource.Get()) s->Play();
}

DH_REGISTER_COMPONENT(Object_AudioSource, Object) {
    t.Op<&Object_AudioSource::Play>("Play");
}

}  // namespace duskhouse
