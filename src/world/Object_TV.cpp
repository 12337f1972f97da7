/*
 * Switches a television's animator and sounds together and stores the state in the static isOn.
 * PostOnOffEvent sends that flag over the event bus, and enabled televisions apply it in OnEvent
 * through ControlOnOffImmediate. A direct switch therefore reaches the others only once
 * PostOnOffEvent is called.
 */
#include "world/Object_TV.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "world/PropEvents.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void Object_TV::OnEnable() {
    propevents::Listen({EVENT_TYPE::ON_OFF_TV}, EventLibrary::OnEvent(this, &Object_TV::OnEvent));
}

void Object_TV::OnDisable() {
    // The listener is built anew here, so it must name the same object and method as the one in
    // OnEnable.
    propevents::Unlisten({EVENT_TYPE::ON_OFF_TV}, EventLibrary::OnEvent(this, &Object_TV::OnEvent));
}

void Object_TV::Start() {
    ControlOnOffImmediate(isOnAtFirst);
}

void Object_TV::OnEvent(EVENT_TYPE type, engine::Component*, const EventParam& param) {
    // A notification whose param holds no bool leaves the television as it is.
    if (type == EVENT_TYPE::ON_OFF_TV && param.Is<bool>()) ControlOnOffImmediate(param.AsBool());
}

void Object_TV::ControlOnOffImmediate(bool isActive) {
    isOn = isActive;
    if (engine::Animator* a = tvAni.Get())
        a->SetBool("isOn", isActive);
    else
        propevents::ReportMissing(*this, "Object_TV", "tvAni");
    // Runs even when the animator is missing, so the sounds still follow the switch.
    for (auto& s : tvSound)
        if (s) s->SetEnabled(isActive);
}

void Object_TV::PostOnOffEvent() {
    propevents::Post(EVENT_TYPE::ON_OFF_TV, this, isOn);
}

DH_REGISTER_COMPONENT(Object_TV, Object) {
    t.Field<&Object_TV::tvSound>("tvSound");
    t.Field<&Object_TV::isOnAtFirst>("isOnAtFirst");
    t.Field<&Object_TV::tvAni>("tvAni");
    t.Op<&Object_TV::ControlOnOffImmediate>("ControlOnOffImmediate");
    t.Op<&Object_TV::PostOnOffEvent>("PostOnOffEvent");
}

}  // namespace duskhouse
