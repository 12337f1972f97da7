#pragma once
// A self-running flicker for decorative lights (bright for a random time, dim for
// 0.1 s), with a fade in or out that callbacks can trigger.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class Light2D;
class LightSprite2D;
}  // namespace engine

namespace duskhouse {

class LightFlashing : public engine::Component {
public:
    float onLightA = 1.0f;   // bright level
    float offLightA = 0.3f;  // dim level
    // Found on creation: the lights and light sprites on this object and its active descendants.
    std::vector<engine::Ref<engine::Light2D>> lights;
    std::vector<engine::Ref<engine::LightSprite2D>> lightSprites;
    // The bright phase lasts a random time in [time / 2, time * 2] seconds.
    float time = 0.0f;

    // Enables or disables every light and light sprite; the flicker keeps running.
    void ControlOnOff(bool isOn);
    // Stops everything running and fades each light and light sprite in (to onLightA)
    // or out (to 0) over `time` seconds; every finished fade-in starts its own flicker.
    void FadeLights(bool fadeIn, float fadeTime);
    // One-argument forms for callback lists.
    void FadeInLights(float fadeTime) { FadeLights(true, fadeTime); }
    void FadeOutLights(float fadeTime) { FadeLights(false, fadeTime); }

    // Flicker loops running now.
    int FlickerLoopCount() const { return flickerLoops_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetLevel(float level);
    engine::Sequence FlickerCor();
    template <class T>
    engine::Sequence FadeCor(engine::Ref<T> target, bool fadeIn, float fadeTime);

    int flickerLoops_ = 0;
};

}  // namespace duskhouse
