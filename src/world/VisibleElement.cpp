/*
 * Gives rooms a common call that derived elements override.
 */
#include "world/VisibleElement.h"

#include "platform/core/Reflection.h"

void VisibleElement::ControlVisiable(bool /*isVisible*/, float /*fadeTime*/) {}

DH_REGISTER_COMPONENT(VisibleElement, engine::Component) {}
