/*
 * Turns a batch of sprites into one indexed triangle draw through the backend's DrawGeometry, and
 * makes the shared atlas on first request.
 */
#include "platform/render/Renderer.h"

#include <vector>

#include "platform/render/TextureAtlas.h"

namespace engine {

Renderer::Renderer() = default;
// Defined here because the header only forward-declares TextureAtlas, and unique_ptr needs the
// complete type to delete it.
Renderer::~Renderer() = default;

TextureAtlas& Renderer::atlas() {
    if (!atlas_) atlas_ = std::make_unique<TextureAtlas>(*this);
    return *atlas_;
}

void Renderer::DrawSprites(const Texture& texture, const SpriteInstance* sprites, int count,
                           BlendMode blend) {
    // A negative count would become a huge size_t in the reserves below.
    if (count <= 0) return;
    std::vector<Vertex> v;
    std::vector<int> idx;
    v.reserve(static_cast<size_t>(count) * 4);
    idx.reserve(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const SpriteInstance& s = sprites[i];
        const int base = static_cast<int>(v.size());
        v.push_back({s.center - s.right - s.down, s.color, {s.u0, s.v0}});
        v.push_back({s.center + s.right - s.down, s.color, {s.u1, s.v0}});
        v.push_back({s.center + s.right + s.down, s.color, {s.u1, s.v1}});
        v.push_back({s.center - s.right + s.down, s.color, {s.u0, s.v1}});
        // Both triangles share the diagonal between corners 1 and 3; the second sprite (base 4)
        // gives 4,5,7 and 7,5,6.
        for (int k : {0, 1, 3, 3, 1, 2}) idx.push_back(base + k);
    }
    DrawGeometry(&texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                 blend);
}

}  // namespace engine
