#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Pressing or dragging
// sets the value from the pointer's place in the fill area (the parent of fillRect,
// else the slider's own rectangle); onValueChanged reports each change. The fill's
// right anchor and the handle's anchors follow the value. Focused, Left and Right
// step it by a tenth.

#include "platform/core/Callback.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    CallbackList<float> onValueChanged;

    // Clamps to the range and notifies if the value changed.
    void SetValue(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    // Moves by `steps` tenths of the range (keyboard).
    void Step(int steps);

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void UpdateVisual() override;

private:
    void SetFromPointer(Vector2 screen);
};

}  // namespace engine
