/*
 * Records the colours of the sprites under a root and fades them to black or back. Collect must
 * run while the sprites have their normal colours, since Fade returns to what it captured. Both
 * lists are filled together, so one index serves both.
 */
#include "world/SpriteFade.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SpriteTweens.h"

namespace duskhouse {

void FadedSprites::Collect(engine::GameObject& root) {
    sprites.clear();
    beforeColors.clear();
    for (auto* sr : root.GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        sprites.emplace_back(sr);
        beforeColors.push_back(sr->color);
    }
}

void FadedSprites::Fade(bool isVisible, float fadeTime) const {
    for (size_t i = 0; i < sprites.size(); ++i)
        FadeSpriteColor(sprites[i].Get(), isVisible ? beforeColors[i] : engine::Color::black(), fadeTime);
}

void FadeSpriteColor(engine::SpriteRenderer* renderer, engine::Color target, float fadeTime) {
    if (!renderer) return;
    // A tween still running on this renderer would go on writing its colour, even over the
    // immediate change below.
    renderer->gameObject().world().tweens().Kill(renderer, false);
    if (fadeTime <= 0) {
        renderer->color = target;
        return;
    }
    engine::DOColor(renderer, target, fadeTime);
}

}  // namespace duskhouse
