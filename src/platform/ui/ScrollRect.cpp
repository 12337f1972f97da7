/*
 * Scrolls by moving the content's Transform; RectTransform::Resolve later folds that move into
 * anchoredPosition. Range measures the content against the viewport, and both dragging and the
 * normalised position are worked out from its two results. No scroll position is stored, so
 * content moved by other code is picked up on the next call. Rectangles date from the last layout
 * while Transforms are live.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

DH_REGISTER_COMPONENT(ScrollRect, Component) {
    t.Field<&ScrollRect::content>("content");
    t.Field<&ScrollRect::viewport>("viewport");
    t.Field<&ScrollRect::horizontal>("horizontal");
    t.Field<&ScrollRect::vertical>("vertical");
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::Range(Vector2& scrollable, Vector2& offset) const {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    if (!v || !c) return false;
    const RectF cr = c->rect(), vr = v->rect();
    const Transform& vt = v->transform();
    // Both content corners are brought into the viewport's space, so a scale on the content counts
    // towards its size.
    const Vector3 cTopLeft = vt.InverseTransformPoint(c->transform().TransformPoint({cr.x, cr.y, 0}));
    const Vector3 cBottomRight =
        vt.InverseTransformPoint(c->transform().TransformPoint({cr.x + cr.w, cr.y + cr.h, 0}));
    if (!std::isfinite(cTopLeft.x) || !std::isfinite(cBottomRight.x)) return false;
    scrollable = {std::max(0.0f, (cBottomRight.x - cTopLeft.x) - vr.w),
                  std::max(0.0f, (cBottomRight.y - cTopLeft.y) - vr.h)};
    // Content 1000 high in a view 400 high, moved up by 150, gives scrollable.y = 600 and offset.y
    // = 150. Content smaller than the view has a range of 0.
    offset = {vr.x - cTopLeft.x, vr.y - cTopLeft.y};  // how far the content has moved past the top-left
    return true;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    Vector2 scrollable, offset;
    if (!c || !Range(scrollable, offset)) return;
    Transform& ct = c->transform();
    // The pointer's movement in the content's parent space (canvas units).
    const Transform* space = ct.parent();
    // Previous and current pointer positions are converted separately and then subtracted, which
    // cancels the parent's translation. At a scale of 2, a drag of 20 pixels becomes 10 units.
    Vector3 a{e.position.x - e.delta.x, e.position.y - e.delta.y, 0}, b{e.position.x, e.position.y, 0};
    if (space) {
        a = space->InverseTransformPoint(a);
        b = space->InverseTransformPoint(b);
    }
    const Vector2 d{b.x - a.x, b.y - a.y};
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    Vector3 lp = ct.localPosition();
    if (horizontal) {
        const float next = std::clamp(offset.x - d.x, 0.0f, scrollable.x);
        lp.x -= next - offset.x;
    }
    if (vertical) {
        // Dragging up by 30 from offset 150 gives d.y = -30 and next = 180, so the content moves
        // by -30. Content that is already out of range is pulled back by the clamp, even when d is
        // 0.
        const float next = std::clamp(offset.y - d.y, 0.0f, scrollable.y);
        lp.y -= next - offset.y;
    }
    ct.SetLocalPosition(lp);
}

float ScrollRect::verticalNormalizedPosition() const {
    Vector2 scrollable, offset;
    // Content that fits counts as being at the top, which also avoids dividing by zero.
    if (!Range(scrollable, offset) || scrollable.y <= 0) return 1.0f;
    return 1.0f - std::clamp(offset.y / scrollable.y, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* c = content.Get();
    Vector2 scrollable, offset;
    if (!c || !Range(scrollable, offset)) return;
    // The inverse of the getter: with 600 scrollable, v = 0.75 asks for offset 150. It ignores the
    // `vertical` flag, so code can still scroll when dragging is off.
    const float next = (1.0f - std::clamp(v, 0.0f, 1.0f)) * scrollable.y;
    Vector3 lp = c->transform().localPosition();
    lp.y -= next - offset.y;
    c->transform().SetLocalPosition(lp);
}

}  // namespace engine
