/*
 * Registers the two marker components, which have no fields to list.
 */
#include "platform/ui/ScreenStrip.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(ScreenStrip, Component) {}
DH_REGISTER_COMPONENT(KeepClearOfStrips, Component) {}

}  // namespace engine
