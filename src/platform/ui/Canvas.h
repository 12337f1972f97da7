#pragma once
// The root of a user interface: screen space drawn over the world. Its children are
// laid out in canvas units, scaled to the screen from a reference resolution.
// Canvases draw in sortingOrder (then in the order they were enabled); inside a
// canvas, children after their parents, siblings in order. A canvas inside another
// canvas is part of its parent's tree (no separate sorting).

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode : uint32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    // 0: scale by the width ratio, 1: by the height ratio, between: blended (logarithmic).
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    // Screen pixels per canvas unit for a screen of this size.
    float ScaleFor(int screenWidth, int screenHeight) const;
    // As of the last layout.
    float currentScale() const { return currentScale_; }
    // True for a canvas with no canvas above it.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    // Enabled canvases in enable order (all worlds; the system filters its own).
    static const std::vector<Canvas*>& All();
    uint64_t enableSerial() const { return enableSerial_; }
    void SetCurrentScale(float s) { currentScale_ = s; }

private:
    float currentScale_ = 1.0f;
    uint64_t enableSerial_ = 0;
};

}  // namespace engine
