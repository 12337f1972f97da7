#include "platform/ui/Image.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(Image, Graphic) {
    t.Field<&Image::sprite>("sprite");
    t.Field<&Image::preserveAspect>("preserveAspect");
}

void Image::Draw(Renderer& renderer, const UIDrawContext& ctx) {
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f || ctx.rect.w == 0 || ctx.rect.h == 0) return;
    const Sprite* s = sprite.get();
    if (!s) {
        DrawQuad(renderer, nullptr, ctx.rect, {0, 0, 1, 1}, c);
        return;
    }
    // Without a texture (no renderer when it loaded) there is nothing to show.
    if (!s->texture || s->rect.w <= 0 || s->rect.h <= 0) return;
    const float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
    const RectF uv{s->rect.x / tw, s->rect.y / th, s->rect.w / tw, s->rect.h / th};
    const RectF r = FilledRect(*s, ctx.rect);
    // A sprite with no transparent pixel, drawn at full opacity, needs no blending: a
    // full-screen page then costs one plain fill.
    const BlendMode blend = s->opaque && c.a >= 1.0f ? BlendMode::None : BlendMode::Blend;
    DrawQuad(renderer, s->texture.get(), r, uv, c, blend);
}

RectF Image::FilledRect(const Sprite& s, const RectF& rect) const {
    RectF r = rect;
    if (!preserveAspect) return r;
    const float aspect = static_cast<float>(s.rect.w) / static_cast<float>(s.rect.h);
    if (r.w / r.h > aspect) {
        const float w = r.h * aspect;
        r.x += (r.w - w) * 0.5f;
        r.w = w;
    } else {
        const float h = r.w / aspect;
        r.y += (r.h - h) * 0.5f;
        r.h = h;
    }
    return r;
}

bool Image::CoversOpaquely(const UIDrawContext& ctx, const RectF& screen) const {
    // The same conditions under which Draw replaces what is below (alpha exactly 1).
    if (FinalColor(ctx.alpha).a < 1.0f || ctx.rect.w == 0 || ctx.rect.h == 0) return false;
    const Sprite* s = sprite.get();
    if (!s) return QuadContains(ctx.rect, screen);
    if (!s->opaque || !s->texture || s->rect.w <= 0 || s->rect.h <= 0) return false;
    return QuadContains(FilledRect(*s, ctx.rect), screen);
}

}  // namespace engine
