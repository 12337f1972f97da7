#pragma once
// Animation-event hook: restarts an audio source set in scene data.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace duskhouse {

class SoundAnimationEvent : public engine::Component {
public:
    engine::Ref<engine::AudioSource> targetAudioSource;

    // Stops the source and plays it again from the start.
    void PlaySoundEvnet();
};

}  // namespace duskhouse
