/*
 * Every change to the value, from pointer, step or caller, ends in SetValue, which clamps, stores
 * and then notifies. UpdateVisual turns the stored value back into anchors, so the fill and handle
 * move at the next visual update, not inside SetValue.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

DH_REGISTER_COMPONENT(Slider, Selectable) {
    t.Field<&Slider::minValue>("minValue");
    t.Field<&Slider::maxValue>("maxValue");
    t.Field<&Slider::value>("value");
    t.Field<&Slider::fillRect>("fillRect");
    t.Field<&Slider::handleRect>("handleRect");
    t.Field<&Slider::onValueChanged>("onValueChanged");
    t.Op<&Slider::SetValue>("SetValue");
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    // The ends are sorted because std::clamp needs lo <= hi and minValue may be the larger one.
    // NaN and infinities are dropped before the clamp, since a NaN would pass through it and be
    // stored.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) return;
    v = std::clamp(v, lo, hi);
    if (v == value) return;
    value = v;
    onValueChanged.Invoke(value);
}

void Slider::Step(int steps) {
    if (IsInteractable()) SetValue(value + (maxValue - minValue) * 0.1f * static_cast<float>(steps));
}

void Slider::SetFromPointer(Vector2 screen) {
    RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.Get(); f && f->gameObject().parent())
        area = f->gameObject().parent()->GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area || area->rect().w <= 0) return;
    const Vector3 local = area->transform().InverseTransformPoint({screen.x, screen.y, 0});
    if (!std::isfinite(local.x)) return;
    // With an area of x -100 and width 200, a local x of 50 gives 150 / 200 = 0.75, which is 7.5
    // in a range of 0 to 10.
    SetNormalizedValue(std::clamp((local.x - area->rect().x) / area->rect().w, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::UpdateVisual() {
    Selectable::UpdateVisual();
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.Get()) {
        f->anchorMin.x = 0;
        f->anchorMax.x = t;
    }
    if (RectTransform* h = handleRect.Get()) {
        h->anchorMin.x = t;
        h->anchorMax.x = t;
    }
}

}  // namespace engine
