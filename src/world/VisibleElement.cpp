/*
 * Gives the base an empty ControlVisiable, so an element without one ignores its room.
 */
#include "world/VisibleElement.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

void VisibleElement::ControlVisiable(bool /*isVisible*/, float /*fadeTime*/) {}

DH_REGISTER_COMPONENT(VisibleElement, engine::Component) {}

}  // namespace duskhouse
