#pragma once
// A television that switches on and off; every television of the house follows the
// last switch, and the shared flag takes the state of the last one that started.

#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

namespace duskhouse {

class Object_TV : public Object {
public:
    // Shared by every television; not reset by a retry.
    static inline bool isOn = false;

    std::vector<engine::Ref<engine::AudioSource>> tvSound;  // enabled while on
    bool isOnAtFirst = false;
    engine::Ref<engine::Animator> tvAni;  // bool "isOn"

    // Switches this television at once and sets the shared flag.
    void ControlOnOffImmediate(bool isActive);
    // Every listening television follows the shared flag.
    void PostOnOffEvent();

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE type, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

}  // namespace duskhouse
