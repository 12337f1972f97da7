#pragma once
// The buzz of a failing light: its light element's dim phase calls PlayBlinkSound,
// which starts the buzz again from the top.

#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class AudioSource;
}

namespace duskhouse {

class Object_BlinkLightSound : public Object {
public:
    engine::Ref<engine::AudioSource> blinkSound;

    void PlayBlinkSound();
};

}  // namespace duskhouse
