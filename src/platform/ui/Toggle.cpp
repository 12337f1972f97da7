/*
 * Clicks and the key press share Submit, which flips the state only while the toggle is
 * interactable and active. SetIsOn stores before it notifies, so a callback that reads isOn sees
 * the new value.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(Toggle, Selectable) {
    t.Field<&Toggle::isOn>("isOn");
    t.Field<&Toggle::graphic>("graphic");
    t.Field<&Toggle::onValueChanged>("onValueChanged");
    t.Op<&Toggle::SetIsOn>("SetIsOn");
}

void Toggle::SetIsOn(bool value) {
    if (value == isOn) return;
    isOn = value;
    onValueChanged.Invoke(isOn);
}

void Toggle::Submit() {
    if (IsInteractable() && isActiveAndEnabled()) SetIsOn(!isOn);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    Submit();
}

void Toggle::UpdateVisual() {
    Selectable::UpdateVisual();
    if (Graphic* g = graphic.Get()) g->SetCrossFadeAlpha(isOn ? 1.0f : 0.0f);
}

}  // namespace engine
