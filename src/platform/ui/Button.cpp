/*
 * Routes pointer clicks through Press, which checks interactability and the active state at the
 * moment of the call before invoking onClick.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(Button, Selectable) {
    t.Field<&Button::onClick>("onClick");
    t.Op<&Button::Press>("Press");
}

void Button::Press() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

}  // namespace engine
