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

    // World-space corners carrying the sprite image's bottom-left, bottom-right,
    // top-right and top-left (flips mirror them about the pivot); false without a sprite.
    bool GetWorldCorners(Vector3 corners[4]) const;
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
