#pragma once
// A named region of a texture, as scene data references it ("child_down_0").
// World size = rect size / pixelsPerUnit; the pivot (0..1, from bottom-left) is the
// point placed at the object's position.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace engine {

struct Sprite {
    static constexpr std::string_view kAssetKind = "sprite";
    std::string name;
    std::shared_ptr<Texture> texture;  // null until a renderer exists (headless)
    RectI rect;                        // pixels in the texture
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    bool placeholder = false;  // the visible stand-in for a missing sprite
    // Filled from the image when its texture loads: the part of `rect` (relative to
    // its top-left) that can show anything, and whether every pixel is opaque.
    // Drawing only `visible` skips transparent fill and keeps small props small.
    RectI visible{0, 0, 0, 0};
    bool visibleKnown = false;
    bool opaque = false;
    // Its atlas is being read in the background (a window): no texture yet, soon one.
    bool loading = false;

    Vector2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace engine
