/*
 * Passes room visibility on to faded, which Awake fills; sprites added later are not picked up.
 */
#include "world/VisibleElement_Object.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

void VisibleElement_Object::Awake() {
    faded.Collect(gameObject());
}

void VisibleElement_Object::ControlVisiable(bool isVisible, float fadeTime) {
    faded.Fade(isVisible, fadeTime);
}

DH_REGISTER_COMPONENT(VisibleElement_Object, VisibleElement) {}

}  // namespace duskhouse
