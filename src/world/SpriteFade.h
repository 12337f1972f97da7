#pragma once
// The colour fade that room visibility and the dark-object callbacks share: a shown
// sprite goes back to the colour it had when it was collected, a hidden one to
// opaque black.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace duskhouse {

struct FadedSprites {
    std::vector<engine::Ref<engine::SpriteRenderer>> sprites;
    std::vector<engine::Color> beforeColors;

    // The renderers on `root` and its active descendants, with their colours now.
    void Collect(engine::GameObject& root);
    // Fades every sprite to its remembered colour (visible) or opaque black.
    void Fade(bool isVisible, float fadeTime) const;
};

// Kills the colour tweens on the renderer (without completing them) and fades it to
// `target` over fadeTime seconds; at once when fadeTime is 0 or less.
void FadeSpriteColor(engine::SpriteRenderer* renderer, engine::Color target, float fadeTime);

}  // namespace duskhouse
