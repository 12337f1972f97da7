#pragma once
// Draws a sprite at its object's transform (position at the sprite's pivot, rotated
// and scaled with the object) in sorting order: sorting layer, then sortingOrder,
// then creation order. Every field is read each frame, so animators and tweens can
// drive them through reflection.

#include <cstdint>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace engine {

// How the sprite fills its place: its image once at its own size, or repeated over
// `size` (numbers as scene data stores them).
enum class SpriteDrawMode : uint32_t {
    Simple = 0,
    Tiled = 2,
};

class SpriteRenderer : public Component {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    Asset<Sprite> sprite;
    Color color{1, 1, 1, 1};  // tint; alpha is opacity
    bool flipX = false;       // mirrored about the pivot
    bool flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    // Tiled: the area covered, in the object's units, placed by the sprite's pivot; the
    // image repeats from the area's bottom-left corner every `tileSize` (zero: the
    // sprite's own size), cut at the top and right edges. One renderer draws a whole
    // floor, one quad per repeat in a single batch.
    Vector2 size{0, 0};
    Vector2 tileSize{0, 0};

    // World-space corners carrying the sprite image's bottom-left, bottom-right,
    // top-right and top-left (flips mirror them about the pivot); tiled, those of the
    // whole area. False without a sprite.
    bool GetWorldCorners(Vector3 corners[4]) const;
    // Tiled with an area to cover (a repeat of zero size falls back to the sprite's).
    bool isTiled() const { return drawMode == SpriteDrawMode::Tiled && size.x > 0 && size.y > 0; }
    // The size of one repeat in the object's units.
    Vector2 TileSize() const;
    // Tie-breaker for equal layer and order: lower draws first (behind).
    uint64_t serial() const { return serial_; }

    void OnEnable() override;
    void OnDisable() override;

    // Every enabled renderer of every world (the render system filters by world).
    static const std::vector<SpriteRenderer*>& Enabled();

    // The render system's memo of the index of sortingLayerName, kept with the name
    // and the layer table it was found in, so a changed name is looked up again.
    struct LayerMemo {
        std::string name;
        int index = -1;
        const void* table = nullptr;
    };
    mutable LayerMemo layerMemo;

private:
    void Unlist();
    uint64_t serial_;
    int listIndex_ = -1;
};

}  // namespace engine
