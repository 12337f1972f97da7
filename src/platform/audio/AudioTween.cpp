/*
 * Runs a volume fade on the tweens of the source's own World.
 */
#include "platform/audio/AudioTween.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"

namespace engine {

TweenPtr DOFade(AudioSource* source, float endVolume, float duration) {
    if (!source) return nullptr;
    // The tween may outlive the source, so both lambdas test the Ref: reading then gives 0 and
    // writing does nothing.
    Ref<AudioSource> ref(source);
    return source->gameObject().world().tweens().To(
        source, source, [ref] { return ref ? ref->volume : 0.0f; },
        [ref](float v) {
            if (auto* s = ref.Get()) s->volume = v;
        },
        endVolume, duration);
}

}  // namespace engine
