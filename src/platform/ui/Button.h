#pragma once
// A pressable control: a click (press and release over it) calls onClick, unless
// the button or a canvas group above it is not interactable (then it shows its
// disabled tint).

#include "platform/core/Callback.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    CallbackList<> onClick;

    // Clicks it as a player would (nothing if not interactable).
    void Press();
    void Submit() override { Press(); }
    void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace engine
