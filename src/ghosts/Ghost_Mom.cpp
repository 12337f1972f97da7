/*
 * Turns a light reading into standing or walking. UpdateState polls IsLit, compares it with
 * isRaiseLightEvent and on a change starts ChangeLightEventState, which calls ControlMoving after
 * its wait. Start and ChangeState call ControlMoving directly, without the wait. Destination and
 * facing are worked out on each update, lit or not.
 */
#include "ghosts/Ghost_Mom.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "player/Player.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

void Ghost_Mom::Awake() {
    Ghost::Awake();
    footprintSound = FindSound("FootprintSound");
    breathSound = FindSound("BreathSound");
    lightSensor = gameObject().GetComponentInChildren<engine::LightEventReceiver2D>(true);
    if (!lightSensor) Complain("light", "no LightEventReceiver2D on it or its children; she never freezes");
}

void Ghost_Mom::Start() {
    const bool lit = IsLit();
    isRaiseLightEvent = lit;
    ControlMoving(lit);
    if (moveSpots.empty() && !onlyFollowPlayer)
        Complain("route", "no route spots; she stands until the child comes near");
}

bool Ghost_Mom::IsLit() const {
    const engine::LightEventReceiver2D* sensor = lightSensor.Get();
    // Without a sensor she counts as dark. The limit itself is dark too: at the default pivot, 0.9
    // is not yet lit.
    return sensor && sensor->lightAmount() > lightEventPivot;
}

void Ghost_Mom::ControlMoving(bool isLighting) {
    SetAgentStopped(isLighting);
    SetAnimSpeed(isLighting ? 0.0f : animSpped);
    if (engine::AudioSource* breath = breathSound.Get()) {
        // A paused breath goes on where it was and one already playing is left alone, so repeated
        // calls do not restart it.
        if (isLighting)
            breath->Pause();
        else if (breath->isPaused())
            breath->UnPause();
        else if (!breath->isPlaying())
            breath->Play();
    }
}

engine::Sequence Ghost_Mom::ChangeLightEventState(bool target) {
    for (int counter = 0;; ++counter) {
        // Tested before the wait: 7 waits seven frames, 0 or less applies the change at once.
        if (counter >= lightStateChangeFrame) {
            ControlMoving(target);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void Ghost_Mom::UpdateState(GhostState targetState) {
    const bool lit = IsLit();
    if (lit != isRaiseLightEvent) {
        // A change back within the wait replaces the pending one, so just the latest reading gets
        // applied.
        if (changeLightEventStateCor.IsRunning()) StopSequence(changeLightEventStateCor);
        changeLightEventStateCor = StartSequence(ChangeLightEventState(lit));
        // Recorded now, not when the change is applied; otherwise each update would restart the
        // wait and it would not run out.
        isRaiseLightEvent = lit;
    }

    if (targetState == GhostState::NearPlayer || onlyFollowPlayer)
        SetDestination(PlayerPosition());
    else
        WalkRoute();

    if (isRaiseLightEvent) {
        const int cur = CurrentDir();
        // Lit on the hunt, she is turned to 1 or 7 by the child's side; already in one of them, or
        // with equal x, she keeps her direction.
        if (onlyFollowPlayer && cur != 1 && cur != 7) {
            const float childX = PlayerPosition().x;
            const float x = Position().x;
            if (childX < x)
                ChangeAniDir(1, true);
            else if (childX > x)
                ChangeAniDir(7, true);
        }
    } else {
        ApplyFacingRule();
    }
}

void Ghost_Mom::ChangeState(GhostState targetState) {
    state = targetState;
    if (targetState == GhostState::NearPlayer) SetMoveSpot();
    ControlMoving(IsLit());
}

void Ghost_Mom::EnterDoor(engine::GameObject* col) {
    if (!col || !col->CompareTag("DoorTrigger")) return;
    onlyFollowPlayer = false;
    ChangeState(GhostState::FreeMove);
    // ChangeState picks a spot for NearPlayer but not for FreeMove, so it is done here.
    SetMoveSpot();
}

void Ghost_Mom::GameOver() {
    HoldBeam(false);
    SetAnimSpeed(0);
    // Also ends a pending light change, which could set her animation and breathing going again.
    StopAllSequences();
    isGameOver = true;
    if (engine::AudioSource* s = footprintSound.Get()) s->Stop();
    if (engine::AudioSource* s = breathSound.Get()) s->Stop();
}

void Ghost_Mom::GameRevive() {
    isGameOver = false;
}

void Ghost_Mom::GameOverTrigger() {
    CatchRule(GhostType::MOM);
}

DH_REGISTER_COMPONENT(Ghost_Mom, Ghost) {
    t.Field<&Ghost_Mom::onlyFollowPlayer>("onlyFollowPlayer");
    t.Field<&Ghost_Mom::animSpped>("animSpped");
    t.Field<&Ghost_Mom::lightEventPivot>("lightEventPivot");
    t.Field<&Ghost_Mom::lightStateChangeFrame>("lightStateChangeFrame");
    t.Op<&Ghost_Mom::EnterDoor>("EnterDoor");
    t.Op<&Ghost_Mom::ControlMoving>("ControlMoving");
}

}  // namespace duskhouse
