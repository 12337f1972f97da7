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
    // An opaque sprite (or a flat colour) at full opacity over the whole of `screen`.
    bool CoversOpaquely(const UIDrawContext& ctx, const RectF& screen) const override;
    bool WaitingForArt() const override {
        const Sprite* s = sprite.get();
        return s && s->loading && !s->texture;
    }

private:
    // The rectangle the sprite fills: ctx's, narrowed to the sprite's aspect if kept.
    RectF FilledRect(const Sprite& s, const RectF& r) const;
};

}  // namespace engine
