#pragma once
// Base of the interactive pieces scene data wires together: each can switch its own
// object (with its children) on and off from a callback list.

#include "platform/core/Component.h"

namespace duskhouse {

class Object : public engine::Component {
public:
    // Activates or deactivates this component's own object.
    void ControlActive(bool isActive);
};

}  // namespace duskhouse
