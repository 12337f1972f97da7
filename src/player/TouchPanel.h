#pragma once
// Turns input into movement events on the bus: a floating joystick (press anywhere
// on the panel, drag away from the press), the arrow keys (and the d-pad, which the
// input facility reports as arrow keys) and a gamepad's left stick. Posts MOVE_DRAG
// with a unit direction and MOVE_DRAG_END when the input stops; never moves anything.

#include "core/EventLibrary.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace duskhouse {

class TouchPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> joyStickBack;   // the base, shown while a touch is held
    engine::Ref<engine::GameObject> joyStickFront;  // the knob
    engine::Transform* joyStickBackTrans = nullptr;
    engine::Transform* joyStickFrontTrans = nullptr;
    float screenHeight = 0;  // pixels, read on the first frame
    bool isClick = false;
    bool isIgnoreInput = false;
    engine::Vector3 keyArrowTargetDir{0, 0, 0};
    bool pressingKeyboard = false;
    // Stick deflection (0..1) below which the gamepad's stick counts as released.
    float stickDeadZone = 0.2f;

    void OnPointerDown(const engine::PointerEvent& pointer) override;
    void OnDrag(const engine::PointerEvent& pointer) override;
    void OnPointerUp(const engine::PointerEvent& pointer) override;

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);
    void ControlActiveIgnoreInput(bool isIgnore);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void ShowJoystick(bool show);
    void Post(KestrelLibrary::EventSystem::EVENT_TYPE type,
              const KestrelLibrary::EventSystem::EventParam& p = {});
    void UpdateArrowKeys();
    void UpdateStick();
    // The game is paused (a popup or the settings show) or a menu has the arrow keys (the
    // game-over panel): the child takes no input.
    bool InputHeldBack() const;
    // Lets go of every held input, telling the child to stop if it was walking.
    void ReleaseHeldInput();

    engine::Ref<KestrelLibrary::EventSystem::EventLibrary> bus_;
    bool pressingStick_ = false;
    // The held finger's latest direction, posted again every frame it does not move,
    // as a held key is: the child walks on under a still finger, and whoever listens
    // for its walking must hear it.
    engine::Vector3 touchDir_{0, 0, 0};
    bool touchHeld_ = false, draggedThisFrame_ = false;
    void RepeatHeldTouch();
};

}  // namespace duskhouse
