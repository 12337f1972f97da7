#pragma once
// A sprite drawn into the light map additively (fire glow, lamp shades, window
// moonlight). Its colour tints it and the colour's alpha is its strength; the
// component's enabled flag switches it. Not shadowed.

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace engine {

class LightSprite2D : public Component {
public:
    Asset<Sprite> sprite;
    Color color{1, 1, 1, 1};
    // Whether light-event receivers count this sprite's light (as an ellipse filling
    // the sprite's quad, brightest at its centre).
    bool affectsReceivers = true;

    // World size of the drawn quad: the sprite's size times the object's scale.
    Vector2 worldSize() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
