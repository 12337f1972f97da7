#pragma once
// The bed the child pushes: while active it slides left at moveSpeed for as long as the
// joystick is held, with its drag sound; touching a marker tagged "InteractableObject"
// runs onTriggerNextStage. Scene data switches it on only while the child is at it.

#include "core/EventLibrary.h"
#include "platform/core/Callback.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
}  // namespace engine

namespace duskhouse {

class Object_Bed : public Object {
public:
    engine::CallbackList<> onTriggerNextStage;
    float moveSpeed = 0.0f;                // units per second, along -x
    engine::Ref<engine::Animator> bedAni;  // driven by its playback speed only
    engine::Ref<engine::GameObject> dragSound;
    bool isMovingPlayer = false;

    // Enables or disables this component alone (the bed stays in place and in view):
    // the push zone's callback lists call it as the child comes and goes.
    void ControlPush(bool isOn) { SetEnabled(isOn); }

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE type, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    // `report`: a missing reference is logged (not while the bed is being switched off,
    // when its children may already be gone).
    void SetDragging(bool dragging, bool report = true);
};

}  // namespace duskhouse
