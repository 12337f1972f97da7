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

    Vector2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

}  // namespace engine
