#pragma once
// A scroll view: dragging anywhere inside moves `content` within `viewport` (its own
// rectangle when none), clamped so the content never leaves a gap. Give the viewport
// a RectMask2D to clip the content. Disable the component (or set both axes false)
// to stop scrolling.

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;

    // 1 at the top, 0 at the bottom (as of the last layout).
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    void OnDrag(const PointerEvent& e) override;

private:
    RectTransform* View() const;
    // How far the content may move (canvas units) on each axis, and where it is now.
    bool Range(Vector2& scrollable, Vector2& offset) const;
};

}  // namespace engine
