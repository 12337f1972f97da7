#pragma once
// Marks a selectable on the same object as reachable without a pointer. The focus
// scope is the group (canvas group or canvas) of the topmost visible marked control:
// an open popup above the screen takes the focus. Within the scope Tab moves the
// focus, Enter (gamepad A / Start) presses the focused control, Escape (gamepad B /
// Back) presses the scope's cancel control, if it has one. The first control marked
// isDefault (else the first in drawing order) is focused when a scope appears.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class ButtonFocus : public Component {
public:
    bool isDefault = false;
    bool isCancel = false;
    // Tab order inside the scope; ties keep drawing order.
    int order = 0;
    // The arrow keys (the gamepad's d-pad) move the focus in this control's scope too,
    // Up / Left back and Down / Right on, the first press showing it (menus; not the
    // play screen, where they walk). Left / Right step a focused slider instead.
    bool arrowNavigation = false;
};

}  // namespace engine
