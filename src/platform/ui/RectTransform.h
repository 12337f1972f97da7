#pragma once
// The rectangle of a user-interface element, laid out in its parent's rectangle.
// Canvas space is screen-like: x right, y DOWN, anchors and pivot (0, 0) at the
// top-left and (1, 1) at the bottom-right. Units are canvas units (reference
// pixels); the canvas scales them to screen pixels.
//
// The object's Transform holds the result: its local position is the pivot's place
// in the parent (anchor reference point + anchoredPosition), kept in step both ways,
// so code may move an element through its Transform (a world position is then in
// screen pixels, like a pointer position) or through anchoredPosition.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // The rectangle in the element's own space (origin at the pivot), as of the last layout.
    RectF rect() const { return rect_; }
    Vector2 size() const { return {rect_.w, rect_.h}; }

    // Edges relative to the anchors (offsetMin: left/top, offsetMax: right/bottom).
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The four corners in screen pixels (top-left, top-right, bottom-right, bottom-left).
    void GetScreenCorners(Vector2 out[4]) const;
    // Axis-aligned screen-pixel bounds of the element.
    RectF ScreenRect() const;
    // True if the screen point lies inside the element (any rotation or scale).
    bool ContainsScreenPoint(Vector2 screen) const;

    // Lays the element out inside `parentRect` (the parent's own-space rectangle).
    // The user-interface system calls this every frame, parents first.
    void Resolve(const RectF& parentRect);
    // Sets the rectangle directly (canvas roots).
    void SetRootRect(const RectF& rect);

    // Takes the Transform's position at creation as the baseline, so a move made
    // through the Transform before the first layout (hidden at once, placed later)
    // is kept like any later one.
    void Awake() override;

private:
    RectF rect_{-50, -50, 100, 100};
    Vector2 lastLocal_{};
    bool synced_ = false;
};

}  // namespace engine
