#include "world/VisibleElement_Floor.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/render/SpriteRenderer.h"
#include "world/SpriteFade.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void VisibleElement_Floor::Awake() {
    if (auto* sr = GetComponent<engine::SpriteRenderer>()) {
        renderer_ = sr;
        beforeColor = sr->color;
    }
    shadow_.Add(EventLibrary::OnEvent::Of<&VisibleElement_Floor::OnEvent>(this), "VisibleElement_Floor");
}

void VisibleElement_Floor::OnDestroy() {
    shadow_.Remove();
}

void VisibleElement_Floor::ControlVisiable(bool isVisible, float fadeTime) {
    if (!renderer_) return;
    isCurVisible = isVisible;
    Apply(isVisible, fadeTime, ShadowSettingOn());
}

void VisibleElement_Floor::OnEvent(EVENT_TYPE eventType, engine::Component* /*sender*/,
                                   const EventParam& param) {
    if (eventType != EVENT_TYPE::ON_OFF_SHADOW || !param.Is<bool>()) return;
    // The event carries the new setting; the store already holds it when the settings
    // popup posts, and a sender that posts first still gets the floors it asked for.
    const bool on = param.AsBool();
    if (on)
        Apply(true, 0, on);
    else
        Apply(isCurVisible, 0, on);
}

void VisibleElement_Floor::Apply(bool visible, float time, bool shadowOn) {
    engine::SpriteRenderer* sr = renderer_.Get();
    if (!sr || (shadowOn && !visible)) return;
    FadeSpriteColor(sr, visible ? beforeColor : engine::Color::black(), time);
}

DH_REGISTER_COMPONENT(VisibleElement_Floor, VisibleElement) {}

}  // namespace duskhouse
