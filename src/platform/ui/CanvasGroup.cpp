/*
 * Registers the group settings under their string names; they are plain data, read by code that
 * walks up the hierarchy.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(CanvasGroup, Component) {
    t.Field<&CanvasGroup::alpha>("alpha");
    t.Field<&CanvasGroup::interactable>("interactable");
    t.Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
    t.Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

}  // namespace engine
