/*
 * Registers the focus settings under their string names; the component is plain data and has no
 * behaviour here.
 */
#include "platform/ui/ButtonFocus.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(ButtonFocus, Component) {
    t.Field<&ButtonFocus::isDefault>("isDefault");
    t.Field<&ButtonFocus::isCancel>("isCancel");
    t.Field<&ButtonFocus::arrowNavigation>("arrowNavigation");
    t.Field<&ButtonFocus::order>("order");
}

}  // namespace engine
