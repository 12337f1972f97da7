#pragma once
// Tween shortcut for sprite renderers, on the world's tweens with the renderer as
// key (tweens().Kill(renderer) stops them).

#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace engine {

class SpriteRenderer;

// Tints the renderer to endColor over `duration` seconds of scaled time.
TweenPtr DOColor(SpriteRenderer* renderer, Color endColor, float duration);

}  // namespace engine
