/*
 * Gathers the renderers once on Awake, then passes each ControlVisiable call on with the current
 * fadeTime, so callbacks supply only the direction.
 */
#include "world/ManualFadeDarkObject.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

void ManualFadeDarkObject::Awake() {
    faded.Collect(gameObject());
}

void ManualFadeDarkObject::ControlVisiable(bool isVisible) {
    faded.Fade(isVisible, fadeTime);
}

DH_REGISTER_COMPONENT(ManualFadeDarkObject, engine::Component) {
    using T = ManualFadeDarkObject;
    t.Field<&T::fadeTime>("fadeTime");
    t.Op<&T::ControlVisiable>("ControlVisiable");
}

}  // namespace duskhouse
