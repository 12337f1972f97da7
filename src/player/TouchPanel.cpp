/*
 * Pointer drags, walking keys and the gamepad stick become one stream of MOVE_DRAG and
 * MOVE_DRAG_END notifications. Pointer callbacks place the joystick and set isClick and touchDir_;
 * Update then repeats a still touch and polls keys and stick, in that order. Each source has its
 * own held flag, and a key or stick release checks isClick before ending the walk. Start has to
 * run before the first drag, because both drag thresholds scale with screenHeight.
 */
#include "player/TouchPanel.h"

#include "core/KeyBindings.h"
#include "core/VarList.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/UISystem.h"

namespace duskhouse {

using engine::Vector3;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

void TouchPanel::OnEnable() {
    EventLibrary* bus = EventLibrary::Instance();
    if (!bus) return;
    // The bus is remembered so that OnDisable removes the listener from the one it was added to.
    bus_ = bus;
    bus->AddListener(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT,
                     EventLibrary::OnEvent(this, &TouchPanel::OnEvent));
}

void TouchPanel::OnDisable() {
    if (EventLibrary* bus = bus_.Get())
        bus->RemoveListener(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT,
                            EventLibrary::OnEvent(this, &TouchPanel::OnEvent));
    bus_ = nullptr;
}

void TouchPanel::Start() {
    screenHeight = static_cast<float>(engine::ScreenHeight());
    ShowJoystick(false);
    joyStickBackTrans = joyStickBack ? &joyStickBack->transform() : nullptr;
    joyStickFrontTrans = joyStickFront ? &joyStickFront->transform() : nullptr;
}

void TouchPanel::ShowJoystick(bool show) {
    if (auto* o = joyStickBack.Get()) o->SetActive(show);
    if (auto* o = joyStickFront.Get()) o->SetActive(show);
}

void TouchPanel::Post(EVENT_TYPE type, const EventParam& p) {
    if (EventLibrary* bus = EventLibrary::Instance()) bus->PostNotification(type, this, p);
}

void TouchPanel::OnEvent(EVENT_TYPE eventType, engine::Component*, const EventParam& param) {
    if (eventType == EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT && param.Is<bool>())
        ControlActiveIgnoreInput(param.AsBool());
}

void TouchPanel::ControlActiveIgnoreInput(bool isIgnore) {
    isIgnoreInput = isIgnore;
    if (isIgnore) {
        isClick = false;
        touchHeld_ = false;
        ShowJoystick(false);
    }
}

bool TouchPanel::InputHeldBack() const {
    if (gameObject().world().time().timeScale <= 0.0f) return true;
    // A menu over the house (the game-over panel) takes the arrows for its buttons.
    const auto* ui = gameObject().world().GetSystem<engine::UISystem>();
    return ui && ui->menuHasArrows();
}

void TouchPanel::ReleaseHeldInput() {
    // Read before the flags are cleared. Update calls this in each held-back frame, so only the
    // first call after walking finds a flag set and posts MOVE_DRAG_END.
    const bool walking = isClick || pressingKeyboard || pressingStick_;
    isClick = false;
    touchHeld_ = false;
    pressingKeyboard = false;
    pressingStick_ = false;
    keyArrowTargetDir = Vector3::zero();
    ShowJoystick(false);
    if (walking) Post(EVENT_TYPE::MOVE_DRAG_END);
}

void TouchPanel::OnPointerDown(const engine::PointerEvent& pointer) {
    // With isClick already set, a second finger's press is ignored and the joystick stays where
    // the first one put it.
    if (isIgnoreInput || isClick || InputHeldBack()) return;
    isClick = true;
    touchHeld_ = false;
    const Vector3 p{pointer.position.x, pointer.position.y, 0};
    if (joyStickBackTrans) joyStickBackTrans->SetPosition(p);
    if (joyStickFrontTrans) joyStickFrontTrans->SetPosition(p);
    ShowJoystick(true);
}

void TouchPanel::OnDrag(const engine::PointerEvent& pointer) {
    if (isIgnoreInput || !isClick) return;
    const Vector3 p{pointer.position.x, pointer.position.y, 0};
    if (joyStickFrontTrans) joyStickFrontTrans->SetPosition(p);
    // Without a base transform the origin is the pointer itself, so d is 0 and no direction is
    // posted.
    const Vector3 base = joyStickBackTrans ? joyStickBackTrans->position() : p;
    const engine::Vector2 delta = engine::Vector2(p) - engine::Vector2(base);
    const float d = delta.Magnitude();
    const Vector3 direction = Vector3(p - base).Normalized();
    // The dead zone is a share of the screen height: with a height of 1000 and a moveTouchRange of
    // 0.05, the drag has to pass 50 pixels. A drag 30 right and 40 up gives (30, -40), direction
    // (0.6, -0.8) and touchDir_ (0.6, 0.8).
    if (d > screenHeight * VarList::moveTouchRange) {
        // Screen y grows downwards; the world's grows upwards.
        touchDir_ = Vector3{direction.x, -direction.y, 0};
        touchHeld_ = draggedThisFrame_ = true;
        Post(EVENT_TYPE::MOVE_DRAG, touchDir_);
    }
    // Pulls the knob back onto a circle round the base: with a height of 1000 and a touchRange of
    // 0.1, a drag 300 pixels to the right leaves it 100 pixels from the base.
    if (d > screenHeight * VarList::touchRange && joyStickFrontTrans) {
        const Vector3 knob = joyStickFrontTrans->position();
        joyStickFrontTrans->SetPosition(base +
                                        (knob - base).Normalized() * (screenHeight * VarList::touchRange));
    }
}

void TouchPanel::OnPointerUp(const engine::PointerEvent&) {
    if (isIgnoreInput || !isClick) return;
    Post(EVENT_TYPE::MOVE_DRAG_END);
    isClick = false;
    touchHeld_ = false;
    ShowJoystick(false);
}

void TouchPanel::Update() {
    // Scripted scenes hold the child still: the keys and the stick count as released.
    if (isIgnoreInput) {
        pressingKeyboard = false;
        pressingStick_ = false;
        keyArrowTargetDir = Vector3::zero();
        return;
    }
    // Keys that move a popup's focus must not walk the child under it.
    if (InputHeldBack()) {
        ReleaseHeldInput();
        return;
    }
    RepeatHeldTouch();
    UpdateArrowKeys();
    UpdateStick();
}

void TouchPanel::RepeatHeldTouch() {
    // Only between the first drag step out of the dead zone and the lift; a frame
    // with a drag step of its own has been told already.
    if (isClick && touchHeld_ && !draggedThisFrame_) Post(EVENT_TYPE::MOVE_DRAG, touchDir_);
    draggedThisFrame_ = false;
}

void TouchPanel::UpdateArrowKeys() {
    using engine::Key;
    struct KeyDir {
        Key key;
        Vector3 dir, bias;
    };
    static constexpr KeyDir kKeys[4] = {{Key::Up, {0, 1, 0}, {0.01f, 0, 0}},
                                        {Key::Down, {0, -1, 0}, {0.01f, 0, 0}},
                                        {Key::Right, {1, 0, 0}, {0, 0.01f, 0}},
                                        {Key::Left, {-1, 0, 0}, {0, 0.01f, 0}}};
    // The player's own walking keys (W/A/S/D unless changed) go with the arrows.
    static constexpr BindAction kBound[4] = {BindAction::WalkUp, BindAction::WalkDown, BindAction::WalkRight,
                                             BindAction::WalkLeft};
    const float dt = gameObject().world().time().deltaTime;
    bool held = false;
    for (int i = 0; i < 4; ++i) {
        const KeyDir& k = kKeys[i];
        // kBound is matched to kKeys by index, so the two tables must keep the same order. An
        // arrow and its bound key held together add one step, not two.
        if (!engine::Input::GetKey(k.key) && !KeyBindings::Held(kBound[i])) continue;
        held = true;
        // The step is added to last frame's unit direction, so the walk turns over several frames.
        // At dt 0.016 the factor is 0.8: turning from right to left, (1, 0) becomes (0.2, 0.008),
        // normalized to about (0.999, 0.04), and y grows until the direction swings round. Without
        // the bias, (0.2, 0) would normalize back to (1, 0) and never reverse.
        keyArrowTargetDir += (k.dir + k.bias) * (dt * 50.0f);
    }
    keyArrowTargetDir = keyArrowTargetDir.Normalized();
    if (held != pressingKeyboard) {
        pressingKeyboard = held;
        if (!held) {
            // A held touch still owns the walk, so letting go of the keys must not end it.
            if (isClick) return;
            Post(EVENT_TYPE::MOVE_DRAG_END);
            keyArrowTargetDir = Vector3::zero();
            return;
        }
    }
    if (pressingKeyboard && keyArrowTargetDir != Vector3::zero())
        Post(EVENT_TYPE::MOVE_DRAG, keyArrowTargetDir);
}

void TouchPanel::UpdateStick() {
    const engine::Vector2 stick = engine::Input::GamepadStick();
    const bool held = stick.Magnitude() > stickDeadZone;
    if (held) {
        pressingStick_ = true;
        const engine::Vector2 d = stick.Normalized();
        // Deflection beyond the dead zone does not change the length: (0.3, 0.4) has magnitude 0.5
        // and is posted as (0.6, 0.8). Stick y is passed on without the flip that OnDrag makes.
        Post(EVENT_TYPE::MOVE_DRAG, Vector3{d.x, d.y, 0});
    } else if (pressingStick_) {
        pressingStick_ = false;
        // A held touch or arrow key keeps control.
        if (!isClick && !pressingKeyboard) Post(EVENT_TYPE::MOVE_DRAG_END);
    }
}

DH_REGISTER_COMPONENT(TouchPanel, engine::Component) {
    t.Field<&TouchPanel::joyStickBack>("joyStickBack");
    t.Field<&TouchPanel::joyStickFront>("joyStickFront");
    t.Field<&TouchPanel::stickDeadZone>("stickDeadZone");
    t.Op<&TouchPanel::ControlActiveIgnoreInput>("ControlActiveIgnoreInput");
}

}  // namespace duskhouse
