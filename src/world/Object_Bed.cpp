/*
 * Two drag events set and clear a moving flag, and each Update turns that flag into animation
 * speed, drag sound and a step to the left. Listening is tied to OnEnable and OnDisable, so the
 * flag changes only while the component is enabled. Trigger contact is handled apart from the
 * movement and only runs the callback list.
 */
#include "world/Object_Bed.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "world/PropEvents.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {
constexpr auto kEvents = {EVENT_TYPE::MOVE_DRAG, EVENT_TYPE::MOVE_DRAG_END};
}

void Object_Bed::Awake() {
    // Speed 0 holds the animation still until a drag raises it to 1.
    if (engine::Animator* a = bedAni.Get()) a->speed = 0;
}

void Object_Bed::OnEnable() {
    propevents::Listen(kEvents, EventLibrary::OnEvent::Of<&Object_Bed::OnEvent>(this));
}

void Object_Bed::OnDisable() {
    // Names the same events and handler as OnEnable, so that the two calls stay paired.
    propevents::Unlisten(kEvents, EventLibrary::OnEvent::Of<&Object_Bed::OnEvent>(this));
    // The moving flag is kept: active again before the release, the bed moves at once.
    SetDragging(false, false);
}

void Object_Bed::OnEvent(EVENT_TYPE type, engine::Component*, const EventParam&) {
    if (type == EVENT_TYPE::MOVE_DRAG) isMovingPlayer = true;
    if (type == EVENT_TYPE::MOVE_DRAG_END) isMovingPlayer = false;
}

void Object_Bed::SetDragging(bool dragging, bool report) {
    if (engine::Animator* a = bedAni.Get())
        a->speed = dragging ? 1.0f : 0.0f;
    else if (report)
        propevents::ReportMissing(*this, "Object_Bed", "bedAni");
    if (engine::GameObject* s = dragSound.Get())
        s->SetActive(dragging);
    else if (report)
        propevents::ReportMissing(*this, "Object_Bed", "dragSound");
}

void Object_Bed::Update() {
    // Comes before the early return so that the first frame after a release still stops the
    // animation and the sound.
    SetDragging(isMovingPlayer);
    if (!isMovingPlayer) return;
    engine::Transform& t = transform();
    const float dt = gameObject().world().time().deltaTime;
    const engine::Vector3 p = t.position();
    // Scaled by frame time to keep the speed independent of frame rate: with moveSpeed 2 and a
    // 0.02 s frame, x drops by 0.04.
    t.SetPosition({p.x - moveSpeed * dt, p.y, p.z});
}

void Object_Bed::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().CompareTag("InteractableObject")) onTriggerNextStage.Invoke();
}

DH_REGISTER_COMPONENT(Object_Bed, Object) {
    t.Field<&Object_Bed::onTriggerNextStage>("onTriggerNextStage");
    t.Field<&Object_Bed::moveSpeed>("moveSpeed");
    t.Field<&Object_Bed::bedAni>("bedAni");
    t.Field<&Object_Bed::dragSound>("dragSound");
    t.Op<&Object_Bed::ControlPush>("ControlPush");
}

}  // namespace duskhouse
