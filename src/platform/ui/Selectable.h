#pragma once
// Base of the controls a player presses (Button, Toggle, Slider): whether it reacts,
// the graphic it tints while pressed or disabled, and the keyboard/gamepad press
// used by the focus model (ButtonFocus).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the Graphic on this object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable itself and not switched off by a canvas group above it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // The keyboard / gamepad press (Enter on the focused control).
    virtual void Submit() {}

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    // A control hidden mid-press gets no release: it must not come back pressed.
    void OnDisable() override { pressed_ = false; }

    // Applies the transition tint; the user-interface system calls it every frame.
    virtual void UpdateVisual();

protected:
    Graphic* ResolveTarget() const;

private:
    bool pressed_ = false;
};

}  // namespace engine
