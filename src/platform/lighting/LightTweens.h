#pragma once
// Tween shortcuts for lights and light sprites on the world's tweens (key: the
// component, so Tweens().Kill(light) stops them). Null targets give null.

#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace engine {

class Light2D;
class LightSprite2D;

// Alpha (the strength) to endAlpha over duration seconds.
TweenPtr DOFade(Light2D* light, float endAlpha, float duration);
TweenPtr DOIntensity(Light2D* light, float endIntensity, float duration);
// The whole colour, alpha included.
TweenPtr DOColor(Light2D* light, Color endColor, float duration);

TweenPtr DOFade(LightSprite2D* sprite, float endAlpha, float duration);
TweenPtr DOColor(LightSprite2D* sprite, Color endColor, float duration);

}  // namespace engine
