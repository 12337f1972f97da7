#pragma once
// Lets a callback list start the audio source on its own object.

#include "world/Object.h"

namespace engine {
class AudioSource;
}

namespace duskhouse {

class Object_AudioSource : public Object {
public:
    engine::Ref<engine::AudioSource> audioSource;

    void Play();

protected:
    void Awake() override;
};

}  // namespace duskhouse
