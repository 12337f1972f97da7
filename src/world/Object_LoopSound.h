#pragma once
// A looping ambience that fades in from silence and out to a stop over two seconds.

#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class AudioSource;
}

namespace duskhouse {

class Object_LoopSound : public Object {
public:
    static constexpr float kFadeTime = 2.0f;

    engine::Ref<engine::AudioSource> audioSource;  // first on the object or its children
    float maxVolume = 1.0f;

    // On: restarts the loop at volume 0 and fades it up to maxVolume. Off: fades it to 0
    // and stops it. Either first cancels a running fade, so a pending stop is dropped.
    void ControlOnOff(bool isOn);

protected:
    void Awake() override;
};

}  // namespace duskhouse
