#pragma once
// Sprites as point sprites, drawn with GL directly beside SDL's renderer: one vertex
// and one primitive per sprite instead of four vertices and two triangles. A software
// rasteriser (llvmpipe) sets primitives up one by one on the calling thread, so this
// halves the main-thread cost of a frame of small sprites. Every piece of GL state
// touched is read first and put back after, so SDL's own cached view of the state
// stays true. Internal to the render facility.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace engine::detail {

class GlSprites {
public:
    // Null (logged once) when the context lacks what the point path needs.
    static std::unique_ptr<GlSprites> Create(bool gles);
    ~GlSprites();

    float maxPointSize() const { return maxPointSize_; }

    struct Target {
        int width = 0, height = 0;
        bool isTexture = false;  // SDL draws textures upside down relative to the window
        const RectI* clip = nullptr;
    };
    // Draws `count` sprites from the 2D texture `glTexture` (None or Blend only), each
    // whole wherever it lands. False (nothing drawn) when the target is too large for
    // the widened viewport this needs.
    bool Draw(unsigned glTexture, const SpriteInstance* sprites, int count, BlendMode blend,
              const Target& target);

private:
    struct Functions;
    struct Point {
        float x, y, size;
        uint8_t rgba[4];
        float uv[4];
        float axes[4];
    };
    GlSprites() = default;
    bool Init(bool gles);

    std::unique_ptr<Functions> gl_;
    unsigned program_ = 0;
    unsigned buffer_ = 0;
    int uView_ = -1, uFlip_ = -1, uTexture_ = -1;
    int maxViewport_[2] = {0, 0};
    float maxPointSize_ = 0;
    bool gles_ = false;
    std::vector<Point> points_;
};

}  // namespace engine::detail
