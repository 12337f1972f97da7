#pragma once
// A floor sprite of a room. With shadows on, floors are never blackened (the shadows
// already hide what the child cannot see); with them off, a hidden room's floor goes
// black with the rest of the room.

#include "core/EventLibrary.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "world/ShadowSetting.h"
#include "world/VisibleElement.h"

namespace engine {
class SpriteRenderer;
}

namespace duskhouse {

class VisibleElement_Floor : public VisibleElement {
public:
    // The renderer's colour on creation.
    engine::Color beforeColor{1, 1, 1, 1};
    // The visibility its room asked for last.
    bool isCurVisible = false;

    void ControlVisiable(bool isVisible, float fadeTime) override;
    // Bus listener for ON_OFF_SHADOW (bool: the new setting).
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(bool visible, float time, bool shadowOn);

    engine::Ref<engine::SpriteRenderer> renderer_;
    ShadowListener shadow_;
};

}  // namespace duskhouse
