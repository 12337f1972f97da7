#pragma once
// Switches the shadow caster on its own object with the shadow setting.

#include "core/EventLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "world/ShadowSetting.h"

namespace engine {
class ShadowCaster2D;
}

namespace duskhouse {

class ControlActiveShadow : public engine::Component {
public:
    // Bus listener for ON_OFF_SHADOW (bool: the new setting).
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ShadowCaster2D> caster_;  // may be absent
    ShadowListener shadow_;
};

}  // namespace duskhouse
