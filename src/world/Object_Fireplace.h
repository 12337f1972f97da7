#pragma once
// A fireplace that is lit or put out, at once or with its light fading; every
// fireplace of the house follows a posted switch.

#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

namespace duskhouse {

class VisibleElement_Light;

class Object_Fireplace : public Object {
public:
    // Shared by every fireplace; a retry lights it again (EventPropFlags::ResetForNewGame).
    static inline bool isOn = false;
    static constexpr float kFadeTime = 1.0f;  // seconds of the faded switch

    engine::Ref<VisibleElement_Light> fireLight;
    std::vector<engine::Ref<engine::AudioSource>> fireSound;  // enabled while lit
    bool isOnAtFirst = false;
    engine::Ref<engine::Animator> fireplaceAni;  // bool "isOn"

    void ControlOnOffImmediate(bool isActive);
    // The same, with the light fading over a second.
    void CntrolOnOffFade(bool isActive);
    // Every listening fireplace switches at once to the shared flag.
    void PostOnOffEvent();

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE type, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Flag, animator and sources; the light is the caller's.
    void SwitchFire(bool isActive);
};

}  // namespace duskhouse
