#pragma once
// A sprite or a flat colour filling its rectangle, tinted by `color` (alpha included).

#include "platform/core/Assets.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    Asset<Sprite> sprite;  // none: a flat colour
    // Keep the sprite's aspect, centred in the rectangle.
    bool preserveAspect = false;

    void Draw(Renderer& renderer, const UIDrawContext& ctx) override;
};

}  // namespace engine
