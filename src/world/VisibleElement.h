#pragma once
// Base of everything a room can show or hide. Rooms call ControlVisiable; the base
// does nothing.

#include "platform/core/Component.h"

namespace duskhouse {

class VisibleElement : public engine::Component {
public:
    // Shows (true) or hides the element, fading over fadeTime seconds.
    virtual void ControlVisiable(bool isVisible, float fadeTime);
};

}  // namespace duskhouse
