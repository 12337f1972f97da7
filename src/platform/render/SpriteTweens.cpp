#include "platform/render/SpriteTweens.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

TweenPtr DOColor(SpriteRenderer* renderer, Color endColor, float duration) {
    if (!renderer) return nullptr;
    // A weak handle: the tween never touches a renderer that is gone.
    Ref<SpriteRenderer> ref(renderer);
    return renderer->gameObject().world().tweens().To(
        renderer, renderer, [ref] { return ref ? ref->color : Color{}; },
        [ref](Color v) {
            if (ref) ref->color = v;
        },
        endColor, duration);
}

}  // namespace engine
