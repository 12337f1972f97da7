/*
 * Turns a graphic's own-space rectangle and colours into renderer calls. ScreenQuad maps the
 * rectangle to four screen corners, and DrawQuad picks a flat fill, a whole-texel texture draw or
 * free geometry from their shape. QuadContains applies the same corners and upright test to tell
 * whether the rectangle covers an area. Corners are computed on every call, so a moved Transform
 * takes effect at once.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

namespace {
constexpr float kUprightEps = 1e-4f;

// The corners (TL, TR, BR, BL) form an unturned, unmirrored rectangle.
bool Upright(const Vector2 q[4]) {
    // A half turn also keeps the edges level, but it puts TR left of TL, so the order tests are
    // needed to reject it.
    return std::fabs(q[0].y - q[1].y) < kUprightEps && std::fabs(q[0].x - q[3].x) < kUprightEps &&
           q[1].x > q[0].x && q[3].y > q[0].y;
}
}  // namespace

bool Graphic::QuadContains(const RectF& r, const RectF& screen) const {
    Vector2 q[4];
    ScreenQuad(r, q);
    // Corners 0 and 2 bound the quad only once it is known to be upright, so that test comes
    // first. A turned quad answers false even if it covers the area, which costs a draw but hides
    // nothing.
    return Upright(q) && q[0].x <= screen.x && q[0].y <= screen.y && q[2].x >= screen.x + screen.w &&
           q[2].y >= screen.y + screen.h;
}

void Graphic::DrawQuad(Renderer& renderer, const Texture* texture, const RectF& r, RectF uv, Color c,
                       BlendMode blend) const {
    Vector2 q[4];
    ScreenQuad(r, q);
    // Upright quads on whole texels go the renderer's merging way: panels, icons and
    // labels then become a few draws instead of one each.
    if (Upright(q)) {
        const RectF dst{q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
        if (!texture) {
            renderer.FillRect(dst, c);
            return;
        }
        const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        const float src[4] = {uv.x * tw, uv.y * th, uv.w * tw, uv.h * th};
        // A uv width of 0.25 is 64 texels on a 256-wide texture and passes; on a 250-wide one it
        // is 62.5 and goes to the geometry path, because rounding would shift the image. Negative
        // values, such as a mirrored uv, go there too.
        if (std::all_of(std::begin(src), std::end(src),
                        [](float v) { return std::fabs(v - std::round(v)) < 1e-3f && v >= -1e-3f; })) {
            const RectI texels{static_cast<int>(std::lround(src[0])), static_cast<int>(std::lround(src[1])),
                               static_cast<int>(std::lround(src[2])), static_cast<int>(std::lround(src[3]))};
            // A source that rounds to zero texels has no integer rectangle to draw from and falls
            // through to geometry.
            if (texels.w > 0 && texels.h > 0) {
                renderer.DrawTexture(*texture, texels, dst, c, blend);
                return;
            }
        }
    }
    const Vertex v[4] = {
        {q[0], c, {uv.x, uv.y}},
        {q[1], c, {uv.x + uv.w, uv.y}},
        {q[2], c, {uv.x + uv.w, uv.y + uv.h}},
        {q[3], c, {uv.x, uv.y + uv.h}},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    renderer.DrawGeometry(texture, v, 4, kIndices, 6, blend);
}

}  // namespace engine
