#pragma once
// The on-screen flashlight switch: each press plays the switch sound and hides or
// shows the child's flashlight.

#include "platform/core/Component.h"

namespace duskhouse {

class FlashlightButton : public engine::Component {
public:
    bool isOn = false;

    // Bound to a button in scene data.
    void ClickFlashlightButton();
    // The flashlight key (F unless the player chose another) presses it too.
    void Update() override;
};

}  // namespace duskhouse
