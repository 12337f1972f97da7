/*
 * Defines construction and destruction where TextureAtlas is complete, as atlas_ needs, and builds
 * the atlas lazily.
 */
#include "platform/render/Renderer.h"

#include "platform/render/TextureAtlas.h"

namespace engine {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

TextureAtlas& Renderer::atlas() {
    if (!atlas_) atlas_ = std::make_unique<TextureAtlas>(*this);
    return *atlas_;
}

}  // namespace engine
