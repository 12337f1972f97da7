/*
 * Resolves anchors, pivot and size into a local position and an own-space rectangle, and answers
 * screen queries from them. Resolve needs the parent's rectangle to be current, so parents go
 * first. lastLocal_ and synced_ record the position at the last sync, which is how a move made
 * through the Transform is told from a change to anchoredPosition. The screen queries combine the
 * stored rectangle with the live Transform.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

DH_REGISTER_COMPONENT(RectTransform, Component) {
    t.Field<&RectTransform::anchorMin>("anchorMin");
    t.Field<&RectTransform::anchorMax>("anchorMax");
    t.Field<&RectTransform::anchoredPosition>("anchoredPosition");
    t.Field<&RectTransform::sizeDelta>("sizeDelta");
    t.Field<&RectTransform::pivot>("pivot");
}

namespace {
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
}  // namespace

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Mul(sizeDelta, pivot);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Mul(sizeDelta, Vector2{1 - pivot.x, 1 - pivot.y});
}

// Moves only the left and top edges. With size 100, pivot 0.5 and position 0, going from -50 to
// -30 gives d = 20, size 80 and position 10, so offsetMax is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += Mul(d, Vector2{1 - pivot.x, 1 - pivot.y});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Mul(d, pivot);
}

// For a parent spanning x -400 to 400, anchors 0 and 1, sizeDelta -20, pivot 0.5 and
// anchoredPosition 0, the span is 800, the size 780 and the reference point 0, so the element runs
// from -390 to 390 around its pivot.
void RectTransform::Resolve(const RectF& parent) {
    const Vector2 pmin{parent.x, parent.y}, psize{parent.w, parent.h};
    const Vector2 amin = pmin + Mul(psize, anchorMin);
    const Vector2 amax = pmin + Mul(psize, anchorMax);
    const Vector2 span = amax - amin;
    const Vector2 size = span + sizeDelta;
    const Vector2 ref = amin + Mul(span, pivot);

    Transform& t = transform();
    const Vector3 lp = t.localPosition();
    // Moved through the Transform since the last layout: that move wins.
    if (synced_ && (lp.x != lastLocal_.x || lp.y != lastLocal_.y))
        anchoredPosition = Vector2{lp.x, lp.y} - ref;
    const Vector2 desired = ref + anchoredPosition;
    if (desired.x != lp.x || desired.y != lp.y) t.SetLocalPosition({desired.x, desired.y, lp.z});
    // Must hold exactly what was written to the Transform: the next call compares without
    // tolerance, and any difference would be taken for an outside move and overwrite
    // anchoredPosition.
    lastLocal_ = desired;
    synced_ = true;
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::Awake() {
    const Vector3 lp = transform().localPosition();
    lastLocal_ = {lp.x, lp.y};
    synced_ = true;
}

void RectTransform::SetRootRect(const RectF& rect) {
    rect_ = rect;
    lastLocal_ = transform().localPosition();
    // Cleared so that a later Resolve places the element from anchoredPosition instead of reading
    // its current position as a move.
    synced_ = false;
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    const Transform& t = transform();
    const float z = t.localPosition().z;
    out[0] = t.TransformPoint({rect_.x, rect_.y, z});
    out[1] = t.TransformPoint({rect_.x + rect_.w, rect_.y, z});
    out[2] = t.TransformPoint({rect_.x + rect_.w, rect_.y + rect_.h, z});
    out[3] = t.TransformPoint({rect_.x, rect_.y + rect_.h, z});
}

// Takes the extremes of all four corners because turning or mirroring can make any of them the
// outermost. A 10x10 square turned by 45 degrees gives bounds of about 14.1x14.1.
RectF RectTransform::ScreenRect() const {
    Vector2 c[4];
    GetScreenCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
    const Transform& t = transform();
    const Vector3 local = t.InverseTransformPoint({p.x, p.y, t.position().z});
    // An inverse through a zero scale may not be finite; such an element contains no point.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    // Right and bottom edges are excluded, so a point on the border shared by two neighbours hits
    // only one of them.
    return local.x >= rect_.x && local.x < rect_.x + rect_.w && local.y >= rect_.y &&
           local.y < rect_.y + rect_.h;
}

}  // namespace engine
