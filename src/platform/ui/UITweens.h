#pragma once
// Tween shortcuts for the user interface. The tween's key is the component, so
// Tweens().Kill(image) stops them; the tween ends without completing if the
// component is destroyed. A null target gives an already finished tween (logged).

#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace engine {

class Graphic;
class Image;
class Text;
class CanvasGroup;

// Alpha of the colour (the other channels are kept) to `endAlpha` over `duration` seconds.
TweenPtr DOFade(Graphic* graphic, float endAlpha, float duration);
TweenPtr DOFade(Image* image, float endAlpha, float duration);
TweenPtr DOFade(Text* text, float endAlpha, float duration);
// The group's alpha.
TweenPtr DOFade(CanvasGroup* group, float endAlpha, float duration);
// The whole colour, alpha included.
TweenPtr DOColor(Graphic* graphic, Color endColor, float duration);
TweenPtr DOColor(Image* image, Color endColor, float duration);

}  // namespace engine
