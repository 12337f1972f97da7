/*
 * Alternates runs and rests along the route. UpdateState ignores its state and calls Move, which
 * steps the route with WalkRoute; on arrival Move halts the agent, swaps the running sound for the
 * resting one and schedules Run, which undoes all that. The two share isMoving: cleared on
 * arrival, set again by Run.
 */
#include "ghosts/Ghost_Grandfather.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace duskhouse {

void Ghost_Grandfather::Awake() {
    Ghost::Awake();
    footprintSound1 = FindSound("FootprintSound1");
    footprintSound2 = FindSound("FootprintSound2");
    idleSound = FindSound("IdleSound");
    runSound = FindSound("RunSound");
}

void Ghost_Grandfather::Start() {
    // Has to be set before the first Move: with one spot, Move returns at once while this is
    // false, so he would not set out.
    isMoving = true;
    if (moveSpots.empty()) Complain("route", "no route spots; he stands");
}

void Ghost_Grandfather::UpdateState(GhostState /*targetState*/) {
    Move();
}

void Ghost_Grandfather::Move() {
    // Resting on his only spot he is still within reach of it: the rest is taken once
    // per run, not begun again every frame.
    if (!isMoving && moveSpots.size() == 1) return;
    switch (WalkRoute()) {
        case RouteStep::Arrived: {
            if (engine::AudioSource* s = idleSound.Get()) s->Play();
            if (engine::AudioSource* s = runSound.Get()) s->Stop();
            isMoving = false;
            SetAgentStopped(true);
            // With the default idleTime of 7 he rests between 5.6 and 8.4 seconds.
            const float rest = gameObject().world().random().Range(0.8f * idleTime, 1.2f * idleTime);
            Invoke("Run", rest);
            const engine::Animator* a = anim.Get();
            if (a && a->GetBool("isMove")) ChangeAniDir(0, false);
            break;
        }
        case RouteStep::Walking:
            // With several spots WalkRoute is still called during a rest, so isMoving keeps the
            // facing rule off until Run.
            if (isMoving) ApplyFacingRule();
            break;
        default:
            break;
    }
}

void Ghost_Grandfather::Run() {
    if (engine::AudioSource* s = idleSound.Get()) s->Stop();
    if (engine::AudioSource* s = runSound.Get()) s->Play();
    ChangeAniDir(0, true);
    isMoving = true;
    SetAgentStopped(false);
    SetAnimSpeed(1);
}

void Ghost_Grandfather::GameOver() {
    StopAllSequences();
    isGameOver = true;
    if (engine::AudioSource* s = footprintSound1.Get()) s->Stop();
    if (engine::AudioSource* s = footprintSound2.Get()) s->Stop();
    if (engine::AudioSource* s = idleSound.Get()) s->Pause();
    if (engine::AudioSource* s = runSound.Get()) s->Pause();
    ChangeAniDir(1, false);
}

void Ghost_Grandfather::GameRevive() {
    isGameOver = false;
}

void Ghost_Grandfather::GameOverTrigger() {
    CatchRule(GhostType::GRANDFATHER);
}

DH_REGISTER_COMPONENT(Ghost_Grandfather, Ghost) {
    t.Field<&Ghost_Grandfather::idleTime>("idleTime");
    // Move passes this same name to Invoke, so the two must change together.
    t.Op<&Ghost_Grandfather::Run>("Run");
    t.Op<&Ghost_Grandfather::Move>("Move");
}

}  // namespace duskhouse
