/*
 * Tracks the pressed state and picks the tint of a control's graphic. Pointer events only set
 * pressed_; the colour reaches the graphic when UpdateVisual runs, so that must be called again
 * after a change in state.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

DH_REGISTER_COMPONENT(Selectable, Component) {
    t.Field<&Selectable::interactable>("interactable");
    t.Field<&Selectable::targetGraphic>("targetGraphic");
    t.Field<&Selectable::normalColor>("normalColor");
    t.Field<&Selectable::pressedColor>("pressedColor");
    t.Field<&Selectable::disabledColor>("disabledColor");
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Tested before ignoreParentGroups, so a group that shuts out its parents still
            // applies its own flag.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

Graphic* Selectable::ResolveTarget() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    // A press begun while disabled stays unpressed, even if the control is enabled before release.
    pressed_ = IsInteractable();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
}

void Selectable::UpdateVisual() {
    Graphic* g = ResolveTarget();
    if (!g) return;
    // Disabled outranks pressed, since a control can be turned off while it is held.
    g->SetTransitionTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

}  // namespace engine
