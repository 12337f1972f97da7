/*
 * Registers the mask as a component with no fields.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(RectMask2D, Component) {}

}  // namespace engine
