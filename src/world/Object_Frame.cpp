/*
 * One event and one static flag drive the drop. PostDropEvent reaches the listening frames through
 * OnEvent, Drop sets the flag and plays the animation, and Start uses the flag to put a frame that
 * starts later into its end pose.
 */
#include "world/Object_Frame.h"

#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"
#include "world/PropEvents.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void Object_Frame::OnEnable() {
    propevents::Listen({EVENT_TYPE::DROP_FRAME}, EventLibrary::OnEvent(this, &Object_Frame::OnEvent));
}

void Object_Frame::OnDisable() {
    propevents::Unlisten({EVENT_TYPE::DROP_FRAME}, EventLibrary::OnEvent(this, &Object_Frame::OnEvent));
}

void Object_Frame::Start() {
    // What has happened shows as it ended, not played over again.
    if (isDrop) ShowDropped(true);
}

void Object_Frame::OnEvent(EVENT_TYPE type, engine::Component*, const EventParam&) {
    if (type == EVENT_TYPE::DROP_FRAME) Drop();
}

void Object_Frame::PostDropEvent() {
    propevents::Post(EVENT_TYPE::DROP_FRAME, this);
}

void Object_Frame::Drop() {
    // A direct call animates this frame alone, yet the flag is shared, so frames that start
    // afterwards show as dropped too.
    isDrop = true;
    ShowDropped(false);
}

void Object_Frame::ShowDropped(bool atEnd) {
    if (engine::Animator* a = frameAni.Get()) {
        a->SetTrigger("dropTrigger");
        // The trigger has to be set first, so that there is a drop to skip through.
        if (atEnd) a->SkipToEnd();
    } else
        propevents::ReportMissing(*this, "Object_Frame", "frameAni");
}

DH_REGISTER_COMPONENT(Object_Frame, Object) {
    t.Field<&Object_Frame::frameAni>("frameAni");
    t.Op<&Object_Frame::PostDropEvent>("PostDropEvent");
    t.Op<&Object_Frame::Drop>("Drop");
}

}  // namespace duskhouse
