#include "platform/ui/Graphic.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

DH_REGISTER_COMPONENT(Graphic, Component) {
    t.Field<&Graphic::color>("color");
    t.Field<&Graphic::raycastTarget>("raycastTarget");
}

Color Graphic::FinalColor(float groupAlpha) const {
    Color c = color * transitionTint_;
    c.a *= crossFadeAlpha_ * groupAlpha;
    return c;
}

void Graphic::ScreenQuad(const RectF& r, Vector2 out[4]) const {
    const Transform& t = transform();
    const float z = t.localPosition().z;
    out[0] = t.TransformPoint({r.x, r.y, z});
    out[1] = t.TransformPoint({r.x + r.w, r.y, z});
    out[2] = t.TransformPoint({r.x + r.w, r.y + r.h, z});
    out[3] = t.TransformPoint({r.x, r.y + r.h, z});
}

void Graphic::DrawQuad(Renderer& renderer, const Texture* texture, const RectF& r, RectF uv, Color c) const {
    Vector2 q[4];
    ScreenQuad(r, q);
    const Vertex v[4] = {
        {q[0], c, {uv.x, uv.y}},
        {q[1], c, {uv.x + uv.w, uv.y}},
        {q[2], c, {uv.x + uv.w, uv.y + uv.h}},
        {q[3], c, {uv.x, uv.y + uv.h}},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    renderer.DrawGeometry(texture, v, 4, kIndices, 6, BlendMode::Blend);
}

}  // namespace engine
