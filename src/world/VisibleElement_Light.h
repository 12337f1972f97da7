#pragma once
// The general light controller and the light element of room visibility: fades its
// 2D lights and light sprites to an alpha over time (or at once), switches them off
// at 0, blinks them (a fixed dim phase, a random bright phase) and recolours them.

#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "world/VisibleElement.h"

namespace engine {
class Light2D;
class LightSprite2D;
}  // namespace engine

namespace duskhouse {

class VisibleElement_Light : public VisibleElement {
public:
    // Called at the start of every dim phase of the blink (not when both levels are equal).
    engine::CallbackList<> onBlinkOffEvent;
    bool useBlink = false;
    // Alpha of a switched-on light and the bright level of the blink.
    float blinkOnAlpha = 1.0f;
    // The dim level of the blink.
    float blinkOffAlpha = 0.3f;
    // The bright phase lasts a random time in [blinkTime / 2, blinkTime * 2] seconds.
    float blinkTime = 0.0f;
    // Length of the dim phase, seconds.
    float blinkOffTime = 0.1f;
    // While false, room visibility leaves this light alone.
    bool isRootOn = true;
    // Found on creation: the lights and light sprites on this object and its active descendants.
    std::vector<engine::Ref<engine::Light2D>> lights;
    std::vector<engine::Ref<engine::LightSprite2D>> lightSprites;
    // Colour used by ChangeColor(true).
    engine::Color changeColor{1, 1, 1, 1};
    // The colours of `lights` on creation, in the same order.
    std::vector<engine::Color> initColor;

    // Room visibility: ControlOnOff(isVisible, fadeTime) while isRootOn.
    void ControlVisiable(bool isVisible, float fadeTime) override;
    void ControlOnOffRoot(bool isOn);
    // Fades everything to blinkOnAlpha (on) or 0 (off) over `time` seconds.
    void ControlOnOff(bool isOn, float time);
    // Stops everything running, then switches at once.
    void ControlOnOffImmediate(bool isOn);
    // blinkOnAlpha = alphaValue, then fades everything to it over `time` seconds.
    void ChangeLightAlpha(float alphaValue, float time);
    // Restarts the blink loop (dim phase first).
    void Blink();
    // RGB of every light to changeColor (true) or its creation colour (false), then Blink().
    void ChangeColor(bool change);
    void ControllBlinkOnAlpha(float value) { blinkOnAlpha = value; }
    void ControllBlinkOffAlpha(float value) { blinkOffAlpha = value; }
    void ControllBlinkTime(float value) { blinkTime = value; }
    void ControllBlinkOffTime(float value) { blinkOffTime = value; }
    // One-argument forms of ControlOnOff for callback lists: fade on / off over `time`.
    void FadeOn(float time) { ControlOnOff(true, time); }
    void FadeOff(float time) { ControlOnOff(false, time); }

    // Writes the alpha of every light (enabled exactly when above 0) and light sprite.
    void SetAlphaAll(float alpha);
    // Whether the blink loop is running.
    bool IsBlinking() const { return blinkCor_.IsRunning(); }
    // While held, the blink's dim phases stay at blinkOnAlpha (the loop and its timing
    // run on, so nothing else changes); holding during a dim phase brightens at once.
    // Several holders may hold at once (two ghosts in reach): each true is matched by
    // one false, and the blink dims again only once all have let go.
    void HoldSteady(bool hold);
    bool holdingSteady() const { return holders_ > 0; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FadeAll(float alpha, float time);
    template <class T>
    void FadeOne(T* target, float alpha, float time);
    template <class T>
    engine::Sequence FadeCor(engine::Ref<T> target, float alpha, float time);
    engine::Sequence BlinkCor();

    engine::SequenceHandle blinkCor_;
    int holders_ = 0;
};

// A separate kind of light element for scene data; behaves as VisibleElement_Light.
class VisibleElement_Light_Flash : public VisibleElement_Light {};

}  // namespace duskhouse
