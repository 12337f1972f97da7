/*
 * Awake subscribes and applies the present setting, OnEvent then follows later changes, and
 * OnDestroy unsubscribes. The caster is looked up once and kept as a handle, tested before each
 * use.
 */
#include "world/ControlActiveShadow.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/ShadowCaster2D.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void ControlActiveShadow::Awake() {
    shadow_.Add(EventLibrary::OnEvent::Of<&ControlActiveShadow::OnEvent>(this), "ControlActiveShadow");
    caster_ = GetComponent<engine::ShadowCaster2D>();
    // The event only reports changes, so the starting state has to be read here.
    if (auto* c = caster_.Get()) c->SetEnabled(ShadowSettingOn());
}

void ControlActiveShadow::OnDestroy() {
    shadow_.Remove();
}

void ControlActiveShadow::OnEvent(EVENT_TYPE eventType, engine::Component* /*sender*/,
                                  const EventParam& param) {
    // The type is tested first because AsBool is meant for a bool parameter.
    if (eventType != EVENT_TYPE::ON_OFF_SHADOW || !param.Is<bool>()) return;
    if (auto* c = caster_.Get()) c->SetEnabled(param.AsBool());
}

DH_REGISTER_COMPONENT(ControlActiveShadow, engine::Component) {}

}  // namespace duskhouse
