/*
 * Fades one audio source, found in Awake, in or out with volume tweens; the latest call replaces a
 * fade still running.
 */
#include "world/Object_LoopSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTween.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace duskhouse {

void Object_LoopSound::Awake() {
    audioSource = gameObject().GetComponentInChildren<engine::AudioSource>(true);
}

void Object_LoopSound::ControlOnOff(bool isOn) {
    engine::AudioSource* source = audioSource.Get();
    if (!source) {
        engine::Log::Warning(gameObject().Path() + ": Object_LoopSound.audioSource: no audio source to fade");
        return;
    }
    gameObject().world().tweens().Kill(source, false);
    if (isOn) {
        // Silenced before Play, so the loop does not start at its old volume.
        source->volume = 0;
        source->Stop();
        source->Play();
        engine::DOFade(source, maxVolume, kFadeTime);
    } else {
        // The callback runs two seconds later, when the source may be gone, so it holds a Ref and
        // checks it instead of keeping the raw pointer.
        engine::Ref<engine::AudioSource> ref(source);
        engine::DOFade(source, 0, kFadeTime)->OnComplete([ref] {
            if (auto* s = ref.Get()) s->Stop();
        });
    }
}

DH_REGISTER_COMPONENT(Object_LoopSound, Object) {
    t.Field<&Object_LoopSound::maxVolume>("maxVolume");
    t.Op<&Object_LoopSound::ControlOnOff>("ControlOnOff");
}

}  // namespace duskhouse
