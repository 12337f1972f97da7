/*
 * Switches animator, sounds and light together, for this fireplace alone or, through a posted
 * event, for each one listening. SwitchFire does the common part, and the two public switches
 * differ only in how they then change the light. The static isOn holds the latest switch made on
 * any fireplace, and PostOnOffEvent sends that value, so the switch has to come before the post.
 */
#include "world/Object_Fireplace.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "world/PropEvents.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void Object_Fireplace::OnEnable() {
    propevents::Listen({EVENT_TYPE::ON_OFF_FIREPLACE},
                       EventLibrary::OnEvent(this, &Object_Fireplace::OnEvent));
}

void Object_Fireplace::OnDisable() {
    propevents::Unlisten({EVENT_TYPE::ON_OFF_FIREPLACE},
                         EventLibrary::OnEvent(this, &Object_Fireplace::OnEvent));
}

// Applies the starting state to this fireplace only and leaves the shared isOn as it is.
void Object_Fireplace::Start() {
    // Room visibility switches the fire's light only if the fire started lit.
    if (VisibleElement_Light* light = fireLight.Get())
        light->ControlOnOffRoot(isOnAtFirst);
    else
        propevents::ReportMissing(*this, "Object_Fireplace", "fireLight");
    if (engine::Animator* a = fireplaceAni.Get())
        a->SetBool("isOn", isOnAtFirst);
    else
        propevents::ReportMissing(*this, "Object_Fireplace", "fireplaceAni");
    // Empty entries are skipped without a report, unlike a missing light or animator.
    for (auto& s : fireSound)
        if (s) s->SetEnabled(isOnAtFirst);
}

void Object_Fireplace::OnEvent(EVENT_TYPE type, engine::Component*, const EventParam& param) {
    // The type test guards AsBool, so an event carrying anything but a bool is ignored. A posted
    // switch takes the immediate path and does not fade.
    if (type == EVENT_TYPE::ON_OFF_FIREPLACE && param.Is<bool>()) ControlOnOffImmediate(param.AsBool());
}

void Object_Fireplace::SwitchFire(bool isActive) {
    // Set before the reference checks, so the shared flag is right even when the animator is
    // missing.
    isOn = isActive;
    if (engine::Animator* a = fireplaceAni.Get())
        a->SetBool("isOn", isActive);
    else
        propevents::ReportMissing(*this, "Object_Fireplace", "fireplaceAni");
    for (auto& s : fireSound)
        if (s) s->SetEnabled(isActive);
}

void Object_Fireplace::ControlOnOffImmediate(bool isActive) {
    SwitchFire(isActive);
    if (VisibleElement_Light* light = fireLight.Get())
        light->ControlOnOffImmediate(isActive);
    else
        propevents::ReportMissing(*this, "Object_Fireplace", "fireLight");
}

void Object_Fireplace::CntrolOnOffFade(bool isActive) {
    SwitchFire(isActive);
    // Only the light takes kFadeTime; the animator and sounds have already switched.
    if (VisibleElement_Light* light = fireLight.Get())
        light->ControlOnOff(isActive, kFadeTime);
    else
        propevents::ReportMissing(*this, "Object_Fireplace", "fireLight");
}

void Object_Fireplace::PostOnOffEvent() {
    // The flag is read at the moment of posting: after ControlOnOffImmediate(false) the listeners
    // receive false.
    propevents::Post(EVENT_TYPE::ON_OFF_FIREPLACE, this, isOn);
}

DH_REGISTER_COMPONENT(Object_Fireplace, Object) {
    t.Field<&Object_Fireplace::fireLight>("fireLight");
    t.Field<&Object_Fireplace::fireSound>("fireSound");
    t.Field<&Object_Fireplace::isOnAtFirst>("isOnAtFirst");
    t.Field<&Object_Fireplace::fireplaceAni>("fireplaceAni");
    t.Op<&Object_Fireplace::ControlOnOffImmediate>("ControlOnOffImmediate");
    t.Op<&Object_Fireplace::CntrolOnOffFade>("CntrolOnOffFade");
    t.Op<&Object_Fireplace::PostOnOffEvent>("PostOnOffEvent");
}

}  // namespace duskhouse
