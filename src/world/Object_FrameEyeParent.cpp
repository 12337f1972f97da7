/*
 * Start applies isActiveEye once: the eye components take that state and the plain painting the
 * opposite. A later change of the flag has no effect here. Empty eye entries are skipped silently.
 */
#include "world/Object_FrameEyeParent.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "world/Object_FrameEye.h"
#include "world/PropEvents.h"

namespace duskhouse {

void Object_FrameEyeParent::Start() {
    for (auto& e : eyes)
        if (Object_FrameEye* eye = e.Get()) eye->SetEnabled(isActiveEye);
    if (engine::GameObject* plain = generalFrame.Get())
        plain->SetActive(!isActiveEye);
    else
        propevents::ReportMissing(*this, "Object_FrameEyeParent", "generalFrame");
}

DH_REGISTER_COMPONENT(Object_FrameEyeParent, Object) {
    t.Field<&Object_FrameEyeParent::eyes>("eyes");
    t.Field<&Object_FrameEyeParent::isActiveEye>("isActiveEye");
    t.Field<&Object_FrameEyeParent::generalFrame>("generalFrame");
}

}  // namespace duskhouse
