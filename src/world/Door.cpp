/*
 * Drives a door through two timed sequences, OpenCor and CloseCor, which move the animator and the
 * blocking object at different moments so that the doorway clears and blocks in step with the
 * swing. Open and Close stop the running sequence before starting their own, so the latest
 * accepted request wins. A bump by the player enters through OnCollisionEnter2D, and the one-way
 * case ends by calling Close itself.
 */
#include "world/Door.h"

#include <string>

#include "audio/SoundManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"
#include "player/Player.h"
#include "world/PropEvents.h"

namespace duskhouse {

namespace {
void PlayDoorSound(SFX sfx) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx, 1.0f, 1.0f, false);
}
}  // namespace

// Both paths run the ordinary silent sequence, so the blocking object takes its state after the
// delays and not within Awake.
void Door::Awake() {
    if (closeAtFirst)
        Close(false);
    else
        Open(false);
}

engine::Vector3 Door::GetDoorPos() const {
    return transform().position();
}

void Door::SetOpenState(bool open) {
    engine::Animator* a = doorAnimator.Get();
    if (!a) {
        propevents::ReportMissing(*this, "Door", "doorAnimator");
        return;
    }
    // The bool is set before the trigger so that the transition it fires already sees the new
    // state.
    a->SetBool("isOpen", open);
    a->SetTrigger("changeState");
}

void Door::SetBlocking(bool block) {
    engine::GameObject* o = collisionObject.Get();
    if (!o) {
        propevents::ReportMissing(*this, "Door", "collisionObject");
        return;
    }
    o->SetActive(block);
}

void Door::Open(bool playSound, bool isContact) {
    // Repeated bumps during an opening would otherwise restart it and its sound each time.
    if (currentOpening) return;
    currentOpening = true;
    StopAllSequences();
    StartSequence(OpenCor(playSound, isContact));
}

void Door::Close(bool playSound) {
    StopAllSequences();
    StartSequence(CloseCor(playSound));
}

void Door::CloseImmediate() {
    StopAllSequences();
    SetOpenState(false);
    SetBlocking(true);
}

engine::Sequence Door::OpenCor(bool playSound, bool isContact) {
    if (playSound) PlayDoorSound(SFX::OpenDoor);
    co_await engine::WaitSeconds{kSwingDelay};
    SetOpenState(true);
    // Only a bump on an autoClose door goes one way; an Open called from elsewhere takes the
    // ordinary path and leaves autoClose set for a later bump.
    if (!isContact || !autoClose) {
        co_await engine::WaitSeconds{kClearDelay};
        SetBlocking(false);
        currentOpening = false;
        co_return;
    }
    // One way: locked behind the child before it has gone through.
    isLock = true;
    // Cleared so that the one-way passage happens once, even if the door is unlocked later.
    autoClose = false;
    co_await engine::WaitSeconds{kOneWayClear};
    SetBlocking(false);
    engine::Ref<Player> player = Player::Instance();
    if (!player) {
        engine::Log::Warning(gameObject().Path() + ": Door: no child to walk through; closing");
        Close();
        co_return;
    }
    // Raised before the walk begins, because the loop below takes a lowered flag as the sign that
    // the walk is over.
    player->curForceMoving = true;
    const engine::Vector3 doorPos = GetDoorPos();
    const bool fromAbove = player->transform().position().y > doorPos.y;
    // The target lies on the side opposite the child: for a door at y 5, a child at y 6 is sent to
    // y 3 and one at y 4 to y 7.
    const engine::Vector3 beyond = doorPos + engine::Vector3(0, fromAbove ? -kWalkBeyond : kWalkBeyond, 0);
    // The second walk starts from the end of the first, taking the child through the door's
    // centre. The flag drops only after the second.
    player->ForceMove(doorPos, [player, beyond] {
        if (Player* p = player.Get())
            p->ForceMove(beyond, [player] {
                if (Player* q = player.Get()) q->curForceMoving = false;
            });
    });
    // Polled rather than awaited: the condition reads through a handle.
    for (;;) {
        Player* p = player.Get();
        if (!p || !p->curForceMoving) break;
        co_await engine::NextFrame{};
    }
    // Close stops this object's sequences, this one included, so nothing may follow it. CloseCor
    // then clears currentOpening, which stayed set during the walk.
    Close();
}

engine::Sequence Door::CloseCor(bool playSound) {
    currentOpening = false;
    if (playSound) PlayDoorSound(SFX::CloseDoor);
    SetOpenState(false);
    // The swing gets 0.2 seconds before the doorway turns solid.
    co_await engine::WaitSeconds{kBlockDelay};
    SetBlocking(true);
}

void Door::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    onCollisionDoor.Invoke(&collision);
    if (!isLock)
        Open(true, true);
    else
        PlayDoorSound(SFX::LockDoor);
}

DH_REGISTER_COMPONENT(Door, engine::Component) {
    t.Field<&Door::collisionObject>("collisionObject");
    t.Field<&Door::doorAnimator>("doorAnimator");
    t.Field<&Door::isLock>("isLock");
    t.Field<&Door::autoClose>("autoClose");
    t.Field<&Door::closeAtFirst>("closeAtFirst");
    t.Field<&Door::currentOpening>("currentOpening");
    t.Field<&Door::onCollisionDoor>("onCollisionDoor");
    t.Op<static_cast<void (Door::*)()>(&Door::Open)>("Open");
    t.Op<static_cast<void (Door::*)()>(&Door::Close)>("Close");
    t.Op<&Door::CloseImmediate>("CloseImmediate");
    t.Op<&Door::ControlIsLock>("ControlIsLock");
    t.Op<&Door::ControlAutoClose>("ControlAutoClose");
    t.Op<&Door::ControlActiveAutoClose>("ControlActiveAutoClose");
    t.Op<&Door::OpenWithSound>("OpenWithSound");
    t.Op<&Door::CloseWithSound>("CloseWithSound");
}

}  // namespace duskhouse
