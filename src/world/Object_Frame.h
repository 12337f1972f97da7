#pragma once
// A picture frame that drops off the wall; every frame of the house shares the flag.

#include "core/EventLibrary.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class Animator;
}

namespace duskhouse {

class Object_Frame : public Object {
public:
    // Shared by every frame; see EventPropFlags::ResetForNewGame.
    static inline bool isDrop = false;

    engine::Ref<engine::Animator> frameAni;  // trigger "dropTrigger"

    // Every listening frame drops (this one included).
    void PostDropEvent();
    // This frame only.
    void Drop();

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE type, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // atEnd: at once in the end pose (a prop rebuilt after it happened).
    void ShowDropped(bool atEnd);
};

}  // namespace duskhouse
